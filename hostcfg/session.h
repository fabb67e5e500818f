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
  // Writes the start script for `block` and records it; script_not_written,
  // busy or interrupted when it could not be written. `warning`, when given,
  // receives record_not_written when the record could not be written.
  [[nodiscard]] Outcome set_im(bool block, Outcome* warning = nullptr);
  // A dry run: whether the start script could be written.
  [[nodiscard]] Outcome check_im() const;

  // The file name of a running program started from the terminal's folder.
  [[nodiscard]] std::optional<textops::Text> running_terminal() const;

  // --log FILE (UTF-8): the record of changes goes there, when it may: a new
  // file in a folder that is there, or a log this program wrote. Refused
  // (bad_log, with why) for any other file: the market document, its original
  // copy, the start script, a file under DATA, or one that holds no record.
  [[nodiscard]] Outcome use_log(std::string_view utf8);

  // reset and history read the original and the log.
  [[nodiscard]] textops::Text original_path() const { return hostcfg::original_path(folder()); }
  [[nodiscard]] textops::Text log_path() const { return recorder_.log_path(folder()); }
  [[nodiscard]] platform::Result<History> history() const { return read_history(log_path()); }

 private:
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
