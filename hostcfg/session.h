// The core that decides, for the window and the command line alike: a session
// of work on one terminal's folder. It owns which folder that is, the load of
// its market document, the plan of a change with the checks that say what it
// would meet, the sizes of the data folders, carrying the plan out, the record
// of changes, the reset, the instant-messaging switch and the look for the
// running terminal. The front ends ask it and show what it returns (an
// Outcome, told through messages/told.h); they decide nothing about files.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "hostcfg/change_record.h"
#include "hostcfg/host_folder.h"
#include "hostcfg/im_switch.h"
#include "hostcfg/market_document.h"
#include "hostcfg/market_moves.h"
#include "hostcfg/outcome.h"

namespace hostcfg {

// The file layer's types that the core's answers carry.
using DataSize = platform::TreeSize;
using LockWait = platform::LockWait;
using Removal = platform::RemoveOutcome;
using RemoveProgress = platform::RemoveProgress;

// What a change does while a program started from the terminal's folder runs.
enum class IfTerminalRunning {
  warn,  // go ahead, and warn
  fail,  // change nothing (terminal_running)
  wait,  // wait for it to exit, up to the deadline, then fail
};

// What became of a change of the start script: the write, the original copy
// kept before the first one, and the record.
struct ScriptChange {
  Outcome written;             // done; or script_not_written, busy, interrupted
  bool original_kept = false;  // the script's original copy was made now
  Outcome original;            // script_original_not_kept when it could not be made
  Outcome record;              // record_not_written when the record could not be
};

// Whether carrying `plan` out changes anything on disk (for a dry run, after
// check(): would): a move, or a purge that removes an entry (a planned one,
// before it is carried out or tried). A purge refused, or one that finds
// nothing it may remove, changes nothing.
[[nodiscard]] bool changes_made(const MoveOutcome& plan);

// The lines of the start script that replacing it drops, as an outcome of
// `code` (script_other_lines, script_lines_dropped): `subject` holds them one
// a line, `count` how many.
[[nodiscard]] Outcome lines_dropped(Code code, const std::vector<textops::Text>& lines);

class Session {
 public:
  explicit Session(ChosenFolder chosen, Recorder recorder = {});

  [[nodiscard]] const ChosenFolder& chosen() const { return chosen_; }
  [[nodiscard]] const HostFolder& folder() const { return config_.folder(); }
  [[nodiscard]] const MarketConfig& document() const { return config_; }
  [[nodiscard]] const Recorder& recorder() const { return recorder_; }

  // How long a read or a write waits for another copy of this program that
  // holds a file's writers' lock, and what stops the wait (Ctrl+C).
  void set_lock_wait(LockWait wait);
  [[nodiscard]] const LockWait& lock_wait() const { return wait_; }
  // The record goes to this file instead (host form; see use_log).
  void set_log(textops::Text path) { recorder_.log = std::move(path); }

  // Reads the document and sorts its markets into the two lists; or why it
  // cannot be used, naming the folders looked in (`path`, and `detail` for a
  // second) as the folder choice went.
  LoadOutcome load();
  // The same without the rows, for a caller that shows no lists.
  Outcome load_document();

  // The moves and purges of `request`, planned on the document as loaded;
  // nothing is changed.
  [[nodiscard]] MoveOutcome plan(const MoveRequest& request) const;
  // A dry run's look at what carrying `plan` out would meet (check_moves).
  void check(MoveOutcome& plan) const;
  // Writes the plan's list into the document; the purges then follow, each
  // with purge() where the caller likes (the window on a worker thread).
  void carry_out(MoveOutcome& plan);
  static void purge(DataPurge& purge, const RemoveProgress& progress = {}, std::stop_token stop = {});
  // The change in the record of changes; a warning (record_not_written) when
  // it cannot be written, done otherwise.
  [[nodiscard]] Outcome record(const MoveOutcome& plan, std::string action) const;

