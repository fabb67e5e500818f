// tarnwick on Linux: the administrators' command line when the arguments name
// a command (or ask for the help or the version), which needs no toolkit and
// loads none; otherwise the window program, started in this process's place
// with the same arguments, and the folder the command line would choose.
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "hostcfg/host_folder.h"
#include "messages/messages.h"

namespace {

// Replaces this process with the window program: the one beside this
// program (a build, or both copied into a terminal's folder), else the one
// the package installs, /usr/lib/tarnwick beside /usr/bin. Returns only when
// neither could be started.
int start_window(const std::vector<std::string>& args, const cli::Arguments& arguments) {
  const std::string folder = hostcfg::program_folder_utf8();
  std::vector<std::string> window_args;
  // The folder the command line would work on, which the window program,
  // installed elsewhere, might not find by itself.
  if (!arguments.folder) {
    const hostcfg::ChosenFolder chosen = hostcfg::choose_folder({});
    if (chosen.found && !chosen.utf8().empty()) window_args = {"--folder", chosen.utf8()};
  }
  window_args.insert(window_args.end(), args.begin(), args.end());
  const std::string candidates[] = {folder + "/tarnwick-window", folder + "/../lib/tarnwick/tarnwick-window"};
  std::string tried = candidates[1];
  int error = ENOENT;
  for (const std::string& path : candidates) {
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : window_args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    // One that is there but cannot be started is the one to tell of.
    if (errno != ENOENT) {
      tried = path;
      error = errno;
      break;
    }
  }
  cli::system_console().err(messages::window_program_missing(tried, std::error_code(error, std::generic_category())));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const cli::Arguments arguments = cli::parse(args);
    if (cli::wants_command_line(arguments)) return cli::run_on_system_console(arguments);
    return start_window(args, arguments);
  } catch (const std::bad_alloc&) {
    // Whatever ran out of memory, the document is written whole or not at all.
    cli::system_console().err(messages::cli::no_memory());
    return cli::kUnusable;
  } catch (const std::exception& failure) {
    // Whatever it was, the run does not end without a word.
    cli::system_console().err(messages::cli::unexpected_failure(failure.what()));
    return cli::kUnusable;
  }
}
