// Tarnwick on Windows: start-up and the message loop. The administrators'
// command line is tarnwick-cli.exe; this program opens the window, on the
// folder given with --folder or else its own.
#include <windows.h>

#include <stdlib.h>

#include <new>
#include <string>
#include <vector>

#include "app/version.h"
#include "app/win32/win32_window.h"
#include "cli/cli.h"
#include "hostcfg/host_folder.h"
#include "messages/messages.h"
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

// The folder the window opens when it was given none: the program's own, or,
// when that has no host form (a character code page 936 cannot write), its
// name, which the window tells.
app::StartFolder own_folder(textops::Text host_form) {
  if (!host_form.empty()) return host_form;
  std::wstring exe(MAX_PATH, L'\0');
  DWORD n = 0;
  while ((n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()))) >= exe.size())
    exe.resize(exe.size() * 2);
  exe.resize(n);
  const std::size_t slash = exe.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return host_form;
  return app::StartFolder::unspellable(utf8_of(exe.substr(0, slash).c_str()));
}

int open_window(HINSTANCE instance) {
  std::vector<std::string> args;
  for (int i = 1; i < __argc; ++i) args.push_back(utf8_of(__wargv[i]));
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
  auto folder = hostcfg::terminal_folder(arguments.folder);
  if (!folder) {
    tell(messages::cli::no_such_folder(arguments.folder.value_or(""), folder.error()), MB_ICONERROR);
    return cli::kUsage;
  }
  app::win32::Win32MainWindow window(arguments.folder ? app::StartFolder(*std::move(folder))
                                                      : own_folder(*std::move(folder)));
  if (!window.create(instance)) {
    tell(messages::window_not_created(), MB_ICONERROR);
    return -1;
  }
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
  }
}
