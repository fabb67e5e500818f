// im on|off: the instant-messaging switch, as the check box sets it.
#include "cli/command.h"
#include "cli/print.h"
#include "hostcfg/im_switch.h"
#include "messages/messages.h"

namespace cli::detail {

int im(const Command& c) {
  const auto& operands = c.a.operands;
  if (operands.size() != 1 || (operands[0] != "on" && operands[0] != "off") || c.a.purge)
    return c.usage("im takes on or off");
  const bool off = operands[0] == "on";  // on: 禁止即时通讯 checked, the component not started
  const hostcfg::HostFolder folder(c.folder);
  // A state that cannot be read is no state to compare with.
  const auto detected = hostcfg::detect_im_switch(folder);
  if (!detected) return c.fail(kWriteFailed, messages::cli::script_not_read(detected.error()));
  const bool changes = *detected != off;
  if (changes) {
    c.warn_if_terminal_runs();
    if (!c.a.dry_run) {
      if (auto error = hostcfg::apply_im_switch(folder, off))
        return c.fail(kWriteFailed, messages::cli::script_not_written(error));
    }
  }
  if (c.a.json) {
    c.console.out(im_json(changes, off, c.a.dry_run, kDone));
  } else {
    c.console.out(im_line(changes, off, c.a.dry_run));
  }
  return kDone;
}

}  // namespace cli::detail
