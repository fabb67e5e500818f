#include "hostcfg/im_switch.h"

#include "platform/files.h"

namespace hostcfg {

std::error_code detect_im_switch(Controls& controls, const HostFolder& folder) {
  const textops::Text path = folder.path(kStartScriptPath);
  platform::Step step = platform::Step::none;
  auto read = platform::file_read_guarded(path, {}, &step);
  const textops::Text script = read ? textops::bytes_to_text(read->bytes) : textops::Text();
  controls.set_checked(kImOffBox, textops::text_find(script, kImLaunchLine) <= 0);
  return !read && step == platform::Step::recover ? read.error() : std::error_code{};
}

std::error_code apply_im_switch(Controls& controls, const HostFolder& folder) {
  const std::string_view script = controls.is_checked(kImOffBox) ? kOneLineScript : kTwoLineScript;
  return platform::file_write_all(folder.path(kStartScriptPath), textops::text_to_bytes(script)).error;
}

}  // namespace hostcfg
