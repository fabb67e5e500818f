// im block|allow (on|off, as scripts of version 1.0 say): the
// instant-messaging switch, as the check box 禁止即时通讯 sets it.
#include "cli/command.h"
#include "cli/print.h"

namespace cli::detail {

int im(const Command& c) {
  const textops::Text& verb = c.a.operands.front();
  const bool block = verb == "block" || verb == "on";
  // A state that cannot be read is no state to compare with.
  const auto detected = c.session.im_blocked();
  if (!detected) return c.report.fail(hostcfg::failure(hostcfg::Code::script_unreadable, detected.error()));
  const bool changes = *detected != block;
  if (changes) {
    if (const auto stopped = c.mind_the_terminal()) return *stopped;
    hostcfg::Outcome unrecorded;
    const hostcfg::Outcome written = c.dry() ? c.session.check_im() : c.session.set_im(block, &unrecorded);
    if (!written.ok()) return c.report.fail(written);
    c.report.warn(unrecorded);
    c.report.change(Json{{"action", "im"}, {"state", block ? "on" : "off"}});
  }
  c.report.line(im_line(changes, block, c.dry()));
  c.report.set_im(block);
  // The markets too, when the document can be read; the switch needs none.
  if (c.session.load_document().ok()) report_markets(c);
  return c.finish(c.done(kDone, changes), changes);
}

}  // namespace cli::detail
