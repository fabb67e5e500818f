// The command line's arguments: options, the command, and operands turned into
// the code page the documents name their markets in, or refused with why and
// a code a script can act on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.h"
#include "messages/told.h"

namespace cli {
namespace {

using Args = std::vector<std::string>;

TEST(Arguments, ConvertOperandsToCodePage936) {
  const Arguments a = parse(Args{"--folder", "/t", "trim", "SH", "\xE4\xB8\xAD\xE8\xAF\x81", "--purge", "--json"});
  ASSERT_FALSE(a.error) << a.error->message;
  EXPECT_EQ(a.folder, "/t");
  EXPECT_EQ(a.command, "trim");
  EXPECT_EQ(a.operands, (std::vector<textops::Text>{"SH", "\xD6\xD0\xD6\xA4"}));  // 中证
  EXPECT_TRUE(a.purge && a.json && !a.dry_run && !a.check);
}

TEST(Arguments, TakeEachOptionInBothForms) {
  const Arguments a = parse(Args{"--folder=/t", "--log", "/l/x.log", "--wait=2.5", "--if-terminal-running", "wait",
                                 "--check", "--bom", "--force", "-V", "ensure", "SH"});
  ASSERT_FALSE(a.error) << a.error->message;
  EXPECT_EQ(a.folder, "/t");
  EXPECT_EQ(a.log, "/l/x.log");
  EXPECT_EQ(a.wait, 2.5);
  EXPECT_EQ(a.if_running, IfTerminalRunning::wait);
  EXPECT_TRUE(a.check && a.bom && a.force && a.version);
  EXPECT_EQ(parse(Args{"--if-terminal-running=warn", "im", "on"}).if_running, IfTerminalRunning::warn);
  // A change while the terminal runs is refused unless asked for: 1.0 went
  // ahead and warned.
  EXPECT_EQ(parse(Args{"im", "on"}).if_running, IfTerminalRunning::fail);
  EXPECT_FALSE(parse(Args{"im", "on"}).force);
}

// After "--" nothing is an option: a code may begin with a dash.
TEST(Arguments, DoubleDashEndsTheOptions) {
  const Arguments a = parse(Args{"--json", "--", "trim", "-SH", "--purge"});
  ASSERT_FALSE(a.error) << a.error->message;
  EXPECT_EQ(a.command, "trim");
  EXPECT_EQ(a.operands, (std::vector<textops::Text>{"-SH", "--purge"}));
  EXPECT_TRUE(a.json);
  EXPECT_FALSE(a.purge);
  EXPECT_EQ(parse(Args{"--", "--", "list"}).command, "--");
}

// What a script sends when a variable is empty must never stand for a market,
// let alone for every one: it is refused before anything is read. Every
// refusal has its code, and --json is heeded wherever it stands.
TEST(Arguments, RefuseWhatNamesNoMarketCode) {
  struct {
    Args args;
    std::string code, said;
  } cases[] = {
      {{"ensure", ""}, "empty_code", "an empty market code"},
      {{"trim", "SH", ""}, "empty_code", "an empty market code"},
      {{"trim", " "}, "empty_code", "a blank market code"},
      {{"restore", "\t\r\n"}, "empty_code", "a blank market code"},
      {{"im", ""}, "empty_code", "an empty market code"},
      {{"", "SH"}, "empty_command", "an empty command"},
      {{"trim", "SH\xF0\x9F\x98\x80"},
       "bad_code",
       "the market code SH<U+1F600> holds a character the market document cannot hold (code page 936)"},
      {{"trim", "S\xFFH"},
       "bad_code",
       "the market code S<0xFF>H holds a character the market document cannot hold (code page 936)"},
      {{"--bogus\xF0\x9F\x98\x80"}, "unknown_option", "unknown option --bogus<U+1F600>"},
      {{"--folder"}, "missing_argument", "--folder needs a value"},
      {{"list", "--log"}, "missing_argument", "--log needs a value"},
      {{"--folder=", "list"}, "bad_value", "--folder needs a value"},
      {{"--folder", "a", "--folder", "b", "list"}, "repeated_option", "--folder given twice"},
      {{"--wait", "soon", "list"}, "bad_value", "--wait takes a number of seconds from 0 to 86400"},
      {{"--wait", "-1", "list"}, "bad_value", "--wait takes a number of seconds from 0 to 86400"},
      {{"--wait", "inf", "list"}, "bad_value", "--wait takes a number of seconds from 0 to 86400"},
      {{"--if-terminal-running", "maybe", "list"}, "bad_value", "--if-terminal-running takes fail, warn or wait"},
      {{"--json"}, "no_command", "--json, --dry-run, --check, --purge and --force go with a command"},
      {{"--check"}, "no_command", "--json, --dry-run, --check, --purge and --force go with a command"},
      {{"--force"}, "no_command", "--json, --dry-run, --check, --purge and --force go with a command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Arguments a = parse(c.args);
    ASSERT_TRUE(a.error);
    EXPECT_EQ(messages::told(a.error->code).code, c.code);
    EXPECT_EQ(a.error->message, c.said);
    EXPECT_TRUE(wants_command_line(a)) << "the command line tells it, even where the window would open";
  }
  const Arguments late = parse(Args{"--bogus", "list", "--json"});
  ASSERT_TRUE(late.error);
  EXPECT_EQ(messages::told(late.error->code).code, "unknown_option");
  EXPECT_TRUE(late.json);
  EXPECT_EQ(messages::told(parse(Args{"--wait", "x", "--wait", "1", "--nope"}).error->code).code, "bad_value")
      << "the first one is told";
}

}  // namespace
}  // namespace cli
