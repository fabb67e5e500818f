// What this program keeps of its own, beside the market document and apart
// from everything the terminal reads: the document as it was before the
// program first changed it (Market.xml.tarnwick-original), and a record of
// every change, one line each (Market.xml.tarnwick-log). Neither name ends in
// .xml, so the terminal never takes them for its own files; the load never
// reads them, and they lie outside DATA, where no purge goes. They change
// nothing in how the program behaves: a copy or a record that cannot be
// written is told as a warning, and the change goes ahead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "hostcfg/host_folder.h"
#include "hostcfg/outcome.h"
#include "platform/files.h"
#include "platform/result.h"
#include "textops/text.h"

namespace hostcfg {

inline constexpr std::string_view kOriginalSuffix = ".tarnwick-original";
inline constexpr std::string_view kLogSuffix = ".tarnwick-log";
// The first line of every log this program makes: what tells a log of its own
// from any other file a --log could name.
inline constexpr std::string_view kLogHeader = "# Tarnwick record of changes: one change a line\n";
// The log is cut to its newest records once it grows past kLogLimit bytes,
// keeping at most kLogKeep: a few thousand changes.
inline constexpr std::uint64_t kLogLimit = 512 * 1024;
inline constexpr std::uint64_t kLogKeep = 256 * 1024;
// A markets list is recorded whole up to this many bytes, else cut.
inline constexpr std::size_t kListRecorded = 2000;

// Where the original copies lie: beside the document (and the start
// script), its name and the suffix.
[[nodiscard]] textops::Text original_path(const HostFolder& folder);
[[nodiscard]] textops::Text script_original_path(const HostFolder& folder);

// Keeps `document` (the bytes right before the first change) as the original
// copy, unless there is one already, which is never overwritten: true when
// it was written now, false when one was there; or why it could not be
// written. Written durably, as a new file with the document's owner, group
// and mode.
[[nodiscard]] platform::Result<bool> keep_original(const HostFolder& folder, std::string_view document,
                                                   platform::LockWait wait = {});
// The same for the start script (`script`: its bytes right before the first
// switch or reset), with the script's owner, group and mode.
[[nodiscard]] platform::Result<bool> keep_script_original(const HostFolder& folder, std::string_view script,
                                                          platform::LockWait wait = {});

// Why the file at `path` is not one of this program's own to read: a link
// there (file_errc::resolves_elsewhere), which anyone who may write the folder
// could plant to have another file read; the empty code for the file itself
// or for nothing at all.
[[nodiscard]] std::error_code not_own_file(std::string_view path);

// The bytes of an original copy that reset would put back, or why it cannot:
// no_original when there is none, original_unreadable when it cannot be read
// or is a link (`path` naming it).
struct KeptOriginal {
  std::string bytes;
  Outcome refusal;  // done when `bytes` were read
};
[[nodiscard]] KeptOriginal read_kept_original(const textops::Text& path);

// Who makes a change, and where the changes are recorded.
struct Recorder {
  std::string program = "tarnwick";  // what makes the change: the front end and its version
  std::optional<textops::Text> log;  // a host path; beside the document when absent
  platform::LockWait wait;           // for other copies appending to the log at once
  [[nodiscard]] textops::Text log_path(const HostFolder& folder) const;
};

// One purge as recorded.
struct PurgeRecord {
  std::string path;  // as the platform writes paths
  std::uint64_t files = 0, folders = 0, bytes = 0, left = 0;
  friend bool operator==(const PurgeRecord&, const PurgeRecord&) = default;
};

// One change: UTF-8 texts, as the log holds them.
struct ChangeRecord {
  std::string time;  // UTC, "2024-05-01T08:30:00Z"
  std::string user, machine, program;
  std::string folder;   // the terminal folder, as the platform writes paths
  std::string action;   // "trim SH HK", "ensure SZ --purge", "im on", "reset", "window: trim SH"
  std::string outcome;  // "done", "partly" (a purge left entries), or "failed: " and why
  std::string before;   // the markets list before, and after (list_for_record)
  std::string after;
  std::vector<PurgeRecord> purges;
  // A change of the start script: the instant-messaging state before and
  // after ("block", "allow"; "unknown" when the script could not be read),
  // and the lines of the script that went with it that were neither of the
  // terminal's two texts (UTF-8).
  std::string im_before;
  std::string im_after;
  std::vector<std::string> dropped;
  friend bool operator==(const ChangeRecord&, const ChangeRecord&) = default;
};

// A record of `action` made now by `recorder` in `folder`, outcome "done".
[[nodiscard]] ChangeRecord new_record(const HostFolder& folder, const Recorder& recorder, std::string action);

// A markets list (code page 936) as a record holds it: UTF-8, whole up to
// kListRecorded bytes; a longer one is cut at a code and says how many codes
// it holds: "SH SZ ... (12,000 codes)".
[[nodiscard]] std::string list_for_record(std::string_view markets_list);

// The line of a record: fields "name=value" separated by tabs, the value's
// backslashes, tabs and line ends escaped (\\, \t, \n, \r), ending in a line
// end. And back: a line that holds no record (cut by a crash, written by
// hand) gives nullopt; fields of other names are skipped.
[[nodiscard]] std::string record_line(const ChangeRecord& record);
[[nodiscard]] std::optional<ChangeRecord> parse_record(std::string_view line);

// Appends the record to the log, on a line of its own (after a line that a
// crash cut short, too), making the log with its header when there is none;
// a log grown past kLogLimit is cut to its newest records. The error of the
// append (the change stands all the same).
std::error_code append_record(const HostFolder& folder, const Recorder& recorder, const ChangeRecord& record);

// The records of the log at `path` (a host path), oldest first, and how many
// of its lines hold none (the header is none of those). ENOENT when there is
// no log.
struct History {
  std::vector<ChangeRecord> records;
  std::size_t unreadable = 0;
};
[[nodiscard]] platform::Result<History> read_history(std::string_view path);

}  // namespace hostcfg
