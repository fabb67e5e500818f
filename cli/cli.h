// The administrators' command line: the moves of the window, named by market
// code, declarative and idempotent, for setting up many terminals at once. It
// parses the arguments, calls hostcfg's use cases and prints what they did,
// as text or JSON; every safety rule of the window holds (whole codes, the
// purge guards, the guarded write, failures told), and it writes nothing when
// nothing changes.
#pragma once

#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "textops/text.h"

namespace cli {

enum Exit : int {
  kDone = 0,         // done, or nothing to do
  kPartly = 1,       // done in part: a purge left entries, or was refused
  kUsage = 2,        // a usage error, unknown market codes among them; nothing changed
  kUnusable = 3,     // the market document cannot be used (or is too large for the memory); nothing changed
  kWriteFailed = 4,  // a write failed, or the start script cannot be read; nothing changed
};

// Where the command line writes: lines of code page 936 text, which the
// platform turns into what its console shows.
class Console {
 public:
  virtual ~Console() = default;
  virtual void out(std::string_view line) = 0;
  virtual void err(std::string_view line) = 0;
};

// The program's arguments, the program name left out.
struct Arguments {
  std::optional<std::string> folder;  // --folder DIR, UTF-8 as given
  bool help = false;
  bool version = false;
  bool json = false;
  bool dry_run = false;
  bool purge = false;
  std::string command;                  // empty: the window
  std::vector<textops::Text> operands;  // in code page 936
};

// The arguments (UTF-8), or the usage error to tell. Every operand is
// converted to code page 936, in which the documents name their markets; an
// empty or blank operand, or one that code page 936 cannot write, is a usage
// error that names it.
[[nodiscard]] std::variant<Arguments, textops::Text> parse(std::span<const std::string> args);

// Whether the arguments ask for the command line rather than the window.
[[nodiscard]] inline bool wants_command_line(const Arguments& a) { return a.help || a.version || !a.command.empty(); }

// Runs the command of `a` on the terminal folder it names (hostcfg's
// terminal_folder); gives the exit status. `stop` ends a purge early: what is
// deleted stays deleted, the rest is told.
[[nodiscard]] int run(const Arguments& a, Console& console, std::stop_token stop = {});

// This platform's console: a terminal's UTF-8 on POSIX; on Windows the console
// itself, or UTF-8 when redirected to a file or a pipe.
[[nodiscard]] Console& system_console();

// run() on the system console, Ctrl+C (and, on POSIX, TERM) ending a purge
// early and cleanly instead of killing the program in the middle of a write.
[[nodiscard]] int run_on_system_console(const Arguments& a);

}  // namespace cli
