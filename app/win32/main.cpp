// Tarnwick on Windows: start-up and the message loop. The administrators'
// command line is tarnwick-cli.exe; this program opens the window, on the
// folder given with --folder or else its own.
#include <windows.h>

#include <stdlib.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/version.h"
#include "app/win32/win32_window.h"
#include "cli/cli.h"
#include "hostcfg/host_folder.h"
#include "messages/messages.h"
#include "messages/told.h"
#include "textops/wide.h"

namespace {

void tell(std::string_view cp936, UINT icon) {
  const std::wstring text = textops::win32::cp936_to_wide_for_display(cp936);
  MessageBoxW(nullptr, text.c_str(), L"Tarnwick", MB_OK | icon);
}

int open_window(HINSTANCE instance) {
  std::vector<std::string> args;
  for (int i = 1; i < __argc; ++i) args.push_back(textops::win32::wide_to_utf8(__wargv[i]));
  const cli::Arguments arguments = cli::parse(args);
  if (arguments.error) {
    tell(messages::cli::usage_error(arguments.error->message), MB_ICONERROR);
    return cli::kUsage;
  }
  if (arguments.version) {
    tell("Tarnwick " TARNWICK_VERSION, MB_ICONINFORMATION);
    return cli::kDone;
  }
  if (cli::wants_command_line(arguments)) {
    tell(messages::cli::use_the_console_program(), MB_ICONINFORMATION);
    return arguments.help ? cli::kDone : cli::kUsage;
  }
  const hostcfg::ChosenFolder chosen = hostcfg::choose_folder({.named = arguments.folder, .window = true});
  if (!chosen.refusal.ok()) {
    tell(messages::message(chosen.refusal, messages::Audience::window), MB_ICONERROR);
    return cli::kUsage;
  }
  app::win32::Win32MainWindow window(chosen);
  if (!window.create(instance)) {
    tell(messages::window_not_created(), MB_ICONERROR);
    return -1;
  }
  if (chosen.ask_first && !window.pick_first()) return cli::kDone;
  window.fill();
  window.show();
  return window.run_message_loop();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    return open_window(instance);
  } catch (const std::bad_alloc&) {
    // Whatever ran out of memory, the document is written whole or not at all.
    tell(messages::document_too_large(), MB_ICONERROR);
    return cli::kUnusable;
  } catch (const std::exception&) {
    // As the Qt window says it: what is on the disk is whole, the old or the new.
    tell(messages::window_not_created(), MB_ICONERROR);
    return -1;
  }
}
