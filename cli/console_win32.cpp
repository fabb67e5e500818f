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

// Appends `cp936` to `to` as UTF-16, converted in place: one call, and no
// allocation once `to` has grown (under Wine, three allocations a line cost
// a listing as much as its conversion did). A text that does not convert
// whole goes a character at a time, each that does not convert shown as
// U+FFFD, as everywhere text is shown.
void append_wide(std::wstring& to, std::string_view cp936) {
  if (cp936.empty()) return;
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;  // fits the call's int
  if (cp936.size() <= kMostAtOnce) {
    const std::size_t at = to.size();
    // A byte of code page 936 never gives more than one UTF-16 unit.
    to.resize(at + cp936.size());
    const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, cp936.data(), static_cast<int>(cp936.size()),
                                      to.data() + at, static_cast<int>(cp936.size()));
    to.resize(at + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n > 0) return;
  }
  to += textops::win32::cp936_to_wide_for_display(cp936);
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
    std::wstring wide;    // the lines gathered, as the console shows them
    std::string utf8;     // the same for a file or a pipe, when written
    ULONGLONG since = 0;  // when the first line gathered came
  };
  static constexpr std::size_t kGathered = std::size_t{1} << 16;  // UTF-16 units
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
    const ULONGLONG now = GetTickCount64();
    if (s.wide.empty()) s.since = now;
    // U+FEFF is the byte order mark once the text is UTF-8.
    if (!s.begun && bom_ && !s.console) s.wide += L'\uFEFF';
    append_wide(s.wide, cp936);
    s.wide += L"\r\n";
    s.begun = true;
    if (s.wide.size() >= kGathered || now - s.since >= kWaited) write_out(s);
  }

  // Writes what `s` gathered; a failure is told on the other stream, once.
  void write_out(Stream& s) {
    if (s.wide.empty()) return;
    const bool written = write(s);
    s.wide.clear();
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

  static bool write(Stream& s) {
    if (s.handle == INVALID_HANDLE_VALUE || s.handle == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    if (s.console) return write_all(s.handle, std::wstring_view(s.wide));
    // Into UTF-8 a piece at a time, each within the call's int, a surrogate
    // pair never cut.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (std::wstring_view rest = s.wide; !rest.empty();) {
      std::size_t take = std::min(rest.size(), kPiece);
      if (take < rest.size() && IS_HIGH_SURROGATE(rest[take - 1])) --take;
      // A UTF-16 unit gives at most three bytes, a pair of them four.
      s.utf8.resize(take * 3);
      const int n = WideCharToMultiByte(CP_UTF8, 0, rest.data(), static_cast<int>(take), s.utf8.data(),
                                        static_cast<int>(s.utf8.size()), nullptr, nullptr);
      if (n <= 0 || !write_all(s.handle, std::string_view(s.utf8.data(), static_cast<std::size_t>(n)))) return false;
      rest.remove_prefix(take);
    }
    return true;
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

int run_on_system_console(const Arguments& a) {
  SetConsoleCtrlHandler(on_break, TRUE);
  const int status = run(a, system_console(), stopping.get_token());
  windows_console().flush();
  return status;
}

}  // namespace cli
