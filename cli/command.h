// What each command works with: the arguments, the core's session on the
// terminal folder, the report it tells through, and the rules every change
// follows (the running terminal, the lock's wait, retrying after another
// program's save).
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/report.h"
#include "hostcfg/session.h"
#include "textops/text.h"

namespace cli::detail {

struct Command {
  const Arguments& a;
  hostcfg::Session& session;
  Report& report;
  std::stop_token stop;
  // --wait: until when a change may be tried again, or a running terminal
  // waited for.
  std::chrono::steady_clock::time_point deadline;
  hostcfg::TerminalGuard& terminal;

  [[nodiscard]] bool dry() const { return a.dry_run || a.check; }
  // A usage error of the command's operands: nothing read, nothing changed.
  int usage(hostcfg::Code code, std::string_view what) const;
  // The status the run ends with: for --check, kWouldChange in place of
  // kDone when something changes.
  [[nodiscard]] int done(int status, bool changes) const;
  // Before a change: the running terminal as --if-terminal-running says. The
  // status that ends the command, or nullopt to go ahead.
  [[nodiscard]] std::optional<int> mind_the_terminal() const;
  // A change refused before anything was changed (the terminal running, a
  // start script of the user's without --force): the markets and the IM
  // state as they stand, then the failure told; its status.
  int refuse(const hostcfg::Outcome& why) const;
  // Before the start script is replaced: the lines of its own it would drop
  // (`lost`), told as a warning; without --force the refusal (its status),
  // nothing changed; nullopt to go ahead.
  [[nodiscard]] std::optional<int> mind_the_lines(const std::vector<textops::Text>& lost) const;
  // The document loaded, or the failure told (and its status).
  [[nodiscard]] std::optional<int> load() const;
  // Whether there is time left to try again (--wait).
  [[nodiscard]] bool may_retry() const {
    return a.wait && std::chrono::steady_clock::now() < deadline && !stop.stop_requested();
  }
  // The end of a command: the warnings of the look that went on beside it,
  // and the report.
  int finish(int status, bool changes) const;
};

// One command of the table: its name, what it takes, its handler and the
// line the help gives it.
struct CommandSpec {
  std::string_view name;
  int (*handler)(const Command&);
  enum class Operands { none, codes, one } operands;
  bool takes_purge;
  bool takes_check;  // the commands that change something: --check, --dry-run and --if-terminal-running
  bool takes_force;
  std::string_view operand_words;  // as the help shows them: "CODE...", "block|allow"
  std::string_view help_english;
  std::string_view help_chinese;  // code page 936
};
// Every command, in the order the help lists them; the help and the
// dispatch both read it.
[[nodiscard]] std::span<const CommandSpec> commands();
[[nodiscard]] const CommandSpec* find_command(std::string_view name);
// The lines of the help that list the commands, in one language.
[[nodiscard]] textops::Text commands_help(bool chinese);

// The commands, each in a file of its own.
[[nodiscard]] int list(const Command& c);
[[nodiscard]] int moves(const Command& c);  // trim, restore, ensure
[[nodiscard]] int im(const Command& c);
[[nodiscard]] int reset(const Command& c);
[[nodiscard]] int history(const Command& c);

// The markets of the session's document (as `as_if` would leave them) into
// the report; with --json only, where their data folders are measured.
void report_markets(const Command& c, const hostcfg::MarketsList* as_if = nullptr);
// The same of another document of the folder (a reset's original).
void report_markets_of(const Command& c, const hostcfg::MarketConfig& document);
// The IM state into the report; a warning when it cannot be read.
void report_im(const Command& c);
// The start script's original copy, kept now: a change and a line.
void report_script_kept(const Command& c);

}  // namespace cli::detail
