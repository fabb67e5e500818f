/*
 * Turns markets, moves, purges and the IM switch into the text lines and JSON objects that the
 * commands hand to their report. The functions keep no state and print nothing themselves. JSON is
 * joined by hand, with each later field bringing its own leading comma, so optional fields can be
 * appended until the closing brace is added.
 */
#include "cli/print.h"

#include "cli/report.h"
#include "messages/messages.h"

namespace cli::detail {

using textops::Text;

namespace {

// In use wins over hidden: a market that is both reads "in use" here, and only the JSON's separate
// "hidden" field still shows the other.
const char* state_of(const hostcfg::ListedMarket& market) {
  return market.in_use ? "in use" : (market.hidden ? "hidden" : "trimmed");
}

// Why an entry stayed, for scripts: the kind of failure, or the file layer's
// own refusal.
std::string reason_code(const hostcfg::DataPurge& purge, std::error_code reason) {
  // A refusal concerns the whole purge, so it is answered before the entry's own reason is looked
  // at. The file layer's particular errors come next, ahead of the broader failure kinds.
  if (purge.refused == platform::file_errc::in_use_folder) return "in_use_folder";
  if (reason == platform::file_errc::dot_name) return "dot_name";
  if (reason == platform::file_errc::mount_point) return "mount_point";
  if (reason == platform::file_errc::resolves_elsewhere) return "resolves_elsewhere";
  if (reason == platform::file_errc::moved) return "moved";
  if (reason == std::make_error_code(std::errc::operation_canceled)) return "stopped";
  switch (platform::failure_kind(reason)) {
    case platform::FailureKind::in_use:
      return "in_use";
    case platform::FailureKind::denied:
      return "denied";
    case platform::FailureKind::read_only:
      return "read_only";
    case platform::FailureKind::not_a_file:
    case platform::FailureKind::missing:
      return "not_a_folder";
    default:
      return "other";
  }
}

}  // namespace

Text listed_line(const hostcfg::ListedMarket& market) {
  // A size that was not measured is "-" here and null in the JSON, which keeps it apart from an
  // empty folder's 0 bytes.
  const Text bytes = market.data_bytes ? messages::count_with_separators(*market.data_bytes) + " bytes" : Text("-");
  return textops::text_join({market.code, "\t", state_of(market), "\t", market.name, "\t", bytes});
}

std::string listed_json(const hostcfg::ListedMarket& market) {
  return "{\"code\":" + json_string(market.code) + ",\"name\":" + json_string(market.name) + ",\"state\":\"" +
         state_of(market) + "\",\"hidden\":" + (market.hidden ? "true" : "false") +
         ",\"data_bytes\":" + (market.data_bytes ? std::to_string(*market.data_bytes) : std::string("null")) + "}";
}

std::string move_json(const hostcfg::Move& move) {
  return std::string("{\"action\":\"") + (move.trim ? "trim" : "restore") + "\",\"code\":" + json_string(move.code) +
         ",\"name\":" + json_string(move.name) + "}";
}

// Serves both a dry run, where `would` holds the measured size if there is one, and a purge
// carried out, where `done` is true and the counts come from the removal.
std::string purge_json(const hostcfg::DataPurge& purge, const std::optional<platform::TreeSize>& would, bool done) {
  std::string out =
      "{\"action\":\"purge\",\"code\":" + json_string(purge.code) + ",\"path\":" + json_path(purge.folder);
  auto counts = [&](std::uint64_t files, std::uint64_t folders, std::uint64_t bytes, std::uint64_t left) {
    out += ",\"files\":" + std::to_string(files) + ",\"folders\":" + std::to_string(folders) +
           ",\"bytes\":" + std::to_string(bytes) + ",\"left\":" + std::to_string(left);
  };
  // `removed` counts files and folders together: 12 removed with 3 folders gives 9 files. Without
  // a removal the counts come from `would`, so 10 files and 2 folders inside give 3 folders; with
  // neither, all are 0.
  if (const auto& r = purge.removal; r && !would) {
    counts(r->removed - r->folders, r->folders, r->bytes, r->left);
    out += ",\"removed\":" + std::to_string(r->removed);
    // Only the first entry left is named, with its reason; "left" has the full count.
    if (r->left) {
      out += ",\"first_left\":" + json_path(r->first_left) + ",\"reason\":{\"code\":\"" +
             reason_code(purge, r->first_reason) + "\",\"message\":" + json_string(r->first_reason.message()) + "}";
    }
  } else {
    // The folder itself is one of the folders a purge removes.
    counts(would ? would->files : 0, would ? would->folders + 1 : 0, would ? would->bytes : 0, 0);
  }
  out += std::string(",\"done\":") + (done ? "true" : "false");
  if (purge.refused == platform::file_errc::in_use_folder) out += ",\"in_use_code\":" + json_string(purge.in_use_code);
  return out + "}";
}

// Moves come first, then purges, and the result is never empty. `dry_run` changes only the wording
// of the moves; a purge's line is worded from the purge itself.
std::vector<Text> outcome_lines(const hostcfg::MoveOutcome& outcome, bool dry_run) {
  std::vector<Text> lines;
  for (const hostcfg::Move& move : outcome.moves)
    lines.push_back(messages::cli::moved(dry_run, move.trim, move.code, move.name));
  for (const hostcfg::DataPurge& purge : outcome.purges) lines.push_back(messages::cli::purged(purge));
  if (lines.empty()) lines.push_back(messages::cli::nothing_to_do());
  return lines;
}

Text im_line(bool changed, bool off, bool dry_run) {
  return changed ? messages::cli::im_set(dry_run, off) : messages::cli::nothing_to_do();
}

}  // namespace cli::detail
