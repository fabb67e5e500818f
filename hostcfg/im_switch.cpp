#include "hostcfg/im_switch.h"

#include "platform/files.h"

namespace hostcfg {

platform::Result<bool> detect_im_switch(const HostFolder& folder) {
  platform::Step failed = platform::Step::none;
  auto read = platform::file_read_guarded(folder.path(kStartScriptPath), {}, &failed);
  if (!read) {
    if (failed != platform::Step::recover && platform::failure_kind(read.error()) == platform::FailureKind::missing)
      return true;
    return read.error();
  }
  return textops::text_find(textops::bytes_to_text(read->bytes), kImLaunchLine) <= 0;
}

std::error_code apply_im_switch(const HostFolder& folder, bool off) {
  const std::string_view script = off ? kOneLineScript : kTwoLineScript;
  return platform::file_write_all(folder.path(kStartScriptPath), textops::text_to_bytes(script)).error;
}

}  // namespace hostcfg
