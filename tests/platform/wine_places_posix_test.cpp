// Where the picker looks on Linux: the Wine prefixes of a home, and the
// terminals under their drive_c, found within bounds whatever the home holds
// (links that loop or lead away, huge folders, deep trees, folders that
// cannot be read, a document that is a link or a folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/wine_places.h"
#include "support/child_process.h"
#include "support/host_fixture.h"
#include "support/unwritable.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

constexpr std::string_view kDocument = "cfg/system/simpleconfig/Market.xml";

class WinePlacesTest : public testing_support::TempDirTest {
 protected:
  void terminal(const fs::path& at) { testing_support::write_bytes(at / std::string(kDocument), "<config/>"); }
  std::string at(const fs::path& relative) const { return (root_ / relative).string(); }
};

TEST_F(WinePlacesTest, PrefixesComeFromWineprefixThenTheHomeInNameOrder) {
  const fs::path home = root_ / "home";
  for (const char* prefix : {"home/.wine-b", "home/.wine", "elsewhere"})
    fs::create_directories(root_ / prefix / "drive_c");
  fs::create_directories(home / ".winebak");                               // no drive_c
  testing_support::write_bytes(home / ".wine-file", "");                   // no folder
  fs::create_directory_symlink(root_ / "elsewhere", home / ".wine-link");  // a prefix through a link
  testing_support::set_environment("HOME", home.string());
  const struct {
    const char* what;
    std::string prefix;
    Folders drives;
  } cases[] = {
      {"no WINEPREFIX", "", {at("home/.wine/drive_c"), at("home/.wine-b/drive_c"), at("home/.wine-link/drive_c")}},
      {"WINEPREFIX first",
       at("elsewhere") + "/",
       {at("elsewhere/drive_c"), at("home/.wine/drive_c"), at("home/.wine-b/drive_c"), at("home/.wine-link/drive_c")}},
      {"WINEPREFIX one of the home's, once",
       at("home/.wine-b"),
       {at("home/.wine-b/drive_c"), at("home/.wine/drive_c"), at("home/.wine-link/drive_c")}},
      {"a relative WINEPREFIX is none",
       "elsewhere",
       {at("home/.wine/drive_c"), at("home/.wine-b/drive_c"), at("home/.wine-link/drive_c")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::set_environment("WINEPREFIX", c.prefix);
    EXPECT_EQ(wine_drive_folders(), c.drives);
  }
  testing_support::set_environment("WINEPREFIX", "");
  EXPECT_EQ(wine_drive_folders(2), (Folders{at("home/.wine/drive_c"), at("home/.wine-b/drive_c")})) << "at most 2";
  testing_support::set_environment("HOME", "");
  EXPECT_EQ(wine_drive_folders(), Folders{}) << "no home";
}

// Found breadth first, in name order; a terminal's own folders are not
// looked into; links are never followed below the root, and a document
// that is a link or a folder is none.
TEST_F(WinePlacesTest, TerminalsAreFoundWithoutFollowingLinks) {
  terminal(root_ / "b");
  terminal(root_ / "a/deep");
  terminal(root_ / "b/inner");  // inside a terminal
  terminal(root_ / "away");
  fs::create_directories(root_ / "drive");
  for (const char* name : {"drive", "c", "d"}) fs::create_directories(root_ / "drive" / name);
  terminal(root_ / "drive/c/T");
  fs::create_directory_symlink(root_ / "drive", root_ / "drive/d/loop");
  fs::create_directory_symlink(root_ / "away", root_ / "drive/linked");
  fs::create_directories(root_ / "drive/folder-doc" / std::string(kDocument));
  terminal(root_ / "real");
  fs::create_directories(root_ / "drive/link-doc/cfg/system/simpleconfig");
  fs::create_symlink(root_ / "real" / std::string(kDocument), root_ / "drive/link-doc" / std::string(kDocument));
  EXPECT_EQ(folders_holding(at("drive"), kDocument), Folders{at("drive/c/T")});
  EXPECT_EQ(folders_holding(root_.string() + "/", kDocument),
            (Folders{at("away"), at("b"), at("real"), at("a/deep"), at("drive/c/T")}));
  EXPECT_EQ(folders_holding(at("drive/linked"), kDocument), Folders{at("drive/linked")})
      << "the root itself may be a link";
  EXPECT_EQ(folders_holding(at("none"), kDocument), Folders{});
  EXPECT_EQ(folders_holding("", kDocument), Folders{});
}

TEST_F(WinePlacesTest, TheLookStopsAtItsBounds) {
  terminal(root_ / "x1/x2/x3/T3");
  for (const char* name : {"t1", "t2", "t3", "t4"}) terminal(root_ / name);
  const struct {
    const char* what;
    LookBounds bounds;
    Folders found;
  } cases[] = {
      {"all", {}, {at("t1"), at("t2"), at("t3"), at("t4"), at("x1/x2/x3/T3")}},
      {"three levels down, not four", {3, 20'000, 16}, {at("t1"), at("t2"), at("t3"), at("t4")}},
      {"at most two found", {4, 20'000, 2}, {at("t1"), at("t2")}},
      // the root's seven entries, . and .. included: none of x1's is read
      {"the entries read", {4, 7, 16}, {at("t1"), at("t2"), at("t3"), at("t4")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(folders_holding(root_.string(), kDocument, c.bounds), c.found);
  }
}

// A folder of many entries costs the budget, not a hang: what lies past it
// is not found, and the look ends.
TEST_F(WinePlacesTest, AHugeFolderOrOneThatCannotBeReadEndsTheLookThere) {
  for (int i = 0; i < 1500; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%04d", i);
    fs::create_directories(root_ / "huge" / name);
  }
  terminal(root_ / "huge/n1499/T");
  EXPECT_EQ(folders_holding(at("huge"), kDocument, {4, 500, 16}), Folders{});
  EXPECT_EQ(folders_holding(at("huge"), kDocument), Folders{at("huge/n1499/T")});

  terminal(root_ / "some/shut/T");
  terminal(root_ / "some/open/T");
  const testing_support::Unreadable shut(root_ / "some/shut");
  EXPECT_EQ(folders_holding(at("some"), kDocument), Folders{at("some/open/T")});
}

}  // namespace
}  // namespace platform
