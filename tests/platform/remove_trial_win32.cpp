// The rows of the trial's table that only Windows (and Wine) makes: the
// read-only attribute, and entries another handle holds without sharing,
// one of them in a second process.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/remove_trial.h"
#include "support/file_bytes.h"

namespace platform::trial {
namespace {

using testing_support::write_bytes;

std::error_code win32(DWORD code) { return {static_cast<int>(code), std::system_category()}; }

Made read_only_file(const fs::path& f) {
  write_bytes(f / "DATA/SH/a.dat", "a");
  write_bytes(f / "DATA/SH/day/1.dat", "d");
  const fs::path file = f / "DATA/SH/day/1.dat";
  Made made;
  if (!SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY)) made.skip = "no read-only attribute here";
  made.undo = [file] { SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL); };
  return made;
}

// The second process that holds the file: win32_helper, beside this program,
// told to open it sharing nothing, until the test lets it go.
class Holder {
 public:
  explicit Holder(const fs::path& file) {
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const std::wstring ready = L"Local\\tarnwick-trial-ready-" + id, done = L"Local\\tarnwick-trial-done-" + id;
    ready_ = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    done_ = CreateEventW(nullptr, TRUE, FALSE, done.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + (fs::path(self).parent_path() / "win32_helper.exe").wstring() + L"\" hold \"" +
                           file.wstring() + L"\" " + ready + L" " + done;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    // The helper sets `ready` once it holds the file, or exits when it cannot.
    const HANDLE either[] = {ready_, process_};
    holding_ = WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
  }
  ~Holder() {
    SetEvent(done_);
    if (process_) {
      WaitForSingleObject(process_, 30000);
      CloseHandle(process_);
    }
    CloseHandle(ready_);
    CloseHandle(done_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  [[nodiscard]] bool holding() const { return holding_; }

 private:
  HANDLE ready_ = nullptr, done_ = nullptr, process_ = nullptr;
  bool holding_ = false;
};

Made file_held_by_another_process(const fs::path& f) {
  write_bytes(f / "DATA/SH/a.dat", "a");
  write_bytes(f / "DATA/SH/day/quotes.dat", "q");
  auto holder = std::make_shared<Holder>(f / "DATA/SH/day/quotes.dat");
  Made made;
  if (!holder->holding()) made.skip = "win32_helper could not hold the file";
  made.undo = [holder]() mutable { holder.reset(); };
  return made;
}

// A folder held open here, sharing nothing: nothing may open it to list it.
Made subfolder_held_open(const fs::path& f) {
  write_bytes(f / "DATA/SH/a.dat", "a");
  write_bytes(f / "DATA/SH/held/kept.dat", "k");
  HANDLE held = CreateFileW((f / "DATA/SH/held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  Made made;
  if (held == INVALID_HANDLE_VALUE) {
    made.skip = "the folder could not be held open";
    return made;
  }
  made.undo = [held] { CloseHandle(held); };
  return made;
}

}  // namespace

std::vector<Fixture> platform_fixtures() {
  return {
      {"ReadOnlyFile", read_only_file, false, win32(ERROR_ACCESS_DENIED)},
      {"FileHeldByAnotherProcessWithoutDeleteSharing", file_held_by_another_process, false,
       win32(ERROR_SHARING_VIOLATION)},
      {"SubfolderHeldOpenWithoutSharing", subfolder_held_open, false, win32(ERROR_SHARING_VIOLATION)},
  };
}

}  // namespace platform::trial
