// --log FILE: where the record of changes may go, and where it may not.
#include "hostcfg/session.h"
#include "textops/codepage.h"

namespace hostcfg {
namespace {

using textops::Text;

bool same_object(std::string_view a, std::string_view b, bool follow_link) {
  const auto first = platform::file_identity(a, follow_link);
  const auto second = platform::file_identity(b, follow_link);
  return first && second && *first == *second;
}

// Whether `name` in `folder` is the file `theirs` (host paths): the same file
// (a hard link or a link to it among them), or, for a file not there yet, the
// same name in the same folder however spelt (the terminal's names ignore
// letter case).
bool names_same_file(std::string_view folder, std::string_view name, std::string_view theirs) {
  const Text path = textops::text_join({folder, "\\", name});
  if (same_object(path, theirs, true)) return true;
  const Text holder = platform::detail::directory_of(theirs);
  return same_object(folder, holder, true) &&
         textops::text_equal_ignoring_case(name, std::string_view(theirs).substr(holder.size() + 1));
}

// Whether `folder` (host form) is DATA, or lies under it, by the objects the
// names stand for: a link or another spelling leads to the same folder.
bool under(std::string_view folder, const platform::FileId& data) {
  for (Text at(folder); !at.empty(); at = platform::detail::directory_of(at)) {
    const auto id = platform::file_identity(at, true);
    if (id && *id == data) return true;
  }
  return false;
}

// A file that a record may be appended to: empty, or beginning with the log's
// header or with a record.
bool holds_records(std::string_view path) {
  auto bytes = platform::file_read_all(path);
  if (!bytes) return platform::failure_kind(bytes.error()) == platform::FailureKind::missing;
  const std::string_view all = *bytes;
  if (all.empty() || all.starts_with(kLogHeader)) return true;
  return parse_record(all.substr(0, all.find('\n'))).has_value();
}

Outcome log_refused(std::string_view why, Text path) {
  Outcome refusal = about(Code::bad_log, Text(why));
  refusal.path = std::move(path);
  return refusal;
}

}  // namespace

Outcome Session::use_log(std::string_view utf8) {
  const std::size_t cut = utf8.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? utf8 : utf8.substr(cut + 1);
  std::string in(cut == std::string_view::npos ? std::string_view(".") : utf8.substr(0, cut));
  if (in.empty()) in = "/";
  auto host_folder = platform::host_folder_of_argument(in);
  auto host_name = textops::utf8_to_cp936(name);
  if (!host_folder || !host_name || host_name->empty() || *host_name == "." || *host_name == "..")
    return log_refused("names no file that can be written", textops::utf8_to_cp936_for_display(utf8));
  const Text path = textops::text_join({*host_folder, "\\", *host_name});
  // The terminal's files and this program's own copy: a record appended
  // there would change what nobody asked to change.
  const HostFolder& here = folder();
  for (const Text& theirs :
       {here.path(kMarketDocumentPath), here.path(kStartScriptPath), original_path(), script_original_path()}) {
    if (names_same_file(*host_folder, *host_name, theirs))
      return log_refused("is one of the terminal's files, or this program's copy of one", path);
  }
  if (const auto data = platform::file_identity(here.path("\\DATA"), true); data && under(*host_folder, *data))
    return log_refused("lies in the terminal's DATA folder, which a purge deletes", path);
  if (!holds_records(path)) return log_refused("is a file that holds no record of this program", path);
  recorder_.log = path;
  return {};
}

}  // namespace hostcfg
