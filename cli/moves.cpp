// trim, restore and ensure: the use cases planned, carried out and their
// purges run here, in the command's own thread.
#include <algorithm>

#include "cli/command.h"
#include "cli/print.h"
#include "messages/messages.h"

namespace cli::detail {
namespace {

using hostcfg::MoveRequest;
using Status = hostcfg::StoreOutcome::Status;

MoveRequest::Kind kind_of(std::string_view command) {
  if (command == "trim") return MoveRequest::Kind::trim;
  if (command == "restore") return MoveRequest::Kind::restore;
  return MoveRequest::Kind::ensure;
}

int print(const Command& c, const hostcfg::MoveOutcome& outcome) {
  const bool partly = std::any_of(outcome.purges.begin(), outcome.purges.end(),
                                  [](const hostcfg::DataPurge& p) { return p.removal && !p.complete(); });
  const int status = partly ? kPartly : kDone;
  if (c.a.json) {
    c.console.out(outcome_json(outcome, c.a.dry_run, status));
  } else {
    for (const textops::Text& line : outcome_lines(outcome, c.a.dry_run)) c.console.out(line);
  }
  return status;
}

}  // namespace

int moves(const Command& c) {
  if (c.a.operands.empty()) return c.usage(textops::text_join({c.a.command, " needs at least one market code"}));
  if (c.a.purge && c.a.command == "restore") return c.usage("restore takes no --purge");
  hostcfg::MarketConfig config{hostcfg::HostFolder(c.folder)};
  if (const auto why = config.load_document()) return c.fail(kUnusable, messages::cli::unusable(*why));

  hostcfg::MoveOutcome outcome = hostcfg::plan_moves(config, {kind_of(c.a.command), c.a.operands, c.a.purge});
  if (outcome.store) return c.fail(kUnusable, messages::cli::no_memory());
  if (!outcome.unknown.empty()) {
    textops::Text unknown;
    for (const textops::Text& code : outcome.unknown) unknown += (unknown.empty() ? "" : ", ") + code;
    return c.fail(kUsage, messages::cli::unknown_codes(unknown));
  }
  if (outcome.changes_anything()) c.warn_if_terminal_runs();
  if (c.a.dry_run) {
    // What the plan already knows will be refused is told as it will be.
    for (hostcfg::DataPurge& purge : outcome.purges) {
      if (purge.refused) hostcfg::purge_data_folder(purge);
    }
    return print(c, outcome);
  }

  hostcfg::carry_out(config, outcome);
  switch (outcome.store->status) {
    case Status::unchanged:
    case Status::written:
      break;
    case Status::no_markets_entry:
      return c.fail(kUnusable, messages::cli::no_markets_entry());
    case Status::changed:
      return c.fail(kWriteFailed, messages::cli::changed_meanwhile());
    case Status::write_failed:
      return c.fail(kWriteFailed, messages::cli::not_written(outcome.store->error));
    case Status::no_memory:
      return c.fail(kUnusable, messages::cli::no_memory());
  }
  for (hostcfg::DataPurge& purge : outcome.purges) hostcfg::purge_data_folder(purge, {}, c.stop);
  return print(c, outcome);
}

}  // namespace cli::detail
