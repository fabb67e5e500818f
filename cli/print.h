// What the commands print of markets, moves and purges: a line of text each,
// or a JSON object.
#pragma once

#include <string_view>
#include <vector>

#include "cli/report.h"
#include "hostcfg/market_moves.h"
#include "textops/text.h"

namespace cli::detail {

// A market of the listing: a tab-separated line (its fields made plain), or
// a JSON object.
[[nodiscard]] textops::Text listed_line(const hostcfg::ListedMarket& market);
[[nodiscard]] Json listed_json(const hostcfg::ListedMarket& market);

// A move as a JSON object of the changes.
[[nodiscard]] Json move_json(const hostcfg::Move& move);
// A purge as a JSON object of the changes: what it removed and freed, or,
// tried only (a dry run), what it would remove and free; and what stayed (or
// would) and why. `done`: carried out.
[[nodiscard]] Json purge_json(const hostcfg::DataPurge& purge, bool done);

// The moves and purges of `outcome` (planned only for a dry run): one line
// each, "nothing to change" when there is none.
[[nodiscard]] std::vector<textops::Text> outcome_lines(const hostcfg::MoveOutcome& outcome, bool dry_run);

// The instant-messaging switch set (`blocked`: the component not started), or not.
[[nodiscard]] textops::Text im_line(bool changed, bool blocked, bool dry_run);
// The switch as a JSON object of the changes, with the lines of the start
// script it drops (or would) that were not the terminal's own.
[[nodiscard]] Json im_json(bool blocked, const std::vector<textops::Text>& dropped);

}  // namespace cli::detail
