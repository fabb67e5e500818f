// trim, restore and ensure: the core's plan carried out and its purges run
// here, in the command's own thread; a dry run and a check have the core try
// what the change needs instead, by the same plan and the purge's own walk,
// and tell it as the real run would.
#include "cli/command.h"
#include "cli/print.h"
#include "messages/messages.h"
#include "messages/told.h"
#include "textops/codepage.h"

namespace cli::detail {
namespace {

using hostcfg::MoveRequest;
using textops::Text;

MoveRequest::Kind kind_of(std::string_view command) {
  if (command == "trim") return MoveRequest::Kind::trim;
  if (command == "restore") return MoveRequest::Kind::restore;
  return MoveRequest::Kind::ensure;
}

// What the record of changes says was asked.
std::string action_of(const Command& c, const hostcfg::MoveOutcome& plan) {
  std::string action = c.a.command;
  for (const Text& code : plan.codes) action += " " + textops::cp936_to_utf8_for_display(code);
  return c.a.purge ? action + " --purge" : action;
}

// The moves, the purges (done, or tried for a dry run), the markets as they
// stand (or would) and the IM state: the end of a plan that did not fail.
int report_plan(const Command& c, const hostcfg::MoveOutcome& plan) {
  const bool done = !c.dry();
  // A JSON object a move, for a hundred thousand moves, only where it is printed.
  if (c.report.json()) {
    for (const hostcfg::Move& move : plan.moves) c.report.change(move_json(move));
  }
  for (const Text& line : outcome_lines(plan, c.dry())) c.report.line(line);
  if (plan.original_kept) {
    c.report.change(Json{{"action", "keep_original"}, {"path", json_path(c.session.original_path())}});
    c.report.line(messages::cli::original_kept(messages::shown(c.session.original_path())));
  }
  bool partly = false;
  for (const hostcfg::DataPurge& purge : plan.purges) {
    c.report.change(purge_json(purge, done));
    if (purge.complete()) continue;
    // A purge that left entries, or was refused: a failure of its own, on
    // standard error too, where a script looks for why a run ended so.
    c.report.error(messages::purge_code(purge), messages::cli::purged(purge));
    partly = true;
  }
  report_markets(c, done ? nullptr : &plan.list);
  report_im(c);
  // A purge refused, or one that finds nothing it may remove, changes
  // nothing: a folder already as asked is not "changed".
  const bool changes = hostcfg::changes_made(plan);
  return c.finish(c.done(partly ? kPartly : kDone, changes), changes);
}

}  // namespace

int moves(const Command& c) {
  while (true) {
    if (const auto failed = c.load()) return *failed;
    hostcfg::MoveOutcome plan = c.session.plan({kind_of(c.a.command), c.a.operands, c.a.purge, false});
    if (!plan.refusal.ok()) return c.report.fail(plan.refusal);
    if (plan.changes_anything()) {
      if (const auto stopped = c.mind_the_terminal()) return *stopped;
    }
    if (c.dry()) {
      c.session.check(plan);
      if (plan.store && !plan.store->ok()) return c.report.fail(plan.store->failure);
      return report_plan(c, plan);
    }
    c.session.carry_out(plan);
    const hostcfg::StoreOutcome& store = *plan.store;
    // Another program wrote the document between the read and the write:
    // with --wait, the command is made again on what it holds now.
    if (store.failure.code == hostcfg::Code::changed_meanwhile && c.may_retry()) continue;
    if (!store.ok()) {
      c.report.warn(c.session.record(plan, action_of(c, plan)));
      return c.report.fail(store.failure);
    }
    if (plan.original_error)
      c.report.warn(hostcfg::failure(hostcfg::Code::original_not_kept, plan.original_error, c.session.original_path()));
    for (hostcfg::DataPurge& purge : plan.purges) hostcfg::Session::purge(purge, {}, c.stop);
    c.report.warn(c.session.record(plan, action_of(c, plan)));
    return report_plan(c, plan);
  }
}

}  // namespace cli::detail
