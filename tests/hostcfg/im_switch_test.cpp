#include "hostcfg/im_switch.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/host_fixture.h"
#include "support/unwritable.h"

namespace hostcfg {
namespace {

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
    const auto off = detect_im_switch(folder());
    ASSERT_TRUE(off) << off.error().message();
    EXPECT_EQ(*off, c.checked);
    EXPECT_EQ(read_bytes(script_path()), c.script) << "detection must not write";
  }
}

TEST_F(ImSwitchTest, AMissingScriptHoldsNoLaunchLine) {
  EXPECT_TRUE(detect_im_switch(folder()).value());
  EXPECT_FALSE(fs::exists(script_path()));
  fs::create_directories(script_path().parent_path());
  EXPECT_TRUE(detect_im_switch(folder()).value());
}

// A script that is there but cannot be read says nothing of the launch line:
// its state is not known, and why is told.
TEST_F(ImSwitchTest, AScriptThatCannotBeReadGivesWhy) {
  put_script(kTwoLines);
  {
    testing_support::Unreadable held(script_path());
    const auto off = detect_im_switch(folder());
    ASSERT_FALSE(off);
    const auto kind = platform::failure_kind(off.error());
    EXPECT_TRUE(kind == platform::FailureKind::denied || kind == platform::FailureKind::in_use)
        << off.error().message();
  }
  EXPECT_EQ(read_bytes(script_path()), kTwoLines);
  fs::remove(script_path());
  fs::create_directories(script_path());  // a folder where the script belongs
  const auto off = detect_im_switch(folder());
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error(), platform::file_errc::not_a_regular_file);
}

TEST_F(ImSwitchTest, EachClickWritesTheWholeScriptForTheNewState) {
  put_script("old line 1\r\nold line 2\r\nsystem::CreateChildProcess(GetExeName()+' main=other');");
  EXPECT_EQ(apply_im_switch(folder(), false).error, kNoError);  // the click unchecked it
  EXPECT_EQ(read_bytes(script_path()), kTwoLines);
  EXPECT_EQ(apply_im_switch(folder(), true).error, kNoError);
  EXPECT_EQ(read_bytes(script_path()), kOneLine);
}

TEST_F(ImSwitchTest, FirstClickCreatesTheScriptOnlyWhereItsFolderExists) {
  EXPECT_EQ(platform::failure_kind(apply_im_switch(folder(), false).error), platform::FailureKind::missing);
  EXPECT_FALSE(fs::exists(script_path().parent_path()));
  fs::create_directories(script_path().parent_path());
  EXPECT_EQ(apply_im_switch(folder(), false).error, kNoError);
  EXPECT_EQ(read_bytes(script_path()), kTwoLines);
}

TEST_F(ImSwitchTest, AFailedWriteSaysSoAndLeavesTheScript) {
  put_script(kTwoLines);
  testing_support::Unwritable lock(script_path());
  EXPECT_EQ(platform::failure_kind(apply_im_switch(folder(), true).error),
            platform::failure_kind(testing_support::unwritable_error()));
  EXPECT_EQ(read_bytes(script_path()), kTwoLines);
}

}  // namespace
}  // namespace hostcfg
