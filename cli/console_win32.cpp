// The command line's console on Windows: the console itself (its
// wide-character output), or UTF-8 when redirected, with a byte order mark
// when asked; the user's interface language; and Ctrl+C or Ctrl+Break ending
// a purge early.
#include <windows.h>

#include <string>

#include "cli/cli.h"
#include "textops/wide.h"

namespace cli {
namespace {

// A console shows the lines as they are; redirected to a file or a pipe they
// go as UTF-8, which PowerShell reads with [Console]::OutputEncoding set to
// UTF-8, and Windows PowerShell 5.1's Get-Content with -Encoding UTF8 or, with
// --bom, by itself (--json output is plain ASCII either way).
class WindowsConsole : public Console {
 public:
  void out(std::string_view line) override { write(GetStdHandle(STD_OUTPUT_HANDLE), line, out_begun_); }
  void err(std::string_view line) override { write(GetStdHandle(STD_ERROR_HANDLE), line, err_begun_); }
  void use_bom(bool bom) override { bom_ = bom; }

 private:
  void write(HANDLE to, std::string_view cp936, bool& begun) {
    const std::wstring wide = textops::win32::cp936_to_wide_for_display(cp936) + L"\r\n";
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(to, &mode)) {
      WriteConsoleW(to, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
    std::string utf8 = textops::win32::wide_to_utf8(wide);
    if (!begun && bom_) utf8.insert(0, "\xEF\xBB\xBF");
    begun = true;
    WriteFile(to, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  }
  bool bom_ = false;
  bool out_begun_ = false;
  bool err_begun_ = false;
};

std::stop_source stopping;

// The program then says what it left and exits by itself.
BOOL WINAPI on_break(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  stopping.request_stop();
  return TRUE;
}

}  // namespace

Console& system_console() {
  static WindowsConsole console;
  return console;
}

bool prefers_chinese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

int run_on_system_console(const Arguments& a) {
  SetConsoleCtrlHandler(on_break, TRUE);
  return run(a, system_console(), stopping.get_token());
}

}  // namespace cli
