// list: every market of the document, in use, trimmed or hidden, with the size
// of its data folder, and the instant-messaging state.
#include "cli/command.h"
#include "cli/print.h"
#include "hostcfg/market_moves.h"

namespace cli::detail {

int list(const Command& c) {
  if (!c.a.operands.empty()) return c.usage("extra_operands", "list takes no codes");
  if (c.a.purge) return c.usage("purge_not_allowed", "list takes no --purge");
  if (c.a.check) return c.usage("check_not_allowed", "list changes nothing: --check goes with the commands that do");
  hostcfg::MarketConfig config{c.folder};
  if (const auto failed = c.load(config)) return *failed;
  if (!c.report.json()) {
    hostcfg::for_each_listed_market(config, [&](const hostcfg::ListedMarket& m) { c.report.line(listed_line(m)); });
  }
  report_markets(c, config);
  report_im(c);
  return c.report.finish(kDone, false);
}

}  // namespace cli::detail
