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
