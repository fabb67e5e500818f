// The running-terminal check for Windows (and Wine, where a program sees the
// processes of its own Wine session): the image of every process.
#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "platform/processes.h"
#include "textops/wide.h"

namespace platform {
namespace {

std::wstring full_path(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  full.resize(got < n ? got : 0);
  return full;
}

std::wstring image_of(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  const bool ok = QueryFullProcessImageNameW(process, 0, image.data(), &size) != 0;
  CloseHandle(process);
  image.resize(ok ? size : 0);
  return image;
}

bool same(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

std::optional<textops::Text> running_terminal(std::string_view host_folder) {
  const auto wide = textops::win32::cp936_to_wide(host_folder);
  if (!wide || wide->empty()) return std::nullopt;
  std::wstring folder = full_path(*wide);
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  if (folder.empty()) return std::nullopt;
  const std::wstring self = image_of(GetCurrentProcessId());

  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  std::optional<textops::Text> found;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) continue;
    const std::wstring image = full_path(image_of(entry.th32ProcessID));
    if (image.size() <= folder.size() + 1 || image[folder.size()] != L'\\') continue;
    if (!same(std::wstring_view(image).substr(0, folder.size()), folder) || same(image, self)) continue;
    const std::wstring name = image.substr(image.find_last_of(L'\\') + 1);
    found = textops::win32::wide_to_cp936(name).value_or("?");
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace platform
