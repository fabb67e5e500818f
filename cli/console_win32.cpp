// The command line's console on Windows: the console itself (its
// wide-character output), or UTF-8 when redirected, with a byte order mark
// when asked; the user's interface language; and Ctrl+C or Ctrl+Break ending
// a purge early.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/cli.h"
#include "messages/told.h"
#include "textops/wide.h"

namespace cli {
namespace {

// Writes all of `text` with `write` (WriteFile's bytes to a file or a pipe,
// WriteConsoleW's characters to a console), which may take it in parts, up
// to `most` at a time; false, with GetLastError saying why, when it takes no
// more.
template <typename Char, typename Write>
bool write_all(std::basic_string_view<Char> text, std::size_t most, Write write) {
  while (!text.empty()) {
    const auto part = static_cast<DWORD>(std::min(text.size(), most));
    DWORD written = 0;
    if (!write(text.data(), part, &written)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

bool write_all(HANDLE to, std::string_view bytes) {
  return write_all(bytes, std::size_t{1} << 20,
                   [&](const char* data, DWORD n, DWORD* written) { return WriteFile(to, data, n, written, nullptr); });
}

bool write_all(HANDLE to, std::wstring_view wide) {
  return write_all(wide, std::size_t{1} << 14, [&](const wchar_t* data, DWORD n, DWORD* written) {
    return WriteConsoleW(to, data, n, written, nullptr);
  });
}

// A console shows the lines as they are; redirected to a file or a pipe they
// go as UTF-8, which PowerShell reads with [Console]::OutputEncoding set to
// UTF-8, and Windows PowerShell 5.1's Get-Content with -Encoding UTF8 or, with
// --bom, by itself (--json output is plain ASCII either way). A line that
// cannot be written is never dropped unsaid: the other stream tells why, once.
class WindowsConsole : public Console {
 public:
  void out(std::string_view line) override { say(STD_OUTPUT_HANDLE, line); }
  void err(std::string_view line) override { say(STD_ERROR_HANDLE, line); }
  void use_bom(bool bom) override { bom_ = bom; }

 private:
  struct Stream {
    bool begun = false;  // a line went out (after the byte order mark)
    bool lost = false;   // a line could not be written, and that was told
  };
  Stream& stream(DWORD which) { return which == STD_OUTPUT_HANDLE ? out_ : err_; }

  void say(DWORD which, std::string_view cp936) {
    if (write(which, cp936)) return;
    Stream& lost = stream(which);
    if (lost.lost) return;
    lost.lost = true;
    // Said on the other stream: a script that reads standard error learns
    // that standard output is short, and the other way round.
    const std::string why = messages::reason(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    write(which == STD_OUTPUT_HANDLE ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE,
          textops::text_join({"error: ", which == STD_OUTPUT_HANDLE ? "standard output" : "standard error",
                              " cannot be written (", why, "); lines are missing from it"}));
  }

  bool write(DWORD which, std::string_view cp936) {
    const HANDLE to = GetStdHandle(which);
    if (to == INVALID_HANDLE_VALUE || to == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    const std::wstring wide = textops::win32::cp936_to_wide_for_display(cp936) + L"\r\n";
    DWORD mode = 0;
    if (GetConsoleMode(to, &mode)) return write_all(to, std::wstring_view(wide));
    std::string utf8 = textops::win32::wide_to_utf8(wide);
    Stream& s = stream(which);
    if (!s.begun && bom_) utf8.insert(0, "\xEF\xBB\xBF");
    s.begun = true;
    return write_all(to, std::string_view(utf8));
  }

  bool bom_ = false;
  Stream out_;
  Stream err_;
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
