// im on|off: the instant-messaging switch, as the check box sets it.
#include "cli/command.h"
#include "cli/print.h"
#include "hostcfg/im_switch.h"
#include "hostcfg/market_moves.h"
#include "messages/messages.h"

namespace cli::detail {

int im(const Command& c) {
  const auto& operands = c.a.operands;
  if (operands.size() != 1 || (operands[0] != "on" && operands[0] != "off"))
    return c.usage("bad_operand", "im takes on or off");
  if (c.a.purge) return c.usage("purge_not_allowed", "im takes no --purge");
  const bool off = operands[0] == "on";  // on: 禁止即时通讯 checked, the component not started
  // A state that cannot be read is no state to compare with.
  const auto detected = hostcfg::detect_im_switch(c.folder, c.wait);
  if (!detected)
    return c.report.fail(kWriteFailed, "script_unreadable", messages::cli::script_not_read(detected.error()));
  const bool changes = *detected != off;
  if (changes) {
    if (const auto stopped = c.mind_the_terminal()) return *stopped;
    if (c.dry()) {
      if (const auto failed = c.check_writable(c.folder.path(hostcfg::kStartScriptPath), true)) return *failed;
    } else if (auto error = hostcfg::apply_im_switch(c.folder, off, c.recorder, c.wait)) {
      return c.report.fail(kWriteFailed, error == platform::file_errc::busy ? "busy" : "script_not_written",
                           messages::cli::script_not_written(error));
    }
    c.report.change(std::string("{\"action\":\"im\",\"state\":\"") + (off ? "on" : "off") + "\"}");
  }
  c.report.line(im_line(changes, off, c.dry()));
  c.report.set_im(off);
  // The markets too, when the document can be read; the switch needs none.
  hostcfg::MarketConfig config{c.folder};
  config.set_lock_wait(c.wait);
  if (!config.load_document()) report_markets(c, config);
  return c.report.finish(c.done(kDone, changes), changes);
}

}  // namespace cli::detail
