// Tarnwick on Windows: start-up and the message loop. The administrators'
// command line is tarnwick-cli.exe; this program opens the window, on the
// folder given with --folder or else its own.
#include <windows.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "app/cli.h"
#include "messages/messages.h"
#include "app/version.h"
#include "app/win32/win32_window.h"
#include "textops/codepage.h"
#include "platform/files.h"
#include "textops/wide.h"

namespace {

void tell(std::string_view cp936, UINT icon) {
  const std::wstring text = textops::win32::cp936_to_wide_for_display(cp936);
  MessageBoxW(nullptr, text.c_str(), L"Tarnwick", MB_OK | icon);
}

std::string utf8_of(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  std::vector<std::string> args;
  for (int i = 1; i < __argc; ++i) args.push_back(utf8_of(__wargv[i]));
  auto parsed = app::cli::parse(args);
  if (const auto* error = std::get_if<textops::Text>(&parsed)) {
    tell(*error, MB_ICONERROR);
    return app::cli::kUsage;
  }
  const auto& arguments = std::get<app::cli::Arguments>(parsed);
  if (arguments.version) {
    tell("Tarnwick " TARNWICK_VERSION, MB_ICONINFORMATION);
    return app::cli::kDone;
  }
  if (app::cli::wants_command_line(arguments)) {
    tell(messages::cli::use_the_console_program(), MB_ICONINFORMATION);
    return arguments.help ? app::cli::kDone : app::cli::kUsage;
  }
  textops::Text folder = platform::program_directory();
  if (arguments.folder) {
    auto given = platform::host_folder_of_argument(*arguments.folder);
    if (!given) {
      tell(messages::cli::no_such_folder(textops::utf8_to_cp936(*arguments.folder).value_or(*arguments.folder),
                                              given.error()),
           MB_ICONERROR);
      return app::cli::kUsage;
    }
    folder = *given;
  }
  app::win32::Win32MainWindow window(std::move(folder));
  if (!window.create(instance)) {
    tell(messages::window_not_created(), MB_ICONERROR);
    return -1;
  }
  window.fill();
  window.show();
  return window.run_message_loop();
}
