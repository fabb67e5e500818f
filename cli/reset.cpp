// reset: the market document put back as it was before this program first
// changed it, from the original copy kept beside it; also over a document
// that is missing, empty or cut short, which is what a reset is for.
#include "cli/command.h"
#include "cli/print.h"
#include "messages/messages.h"
#include "messages/told.h"

namespace cli::detail {

int reset(const Command& c) {
  const textops::Text path = c.session.original_path();
  const textops::Text shown = messages::shown(path);
  c.report.member("original", json_path(path));
  while (true) {
    const hostcfg::Outcome loaded = c.session.load_document();
    hostcfg::ResetPlan plan = c.session.plan_reset(loaded);
    if (plan.refusal.code == hostcfg::Code::no_original) {
      c.report.line(messages::cli::no_original(shown));
      c.report.warn(plan.refusal, c.report.json());
      if (loaded.ok()) report_markets(c);
      report_im(c);
      return c.finish(kDone, false);
    }
    if (!plan.refusal.ok()) return c.report.fail(plan.refusal);
    if (plan.same) {
      c.report.line(messages::cli::nothing_to_do());
      report_markets(c);
      report_im(c);
      return c.finish(kDone, false);
    }
    if (const auto stopped = c.mind_the_terminal()) return *stopped;
    const Json change{{"action", "reset"}, {"path", json_path(path)}};
    if (c.dry()) {
      c.session.check(plan);
      if (plan.store && !plan.store->ok()) return c.report.fail(plan.store->failure);
      c.report.line(messages::cli::reset_done(true, shown));
      c.report.change(change);
      report_markets_of(c, *plan.as_original);
      report_im(c);
      return c.finish(c.done(kDone, true), true);
    }
    c.session.carry_out(plan);
    const hostcfg::StoreOutcome& store = *plan.store;
    if (store.failure.code == hostcfg::Code::changed_meanwhile && c.may_retry()) continue;
    c.report.warn(c.session.record(plan));
    if (!store.ok()) return c.report.fail(store.failure);
    c.report.line(messages::cli::reset_done(false, shown));
    c.report.change(change);
    report_markets(c);
    report_im(c);
    return c.finish(kDone, true);
  }
}

}  // namespace cli::detail
