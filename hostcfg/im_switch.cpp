#include "hostcfg/im_switch.h"

#include "platform/files.h"
#include "textops/codepage.h"

namespace hostcfg {

platform::Result<bool> detect_im_switch(const HostFolder& folder, platform::LockWait wait) {
  platform::Step failed = platform::Step::none;
  auto read = platform::file_read_guarded(folder.path(kStartScriptPath), wait, &failed);
  if (!read) {
    if (failed != platform::Step::recover && platform::failure_kind(read.error()) == platform::FailureKind::missing)
      return true;
    return read.error();
  }
  return textops::text_find(textops::bytes_to_text(read->bytes), kImLaunchLine) <= 0;
}

platform::WriteResult apply_im_switch(const HostFolder& folder, bool off, platform::LockWait wait) {
  const std::string_view script = off ? kOneLineScript : kTwoLineScript;
  const std::string_view pieces[] = {script};
  return platform::file_write_all(folder.path(kStartScriptPath), pieces, nullptr, nullptr, std::move(wait));
}

std::error_code record_im_switch(const HostFolder& folder, bool off, const platform::WriteResult& written,
                                 const Recorder& recorder) {
  ChangeRecord record = new_record(folder, recorder, off ? "im block" : "im allow");
  if (!written.ok())
    record.outcome = "failed: " + textops::cp936_to_utf8_for_display(platform::describe(written.error));
  return append_record(folder, recorder, record);
}

}  // namespace hostcfg
