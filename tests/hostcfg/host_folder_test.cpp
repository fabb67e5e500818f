// Which folder a front end works on: the command line's places, and the
// window's beyond them (the folder holding the program's, the folder the user
// last picked), each taken only when it holds a terminal's market document.
#include "hostcfg/host_folder.h"

#include <gtest/gtest.h>

#include <map>

#include "support/host_fixture.h"
#include "support/market_xml.h"

namespace hostcfg {
namespace {

using Place = ChosenFolder::Place;
const FolderRequest kWindow{.named = std::nullopt, .window = true};
using testing_support::host_path;
namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

class ChooseFolderTest : public testing_support::TempDirTest {
 public:
  // A program unzipped one folder too deep: root_/parent/own.
  fs::path own() const { return root_ / "parent" / "own"; }
  fs::path parent() const { return root_ / "parent"; }
  fs::path current() const { return root_ / "current"; }
  fs::path remembered() const { return root_ / "remembered"; }
  void make_terminal(const fs::path& folder) {
    testing_support::write_bytes(folder / "cfg/system/simpleconfig/Market.xml",
                                 testing_support::market_document("SH", testing_support::section("SH", "上海")));
  }
  FolderSurroundings around(std::optional<std::string> remembered_value) const {
    return {host_path(own()), host_path(current()), std::move(remembered_value)};
  }
};

TEST_F(ChooseFolderTest, TheWindowLooksFurtherThanTheCommandLine) {
  const std::map<Place, fs::path> folder_of{{Place::program, own()},
                                            {Place::parent, parent()},
                                            {Place::current, current()},
                                            {Place::remembered, remembered()},
                                            {Place::nowhere, own()}};
  const struct {
    const char* what;
    std::vector<Place> terminals;  // the folders that hold a terminal
    Place window, command_line;
  } cases[] = {
      {"the program's own folder first", {Place::program, Place::parent}, Place::program, Place::program},
      {"unzipped one folder too deep", {Place::parent}, Place::parent, Place::nowhere},
      {"the folder holding the program's before the current one",
       {Place::parent, Place::current},
       Place::parent,
       Place::current},
      {"the current folder before the one remembered",
       {Place::current, Place::remembered},
       Place::current,
       Place::current},
      {"the folder remembered last", {Place::remembered}, Place::remembered, Place::nowhere},
      {"none", {}, Place::nowhere, Place::nowhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::path& folder : {own(), parent(), current(), remembered()}) {
      fs::remove_all(folder / "cfg");
      fs::create_directories(folder);
    }
    for (const Place terminal : c.terminals) make_terminal(folder_of.at(terminal));
    const ChosenFolder window = choose_folder(kWindow, around(utf8(remembered())));
    const ChosenFolder command_line = choose_folder({}, around(utf8(remembered())));
    EXPECT_EQ(window.place, c.window);
    EXPECT_EQ(command_line.place, c.command_line);
    EXPECT_EQ(window.folder.directory(), host_path(folder_of.at(c.window)));
    EXPECT_EQ(command_line.folder.directory(), host_path(folder_of.at(c.command_line)));
    EXPECT_EQ(window.found, c.window != Place::nowhere);
  }
}

// What is remembered comes from outside the program: it is taken only as a
// folder picked would be, and otherwise passed over as if nothing were.
TEST_F(ChooseFolderTest, ARememberedFolderIsTakenOnlyWhenItIsStillATerminals) {
  fs::create_directories(own());
  fs::create_directories(current());
  fs::create_directories(root_ / "no terminal");
  testing_support::write_bytes(root_ / "a file", "x");
  make_terminal(root_ / "gone");
  fs::remove_all(root_ / "gone");
  // A terminal's folder whose name code page 936 cannot write.
  make_terminal(root_ / fs::path(u8"\uD55C\uAD6D"));
  const struct {
    const char* what;
    std::optional<std::string> remembered;
  } cases[] = {
      {"nothing remembered", std::nullopt},
      {"a folder that holds no terminal", utf8(root_ / "no terminal")},
      {"a folder that is gone", utf8(root_ / "gone")},
      {"a file", utf8(root_ / "a file")},
      {"a name this program cannot open", utf8(root_ / fs::path(u8"\uD55C\uAD6D"))},
      {"the empty name", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ChosenFolder chosen = choose_folder(kWindow, around(c.remembered));
    EXPECT_EQ(chosen.place, Place::nowhere);
    EXPECT_FALSE(chosen.found);
    EXPECT_EQ(chosen.folder.directory(), host_path(own())) << "the program's own folder, whose load then fails";
    EXPECT_TRUE(chosen.refusal.ok());
  }
}

// A folder named is taken as it is, whatever the window would look at.
TEST_F(ChooseFolderTest, AFolderNamedIsTakenAsItIs) {
  make_terminal(parent());
  fs::create_directories(own());
  fs::create_directories(root_ / "named");
  const ChosenFolder chosen = choose_folder({.named = utf8(root_ / "named"), .window = true}, around(std::nullopt));
  EXPECT_EQ(chosen.place, Place::named);
  EXPECT_EQ(chosen.folder.directory(), host_path(root_ / "named"));
  const ChosenFolder missing = choose_folder({.named = utf8(root_ / "missing"), .window = true}, around(std::nullopt));
  EXPECT_EQ(missing.refusal.code, Code::no_folder);
}

}  // namespace
}  // namespace hostcfg
