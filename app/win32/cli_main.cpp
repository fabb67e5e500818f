// tarnwick-cli.exe: the administrators' command line on Windows, a console
// program so that cmd, PowerShell and scripts wait for it, see its output in
// their console and get its exit status.
#include <windows.h>

#include <stop_token>
#include <string>
#include <vector>

#include "app/cli.h"
#include "platform/files.h"
#include "textops/wide.h"

namespace {

std::string utf8_of(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// A console shows the lines as they are; redirected to a file or a pipe they
// go as UTF-8, which PowerShell reads with [Console]::OutputEncoding set to
// UTF-8 (--json output is plain ASCII either way).
class WindowsConsole : public app::cli::Console {
 public:
  void out(std::string_view line) override { write(GetStdHandle(STD_OUTPUT_HANDLE), line); }
  void err(std::string_view line) override { write(GetStdHandle(STD_ERROR_HANDLE), line); }

 private:
  static void write(HANDLE to, std::string_view cp936) {
    const std::wstring wide = textops::win32::cp936_to_wide_for_display(cp936) + L"\r\n";
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(to, &mode)) {
      WriteConsoleW(to, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
    const std::string utf8 = utf8_of(wide.c_str());
    WriteFile(to, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  }
};

std::stop_source stopping;

// Ctrl+C or Ctrl+Break ends a purge early and cleanly; the program then says
// what it left and exits by itself.
BOOL WINAPI on_break(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  stopping.request_stop();
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(utf8_of(argv[i]));
  SetConsoleCtrlHandler(on_break, TRUE);
  WindowsConsole console;
  auto parsed = app::cli::parse(args);
  if (const auto* error = std::get_if<textops::Text>(&parsed)) {
    console.err(*error);
    return app::cli::kUsage;
  }
  auto arguments = std::get<app::cli::Arguments>(parsed);
  // Without a command there is no window to open here: say how to use it.
  if (!app::cli::wants_command_line(arguments)) arguments.help = true;
  return app::cli::run(arguments, platform::program_directory(), console, stopping.get_token());
}
