#include "hostcfg/im_switch.h"

#include <gtest/gtest.h>

#include "support/fake_controls.h"
#include "support/host_fixture.h"

namespace hostcfg {
namespace {

using testing_support::FakeControls;
using testing_support::read_bytes;
namespace fs = std::filesystem;

class ImSwitchTest : public testing_support::HostFolderTest {
 protected:
  HostFolder folder() const { return HostFolder(host_root_); }
  FakeControls controls;
};

TEST(ImScripts, HaveTheirExactLengths) {
  EXPECT_EQ(kImLaunchLine.size(), 68u);
  EXPECT_EQ(kOneLineScript.size(), 51u);
  EXPECT_EQ(kTwoLineScript.size(), 121u);
}

TEST_F(ImSwitchTest, DetectsTheLaunchLineByteForByte) {
  const std::string line(kImLaunchLine);
  struct {
    const char* what;
    std::string script;
    bool checked;
  } cases[] = {
      {"the two-line script", std::string(kTwoLineScript), false},
      {"the line alone", line, false},
      {"inside a longer line", "// x " + line + " y", false},
      {"after other text", "a\r\nb\r\n" + line, false},
      {"the one-line script", std::string(kOneLineScript), true},
      {"letter case differs", "system::CreateChildProcess(GetExeName()+' main=gwim/gwimshell.dll');", true},
      {"a space differs", "system::CreateChildProcess(GetExeName() + ' main=gwim/GwimShell.dll');", true},
      {"empty", "", true},
      {"behind a zero byte", std::string("x\0", 2) + line, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_script(c.script);
    controls.set_checked(CheckBox::选择框2, !c.checked);
    detect_im_switch(controls, folder());
    EXPECT_EQ(controls.is_checked(CheckBox::选择框2), c.checked);
    EXPECT_EQ(read_bytes(script_path()), c.script) << "detection must not write";
  }
}

TEST_F(ImSwitchTest, MissingScriptStartsChecked) {
  controls.set_checked(CheckBox::选择框2, false);
  detect_im_switch(controls, folder());
  EXPECT_TRUE(controls.is_checked(CheckBox::选择框2));
  EXPECT_FALSE(fs::exists(script_path()));
}

TEST_F(ImSwitchTest, EachClickWritesTheWholeScriptForTheNewState) {
  put_script("old line 1\r\nold line 2\r\nsystem::CreateChildProcess(GetExeName()+' main=other');");
  controls.set_checked(CheckBox::选择框2, false);  // the click unchecked it
  apply_im_switch(controls, folder());
  EXPECT_EQ(read_bytes(script_path()), kTwoLineScript);
  controls.set_checked(CheckBox::选择框2, true);
  apply_im_switch(controls, folder());
  EXPECT_EQ(read_bytes(script_path()), kOneLineScript);
}

TEST_F(ImSwitchTest, FirstClickCreatesTheScriptOnlyWhereItsFolderExists) {
  controls.set_checked(CheckBox::选择框2, false);
  apply_im_switch(controls, folder());
  EXPECT_FALSE(fs::exists(script_path().parent_path()));
  fs::create_directories(script_path().parent_path());
  apply_im_switch(controls, folder());
  EXPECT_EQ(read_bytes(script_path()), kTwoLineScript);
}

}  // namespace
}  // namespace hostcfg
