#include "hostcfg/change_record.h"

#include <chrono>
#include <cstdio>

#include "hostcfg/markets_list.h"
#include "platform/processes.h"
#include "textops/codepage.h"

namespace hostcfg {
namespace {

using textops::Text;

std::string utc_now() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  // The time since midnight in whole seconds; without the floor above, the count would carry
  // fractions of a second.
  const hh_mm_ss time{now - day};
  char out[32];
  std::snprintf(out, sizeof(out), "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return out;
}

// The backslash needs escaping too: written as it is, the "\t" in "C:\temp" would be read back as
// a tab.
std::string escaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string unescaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A lone backslash at the end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    // Any other escaped character stands for itself, which is also how a doubled backslash becomes
    // one.
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

std::optional<std::uint64_t> number(std::string_view digits) {
  // Nineteen digits are at most 9,999,999,999,999,999,999, which fits in 64 bits, so the sum below
  // cannot overflow.
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// "FILES,FOLDERS,BYTES,LEFT,PATH": the path last, whatever it holds.
std::string purge_field(const PurgeRecord& p) {
  return std::to_string(p.files) + "," + std::to_string(p.folders) + "," + std::to_string(p.bytes) + "," +
         std::to_string(p.left) + "," + p.path;
}

// Takes four numbers, each up to the next comma, and leaves the rest as the path, so a path may
// hold commas: "3,1,2048,0,D:\a,b" gives 3 files, 1 folder, 2048 bytes, 0 left and "D:\a,b". A
// missing or malformed number refuses the whole value.
std::optional<PurgeRecord> parse_purge(std::string_view value) {
  PurgeRecord p;
  std::uint64_t* fields[] = {&p.files, &p.folders, &p.bytes, &p.left};
  for (std::uint64_t* field : fields) {
    const std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto n = number(value.substr(0, comma));
    if (!n) return std::nullopt;
    *field = *n;
    value.remove_prefix(comma + 1);
  }
  p.path = std::string(value);
  return p;
}

// The log's newest records that fit in kLogKeep bytes, cut at a line end,
// after its header.
void shorten(std::string_view path, platform::LockWait wait) {
  platform::FileStamp stamp;
  auto bytes = platform::file_read_all(path, &stamp);
  if (!bytes || bytes->size() <= kLogLimit) return;
  std::size_t from = bytes->size() - kLogKeep;
  from = bytes->find('\n', from);
  if (from == std::string::npos) return;
  const std::string_view all = *bytes;
  const std::string_view was[] = {all};
  const platform::ExpectedContent expected{was, stamp};
  const std::string_view kept[] = {kLogHeader, all.substr(from + 1)};
  // Another copy that appended meanwhile makes this fail: its record stays,
  // and the next append cuts the log instead.
  (void)platform::file_write_all(path, kept, &expected, nullptr, std::move(wait));
}

}  // namespace

Text original_path(const HostFolder& folder) {
  return folder.path(textops::text_join({kMarketDocumentPath, kOriginalSuffix}));
}

Text script_original_path(const HostFolder& folder) {
  return folder.path(textops::text_join({kStartScriptPath, kOriginalSuffix}));
}

namespace {

// The copy at `path` of the file at `of` (`bytes`: what it holds), unless
// there is one already.
platform::Result<bool> keep_copy(const Text& path, std::string_view bytes, const Text& of, platform::LockWait wait) {
  const auto present = platform::file_present(path);
  if (!present) return present.error();
  if (*present) {
    if (auto error = not_own_file(path)) return error;
    return false;
  }
  // The file's owner, group and mode: a copy of a private file stays
  // private, and a copy root made in a user's folder stays that user's.
  const platform::WriteResult written = platform::file_create_new(path, bytes, of, std::move(wait));
  // Another copy of this program kept it first: the same bytes, or those of a
  // change made before this one.
  if (written == std::make_error_code(std::errc::file_exists)) return false;
  if (!written.ok()) return written.error;
  return true;
}

}  // namespace

platform::Result<bool> keep_original(const HostFolder& folder, std::string_view document, platform::LockWait wait) {
  return keep_copy(original_path(folder), document, folder.path(kMarketDocumentPath), std::move(wait));
}

platform::Result<bool> keep_script_original(const HostFolder& folder, std::string_view script,
                                            platform::LockWait wait) {
  return keep_copy(script_original_path(folder), script, folder.path(kStartScriptPath), std::move(wait));
}

std::error_code not_own_file(std::string_view path) {
  // Two looks, two moments: a log that another copy cuts short (by a new file
  // renamed over it) between them makes them differ once, a link every time.
  constexpr int kLooks = 4;
  for (int look = 0; look < kLooks; ++look) {
    const auto entry = platform::file_identity(path, false);
    if (!entry) return {};
    const auto target = platform::file_identity(path, true);
    if (target && *target == *entry) return {};
  }
  return platform::file_errc::resolves_elsewhere;
}

KeptOriginal read_kept_original(const Text& path) {
  KeptOriginal kept;
  if (auto error = not_own_file(path)) {
    kept.refusal = failure(Code::original_unreadable, error, path);
    return kept;
  }
  auto original = platform::file_read_all(path);
  if (!original) {
    const bool missing = platform::failure_kind(original.error()) == platform::FailureKind::missing;
    kept.refusal = failure(missing ? Code::no_original : Code::original_unreadable, original.error(), path);
    return kept;
  }
  kept.bytes = *std::move(original);
  return kept;
}

Text Recorder::log_path(const HostFolder& folder) const {
  if (log) return *log;
  return folder.path(textops::text_join({kMarketDocumentPath, kLogSuffix}));
}

ChangeRecord new_record(const HostFolder& folder, const Recorder& recorder, std::string action) {
  ChangeRecord record;
  record.time = utc_now();
  record.user = platform::user_name();
  record.machine = platform::machine_name();
  record.program = recorder.program;
  record.folder = textops::cp936_to_utf8_for_display(platform::display_path(folder.directory()));
  record.action = std::move(action);
  // Assumes success; a caller whose change failed overwrites it before the record is appended.
  record.outcome = "done";
  return record;
}

std::string list_for_record(std::string_view markets_list) {
  if (markets_list.size() <= kListRecorded) return textops::cp936_to_utf8_for_display(markets_list);
  std::size_t codes = 0;
  std::size_t cut = 0;
  for_each_separated_piece(markets_list, [&](std::string_view code) {
    ++codes;
    // The offset comes from pointers, so each code must be a view into markets_list. With two-byte
    // codes and one byte between them, code 667 ends at 2000 and is the last kept. Counting goes
    // on past the cut for the total, and a first code longer than the limit leaves only that
    // total.
    const std::size_t end = static_cast<std::size_t>(code.data() - markets_list.data()) + code.size();
    if (end <= kListRecorded) cut = end;
  });
  return textops::cp936_to_utf8_for_display(markets_list.substr(0, cut)) + " ... (" + std::to_string(codes) + " codes)";
}

std::string record_line(const ChangeRecord& r) {
  std::string line;
  auto field = [&](std::string_view name, std::string_view value) {
    if (!line.empty()) line += '\t';
    line.append(name).append("=").append(escaped(value));
  };
  field("time", r.time);
  field("user", r.user);
  field("machine", r.machine);
  field("program", r.program);
  field("folder", r.folder);
  field("action", r.action);
  field("outcome", r.outcome);
  field("before", r.before);
  field("after", r.after);
  for (const PurgeRecord& purge : r.purges) field("purge", purge_field(purge));
  // Only a change of the start script has these: the records of 1.0 and of
  // the moves stay as they were.
  if (!r.im_before.empty() || !r.im_after.empty()) {
    field("im_before", r.im_before);
    field("im_after", r.im_after);
  }
  for (const std::string& lost : r.dropped) field("dropped", lost);
  return line + "\n";
}

namespace {

// The fields that hold one text each, by name.
constexpr struct {
  std::string_view name;
  std::string ChangeRecord::*text;
} kTextFields[] = {
    {"time", &ChangeRecord::time},           {"user", &ChangeRecord::user},         {"machine", &ChangeRecord::machine},
    {"program", &ChangeRecord::program},     {"folder", &ChangeRecord::folder},     {"action", &ChangeRecord::action},
    {"outcome", &ChangeRecord::outcome},     {"before", &ChangeRecord::before},     {"after", &ChangeRecord::after},
    {"im_before", &ChangeRecord::im_before}, {"im_after", &ChangeRecord::im_after},
};

// One field into the record; false for a field of a known name that holds
// no value of its kind.
bool take_field(ChangeRecord& r, std::string_view name, std::string value) {
  for (const auto& field : kTextFields) {
    if (field.name == name) {
      r.*field.text = std::move(value);
      return true;
    }
  }
  if (name == "dropped") {
    r.dropped.push_back(std::move(value));
  } else if (name == "purge") {
    auto purge = parse_purge(value);
    if (!purge) return false;
    r.purges.push_back(*std::move(purge));
  }
  return true;
}

}  // namespace

std::optional<ChangeRecord> parse_record(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  ChangeRecord r;
  while (!line.empty()) {
    const std::size_t tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    const std::size_t equals = field.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    if (!take_field(r, field.substr(0, equals), unescaped(field.substr(equals + 1)))) return std::nullopt;
  }
  if (r.time.empty() || r.action.empty()) return std::nullopt;
  return r;
}

std::error_code append_record(const HostFolder& folder, const Recorder& recorder, const ChangeRecord& record) {
  const Text path = recorder.log_path(folder);
  // The log beside the document is the document's: its owner, group and mode.
  // One named elsewhere (--log) is the user's, as any file they make there.
  const Text document = folder.path(kMarketDocumentPath);
  const std::optional<std::string_view> like = recorder.log ? std::nullopt : std::optional<std::string_view>(document);
  const auto present = platform::file_present(path);
  if (!present) return present.error();
  if (!*present) {
    // Another copy may make it first: then its header is there.
    const platform::WriteResult made = platform::file_create_new(path, kLogHeader, like, recorder.wait);
    if (!made.ok() && made != std::make_error_code(std::errc::file_exists)) return made.error;
  }
  const auto size = platform::file_append(path, record_line(record), recorder.wait, like);
  if (!size) return size.error();
  if (*size > kLogLimit) shorten(path, recorder.wait);
  return {};
}

platform::Result<History> read_history(std::string_view path) {
  if (auto error = not_own_file(path)) return error;
  auto bytes = platform::file_read_all(path);
  if (!bytes) return bytes.error();
  History history;
  const std::string_view all = *bytes;
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line == "\r" || line.starts_with('#')) continue;
    if (auto record = parse_record(line)) {
      history.records.push_back(*std::move(record));
    } else {
      ++history.unreadable;
    }
  }
  return history;
}

}  // namespace hostcfg
