// list: every market of the document, in use, trimmed or hidden, with the size
// of its data folder, and the instant-messaging state.
#include "cli/command.h"
#include "cli/print.h"

namespace cli::detail {

int list(const Command& c) {
  if (const auto failed = c.load()) return *failed;
  if (!c.report.json()) {
    c.session.for_each_listed_market([&](const hostcfg::ListedMarket& m) { c.report.line(listed_line(m)); });
  }
  report_markets(c);
  report_im(c);
  return c.finish(kDone, false);
}

}  // namespace cli::detail
