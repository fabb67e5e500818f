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
//
// Each stream is looked at once (its handle, and whether it is a console) and
// its lines are gathered and written in large pieces: under Wine every call
// to the console or a file is a round trip to its server, which for a
// listing of a hundred thousand markets was two calls a line. Standard
// output is written out before a line goes to standard error, so the two
// keep their order where they meet, when it has waited a moment (a slow
// listing still shows as it goes), and at the end (flush()).
class WindowsConsole : public Console {
 public:
  ~WindowsConsole() override { flush(); }
  void out(std::string_view line) override { say(out_, line); }
  void err(std::string_view line) override {
    write_out(out_);
    say(err_, line);
    write_out(err_);
  }
  void use_bom(bool bom) override { bom_ = bom; }
  void flush() {
    write_out(out_);
    write_out(err_);
  }

 private:
  struct Stream {
    explicit Stream(DWORD which) : which(which) {}
    DWORD which;
    bool looked = false;
    HANDLE handle = nullptr;
    bool console = false;
    bool begun = false;   // a line went out (after the byte order mark)
    bool lost = false;    // a line could not be written, and that was told
    std::wstring wide;    // gathered for a console
    std::string utf8;     // gathered for a file or a pipe
    ULONGLONG since = 0;  // when the first line gathered came
  };
  static constexpr std::size_t kGathered = std::size_t{1} << 16;  // characters or bytes
  static constexpr ULONGLONG kWaited = 100;                       // milliseconds

  void look(Stream& s) {
    if (s.looked) return;
    s.looked = true;
    s.handle = GetStdHandle(s.which);
    DWORD mode = 0;
    s.console = s.handle != INVALID_HANDLE_VALUE && s.handle != nullptr && GetConsoleMode(s.handle, &mode);
  }

  void say(Stream& s, std::string_view cp936) {
    look(s);
    const std::wstring wide = textops::win32::cp936_to_wide_for_display(cp936) + L"\r\n";
    const ULONGLONG now = GetTickCount64();
    if (s.wide.empty() && s.utf8.empty()) s.since = now;
    if (s.console) {
      s.wide += wide;
    } else {
      if (!s.begun && bom_) s.utf8 += "\xEF\xBB\xBF";
      s.utf8 += textops::win32::wide_to_utf8(wide);
    }
    s.begun = true;
    if (s.wide.size() >= kGathered || s.utf8.size() >= kGathered || now - s.since >= kWaited) write_out(s);
  }

  // Writes what `s` gathered; a failure is told on the other stream, once.
  void write_out(Stream& s) {
    if (s.wide.empty() && s.utf8.empty()) return;
    const bool written = write(s);
    s.wide.clear();
    s.utf8.clear();
    if (written || s.lost) return;
    s.lost = true;
    // Said on the other stream: a script that reads standard error learns
    // that standard output is short, and the other way round.
    const std::string why = messages::reason(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    Stream& other = &s == &out_ ? err_ : out_;
    say(other, textops::text_join({"error: ", &s == &out_ ? "standard output" : "standard error",
                                   " cannot be written (", why, "); lines are missing from it"}));
    write_out(other);
  }

  static bool write(const Stream& s) {
    if (s.handle == INVALID_HANDLE_VALUE || s.handle == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    if (s.console) return write_all(s.handle, std::wstring_view(s.wide));
    return write_all(s.handle, std::string_view(s.utf8));
  }

  bool bom_ = false;
  Stream out_{STD_OUTPUT_HANDLE};
  Stream err_{STD_ERROR_HANDLE};
};

WindowsConsole& windows_console() {
  static WindowsConsole console;
  return console;
}

std::stop_source stopping;

// The program then says what it left and exits by itself.
BOOL WINAPI on_break(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  stopping.request_stop();
  return TRUE;
}

}  // namespace

Console& system_console() { return windows_console(); }

bool prefers_chinese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

int run_on_system_console(const Arguments& a) {
  SetConsoleCtrlHandler(on_break, TRUE);
  const int status = run(a, system_console(), stopping.get_token());
  windows_console().flush();
  return status;
}

}  // namespace cli
