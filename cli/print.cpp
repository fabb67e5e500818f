#include "cli/print.h"

#include "messages/messages.h"
#include "messages/told.h"

namespace cli::detail {

using textops::Text;

namespace {

// In use wins over hidden: a market that is both reads "in use" here, and only the JSON's separate
// "hidden" field still shows the other.
const char* state_of(const hostcfg::ListedMarket& market) {
  return market.in_use ? "in use" : (market.hidden ? "hidden" : "trimmed");
}

}  // namespace

Text listed_line(const hostcfg::ListedMarket& market) {
  const Text bytes = messages::cli::listed_size(market.data_bytes, market.data_unreadable);
  // The state stays a word of the listing's own, which scripts compare.
  return textops::text_join({plain(market.code), "\t", state_of(market), "\t", plain(market.name), "\t", bytes});
}

Json listed_json(const hostcfg::ListedMarket& market) {
  Json out{{"code", json_text(market.code)},
           {"name", json_text(market.name)},
           {"state", state_of(market)},
           {"hidden", market.hidden},
           {"data_bytes", market.data_bytes ? Json(*market.data_bytes) : Json(nullptr)}};
  if (market.data_unreadable) out["data_unreadable"] = market.data_unreadable;
  return out;
}

Json move_json(const hostcfg::Move& move) {
  return Json{
      {"action", move.trim ? "trim" : "restore"}, {"code", json_text(move.code)}, {"name", json_text(move.name)}};
}

Json purge_json(const hostcfg::DataPurge& purge, bool done) {
  Json out{{"action", "purge"}, {"code", json_text(purge.code)}, {"path", json_path(purge.folder)}};
  const hostcfg::Removal none;
  const hostcfg::Removal& r = purge.removal ? *purge.removal : none;
  out["files"] = r.removed - r.folders;
  out["folders"] = r.folders;
  out["bytes"] = r.bytes;
  out["left"] = r.left;
  if (done) out["removed"] = r.removed;
  if (r.left) {
    out["first_left"] = json_path(r.first_left);
    out["reason"] = Json{{"code", messages::reason_code(purge, r.first_reason)},
                         {"message", json_text(messages::reason(r.first_reason))}};
  }
  out["done"] = done;
  if (!purge.in_use_code.empty()) out["in_use_code"] = json_text(purge.in_use_code);
  return out;
}

std::vector<Text> outcome_lines(const hostcfg::MoveOutcome& outcome, bool dry_run) {
  std::vector<Text> lines;
  for (const hostcfg::Move& move : outcome.moves)
    lines.push_back(messages::cli::moved(dry_run, move.trim, plain(move.code), plain(move.name)));
  for (const hostcfg::DataPurge& purge : outcome.purges) lines.push_back(messages::cli::purged(purge));
  if (lines.empty()) lines.push_back(messages::cli::nothing_to_do());
  return lines;
}

Text im_line(bool changed, bool blocked, bool dry_run) {
  return changed ? messages::cli::im_set(dry_run, blocked) : messages::cli::nothing_to_do();
}

Json im_json(bool blocked, const std::vector<Text>& dropped) {
  Json out{{"action", "im"}, {"state", blocked ? "on" : "off"}};
  if (dropped.empty()) return out;
  Json lines = Json::array();
  for (const Text& line : dropped) lines.push_back(json_text(line));
  out["dropped"] = std::move(lines);
  return out;
}

}  // namespace cli::detail
