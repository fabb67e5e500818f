// The running-terminal check under Wine or Windows, with real processes: a
// copy of the test helper in the host folder stands for the terminal.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/processes.h"
#include "support/host_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path helper_exe() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path() / "win32_helper.exe";
}

// The helper waiting until it is killed.
class Child {
 public:
  explicit Child(const fs::path& program) {
    std::wstring command = L"\"" + program.wstring() + L"\" sleep 60000";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      process_ = pi.hProcess;
    }
  }
  ~Child() { stop(); }
  void stop() {
    if (!process_) return;
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 10000);
    CloseHandle(process_);
    process_ = nullptr;
  }
  bool started() const { return process_ != nullptr; }

 private:
  HANDLE process_ = nullptr;
};

using TerminalWatchTest = testing_support::TempDirTest;

TEST_F(TerminalWatchTest, FindsAProgramStartedFromTheFolderOnly) {
  fs::create_directories(root_ / "host/bin");
  fs::copy_file(helper_exe(), root_ / "host/bin/terminal.exe");
  EXPECT_EQ(running_terminal(at("host")), std::nullopt);
  {
    Child elsewhere(helper_exe());
    ASSERT_TRUE(elsewhere.started());
    Sleep(200);
    EXPECT_EQ(running_terminal(at("host")), std::nullopt) << "a program from elsewhere is not the terminal";
  }
  Child terminal(root_ / "host/bin/terminal.exe");
  ASSERT_TRUE(terminal.started());
  Sleep(200);
  EXPECT_EQ(running_terminal(at("host")), "terminal.exe");
  EXPECT_EQ(running_terminal(at("HOST\\BIN")), "terminal.exe") << "Windows paths compare without letter case";
  terminal.stop();
  EXPECT_EQ(running_terminal(at("host")), std::nullopt);
  EXPECT_EQ(running_terminal(at("")), std::nullopt) << "this program is never reported";
}

}  // namespace
}  // namespace platform
