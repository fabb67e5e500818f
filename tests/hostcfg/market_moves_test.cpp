// Moves without a window: the code of a row, the guard on the data folder, and
// trims and restores written to the document.
#include "hostcfg/market_moves.h"

#include <gtest/gtest.h>

#include "support/host_fixture.h"
#include "support/market_xml.h"

namespace hostcfg {
namespace {

using testing_support::item;
using testing_support::market_document;
using testing_support::read_bytes;
using testing_support::section;
using Status = StoreOutcome::Status;

TEST(CodeOfRow, IsTheSecondOfExactlyTwoPieces) {
  const std::string gap(100, ' ');
  struct {
    std::string row;
    std::optional<std::string> code;
  } cases[] = {
      {item("上海", "SH"), "SH"},
      {gap + "SH", "SH"},                                 // an empty display name
      {"name" + gap + " SH", " SH"},                      // 101 spaces: the code begins with one
      {"name" + gap, std::nullopt},                       // an empty code gives one piece
      {"x" + gap + "y" + gap + "SH", std::nullopt},       // a name holding 100 spaces
      {"name", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const auto code = code_of_row(c.row);
    EXPECT_EQ(code ? std::optional<std::string>(*code) : std::nullopt, c.code);
  }
}

TEST(SafeDataFolderName, RefusesEverythingButOnePlainName) {
  struct {
    std::string code;
    bool safe;
  } cases[] = {
      {"SH", true},        {"HK.2", true},    {"\xC9\xCF\xBA\xA3", true},
      {"CONSOLE", true},   {"COM10", true},   {"A B", true},
      {"", false},         {".", false},      {"..", false},
      {"..\\x", false},    {"a\\b", false},   {"a/b", false},
      {"C:", false},       {"SH.", false},    {"SH ", false},
      {" SH", false},      {".SH", false},    {"a*", false},
      {"a?", false},       {"a\"b", false},   {"a<b", false},
      {"a>b", false},      {"a|b", false},    {"a\tb", false},
      {"\x1F", false},     {"CON", false},    {"con", false},
      {"Nul.txt", false},  {"AUX .x", false}, {"PRN", false},
      {"COM0", false},     {"com9", false},   {"LPT1", false},
      {"lpt5.dat", false}, {"\xB0", false},  // a lone lead byte is no code page 936 text
      {"\xFF\xFF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.code));
    EXPECT_EQ(is_safe_data_folder_name(c.code), c.safe);
  }
}

using MovesTest = testing_support::HostFolderTest;

TEST_F(MovesTest, TrimAndRestoreWriteAndNameTheFolderToPurge) {
  const std::string sections = section("SH", "上海") + section("SZ", "深圳");
  put_market_document(market_document("SH SZ", sections));
  MarketConfig config{HostFolder(host_root_)};
  ASSERT_TRUE(std::holds_alternative<MarketRows>(config.load_markets()));
  const MoveOutcome trimmed = trim(config, "SH");
  EXPECT_EQ(trimmed.store.status, Status::written);
  EXPECT_EQ(trimmed.data_folder, host_root_ + "\\DATA\\SH");
  EXPECT_EQ(read_bytes(market_path()), market_document("SZ", sections));
  EXPECT_EQ(trim(config, "..").data_folder, "") << "a code that names no folder of its own purges nothing";
  const MoveOutcome restored = restore(config, "SH");
  EXPECT_EQ(restored.store.status, Status::written);
  EXPECT_EQ(restored.data_folder, "");
  EXPECT_EQ(read_bytes(market_path()), market_document("SZ SH", sections));
  EXPECT_EQ(config.markets_list().text(), "SZ SH");
}

TEST_F(MovesTest, NothingIsWrittenWithoutACompleteMarketsEntry) {
  const std::string document = "<section name=\"g\"><entry name=\"markets\" type=\"STRING\">SH SZ\r\n" +
                               section("SH", "上海") + section("SZ", "深圳");
  put_market_document(document);
  MarketConfig config{HostFolder(host_root_)};
  ASSERT_TRUE(std::holds_alternative<MarketRows>(config.load_markets()));
  const std::string list = config.markets_list().text();
  EXPECT_EQ(trim(config, "SH").store.status, Status::no_markets_entry);
  EXPECT_EQ(restore(config, "NQ").store.status, Status::no_markets_entry);
  EXPECT_EQ(read_bytes(market_path()), document) << "the following entry stays whole";
  EXPECT_EQ(config.markets_list().text(), list);
}

}  // namespace
}  // namespace hostcfg
