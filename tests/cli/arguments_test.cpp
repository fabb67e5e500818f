// The command line's arguments: options, the command, and operands turned into
// the code page the documents name their markets in, or refused with why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.h"

namespace cli {
namespace {

using Args = std::vector<std::string>;

std::variant<Arguments, textops::Text> parsed(const Args& args) { return parse(args); }

TEST(Arguments, ConvertOperandsToCodePage936) {
  const auto result = parsed({"--folder", "/t", "trim", "SH", "\xE4\xB8\xAD\xE8\xAF\x81", "--purge", "--json"});
  ASSERT_TRUE(std::holds_alternative<Arguments>(result));
  const Arguments& a = std::get<Arguments>(result);
  EXPECT_EQ(a.folder, "/t");
  EXPECT_EQ(a.command, "trim");
  EXPECT_EQ(a.operands, (std::vector<textops::Text>{"SH", "\xD6\xD0\xD6\xA4"}));  // 中证
  EXPECT_TRUE(a.purge && a.json && !a.dry_run);
}

// What a script sends when a variable is empty must never stand for a market,
// let alone for every one: it is refused before anything is read.
TEST(Arguments, RefuseWhatNamesNoMarketCode) {
  struct {
    Args args;
    std::string said;
  } cases[] = {
      {{"ensure", ""}, "error: an empty market code (see tarnwick --help)"},
      {{"trim", "SH", ""}, "error: an empty market code (see tarnwick --help)"},
      {{"trim", " "}, "error: a blank market code (see tarnwick --help)"},
      {{"restore", "\t\r\n"}, "error: a blank market code (see tarnwick --help)"},
      {{"im", ""}, "error: an empty market code (see tarnwick --help)"},
      {{"", "SH"}, "error: an empty command (see tarnwick --help)"},
      {{"trim", "SH\xF0\x9F\x98\x80"},
       "error: the market code SH<U+1F600> holds a character the market document cannot hold (code page 936) "
       "(see tarnwick --help)"},
      {{"trim", "S\xFFH"},
       "error: the market code S<0xFF>H holds a character the market document cannot hold (code page 936) "
       "(see tarnwick --help)"},
      {{"--bogus\xF0\x9F\x98\x80"}, "error: unknown option --bogus<U+1F600> (see tarnwick --help)"},
      {{"--folder"}, "error: --folder needs a folder (see tarnwick --help)"},
      {{"--json"}, "error: --json, --dry-run and --purge go with a command (see tarnwick --help)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto result = parsed(c.args);
    ASSERT_TRUE(std::holds_alternative<textops::Text>(result));
    EXPECT_EQ(std::get<textops::Text>(result), c.said);
  }
}

}  // namespace
}  // namespace cli
