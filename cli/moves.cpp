// trim, restore and ensure: the use cases planned, carried out and their
// purges run here, in the command's own thread; a dry run and a check try
// what the change needs instead.
#include <algorithm>

#include "cli/command.h"
#include "cli/print.h"
#include "messages/messages.h"
#include "textops/codepage.h"

namespace cli::detail {
namespace {

using hostcfg::MoveRequest;
using Status = hostcfg::StoreOutcome::Status;
using textops::Text;

MoveRequest::Kind kind_of(std::string_view command) {
  if (command == "trim") return MoveRequest::Kind::trim;
  if (command == "restore") return MoveRequest::Kind::restore;
  return MoveRequest::Kind::ensure;
}

// What the record of changes says was asked.
std::string action_of(const Command& c, const std::vector<Text>& codes) {
  std::string action = c.a.command;
  for (const Text& code : codes) action += " " + textops::cp936_to_utf8_for_display(code);
  return c.a.purge ? action + " --purge" : action;
}

void report_moves(const Command& c, const hostcfg::MoveOutcome& outcome) {
  for (const hostcfg::Move& move : outcome.moves) c.report.change(move_json(move));
  for (const Text& line : outcome_lines(outcome, c.dry())) c.report.line(line);
}

// A purge that left entries, or was refused: a failure of its own in the JSON.
bool report_purge_failure(const Command& c, const hostcfg::DataPurge& purge) {
  if (purge.complete()) return false;
  const bool refused = purge.refused == platform::file_errc::in_use_folder;
  c.report.error(refused ? "purge_refused" : "purge_left", messages::cli::purged(purge), false);
  return true;
}

// What the run would do and meet, without changing anything.
int try_moves(const Command& c, const hostcfg::MarketConfig& config, hostcfg::MoveOutcome& outcome) {
  if (outcome.list != config.markets_list()) {
    if (const auto failed = c.check_writable(config.folder().path(hostcfg::kMarketDocumentPath), false)) return *failed;
  }
  int status = kDone;
  std::vector<std::optional<platform::TreeSize>> sizes;
  for (hostcfg::DataPurge& purge : outcome.purges) {
    sizes.emplace_back();
    // What the plan already knows will be refused is told as it will be.
    if (purge.refused) {
      hostcfg::purge_data_folder(purge);
      report_purge_failure(c, purge);
      status = kPartly;
      continue;
    }
    if (const std::error_code error = platform::directory_removable(purge.folder)) {
      c.report.error("purge_not_removable", messages::cli::purge_not_removable(purge.code, error));
      status = kPartly;
    }
    if (c.report.json()) {
      if (auto size = platform::directory_size(purge.folder)) sizes.back() = *size;
    }
  }
  report_moves(c, outcome);
  for (std::size_t i = 0; i < outcome.purges.size(); ++i)
    c.report.change(purge_json(outcome.purges[i], sizes[i], false));
  report_markets(c, config, &outcome.list);
  report_im(c);
  const bool changes = outcome.changes_anything();
  return c.report.finish(c.done(status, changes), changes);
}

// The failure of a carried-out plan that wrote nothing, or nullopt.
std::optional<int> failure_of(const Command& c, const hostcfg::StoreOutcome& store) {
  switch (store.status) {
    case Status::unchanged:
    case Status::written:
      return std::nullopt;
    case Status::no_markets_entry:
      return c.report.fail(kUnusable, "no_markets_entry", messages::cli::no_markets_entry());
    case Status::changed:
      return c.report.fail(kWriteFailed, "changed_meanwhile", messages::cli::changed_meanwhile());
    case Status::write_failed:
      return c.report.fail(kWriteFailed, store.error == platform::file_errc::busy ? "busy" : "not_written",
                           messages::cli::not_written(store.error));
    case Status::no_memory:
      return c.report.fail(kUnusable, "no_memory", messages::cli::no_memory());
  }
  return std::nullopt;
}

// The codes as a message lists them: "SH, SZ".
Text listed(const std::vector<Text>& codes) {
  Text list;
  for (const Text& code : codes) list += (list.empty() ? "" : ", ") + code;
  return list;
}

// After the document was written (or needed no change): the original kept,
// the purges run, the record of changes, and the report.
int finish_carried_out(const Command& c, const hostcfg::MarketConfig& config, hostcfg::MoveOutcome& outcome,
                       const std::vector<Text>& codes) {
  if (outcome.original_kept)
    c.report.change("{\"action\":\"keep_original\",\"path\":" + json_path(hostcfg::original_path(c.folder)) + "}");
  if (outcome.original_error)
    c.report.warn("original_not_kept", messages::cli::original_not_kept(outcome.original_error));
  for (hostcfg::DataPurge& purge : outcome.purges) hostcfg::purge_data_folder(purge, {}, c.stop);
  c.record_failed(hostcfg::record_moves(config, outcome, c.recorder, action_of(c, codes)));
  report_moves(c, outcome);
  if (outcome.original_kept)
    c.report.line(messages::cli::original_kept(platform::display_path(hostcfg::original_path(c.folder))));
  bool partly = false;
  for (const hostcfg::DataPurge& purge : outcome.purges) {
    c.report.change(purge_json(purge, std::nullopt, true));
    partly = report_purge_failure(c, purge) || partly;
  }
  report_markets(c, config);
  report_im(c);
  return c.report.finish(partly ? kPartly : kDone, outcome.changes_anything());
}

}  // namespace

int moves(const Command& c) {
  if (c.a.operands.empty())
    return c.usage("no_codes", textops::text_join({c.a.command, " needs at least one market code"}));
  if (c.a.purge && c.a.command == "restore") return c.usage("purge_not_allowed", "restore takes no --purge");
  while (true) {
    hostcfg::MarketConfig config{c.folder};
    if (const auto failed = c.load(config)) return *failed;
    const hostcfg::CodeMatch match = hostcfg::match_codes(config, c.a.operands);
    if (!match.ambiguous.empty()) {
      const auto& [code, markets] = match.ambiguous.front();
      return c.report.fail(kUsage, "ambiguous_code", messages::cli::ambiguous_code(code, listed(markets)));
    }
    hostcfg::MoveOutcome outcome = hostcfg::plan_moves(config, {kind_of(c.a.command), match.codes, c.a.purge});
    if (outcome.store) return c.report.fail(kUnusable, "no_memory", messages::cli::no_memory());
    if (!outcome.unknown.empty())
      return c.report.fail(kUsage, "unknown_code", messages::cli::unknown_codes(listed(outcome.unknown)));
    if (outcome.changes_anything()) {
      if (const auto stopped = c.mind_the_terminal()) return *stopped;
    }
    if (c.dry()) return try_moves(c, config, outcome);

    hostcfg::carry_out(config, outcome);
    // Another program wrote the document between the read and the write:
    // with --wait, the command is made again on what it holds now.
    if (outcome.store->status == Status::changed && c.may_retry()) continue;
    if (outcome.store->status != Status::written && outcome.store->status != Status::unchanged) {
      c.record_failed(hostcfg::record_moves(config, outcome, c.recorder, action_of(c, match.codes)));
      return *failure_of(c, *outcome.store);
    }
    return finish_carried_out(c, config, outcome, match.codes);
  }
}

}  // namespace cli::detail
