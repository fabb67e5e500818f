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

namespace {

// Started from Explorer, the program is given a console of its own, which
// closes as it exits: this process is the only one attached to it. From cmd,
// PowerShell or a script the shell is attached too, or there is no console.
bool console_of_its_own() {
  DWORD attached[2];
  return GetConsoleProcessList(attached, 2) == 1;
}

// Keeps the console open until a key is pressed, so that what it shows can
// be read: the console's own input, whatever standard input is. None (no
// console after all) ends the wait at once.
void wait_for_a_key() {
  const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return;
  // A key pressed before the line showed is not the answer to it; flushed
  // before the line is written, so that none pressed after it is lost.
  FlushConsoleInputBuffer(in);
  // On standard error, which is written at once: standard output may gather
  // its lines, and the line must show before the wait.
  cli::system_console().err(messages::cli::press_any_key(messages::cli::speaks_chinese()));
  INPUT_RECORD record;
  DWORD read = 0;
  while (ReadConsoleInputW(in, &record, 1, &read)) {
    if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
  }
  CloseHandle(in);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(textops::win32::wide_to_utf8(argv[i]));
    const bool double_clicked = args.empty() && console_of_its_own();
    cli::Arguments arguments = cli::parse(args);
    // Without a command there is no window to open here: say how to use it.
    if (!cli::wants_command_line(arguments)) arguments.help = true;
    const int status = cli::run_on_system_console(arguments);
    if (double_clicked) wait_for_a_key();
    return status;
  } catch (const std::bad_alloc&) {
    cli::system_console().err(messages::cli::no_memory());
    return cli::kUnusable;
  } catch (const std::exception& failure) {
    // Whatever it was, the run does not end without a word.
    cli::system_console().err(messages::cli::unexpected_failure(failure.what()));
    return cli::kUnusable;
  }
}
