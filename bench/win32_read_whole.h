// The floors' read of a whole file on Windows: one handle that shares
// everything, as the program's own read does, and ReadFile in pieces of at
// most 1 GiB.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>

namespace bench {

inline bool read_whole(const std::wstring& file, std::string& bytes) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  GetFileSizeEx(handle, &size);
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1 << 30));
    if (!ReadFile(handle, bytes.data() + got, want, &n, nullptr) || n == 0) break;
    got += n;
  }
  CloseHandle(handle);
  return got == bytes.size();
}

}  // namespace bench
