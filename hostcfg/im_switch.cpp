#include "hostcfg/im_switch.h"

#include "textops/files.h"

namespace hostcfg {

void detect_im_switch(Controls& controls, const HostFolder& folder) {
  const textops::Text script = textops::bytes_to_text(textops::file_read_all(folder.path(kStartScriptPath)));
  controls.set_checked(CheckBox::选择框2, textops::text_find(script, kImLaunchLine) <= 0);
}

void apply_im_switch(Controls& controls, const HostFolder& folder) {
  const std::string_view script = controls.is_checked(CheckBox::选择框2) ? kOneLineScript : kTwoLineScript;
  (void)textops::file_write_all(folder.path(kStartScriptPath), textops::text_to_bytes(script));
}

}  // namespace hostcfg
