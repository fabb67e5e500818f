// list: every market of the document, in use, trimmed or hidden, with the size
// of its data folder.
#include "cli/command.h"
#include "cli/print.h"
#include "messages/messages.h"

namespace cli::detail {

int list(const Command& c) {
  if (!c.a.operands.empty() || c.a.purge) return c.usage("list takes no codes");
  hostcfg::MarketConfig config{hostcfg::HostFolder(c.folder)};
  if (const auto why = config.load_document()) return c.fail(kUnusable, messages::cli::unusable(*why));
  if (!c.a.json) {
    hostcfg::for_each_listed_market(config, [&](const hostcfg::ListedMarket& m) { c.console.out(listed_line(m)); });
    return kDone;
  }
  std::string json = "{\"markets\":[";
  hostcfg::for_each_listed_market(config, [&](const hostcfg::ListedMarket& m) {
    if (json.back() != '[') json += ",";
    json += listed_json(m);
  });
  c.console.out(json + "]}");
  return kDone;
}

}  // namespace cli::detail
