// The command line's way in: help, version, the terminal folder, and the
// command, with memory running out told as such.
#include <new>

#include "app/version.h"
#include "cli/command.h"
#include "cli/print.h"
#include "hostcfg/host_folder.h"
#include "messages/messages.h"
#include "platform/processes.h"
#include "textops/codepage.h"

namespace cli {
namespace detail {

int Command::usage(std::string_view what) const {
  console.err(messages::cli::usage_error(what));
  return kUsage;
}

int Command::fail(int status, std::string_view message) const {
  console.err(message);
  if (a.json) console.out(json_failure(status, message));
  return status;
}

void Command::warn_if_terminal_runs() const {
  if (auto program = platform::running_terminal(folder)) console.err(messages::cli::terminal_running(*program));
}

}  // namespace detail

int run(const Arguments& a, Console& console, std::stop_token stop) {
  if (a.help) {
    console.out(messages::cli::help());
    return kDone;
  }
  if (a.version) {
    console.out("tarnwick " TARNWICK_VERSION);
    return kDone;
  }
  auto folder = hostcfg::terminal_folder(a.folder);
  if (!folder) {
    console.err(messages::cli::no_such_folder(a.folder.value_or(""), folder.error()));
    return kUsage;
  }
  const detail::Command command{a, *std::move(folder), console, std::move(stop)};
  try {
    if (a.command == "list") return detail::list(command);
    if (a.command == "trim" || a.command == "restore" || a.command == "ensure") return detail::moves(command);
    if (a.command == "im") return detail::im(command);
    return command.usage(textops::text_join({"unknown command ", textops::utf8_to_cp936_for_display(a.command)}));
  } catch (const std::bad_alloc&) {
    // Anything a command had begun is as it was: the document is written whole or not at all.
    return command.fail(kUnusable, messages::cli::no_memory());
  }
}

}  // namespace cli
