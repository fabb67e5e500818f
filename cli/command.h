// What each command works with: the arguments, the terminal folder, where to
// print, and how a usage error or a failure is told (with --json, a failure
// is also one JSON object on standard output).
#pragma once

#include <stop_token>
#include <string_view>

#include "cli/cli.h"
#include "textops/text.h"

namespace cli::detail {

struct Command {
  const Arguments& a;
  textops::Text folder;  // the terminal folder, in host form
  Console& console;
  std::stop_token stop;

  int usage(std::string_view what) const;
  int fail(int status, std::string_view message) const;
  // A program started from the terminal's folder may write its own settings
  // back when it exits: said before anything is changed.
  void warn_if_terminal_runs() const;
};

// The commands, each in a file of its own.
[[nodiscard]] int list(const Command& c);
[[nodiscard]] int moves(const Command& c);  // trim, restore, ensure
[[nodiscard]] int im(const Command& c);

}  // namespace cli::detail
