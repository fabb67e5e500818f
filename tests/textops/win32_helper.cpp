// A second process for the Windows file tests.
//   win32_helper hold PATH READY DONE  opens PATH sharing nothing, signals the
//                                      event READY, waits for the event DONE
//   win32_helper dir OUT               writes program_directory() to OUT
//   win32_helper remove PATH           directory_remove(PATH); exit 0 when it said true
#include <windows.h>

#include <string>

#include "textops/files.h"
#include "textops/wide.h"

int wmain(int argc, wchar_t** argv) {
  if (argc == 5 && std::wstring(argv[1]) == L"hold") {
    HANDLE file = CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
    if (!ready || !done) return 3;
    SetEvent(ready);
    WaitForSingleObject(done, 30000);
    CloseHandle(file);
    return 0;
  }
  if (argc == 3 && std::wstring(argv[1]) == L"dir") {
    const textops::Text dir = textops::program_directory();
    HANDLE out = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 2;
    DWORD written = 0;
    WriteFile(out, dir.data(), static_cast<DWORD>(dir.size()), &written, nullptr);
    CloseHandle(out);
    return 0;
  }
  if (argc == 3 && std::wstring(argv[1]) == L"remove") {
    const auto path = textops::win32::wide_to_cp936(argv[2]);
    return path && textops::directory_remove(*path).gone ? 0 : 4;
  }
  return 1;
}
