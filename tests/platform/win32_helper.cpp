// A second process for the Windows file tests.
//   win32_helper hold PATH READY DONE  opens PATH sharing nothing, signals the
//                                      event READY, waits for the event DONE
//   win32_helper keep PATH READY DONE  the same, letting others read and write it,
//                                      as a running terminal may keep its document
//   win32_helper dir OUT               writes program_directory() to OUT
//   win32_helper remove PATH           directory_remove(PATH); exit 0 when the folder is gone,
//                                      3 when entries were left, printing their count and the first
//   win32_helper sleep MILLISECONDS [READY]
//                                      signals the event READY when given, then waits
//                                      that long, standing for a running terminal
//   win32_helper write PATH TEXT       file_write_all(PATH, TEXT); exit 0 on success, else 5
//   win32_helper read PATH             file_read_all(PATH) to standard output; exit 0 on success, else 6
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/files.h"
#include "textops/wide.h"

namespace {

// hold shares nothing; keep lets others read and write, as a terminal may.
int run_hold(wchar_t** argv) {
  const DWORD share = std::wstring(argv[1]) == L"keep" ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
  HANDLE file = CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
  HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
  if (!ready || !done) return 3;
  SetEvent(ready);
  WaitForSingleObject(done, 30000);
  CloseHandle(file);
  return 0;
}

int run_dir(wchar_t** argv) {
  const textops::Text dir = platform::program_directory();
  HANDLE out = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(out, dir.data(), static_cast<DWORD>(dir.size()), &written, nullptr);
  CloseHandle(out);
  return 0;
}

int run_remove(wchar_t** argv) {
  const auto path = textops::win32::wide_to_cp936(argv[2]);
  if (!path) return 4;
  const platform::RemoveOutcome out = platform::directory_remove(*path);
  if (out.gone) return 0;
  if (out.left == 0) return 4;
  std::printf("%llu left, first %s: %s\n", static_cast<unsigned long long>(out.left), out.first_left.c_str(),
              out.first_reason.message().c_str());
  return 3;
}

int run_sleep(wchar_t** argv) {
  if (argv[3]) {
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (!ready) return 3;
    SetEvent(ready);
    CloseHandle(ready);
  }
  Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  return 0;
}

int run_write(wchar_t** argv) {
  const auto path = textops::win32::wide_to_cp936(argv[2]);
  const auto text = textops::win32::wide_to_cp936(argv[3]);
  if (!path || !text) return 4;
  const std::error_code error = platform::file_write_all(*path, *text).error;
  if (error) std::printf("%s\n", error.message().c_str());
  return error ? 5 : 0;
}

int run_read(wchar_t** argv) {
  const auto path = textops::win32::wide_to_cp936(argv[2]);
  if (!path) return 4;
  auto bytes = platform::file_read_all(*path);
  if (!bytes) {
    std::printf("%s\n", bytes.error().message().c_str());
    return 6;
  }
  std::fwrite(bytes->data(), 1, bytes->size(), stdout);
  return 0;
}

struct Command {
  const wchar_t* name;
  int argc;
  int (*run)(wchar_t** argv);
};
constexpr Command kCommands[] = {{L"hold", 5, run_hold},     {L"keep", 5, run_hold},   {L"dir", 3, run_dir},
                                 {L"remove", 3, run_remove}, {L"sleep", 3, run_sleep}, {L"sleep", 4, run_sleep},
                                 {L"write", 4, run_write},   {L"read", 3, run_read}};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (const Command& command : kCommands) {
    if (argc == command.argc && std::wstring(argv[1]) == command.name) return command.run(argv);
  }
  return 1;
}
