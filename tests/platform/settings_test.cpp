// The user's store of the folder the window remembers: what is stored comes
// back, the last one stored, whatever its characters.
#include "platform/settings.h"

#include <gtest/gtest.h>

#include "support/host_fixture.h"

namespace platform {
namespace {

using SettingsTest = testing_support::TempDirTest;

#ifdef _WIN32
constexpr const char* kFirst = "C:\\Terminal";
constexpr const char* kSecond = "D:\\\xE8\xA1\x8C\xE6\x83\x85\\\xED\x95\x9C with a space";  // D:\行情\한 with a space
#else
constexpr const char* kFirst = "/home/user/.wine/drive_c/Terminal";
constexpr const char* kSecond = "/\xE8\xA1\x8C\xE6\x83\x85/\xED\x95\x9C with a space";  // /行情/한 with a space
#endif

TEST_F(SettingsTest, GivesBackTheLastFolderRemembered) {
  EXPECT_EQ(remembered_folder(), std::nullopt) << "nothing remembered yet";
  const std::string first = kFirst;
  const std::string second = kSecond;
  EXPECT_EQ(remember_folder(first), std::error_code());
  EXPECT_EQ(remembered_folder(), first);
  EXPECT_EQ(remember_folder(second), std::error_code());
  EXPECT_EQ(remembered_folder(), second) << "the last one, whatever its characters";
  // A relative name would depend on where the program is started: it is
  // kept, and passed over when read.
  EXPECT_EQ(remember_folder("Terminal"), std::error_code());
  EXPECT_EQ(remembered_folder(), std::nullopt);
}

}  // namespace
}  // namespace platform
