// The floor of the Windows command line's `list`: a minimal Win32 console
// program that reads the market document, splits it the plain way
// (floor_document.h), lists DATA once and sizes the folders there that
// markets name, and prints the lines tarnwick-cli.exe prints (code page 936
// turned into UTF-16, then into UTF-8 for a file or a pipe, or shown as they
// are in a console), gathered and written in large pieces.
// Usage: win32_cli_floor.exe list DIR
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "bench/floor_document.h"
#include "bench/win32_read_whole.h"

namespace {

using bench::read_whole;

std::uint64_t tree_size(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  std::uint64_t bytes = 0;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      bytes += tree_size(folder + L"\\" + found.cFileName);
    else
      bytes += (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return bytes;
}

std::string with_separators(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::wstring wide(std::string_view cp936) {
  std::wstring out(cp936.size(), L'\0');
  const int n = MultiByteToWideChar(936, 0, cp936.data(), static_cast<int>(cp936.size()), out.data(),
                                    static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

// Standard output, asked once whether it is a console.
class Out {
 public:
  Out() : handle_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    DWORD mode = 0;
    console_ = GetConsoleMode(handle_, &mode) != FALSE;
  }
  // Lines of code page 936, written once enough of them are gathered.
  void line(std::string_view cp936) {
    gathered_.append(cp936).append("\r\n");
    if (gathered_.size() >= 1 << 16) flush();
  }
  bool flush() {
    const std::wstring text = wide(gathered_);
    gathered_.clear();
    DWORD written = 0;
    if (console_) return WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    std::string utf8(text.size() * 3, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, nullptr);
    return WriteFile(handle_, utf8.data(), static_cast<DWORD>(n), &written, nullptr) && written == DWORD(n);
  }

 private:
  HANDLE handle_;
  bool console_ = false;
  std::string gathered_;
};

int list(const std::wstring& dir) {
  std::string bytes;
  if (!read_whole(dir + L"\\cfg\\system\\simpleconfig\\Market.xml", bytes)) return 2;
  // DATA's folders by name, each sized once a market names it.
  std::set<std::wstring> folders;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"\\DATA\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != L'.')
        folders.insert(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  Out out;
  std::string line;
  bench::split_document(bytes, [&](std::string_view code, std::string_view name, bool in_use) {
    std::string size = "-";
    if (!folders.empty()) {
      const std::wstring folder = wide(code);
      if (folders.count(folder)) size = with_separators(tree_size(dir + L"\\DATA\\" + folder)) + " bytes";
    }
    const char* state = in_use ? "in use" : name.find('-') == std::string_view::npos ? "trimmed" : "hidden";
    line.assign(code).append("\t").append(state).append("\t").append(name).append("\t").append(size);
    out.line(line);
  });
  return out.flush() ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring_view(argv[1]) == L"list") return list(argv[2]);
  return 2;
}
