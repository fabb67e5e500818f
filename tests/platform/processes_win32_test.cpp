// The running-terminal check under Wine or Windows, with real processes: a
// copy of the test helper in the host folder stands for the terminal.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/processes.h"
#include "support/host_fixture.h"
#include "support/stand_in_win32.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path helper_exe() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path() / "win32_helper.exe";
}

using TerminalWatchTest = testing_support::TempDirTest;

TEST_F(TerminalWatchTest, FindsAProgramStartedFromTheFolderOnly) {
  fs::create_directories(root_ / "host/bin");
  fs::copy_file(helper_exe(), root_ / "host/bin/terminal.exe");
  EXPECT_EQ(running_terminal(at("host")), std::nullopt);
  {
    testing_support::StandIn elsewhere(helper_exe());
    ASSERT_TRUE(elsewhere.running());
    EXPECT_EQ(running_terminal(at("host")), std::nullopt) << "a program from elsewhere is not the terminal";
  }
  testing_support::StandIn terminal(root_ / "host/bin/terminal.exe");
  ASSERT_TRUE(terminal.running());
  EXPECT_EQ(running_terminal(at("host")), "terminal.exe");
  EXPECT_EQ(running_terminal(at("HOST\\BIN")), "terminal.exe") << "Windows paths compare without letter case";
  terminal.stop();
  EXPECT_EQ(running_terminal(at("host")), std::nullopt);
  EXPECT_EQ(running_terminal(at("")), std::nullopt) << "this program is never reported";
}

}  // namespace
}  // namespace platform
