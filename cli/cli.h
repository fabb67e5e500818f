// The administrators' command line: the moves of the window, named by market
// code, declarative and idempotent, for setting up many terminals at once. It
// parses the arguments, asks the core (hostcfg::Session) and prints what it
// answered, as text or as one JSON object (cli/tarnwick-cli.schema.json);
// every safety rule of the window holds (whole codes, the purge guards, the
// guarded write, failures told), and it writes nothing when nothing changes.
#pragma once

#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "hostcfg/outcome.h"
#include "hostcfg/session.h"
#include "textops/text.h"

namespace cli {

using hostcfg::IfTerminalRunning;
using hostcfg::kDone;
using hostcfg::kPartly;
using hostcfg::kUnusable;
using hostcfg::kUsage;
using hostcfg::kWouldChange;
using hostcfg::kWriteFailed;

// The JSON's schema and version, which every JSON output names.
inline constexpr std::string_view kJsonSchema = "tarnwick-cli/2";

// Where the command line writes: lines of code page 936 text, which the
// platform turns into what its console shows.
class Console {
 public:
  virtual ~Console() = default;
  virtual void out(std::string_view line) = 0;
  virtual void err(std::string_view line) = 0;
  // Redirected output (a file or a pipe, never a console) begins with a
  // UTF-8 byte order mark, for the programs that read text as the system's
  // code page otherwise (Windows PowerShell 5.1).
  virtual void use_bom(bool) {}
};

// A usage error: its outcome code, and what to tell.
struct UsageError {
  hostcfg::Code code;
  textops::Text message;
};

// The program's arguments, the program name left out.
struct Arguments {
  std::optional<std::string> folder;  // --folder DIR, UTF-8 as given
  std::optional<std::string> log;     // --log FILE, UTF-8 as given
  bool help = false;
  bool version = false;
  bool json = false;
  bool dry_run = false;
  bool check = false;
  bool purge = false;
  bool bom = false;
  bool force = false;          // --force: replace a start script that holds lines of its own
  std::optional<double> wait;  // --wait SECONDS
  // A change waits for no terminal and overrides none unless asked: the
  // terminal writes its own settings back when it exits (1.0 went ahead and
  // warned).
  IfTerminalRunning if_running = IfTerminalRunning::fail;
  std::string command;                  // empty: the window
  std::vector<textops::Text> operands;  // in code page 936
  // The first usage error; the options after it are still read, so that
  // --json anywhere is heeded.
  std::optional<UsageError> error;
};

// The arguments (UTF-8). Every operand is converted to code page 936, in
// which the documents name their markets; an empty or blank operand, or one
// that code page 936 cannot write, is a usage error that names it. "--" ends
// the options: everything after it is the command or an operand.
[[nodiscard]] Arguments parse(std::span<const std::string> args);

// Whether the arguments ask for the command line rather than the window (a
// usage error is the command line's to tell).
[[nodiscard]] inline bool wants_command_line(const Arguments& a) {
  return a.help || a.version || a.error || !a.command.empty();
}

// Runs the command of `a` on the terminal folder the core chooses for it
// (hostcfg::choose_folder); gives the exit status. `stop` ends a wait or a
// purge early: what is deleted stays deleted, the rest is told.
[[nodiscard]] int run(const Arguments& a, Console& console, std::stop_token stop = {});

// This platform's console: a terminal's UTF-8 on POSIX; on Windows the console
// itself, or UTF-8 when redirected to a file or a pipe.
[[nodiscard]] Console& system_console();

// run() on the system console, Ctrl+C (and, on POSIX, TERM) ending a wait or
// a purge early and cleanly instead of killing the program in the middle of
// a write.
[[nodiscard]] int run_on_system_console(const Arguments& a);

}  // namespace cli
