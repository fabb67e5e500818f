// What became of something asked of the core: done, or what kept it from
// being done, where and why. Every front end tells an outcome through one
// table (messages/told.h), which gives its exit status, the stable code a
// script reads in the JSON, and the words a user reads.
#pragma once

#include <cstdint>
#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "textops/text.h"

namespace hostcfg {

// A value, or the reason there is none (the file layer's).
template <typename T>
using Result = platform::Result<T>;

// What a script gets from a run; --dry-run and --check predict it.
enum Exit : int {
  kDone = 0,         // done, or nothing to do
  kPartly = 1,       // done in part: a purge left entries, or was refused
  kUsage = 2,        // a usage error, unknown or refused market codes among them; nothing changed
  kUnusable = 3,     // the market document (for reset, its original copy; for history, the log) cannot be used
  kWriteFailed = 4,  // it could not be written (held, no permission, busy, the terminal running); nothing changed
  kWouldChange = 5,  // --check: something would change
};

// What kind of outcome it is. The table in messages/told.cpp holds one row
// for each: its exit status, its code in the JSON, its message.
enum class Code {
  done,

  // The command line's own words are off (exit 2); `subject` says how.
  no_codes,
  purge_not_allowed,
  extra_operands,
  bad_operand,
  unknown_command,
  unknown_option,
  missing_argument,
  bad_value,
  check_not_allowed,
  force_not_allowed,
  repeated_option,
  empty_code,
  bad_code,
  empty_command,
  no_command,
  bad_log,  // --log names no file this program may keep its record in (`path`, `subject`: why)
  // Market codes that name nothing, or too much (exit 2); `subject`: the codes.
  unknown_code,
  ambiguous_code,   // `subject`: the code as named; `path` unused; `detail`: the markets it could be
  unwritable_code,  // a code that cannot stand in the markets list as one whole code
  // A folder named by the user that cannot be opened (exit 2).
  no_folder,               // `subject`: the folder as given (UTF-8); `reason`
  named_folder_not_cp936,  // its name holds a character code page 936 cannot write

  // The market document (exit 3); `path`: the folder or folders looked in.
  no_document,
  folder_not_cp936,  // the folder's (or the current folder's) name has no host form
  document_empty,
  document_unreadable,  // `reason`
  document_incomplete,
  interrupted_write,  // a killed rewrite's old bytes could not be put back (`reason`)
  document_too_large,
  no_memory,
  no_markets_entry,     // there is no complete markets entry to edit
  original_unusable,    // the original copy holds no usable document (`path`)
  original_unreadable,  // the original copy cannot be read (`path`, `reason`)
  log_unreadable,       // the record of changes cannot be read (`path`, `reason`)
  unexpected,           // a failure with no words of its own (`subject`: what it said, UTF-8)

  // Nothing could be written (exit 4).
  document_in_use,    // another program holds the document: try again later
  busy,               // another copy of this program is writing it
  not_written,        // `reason`, `step`
  changed_meanwhile,  // another program changed it since it was read; `reason`: what the document is now
  terminal_running,   // --if-terminal-running fail or wait; `subject`: the program
  interrupted,        // Ctrl+C or a stop while waiting; nothing was changed
  script_unreadable,  // the start script (`reason`)
  script_not_written,
  // The start script holds lines that are not the terminal's own, which
  // replacing it would drop, and --force was not given; `subject`: those
  // lines, one a line; `count`: how many.
  script_other_lines,

  // Done in part (exit 1).
  purge_left,     // `subject`: the code; `path`: the first entry left; `reason`
  purge_refused,  // the folder is that of a market in use, `detail`

  // Warnings (the run goes on).
  terminal_running_warning,  // `subject`: the program
  original_not_kept,         // `path`, `reason`
  script_original_not_kept,  // the start script's copy: `path`, `reason`
  script_lines_dropped,      // replacing the start script drops lines of its own (`subject`, `count`)
  record_not_written,        // `path`, `reason`
  im_unknown,                // the start script cannot be read (`reason`)
  no_original,               // reset: there is no original copy (`path`)
  unreadable_records,        // history: lines of the log that hold no record (`count`)
};

struct Outcome {
  Code code = Code::done;
  platform::Step step = platform::Step::none;  // where a write failed
  textops::Text path;                          // the file or folder concerned, in host form
  std::error_code reason;                      // the system's reason, or the file layer's
  textops::Text subject;                       // what it is about: a code, codes, a program, a folder's name
  textops::Text detail;                        // more of it: the markets an ambiguous code may be
  std::uint64_t count = 0;

  [[nodiscard]] bool ok() const { return code == Code::done; }
};

// Shorthands for the outcomes made most.
[[nodiscard]] inline Outcome failure(Code code, std::error_code reason = {}, textops::Text path = {}) {
  return Outcome{code, platform::Step::none, std::move(path), reason, {}, {}, 0};
}
[[nodiscard]] inline Outcome about(Code code, textops::Text subject) {
  Outcome outcome;
  outcome.code = code;
  outcome.subject = std::move(subject);
  return outcome;
}

// The outcome of a failed write of a file, by what the file layer said:
// another copy writing it, another program holding it, or else the write's
// own failure.
[[nodiscard]] Outcome write_failure(Code otherwise, const platform::WriteResult& result, textops::Text path);

// Whether the file layer's `error` says there is no such file or folder.
[[nodiscard]] inline bool is_missing(std::error_code error) {
  return platform::failure_kind(error) == platform::FailureKind::missing;
}

// Whether the document of a folder whose load gave `outcome` is there and
// only cannot be read now (held by another program, or no permission): the
// folder is a terminal's all the same, and a later look may read it.
[[nodiscard]] bool readable_later(const Outcome& outcome);

}  // namespace hostcfg
