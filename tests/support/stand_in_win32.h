// The test helper (win32_helper.exe, or a copy of it) run as a stand-in for
// the terminal. The constructor returns once the helper runs its own code, so
// that the system lists it with its image; the helper is ended by its handle
// when the stand-in goes.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace testing_support {

class StandIn {
 public:
  explicit StandIn(const std::filesystem::path& program) {
    static int count = 0;
    const std::wstring name =
        L"tarnwick-stand-in-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (!ready) return;
    std::wstring command = L"\"" + program.wstring() + L"\" sleep 60000 " + name;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      process_ = pi.hProcess;
      // Running, or ended without saying so: then it is no stand-in.
      const HANDLE either[] = {ready, process_};
      if (WaitForMultipleObjects(2, either, FALSE, 30000) != WAIT_OBJECT_0) stop();
    }
    CloseHandle(ready);
  }
  ~StandIn() { stop(); }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  // Ends the helper and waits until it has ended.
  void stop() {
    if (!process_) return;
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 10000);
    CloseHandle(process_);
    process_ = nullptr;
  }
  [[nodiscard]] bool running() const { return process_ != nullptr; }

 private:
  HANDLE process_ = nullptr;
};

}  // namespace testing_support
