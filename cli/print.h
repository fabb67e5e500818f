// What the commands print: a line of text per change, or one JSON object.
#pragma once

#include <string>
#include <string_view>

#include "hostcfg/market_moves.h"
#include "textops/text.h"

namespace cli::detail {

// A JSON string literal of code page 936 text: everything beyond ASCII as
// \uXXXX escapes, so the output reads the same in any console encoding.
[[nodiscard]] std::string json_string(std::string_view cp936);

// `{"status":S,"error":"..."}`: a failure told on standard output as well.
[[nodiscard]] std::string json_failure(int status, std::string_view message);

// A market of the listing: a tab-separated line, or a JSON object.
[[nodiscard]] textops::Text listed_line(const hostcfg::ListedMarket& market);
[[nodiscard]] std::string listed_json(const hostcfg::ListedMarket& market);

// The moves and purges of `outcome` (planned only for a dry run): one line
// each, "nothing to change" when there is none; or one JSON object.
[[nodiscard]] std::vector<textops::Text> outcome_lines(const hostcfg::MoveOutcome& outcome, bool dry_run);
[[nodiscard]] std::string outcome_json(const hostcfg::MoveOutcome& outcome, bool dry_run, int status);

// The instant-messaging switch set (`off`: the component not started), or not.
[[nodiscard]] textops::Text im_line(bool changed, bool off, bool dry_run);
[[nodiscard]] std::string im_json(bool changed, bool off, bool dry_run, int status);

}  // namespace cli::detail
