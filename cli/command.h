// What each command works with: the arguments, the terminal folder, the
// report it tells through, and the rules every change follows (the running
// terminal, the lock's wait, the record of changes).
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string_view>

#include "cli/cli.h"
#include "cli/report.h"
#include "hostcfg/change_record.h"
#include "hostcfg/host_folder.h"
#include "hostcfg/market_document.h"
#include "platform/files.h"
#include "textops/text.h"

namespace cli::detail {

struct Command {
  const Arguments& a;
  hostcfg::HostFolder folder;
  // Where a missing document was looked for, for the message: the folder,
  // or the two folders tried.
  textops::Text looked_in;
  Report& report;
  std::stop_token stop;
  hostcfg::Recorder recorder;
  platform::LockWait wait;
  // --wait: until when a change may be tried again, or a running terminal
  // waited for.
  std::chrono::steady_clock::time_point deadline;

  [[nodiscard]] bool dry() const { return a.dry_run || a.check; }
  // A usage error of the command's operands: nothing read, nothing changed.
  int usage(std::string_view code, std::string_view what) const;
  // The status the run ends with: for --check, kWouldChange in place of
  // kDone when something changes.
  int done(int status, bool changes) const;
  // Before a change: the running terminal as --if-terminal-running says. The
  // status that ends the command, or nullopt to go ahead.
  [[nodiscard]] std::optional<int> mind_the_terminal() const;
  // The document loaded, or the failure told (and its status).
  [[nodiscard]] std::optional<int> load(hostcfg::MarketConfig& config) const;
  // A dry run's or a check's look at whether the document could be written.
  [[nodiscard]] std::optional<int> check_writable(std::string_view path, bool script) const;
  // Whether there is time left to try again (--wait).
  [[nodiscard]] bool may_retry() const { return a.wait && std::chrono::steady_clock::now() < deadline; }
  // A change's record could not be written: a warning.
  void record_failed(std::error_code error) const;
};

// The commands, each in a file of its own.
[[nodiscard]] int list(const Command& c);
[[nodiscard]] int moves(const Command& c);  // trim, restore, ensure
[[nodiscard]] int im(const Command& c);
[[nodiscard]] int reset(const Command& c);
[[nodiscard]] int history(const Command& c);

// The markets of `config` (as `as_if` would leave them) into the report;
// with --json only, where their data folders are measured.
void report_markets(const Command& c, const hostcfg::MarketConfig& config, const hostcfg::MarketsList* as_if = nullptr);
// The IM state into the report; a warning when it cannot be read.
void report_im(const Command& c);

}  // namespace cli::detail
