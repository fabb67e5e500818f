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
//   win32_helper interrupt PATH        in a console of its own (start it with CREATE_NO_WINDOW): starts
//                                      `wait-stopped PATH` in a process group of its own, sends that group
//                                      Ctrl+C once it waits, and exits with its exit code (20 and up: its own
//                                      failures)
//   win32_helper wait-stopped PATH WAITING
//                                      file_write_all(PATH) with a lock wait of ten minutes that Ctrl+C
//                                      stops; signals the event WAITING when the wait begins; exit 0 when the
//                                      write ended canceled at the lock, else 7
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <stop_token>
#include <string>

#include "platform/files.h"
#include "platform/write_points.h"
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

// What a console control event stops: the command line's own wiring, in small.
std::stop_source interrupted;

BOOL WINAPI on_console_event(DWORD) {
  interrupted.request_stop();
  return TRUE;
}

void tell_waiting(platform::WritePoint point, void* event) {
  if (point == platform::WritePoint::waiting) SetEvent(static_cast<HANDLE>(event));
}

int run_wait_stopped(wchar_t** argv) {
  const auto path = textops::win32::wide_to_cp936(argv[2]);
  HANDLE waiting = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
  if (!path || !waiting) return 4;
  // A process group of its own starts with Ctrl+C ignored; this one takes it.
  if (!SetConsoleCtrlHandler(nullptr, FALSE) || !SetConsoleCtrlHandler(on_console_event, TRUE)) return 4;
  platform::testing::set_write_hook(tell_waiting, waiting);
  const std::string_view pieces[] = {"mine"};
  const platform::LockWait wait{std::chrono::minutes(10), interrupted.get_token()};
  const platform::WriteResult result = platform::file_write_all(*path, pieces, nullptr, nullptr, wait);
  platform::testing::set_write_hook(nullptr, nullptr);
  if (result == std::make_error_code(std::errc::operation_canceled) && result.step == platform::Step::lock) return 0;
  std::printf("the write ended at step %d: %s\n", static_cast<int>(result.step), result.error.message().c_str());
  return 7;
}

int run_interrupt(wchar_t** argv) {
  const std::wstring event_name = L"Local\\tarnwick-waiting-" + std::to_wstring(GetCurrentProcessId());
  HANDLE waiting = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
  if (!waiting) return 20;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" wait-stopped \"" + argv[2] + L"\" " + event_name;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si,
                      &pi))
    return 21;
  CloseHandle(pi.hThread);
  // Bounds for a test that fails rather than hangs; the order is the events'.
  const HANDLE either[] = {waiting, pi.hProcess};
  if (WaitForMultipleObjects(2, either, FALSE, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);
    return 22;
  }
  // Wine sends Ctrl+C to a process group, not yet Ctrl+Break.
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, pi.dwProcessId)) return 23;
  if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);  // it would go on to write once the lock is let go
    return 24;
  }
  DWORD code = 25;
  GetExitCodeProcess(pi.hProcess, &code);
  return static_cast<int>(code);
}

struct Command {
  const wchar_t* name;
  int argc;
  int (*run)(wchar_t** argv);
};
constexpr Command kCommands[] = {{L"hold", 5, run_hold},
                                 {L"keep", 5, run_hold},
                                 {L"dir", 3, run_dir},
                                 {L"remove", 3, run_remove},
                                 {L"sleep", 3, run_sleep},
                                 {L"sleep", 4, run_sleep},
                                 {L"write", 4, run_write},
                                 {L"read", 3, run_read},
                                 {L"interrupt", 3, run_interrupt},
                                 {L"wait-stopped", 4, run_wait_stopped}};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (const Command& command : kCommands) {
    if (argc == command.argc && std::wstring(argv[1]) == command.name) return command.run(argv);
  }
  return 1;
}
