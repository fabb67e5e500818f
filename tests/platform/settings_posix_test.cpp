// The store on Linux is a file any program of the user can write: whatever it
// holds that is no folder remembered gives none, without waiting or
// following it anywhere; and a store that cannot be written says why.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "platform/settings.h"
#include "support/child_process.h"
#include "support/host_fixture.h"
#include "support/unwritable.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class PosixSettingsTest : public testing_support::TempDirTest {
 protected:
  fs::path store() const { return state_ / "config/tarnwick/last-folder"; }
};

TEST_F(PosixSettingsTest, WhatIsNoFolderRememberedGivesNone) {
  const std::string folder = root_.string();
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut short, without its line end", folder},
      {"longer than any path", "/" + std::string(PATH_MAX + 10, 'a') + "\n"},
      {"not UTF-8", "/\xFF\xFE\n"},
      {"a surrogate in UTF-8", "/\xED\xA0\x80\n"},
      {"an overlong form", "/\xC0\xAF\n"},
      {"relative", "tmp/x\n"},
      {"empty", "\n"},
      {"a zero byte inside", "/tmp\0/x\n"s},
      {"two lines, the second one cut short", folder + "\n/x"},
  };
  fs::create_directories(store().parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::write_bytes(store(), c.bytes);
    EXPECT_EQ(remembered_folder(), std::nullopt);
  }
  testing_support::write_bytes(store(), folder + "\n");
  EXPECT_EQ(remembered_folder(), folder) << "the same folder, stored whole";
}

TEST_F(PosixSettingsTest, WhatIsNoPlainFileIsNeitherWaitedOnNorFollowed) {
  const std::string folder = root_.string();
  testing_support::write_bytes(root_ / "elsewhere", folder + "\n");
  fs::create_directories(store().parent_path());
  {
    fs::create_symlink(root_ / "elsewhere", store());
    EXPECT_EQ(remembered_folder(), std::nullopt) << "a link";
    fs::remove(store());
  }
  {
    ASSERT_EQ(::mkfifo(store().c_str(), 0600), 0);
    EXPECT_EQ(remembered_folder(), std::nullopt) << "a FIFO nothing writes to";
    fs::remove(store());
  }
  {
    fs::create_directories(store());
    EXPECT_EQ(remembered_folder(), std::nullopt) << "a folder";
    fs::remove(store());
  }
  {
    testing_support::write_bytes(store(), folder + "\n");
    const testing_support::Unreadable locked(store());
    EXPECT_EQ(remembered_folder(), std::nullopt) << "a file this user may not read";
  }
  EXPECT_EQ(remembered_folder(), folder);
}

// XDG_CONFIG_HOME relative, or not set: ~/.config; a store that cannot be
// made says why and leaves what was there.
TEST_F(PosixSettingsTest, TheStoreLiesInTheUsersConfigurationFolder) {
  const std::string home = testing_support::environment("HOME");
  testing_support::set_environment("HOME", (state_ / "home").string());
  testing_support::set_environment("XDG_CONFIG_HOME", "relative");
  EXPECT_EQ(remember_folder("/a"), std::error_code());
  EXPECT_EQ(testing_support::read_bytes(state_ / "home/.config/tarnwick/last-folder"), "/a\n");
  EXPECT_EQ(remembered_folder(), "/a");
  testing_support::set_environment("XDG_CONFIG_HOME", (state_ / "config").string());
  // Its folder taken by a file: nothing can be stored, and why is said.
  testing_support::write_bytes(state_ / "config/tarnwick", "a file");
  EXPECT_EQ(remember_folder("/b"), std::make_error_code(std::errc::not_a_directory));
  EXPECT_EQ(remembered_folder(), std::nullopt);
  EXPECT_EQ(testing_support::read_bytes(state_ / "config/tarnwick"), "a file");
  testing_support::set_environment("HOME", home);
}

}  // namespace
}  // namespace platform
