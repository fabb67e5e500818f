#include "hostcfg/im_switch.h"

#include <gtest/gtest.h>

#include "support/fake_controls.h"
#include "support/host_fixture.h"
#include "support/unwritable.h"

namespace hostcfg {
namespace {

using testing_support::FakeControls;
using testing_support::kNoError;
using testing_support::read_bytes;
namespace fs = std::filesystem;

// The two scripts byte for byte, written out here apart from the program's
// own constants: the single quotes, the "$" and the slash are literal, the
// line end is CR LF, and neither script ends with a line end.
const std::string kOneLine = "system::CreateChildProcess(GetExeName()+' main=$');";
const std::string kTwoLines =
    "system::CreateChildProcess(GetExeName()+' main=$');\x0D\x0A"
    "system::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');";

class ImSwitchTest : public testing_support::HostFolderTest {
 protected:
  HostFolder folder() const { return HostFolder(host_root_); }
  FakeControls controls;
};

TEST(ImScripts, AreTheTerminalsOwnTexts) {
  EXPECT_EQ(kOneLineScript, kOneLine);
  EXPECT_EQ(kTwoLineScript, kTwoLines);
  EXPECT_EQ(kImLaunchLine, kTwoLines.substr(53));
  EXPECT_EQ(kOneLine.size(), 51u);
  EXPECT_EQ(kTwoLines.size(), 121u);
  EXPECT_EQ(kImLaunchLine.size(), 68u);
}

TEST_F(ImSwitchTest, DetectsTheLaunchLineByteForByte) {
  const std::string line(kImLaunchLine);
  struct {
    const char* what;
    std::string script;
    bool checked;
  } cases[] = {
      {"the two-line script", kTwoLines, false},
      {"the line alone", line, false},
      {"inside a longer line", "// x " + line + " y", false},
      {"after other text", "a\r\nb\r\n" + line, false},
      {"the one-line script", kOneLine, true},
      {"letter case differs", "system::CreateChildProcess(GetExeName()+' main=gwim/gwimshell.dll');", true},
      {"a space differs", "system::CreateChildProcess(GetExeName() + ' main=gwim/GwimShell.dll');", true},
      {"empty", "", true},
      {"behind a zero byte", std::string("x\0", 2) + line, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_script(c.script);
    controls.set_checked(kImOffBox, !c.checked);
    EXPECT_EQ(detect_im_switch(controls, folder()), kNoError);
    EXPECT_EQ(controls.is_checked(kImOffBox), c.checked);
    EXPECT_EQ(read_bytes(script_path()), c.script) << "detection must not write";
  }
}

TEST_F(ImSwitchTest, MissingOrUnreadableScriptStartsChecked) {
  controls.set_checked(kImOffBox, false);
  EXPECT_EQ(detect_im_switch(controls, folder()), kNoError);
  EXPECT_TRUE(controls.is_checked(kImOffBox));
  EXPECT_FALSE(fs::exists(script_path()));
  fs::create_directories(script_path());  // a folder where the script belongs
  controls.set_checked(kImOffBox, false);
  EXPECT_EQ(detect_im_switch(controls, folder()), kNoError);
  EXPECT_TRUE(controls.is_checked(kImOffBox));
}

TEST_F(ImSwitchTest, EachClickWritesTheWholeScriptForTheNewState) {
  put_script("old line 1\r\nold line 2\r\nsystem::CreateChildProcess(GetExeName()+' main=other');");
  controls.set_checked(kImOffBox, false);  // the click unchecked it
  EXPECT_EQ(apply_im_switch(controls, folder()), kNoError);
  EXPECT_EQ(read_bytes(script_path()), kTwoLines);
  controls.set_checked(kImOffBox, true);
  EXPECT_EQ(apply_im_switch(controls, folder()), kNoError);
  EXPECT_EQ(read_bytes(script_path()), kOneLine);
}

TEST_F(ImSwitchTest, FirstClickCreatesTheScriptOnlyWhereItsFolderExists) {
  controls.set_checked(kImOffBox, false);
  EXPECT_EQ(platform::failure_kind(apply_im_switch(controls, folder())), platform::FailureKind::missing);
  EXPECT_FALSE(fs::exists(script_path().parent_path()));
  fs::create_directories(script_path().parent_path());
  EXPECT_EQ(apply_im_switch(controls, folder()), kNoError);
  EXPECT_EQ(read_bytes(script_path()), kTwoLines);
}

TEST_F(ImSwitchTest, AFailedWriteSaysSoAndLeavesTheScript) {
  put_script(kTwoLines);
  testing_support::Unwritable lock(script_path());
  controls.set_checked(kImOffBox, true);
  EXPECT_EQ(platform::failure_kind(apply_im_switch(controls, folder())),
            platform::failure_kind(testing_support::unwritable_error()));
  EXPECT_EQ(read_bytes(script_path()), kTwoLines);
}

}  // namespace
}  // namespace hostcfg
