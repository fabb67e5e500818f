// The running programs on Windows (and under Wine, those of the same Wine
// session): the image of every process.
#include <windows.h>

#include <tlhelp32.h>  // after windows.h, which it needs

#include "platform/advapi32_win32.h"
#include "platform/system.h"

namespace platform::sys {
namespace {

// Takes a snapshot of the process table and asks the system for the full image path behind each
// id, and also reads the user's and machine's names. Failures are not reported: a process that
// cannot be opened or queried is left out, and a name that cannot be had is empty.
std::wstring image_of(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  const bool ok = QueryFullProcessImageNameW(process, 0, image.data(), &size) != 0;
  CloseHandle(process);
  // On success `size` has changed from the buffer's capacity to the path's length without its
  // terminator: C:\a.exe leaves 8.
  image.resize(ok ? size : 0);
  return image;
}

}  // namespace

std::vector<NativeString> running_programs() {
  std::vector<NativeString> programs;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return programs;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) continue;
    std::wstring image = image_of(entry.th32ProcessID);
    if (!image.empty()) programs.push_back(std::move(image));
  }
  CloseHandle(snapshot);
  return programs;
}

NativeString user_name() {
  wchar_t name[257] = {};
  DWORD size = 257;
  const auto get_user_name = advapi32().get_user_name;
  // Unlike GetComputerNameW below, this call counts the terminator in `size`, so the string is
  // built up to the terminator instead.
  return get_user_name && get_user_name(name, &size) ? NativeString(name) : NativeString();
}

NativeString machine_name() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(name, &size) ? NativeString(name, size) : NativeString();
}

}  // namespace platform::sys
