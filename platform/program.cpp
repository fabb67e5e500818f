// The running program's own file, as the front ends need it beside the host
// form that program_directory() gives.
#include "platform/files.h"
#include "platform/system.h"

namespace platform {

std::string program_folder_utf8() {
  const sys::NativeString own = sys::own_program();
  if (own.empty()) return {};
  return sys::utf8_of(sys::split_last(own).first);
}

std::string current_folder_utf8() {
  auto here = sys::absolute_folder(".");
  return here ? sys::utf8_of(*here) : std::string(".");
}

}  // namespace platform

// LEAD-TEMP: stand-ins until the trial walk and describe() land from their branch.
namespace platform {
Text describe(std::error_code error) { return error.message(); }
RemoveOutcome directory_remove_trial(std::string_view path, std::stop_token) {
  RemoveOutcome out;
  if (auto error = directory_removable(path)) {
    out.existed = failure_kind(error) != FailureKind::missing;
    out.first_reason = error;
    if (out.existed) {
      out.left = 1;
      out.first_left = Text(path);
    }
    return out;
  }
  out.existed = true;
  out.gone = true;
  if (auto size = directory_size(path)) {
    out.removed = size->files + size->folders + 1;
    out.folders = size->folders + 1;
    out.bytes = size->bytes;
  }
  return out;
}
}  // namespace platform
