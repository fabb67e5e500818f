// im block|allow (on|off, as scripts of version 1.0 say): the
// instant-messaging switch, as the check box 禁止即时通讯 sets it. A start
// script that holds lines other than the terminal's own is replaced only with
// --force; the lines that go are named either way.
#include "cli/command.h"
#include "cli/print.h"

namespace cli::detail {

int im(const Command& c) {
  const textops::Text& verb = c.a.operands.front();
  const bool block = verb == "block" || verb == "on";
  // A state that cannot be read is no state to compare with.
  const auto plan = c.session.plan_im(block);
  if (!plan)
    return c.report.fail(hostcfg::failure(hostcfg::Code::script_unreadable, plan.error(),
                                          c.session.folder().path(hostcfg::kStartScriptPath)));
  const bool changes = plan->changes();
  bool kept = false;
  if (changes) {
    if (const auto stopped = c.mind_the_terminal()) return *stopped;
    if (const auto refused = c.mind_the_lines(plan->lost)) return *refused;
    if (c.dry()) {
      if (const hostcfg::Outcome tried = c.session.check_im(); !tried.ok()) return c.report.fail(tried);
    } else {
      const hostcfg::ScriptChange made = c.session.set_im(*plan);
      c.report.warn(made.record);
      if (!made.written.ok()) return c.report.fail(made.written);
      c.report.warn(made.original);
      kept = made.original_kept;
    }
    c.report.change(im_json(block, plan->lost));
  }
  c.report.line(im_line(changes, block, c.dry()));
  if (kept) report_script_kept(c);
  c.report.set_im(block);
  // The markets too, when the document can be read; the switch needs none.
  if (c.session.load_document().ok()) report_markets(c);
  return c.finish(c.done(kDone, changes), changes);
}

}  // namespace cli::detail
