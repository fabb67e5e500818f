// reset: the market document put back as it was before this program first
// changed it, from the original copy kept beside it.
#include "cli/command.h"
#include "cli/print.h"
#include "hostcfg/market_moves.h"
#include "messages/messages.h"

namespace cli::detail {
namespace {

using Status = hostcfg::StoreOutcome::Status;

// The markets as they are, and the run's end when nothing was changed.
int finish_unchanged(const Command& c, const hostcfg::MarketConfig& config) {
  report_markets(c, config);
  report_im(c);
  return c.report.finish(kDone, false);
}

// The failure of a reset that wrote nothing, or nullopt.
std::optional<int> failure_of(const Command& c, const hostcfg::StoreOutcome& store) {
  // A document that already had the wanted content counts as success, just like a written one; the
  // other statuses end the run with the report's exit status.
  switch (store.status) {
    case Status::written:
    case Status::unchanged:
      return std::nullopt;
    case Status::changed:
      return c.report.fail(kWriteFailed, "changed_meanwhile", messages::cli::changed_meanwhile());
    case Status::write_failed:
      return c.report.fail(kWriteFailed, store.error == platform::file_errc::busy ? "busy" : "not_written",
                           messages::cli::not_written(store.error));
    case Status::no_markets_entry:
    case Status::no_memory:
      return c.report.fail(kUnusable, "no_memory", messages::cli::no_memory());
  }
  return std::nullopt;
}

}  // namespace

// Each pass of the loop loads the document and plans afresh, so a retry works from what is on disk
// now and not from the stale plan. Only the retry goes round again; every other path returns.
int reset(const Command& c) {
  if (!c.a.operands.empty()) return c.usage("extra_operands", "reset takes no codes");
  if (c.a.purge) return c.usage("purge_not_allowed", "reset takes no --purge");
  using Original = hostcfg::ResetPlan::Original;
  const textops::Text path = hostcfg::original_path(c.folder);
  const textops::Text shown = platform::display_path(path);
  // Added ahead of the loop, so retries do not repeat the member and the failure reports carry it
  // too.
  c.report.member("original", json_path(path));
  while (true) {
    hostcfg::MarketConfig config{c.folder};
    if (const auto failed = c.load(config)) return *failed;
    hostcfg::ResetPlan plan = hostcfg::plan_reset(config);
    switch (plan.original) {
      case Original::missing:
        c.report.line(messages::cli::no_original(shown));
        // In text mode the line above has already said this, so the warning goes to standard error
        // only with --json.
        c.report.warn("no_original", messages::cli::no_original(shown), c.report.json());
        return finish_unchanged(c, config);
      case Original::unreadable:
      case Original::unusable:
        return c.report.fail(kUnusable,
                             plan.original == Original::unusable ? "original_unusable" : "original_unreadable",
                             messages::cli::original_unusable(shown, plan.error));
      case Original::usable:
        break;
    }
    // Settled before the terminal is looked for: a reset with nothing to write neither waits for a
    // running terminal nor fails because of one.
    if (plan.same) {
      c.report.line(messages::cli::nothing_to_do());
      return finish_unchanged(c, config);
    }
    if (const auto stopped = c.mind_the_terminal()) return *stopped;
    const std::string change = "{\"action\":\"reset\",\"path\":" + json_path(path) + "}";
    if (c.dry()) {
      // A dry run still tries whether the document can be written, so it reports a busy or
      // write-protected file instead of promising a change.
      if (const auto failed = c.check_writable(c.folder.path(hostcfg::kMarketDocumentPath), false)) return *failed;
      c.report.line(messages::cli::reset_done(true, shown));
      c.report.change(change);
      // Lists the markets as the original would have them, since nothing has been written and
      // `config` still holds the present ones.
      report_markets(c, *plan.as_original);
      report_im(c);
      return c.report.finish(c.done(kDone, true), true);
    }
    hostcfg::carry_out_reset(config, plan);
    // Read only after carry_out_reset(), whose outcome it holds.
    const hostcfg::StoreOutcome& store = *plan.store;
    // Another program changed the document in between. Going round comes before the recording
    // below, so an attempt that is retried leaves no record.
    if (store.status == Status::changed && c.may_retry()) continue;
    // Comes before the failure check, so a reset that failed to write is handed to the recorder
    // too. A record that cannot be written is only a warning and does not alter the exit status.
    c.record_failed(hostcfg::record_reset(config, plan, c.recorder));
    if (const auto failed = failure_of(c, store)) return *failed;
    c.report.line(messages::cli::reset_done(false, shown));
    c.report.change(change);
    report_markets(c, config);
    report_im(c);
    return c.report.finish(kDone, true);
  }
}

}  // namespace cli::detail
