// What the commands print of markets, moves and purges: a line of text each,
// or a JSON object.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostcfg/market_moves.h"
#include "platform/files.h"
#include "textops/text.h"

namespace cli::detail {

// A market of the listing: a tab-separated line, or a JSON object.
[[nodiscard]] textops::Text listed_line(const hostcfg::ListedMarket& market);
[[nodiscard]] std::string listed_json(const hostcfg::ListedMarket& market);

// A move as a JSON object of the changes.
[[nodiscard]] std::string move_json(const hostcfg::Move& move);
// A purge as a JSON object of the changes: what it removed and freed, or,
// not carried out (a dry run), what it would remove and free (`would`, from
// the folder's size now), and what stayed and why.
// `done`: carried out (else planned only).
[[nodiscard]] std::string purge_json(const hostcfg::DataPurge& purge, const std::optional<platform::TreeSize>& would,
                                     bool done);

// The moves and purges of `outcome` (planned only for a dry run): one line
// each, "nothing to change" when there is none.
[[nodiscard]] std::vector<textops::Text> outcome_lines(const hostcfg::MoveOutcome& outcome, bool dry_run);

// The instant-messaging switch set (`off`: the component not started), or not.
[[nodiscard]] textops::Text im_line(bool changed, bool off, bool dry_run);

}  // namespace cli::detail
