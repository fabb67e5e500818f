/*
 * Reads the switch from the start script and sets it by rewriting that script whole, so the file
 * itself holds the state.
 */
#include "hostcfg/im_switch.h"

#include "platform/files.h"

namespace hostcfg {

platform::Result<bool> detect_im_switch(const HostFolder& folder, platform::LockWait wait) {
  platform::Step failed = platform::Step::none;
  auto read = platform::file_read_guarded(folder.path(kStartScriptPath), wait, &failed);
  if (!read) {
    // A missing script counts as switched off, unless the recover step failed: then old bytes
    // could not be put back, and the caller gets the error.
    if (failed != platform::Step::recover && platform::failure_kind(read.error()) == platform::FailureKind::missing)
      return true;
    return read.error();
  }
  return textops::text_find(textops::bytes_to_text(read->bytes), kImLaunchLine) <= 0;
}

std::error_code apply_im_switch(const HostFolder& folder, bool off, const Recorder& recorder, platform::LockWait wait) {
  const std::string_view script = off ? kOneLineScript : kTwoLineScript;
  const std::string_view pieces[] = {script};
  const std::error_code error =
      platform::file_write_all(folder.path(kStartScriptPath), pieces, nullptr, nullptr, wait).error;
  // The action names the switch, not the component: leaving out the launch line is "im on". The
  // record is made after the write so that a failure is logged too.
  ChangeRecord record = new_record(folder, recorder, off ? "im on" : "im off");
  if (error) record.outcome = "failed: " + error.message();
  (void)append_record(folder, recorder, record);
  return error;
}

}  // namespace hostcfg