  // Every market of the document as loaded (as `as_if` would leave them),
  // with the size of its data folder.
  void for_each_listed_market(const std::function<void(const ListedMarket&)>& visit,
                              const MarketsList* as_if = nullptr) const;

  // reset; `loaded` is what load_document gave.
  [[nodiscard]] ResetPlan plan_reset(const Outcome& loaded) const;
  void check(ResetPlan& plan) const;
  void carry_out(ResetPlan& plan);
  [[nodiscard]] Outcome record(const ResetPlan& plan) const;

  // Whether the instant-messaging component is blocked (禁止即时通讯
  // checked), from the start script; why that cannot be told.
  [[nodiscard]] platform::Result<bool> im_blocked() const;
  // The switch to `block`, planned on the start script as it is now: the
  // state it gives and the lines of its own the switch would drop, which a
  // front end tells before it goes ahead. Why the script cannot be read.
  [[nodiscard]] platform::Result<ImPlan> plan_im(bool block) const;
  // Writes the start script as `plan` says, over the bytes it read only,
  // after keeping the script as it was (before its first change) beside it;
  // then records it.
  [[nodiscard]] ScriptChange set_im(const ImPlan& plan);
  // The same for a script that could not be read: written blind, nothing kept.
  [[nodiscard]] ScriptChange set_im(bool block);
  // A dry run: whether the start script could be written.
  [[nodiscard]] Outcome check_im() const;

  // reset of the start script: its original copy put back (plan_script_reset
  // says why not, and what it would drop); a dry run's check; the write and
  // its record.
  [[nodiscard]] ScriptReset plan_script_reset() const;
  [[nodiscard]] Outcome check(const ScriptReset& /*plan*/) const { return check_im(); }
  [[nodiscard]] ScriptChange carry_out(const ScriptReset& plan);

  // The file name of a running program started from the terminal's folder.
  [[nodiscard]] std::optional<textops::Text> running_terminal() const;

  // --log FILE (UTF-8): the record of changes goes there, when it may: a new
  // file in a folder that is there, or a log this program wrote. Refused
  // (bad_log, with why) for any other file: the market document, the start
  // script, their original copies, a file under DATA, or one that holds no
  // record.
  [[nodiscard]] Outcome use_log(std::string_view utf8);

  // reset and history read the originals and the log.
  [[nodiscard]] textops::Text original_path() const { return hostcfg::original_path(folder()); }
  [[nodiscard]] textops::Text script_original_path() const { return hostcfg::script_original_path(folder()); }
  [[nodiscard]] textops::Text log_path() const { return recorder_.log_path(folder()); }
  [[nodiscard]] platform::Result<History> history() const { return read_history(log_path()); }

 private:
  // Why the document cannot be loaded when the folder's name is not in code
  // page 936; and the folders looked in, named on a missing document.
  [[nodiscard]] Outcome unspellable() const;
  void name_folders_looked_in(Outcome& why) const;

  ChosenFolder chosen_;
  MarketConfig config_;
  Recorder recorder_;
  LockWait wait_;
};

// The look for a running terminal before a change, as --if-terminal-running
// says. With `warn` the look goes on beside the change, in a thread of its
// own, and is told when the change is (warning()); `fail` and `wait` look
// first.
class TerminalGuard {
 public:
  TerminalGuard() = default;
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // Starts the look now, in a thread of its own, for a command that may
  // change something: it goes on beside the read and the plan, and
  // before_change takes its answer.
  void look_ahead(const Session& session);
  // Done to go ahead; terminal_running when it runs and the policy says not
  // to (for `wait`, once `until` has passed), interrupted when `stop` came
  // while waiting.
  [[nodiscard]] Outcome before_change(const Session& session, IfTerminalRunning policy,
                                      std::chrono::steady_clock::time_point until, const std::stop_token& stop);
  // The warning of a look that went on beside the change (terminal_running_warning),
  // or done.
  [[nodiscard]] Outcome warning();

 private:
  std::optional<std::future<std::optional<textops::Text>>> look_;
  Outcome warning_;
};

}  // namespace hostcfg
