#include "hostcfg/im_switch.h"

#include "platform/files.h"

namespace hostcfg {

std::error_code detect_im_switch(Controls& controls, const HostFolder& folder) {
  const textops::Text path = folder.path(kStartScriptPath);
  auto recovered = platform::file_recover(path);
  const textops::Text script = textops::bytes_to_text(platform::file_read_all(path).value_or({}));
  controls.set_checked(kImOffBox, textops::text_find(script, kImLaunchLine) <= 0);
  return recovered ? std::error_code{} : recovered.error();
}

std::error_code apply_im_switch(Controls& controls, const HostFolder& folder) {
  const std::string_view script = controls.is_checked(kImOffBox) ? kOneLineScript : kTwoLineScript;
  return platform::file_write_all(folder.path(kStartScriptPath), textops::text_to_bytes(script)).error;
}

}  // namespace hostcfg
