// The administrators' command line: the moves of the window, named by market
// code, declarative and idempotent, for setting up many terminals at once. It
// keeps every safety rule of the window (whole codes, the purge guard, the
// guarded atomic write, failures told) and writes nothing when nothing changes.
#pragma once

#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "textops/text.h"

namespace app::cli {

enum Exit : int {
  kDone = 0,         // done, or nothing to do
  kPartly = 1,       // done in part: a purge left entries
  kUsage = 2,        // a usage error, unknown market codes among them; nothing changed
  kUnusable = 3,     // the market document cannot be used; nothing changed
  kWriteFailed = 4,  // a write failed; nothing changed
};

// Where the command line writes: lines of code page 936 text, which the
// platform turns into what its console shows.
class Console {
 public:
  virtual ~Console() = default;
  virtual void out(std::string_view line) = 0;
  virtual void err(std::string_view line) = 0;
};

// The program's arguments, as UTF-8 text, the program name left out.
struct Arguments {
  std::optional<std::string> folder;  // --folder DIR, as given
  bool help = false;
  bool version = false;
  bool json = false;
  bool dry_run = false;
  bool purge = false;
  std::string command;  // empty: the window
  std::vector<std::string> operands;
};

// The arguments, or the usage error to tell.
[[nodiscard]] std::variant<Arguments, textops::Text> parse(std::span<const std::string> args);

// Whether the arguments ask for the command line rather than the window.
[[nodiscard]] inline bool wants_command_line(const Arguments& a) {
  return a.help || a.version || !a.command.empty();
}

// Runs the command of `a` on the terminal folder it names, or on
// `default_folder` (a host path) when it names none; gives the exit status.
// `stop` ends a purge early: what is deleted stays deleted, the rest is told.
[[nodiscard]] int run(const Arguments& a, const textops::Text& default_folder, Console& console,
                      std::stop_token stop = {});

// parse and run in one, for a program's main.
[[nodiscard]] int main(std::span<const std::string> args, const textops::Text& default_folder, Console& console,
                       std::stop_token stop = {});

}  // namespace app::cli
