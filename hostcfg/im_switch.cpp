#include "hostcfg/im_switch.h"

#include "textops/files.h"

namespace hostcfg {

std::error_code detect_im_switch(Controls& controls, const HostFolder& folder) {
  const textops::Text path = folder.path(kStartScriptPath);
  auto recovered = textops::file_recover(path);
  const textops::Text script = textops::bytes_to_text(textops::file_read_all(path).value_or({}));
  controls.set_checked(kImOffBox, textops::text_find(script, kImLaunchLine) <= 0);
  return recovered ? std::error_code{} : recovered.error();
}

std::error_code apply_im_switch(Controls& controls, const HostFolder& folder) {
  const std::string_view script = controls.is_checked(kImOffBox) ? kOneLineScript : kTwoLineScript;
  return textops::file_write_all(folder.path(kStartScriptPath), textops::text_to_bytes(script));
}

}  // namespace hostcfg
