// The command line's way in: help, version, the command looked up in the
// table and its arguments checked, the core's session on the folder it
// chooses, and memory running out told as such; and the rules every command
// follows before it changes anything.
#include <new>

#include "app/version.h"
#include "cli/command.h"
#include "cli/print.h"
#include "messages/messages.h"
#include "messages/told.h"
#include "textops/codepage.h"

namespace cli {
namespace detail {
namespace {

using hostcfg::Code;
using textops::Text;
using Clock = std::chrono::steady_clock;

// How long --if-terminal-running wait waits without --wait.
constexpr std::chrono::seconds kTerminalWait{60};

// What the table says the command takes, against what it was given.
std::optional<hostcfg::Outcome> misused(const CommandSpec& entry, const Arguments& a) {
  const std::size_t operands = a.operands.size();
  const auto refused = [&](Code code) {
    return hostcfg::about(code, messages::cli::misused(code, a.command, entry.operand_words));
  };
  switch (entry.operands) {
    case CommandSpec::Operands::none:
      if (operands) return refused(Code::extra_operands);
      break;
    case CommandSpec::Operands::codes:
      if (!operands) return refused(Code::no_codes);
      break;
    case CommandSpec::Operands::one: {
      const bool known = operands == 1 && (a.operands[0] == "block" || a.operands[0] == "allow" ||
                                           a.operands[0] == "on" || a.operands[0] == "off");
      if (!known) return refused(Code::bad_operand);
      break;
    }
  }
  if (a.purge && !entry.takes_purge) return refused(Code::purge_not_allowed);
  if (a.check && !entry.takes_check) return refused(Code::check_not_allowed);
  if (a.force && !entry.takes_force) return refused(Code::force_not_allowed);
  return std::nullopt;
}

}  // namespace

int Command::usage(Code code, std::string_view what) const { return report.fail(hostcfg::about(code, Text(what))); }

// Only a successful --check that found something to change gets the separate status; a failure
// keeps its own, and a plain dry run stays at kDone.
int Command::done(int status, bool changes) const {
  return a.check && status == kDone && changes ? kWouldChange : status;
}

std::optional<int> Command::mind_the_terminal() const {
  const Clock::time_point until = a.wait ? deadline : Clock::now() + kTerminalWait;
  const hostcfg::Outcome go = terminal.before_change(session, a.if_running, until, stop);
  if (go.ok()) return std::nullopt;
  return refuse(go);
}

int Command::refuse(const hostcfg::Outcome& why) const {
  // A script that inventories its fleet reads what stands, changed or not.
  if (!session.document().usable()) (void)session.load_document();
  if (session.document().usable()) report_markets(*this);
  report_im(*this);
  return report.fail(why);
}

std::optional<int> Command::mind_the_lines(const std::vector<Text>& lost) const {
  if (lost.empty()) return std::nullopt;
  // In the JSON every time, a dry run's too; on standard error only when the
  // run goes ahead: a refusal names the lines itself.
  report.warn(hostcfg::lines_dropped(Code::script_lines_dropped, lost), a.force);
  if (a.force) return std::nullopt;
  return refuse(hostcfg::lines_dropped(Code::script_other_lines, lost));
}

std::optional<int> Command::load() const {
  const hostcfg::Outcome why = session.load_document();
  if (why.ok()) return std::nullopt;
  return report.fail(why);
}

int Command::finish(int status, bool changes) const {
  report.warn(terminal.warning());
  return report.finish(status, changes);
}

void report_markets(const Command& c, const hostcfg::MarketsList* as_if) {
  if (!c.report.json()) return;
  c.session.for_each_listed_market([&](const hostcfg::ListedMarket& m) { c.report.market(listed_json(m)); }, as_if);
}

void report_markets_of(const Command& c, const hostcfg::MarketConfig& document) {
  if (!c.report.json()) return;
  hostcfg::for_each_listed_market(document, [&](const hostcfg::ListedMarket& m) { c.report.market(listed_json(m)); });
}

void report_im(const Command& c) {
  // Only the JSON tells the switch's state, or that it is not known: the text
  // output does not read the start script for it.
  if (!c.report.json()) return;
  const auto blocked = c.session.im_blocked();
  if (blocked) return c.report.set_im(*blocked);
  c.report.warn(hostcfg::failure(Code::im_unknown, blocked.error(), c.session.folder().path(hostcfg::kStartScriptPath)),
                c.report.json());
  c.report.set_im(std::nullopt);
}

void report_script_kept(const Command& c) {
  const Text path = c.session.script_original_path();
  c.report.change(Json{{"action", "keep_original"}, {"path", json_path(path)}});
  c.report.line(messages::cli::script_original_kept(messages::shown(path)));
}

namespace {

int run_command(const Arguments& a, Report& report, const CommandSpec& entry, std::stop_token stop) {
  if (const auto wrong = misused(entry, a)) return report.fail(*wrong);
  const hostcfg::ChosenFolder chosen = hostcfg::choose_folder({a.folder});
  if (!chosen.refusal.ok()) {
    report.set_folder(a.folder ? Json(*a.folder) : Json(nullptr));
    return report.fail(chosen.refusal);
  }
  if (!chosen.folder.directory().empty()) report.set_folder(json_path(chosen.folder.directory()));
  hostcfg::Session session(chosen, hostcfg::Recorder{"tarnwick " TARNWICK_VERSION " command line", std::nullopt, {}});
  hostcfg::LockWait wait;
  if (a.wait) wait.wait = std::chrono::milliseconds(static_cast<std::int64_t>(*a.wait * 1000));
  wait.stop = stop;
  session.set_lock_wait(wait);
  if (a.log) {
    if (const hostcfg::Outcome refused = session.use_log(*a.log); !refused.ok()) return report.fail(refused);
  }
  hostcfg::TerminalGuard terminal;
  // Looking through every running program takes a while: for a command that
  // may change something it goes on while the files are read.
  if (entry.takes_check) terminal.look_ahead(session);
  const Command command{a, session, report, std::move(stop), Clock::now() + wait.wait, terminal};
  return entry.handler(command);
}

}  // namespace
}  // namespace detail

int run(const Arguments& a, Console& console, std::stop_token stop) {
  // JSON is read by parsers, which refuse a byte order mark.
  console.use_bom(a.bom && !a.json);
  detail::Report report(a, console);
  if (a.error) return report.fail(hostcfg::about(a.error->code, a.error->message));
  if (a.help) {
    console.out(messages::cli::help(messages::cli::speaks_chinese(), detail::commands_help(false),
                                    detail::commands_help(true)));
    return kDone;
  }
  if (a.version) {
    console.out("tarnwick " TARNWICK_VERSION);
    return kDone;
  }
  const detail::CommandSpec* entry = detail::find_command(a.command);
  if (!entry)
    return report.fail(
        hostcfg::about(hostcfg::Code::unknown_command,
                       messages::cli::usage_words(hostcfg::Code::unknown_command,
                                                  detail::plain(textops::utf8_to_cp936_for_display(a.command)))));
  try {
    return detail::run_command(a, report, *entry, std::move(stop));
  } catch (const std::bad_alloc&) {
    // Anything a command had begun is as it was: the document is written whole or not at all.
    return report.fail(hostcfg::failure(hostcfg::Code::no_memory));
  } catch (const std::exception& failure) {
    // Whatever it was, a script reading the JSON is told in JSON.
    return report.fail(hostcfg::about(hostcfg::Code::unexpected, failure.what()));
  }
}

}  // namespace cli
