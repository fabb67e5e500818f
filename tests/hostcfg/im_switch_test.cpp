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
  // The launch line is the second line of the longer script: 51 bytes, then 2 for CR LF, put its
  // start at offset 53, and its own 68 bytes end the text at 121.
  EXPECT_EQ(kImLaunchLine, kTwoLines.substr(53));
  EXPECT_EQ(kOneLine.size(), 51u);
  EXPECT_EQ(kTwoLines.size(), 121u);
  EXPECT_EQ(kImLaunchLine.size(), 68u);
}

// The answer is inverted: false means the line was found, wherever it stands in the text. A zero
// byte ends the search, so a line behind one counts as absent; the explicit length 2 keeps that
// byte in the test string.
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

// Two kinds of absence give the same answer without an error: first even the script's folder is
// missing, then the folder is there but holds no script.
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
    // Held only within this scope, because the bytes are read again right after it.
    testing_support::Unreadable held(script_path());
    const auto off = detect_im_switch(folder());
    ASSERT_FALSE(off);
    const auto kind = platform::failure_kind(off.error());
    EXPECT_TRUE(kind == platform::FailureKind::denied || kind == platform::FailureKind::in_use)
        << off.error().message();
  }
  EXPECT_EQ(read_bytes(script_path()), kTwoLines);
  // The file has to go first: a directory cannot be created at a path that a file holds.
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

// Replacing the whole script is what the switch does; what it loses of the
// user's is what neither text it writes nor the terminal's own lines hold.
TEST(LinesLost, AreTheScriptsLinesThatAreNotTheTerminalsOwn) {
  const std::string launch(kImLaunchLine);
  struct {
    const char* what;
    std::string script;
    std::string replacement;
    std::vector<textops::Text> lost;
  } cases[] = {
      {"the two-line script", kTwoLines, kOneLine, {}},
      {"the one-line script", kOneLine, kTwoLines, {}},
      {"the two lines the other way round, LF only", launch + "\n" + kOneLine + "\n", kOneLine, {}},
      {"blank lines and a last line end", kOneLine + "\r\n\r\n \t\r\n", kTwoLines, {}},
      {"a plugin's line", kOneLine + "\r\nplugin();\r\n" + launch, kOneLine, {"plugin();"}},
      {"the launch line inside a longer one", "// " + launch, kTwoLines, {"// " + launch}},
      {"a line twice, and another", "a\r\nb\r\na", kTwoLines, {"a", "b"}},
      {"a line the replacement holds too", "a\r\nb", "a", {"b"}},
      {"the launch line with a space more", kOneLine + "\r\n" + launch + " ", kOneLine, {launch + " "}},
      {"Chinese, in code page 936", "\xD6\xD0\xCE\xC4();", kOneLine, {"\xD6\xD0\xCE\xC4();"}},
      {"empty", "", kOneLine, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lines_lost(c.script, c.replacement), c.lost);
  }
}

TEST_F(ImSwitchTest, APlanSaysTheStateTheLinesLostAndWritesOnlyOverWhatItRead) {
  const std::string script = kTwoLines + "\r\nplugin();";
  put_script(script);
  auto plan = plan_im_switch(folder(), true);
  ASSERT_TRUE(plan) << plan.error().message();
  EXPECT_FALSE(plan->blocked);
  EXPECT_TRUE(plan->changes());
  EXPECT_EQ(plan->lost, std::vector<textops::Text>{"plugin();"});
  ASSERT_TRUE(plan->read);
  EXPECT_EQ(plan->read->bytes, script);
  EXPECT_FALSE(plan_im_switch(folder(), false)->changes()) << "the state asked for already: nothing to replace";

  // Another program wrote the script since the plan read it: what it holds
  // now was never named, and is not written over.
  put_script(kTwoLines + "\r\nother();");
  EXPECT_EQ(apply_im_switch(folder(), *plan).error, platform::file_errc::changed);
  EXPECT_EQ(read_bytes(script_path()), kTwoLines + "\r\nother();");
  plan = plan_im_switch(folder(), true);
  ASSERT_TRUE(plan);
  EXPECT_EQ(apply_im_switch(folder(), *plan).error, kNoError);
  EXPECT_EQ(read_bytes(script_path()), kOneLine);

  // No script at all: nothing is lost, and the switch makes one.
  fs::remove(script_path());
  plan = plan_im_switch(folder(), false);
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan->read);
  EXPECT_TRUE(plan->blocked && plan->lost.empty());
  EXPECT_EQ(apply_im_switch(folder(), *plan).error, kNoError);
  EXPECT_EQ(read_bytes(script_path()), kTwoLines);
}

// reset of the script: its original copy put back byte for byte, or why not;
// lines added since are named as what it would lose.
TEST_F(ImSwitchTest, AResetPutsTheScriptsOriginalBack) {
  const std::string original = kTwoLines + "\r\nplugin();";
  put_script(original);
  EXPECT_EQ(plan_script_reset(folder()).refusal.code, Code::no_original);
  ASSERT_TRUE(keep_script_original(folder(), original).value());
  EXPECT_FALSE(keep_script_original(folder(), kOneLine).value()) << "kept once, never overwritten";
  EXPECT_EQ(read_bytes(script_path().parent_path() / "dzhmain.ds.tarnwick-original"), original);

  ScriptReset plan = plan_script_reset(folder());
  ASSERT_TRUE(plan.refusal.ok());
  EXPECT_TRUE(plan.same);
  EXPECT_FALSE(plan.changes());

  put_script(kOneLine + "\r\nmine();");
  plan = plan_script_reset(folder());
  ASSERT_TRUE(plan.changes());
  EXPECT_EQ(plan.blocked_before, true);
  EXPECT_FALSE(plan.blocked_after);
  EXPECT_EQ(plan.lost, std::vector<textops::Text>{"mine();"});
  EXPECT_EQ(carry_out_script_reset(folder(), plan).error, kNoError);
  EXPECT_EQ(read_bytes(script_path()), original);

  // A script gone is put back; one that cannot be read is not written over.
  fs::remove(script_path());
  plan = plan_script_reset(folder());
  ASSERT_TRUE(plan.changes());
  EXPECT_FALSE(plan.blocked_before);
  EXPECT_EQ(carry_out_script_reset(folder(), plan).error, kNoError);
  EXPECT_EQ(read_bytes(script_path()), original);
  fs::remove(script_path());
  fs::create_directories(script_path());
  EXPECT_EQ(plan_script_reset(folder()).refusal.code, Code::script_unreadable);
  fs::remove(script_path());
  fs::remove(script_path().parent_path() / "dzhmain.ds.tarnwick-original");
  fs::create_directories(script_path().parent_path() / "dzhmain.ds.tarnwick-original");
  EXPECT_EQ(plan_script_reset(folder()).refusal.code, Code::original_unreadable);
}

}  // namespace
}  // namespace hostcfg
