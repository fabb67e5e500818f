// tarnwick-cli.exe: the administrators' command line on Windows, a console
// program so that cmd, PowerShell and scripts wait for it, see its output in
// their console and get its exit status.
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "messages/messages.h"
#include "textops/wide.h"

int wmain(int argc, wchar_t** argv) {
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(textops::win32::wide_to_utf8(argv[i]));
    cli::Arguments arguments = cli::parse(args);
    // Without a command there is no window to open here: say how to use it.
    if (!cli::wants_command_line(arguments)) arguments.help = true;
    return cli::run_on_system_console(arguments);
  } catch (const std::bad_alloc&) {
    cli::system_console().err(messages::cli::no_memory());
    return cli::kUnusable;
  } catch (const std::exception& failure) {
    // Whatever it was, the run does not end without a word.
    cli::system_console().err(messages::cli::unexpected_failure(failure.what()));
    return cli::kUnusable;
  }
}
