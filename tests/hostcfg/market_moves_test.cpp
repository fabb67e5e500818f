#include <gtest/gtest.h>

#include "hostcfg/market_document.h"
#include "support/fake_controls.h"
#include "support/host_fixture.h"
#include "support/market_xml.h"

namespace hostcfg {
namespace {

using testing_support::FakeControls;
using testing_support::item;
using testing_support::market_document;
using testing_support::read_bytes;
using testing_support::section;
namespace fs = std::filesystem;

class MarketMovesTest : public testing_support::HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    config = std::make_unique<MarketConfig>(HostFolder(host_root_));
  }
  // Loads `document` and fills the lists as the window does.
  void open(const std::string& document) {
    put_market_document(document);
    const auto lists = config->load_markets();
    ASSERT_TRUE(lists.has_value());
    for (const auto& row : lists->in_use) controls.list_add_item(ListBox::列表框1, row);
    for (const auto& row : lists->trimmed) controls.list_add_item(ListBox::列表框2, row);
  }
  // Double-clicks row `row` of `list`: the click selects, the double-click moves.
  void double_click(ListBox list, int row) {
    controls.select(list, row);
    if (list == ListBox::列表框1)
      config->trim_market(controls);
    else
      config->restore_market(controls);
  }
  int row_of(ListBox list, std::string_view code) {
    const auto& rows = controls.at(list).rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].size() >= code.size() && rows[i].ends_with(std::string(100, ' ') + std::string(code)))
        return static_cast<int>(i);
    }
    ADD_FAILURE() << "no row for " << code;
    return -1;
  }
  std::string on_disk() const { return read_bytes(market_path()); }

  std::unique_ptr<MarketConfig> config;
  FakeControls controls;
};

// Sections for codes A B C D X, all with plain names.
std::string sections_abcdx() {
  return section("A", "甲") + section("B", "乙") + section("C", "丙") + section("D", "丁") + section("X", "戊");
}

TEST_F(MarketMovesTest, EditsTheMarketsEntryAndWritesTheDocument) {
  struct {
    const char* what;
    std::string list;
    bool trim;
    std::string code;
    std::string want;
  } cases[] = {
      {"trim the middle code", "A B C", true, "B", "A C"},
      {"trim the first code", "A B C", true, "A", "B C"},
      {"trim the last code", "A B C", true, "C", "A B"},
      {"restore appends", "A B C", false, "D", "A B C D"},
      {"trim the only code", "A", true, "A", ""},
      {"restore into an empty list", "", false, "D", "D"},
      {"side by side codes leave two spaces", "A X X B", true, "X", "A  B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    controls = FakeControls{};
    config = std::make_unique<MarketConfig>(HostFolder(host_root_));
    const std::string before = market_document(c.list, sections_abcdx());
    open(before);
    const ListBox list = c.trim ? ListBox::列表框1 : ListBox::列表框2;
    double_click(list, row_of(list, c.code));
    EXPECT_EQ(config->markets_list(), c.want);
    EXPECT_EQ(on_disk(), market_document(c.want, sections_abcdx()));
    EXPECT_EQ(config->market_document(), on_disk());
  }
}

TEST_F(MarketMovesTest, MovedRowGoesToTheEndOfTheOtherList) {
  open(market_document("A B", sections_abcdx()));
  ASSERT_EQ(controls.at(ListBox::列表框2).rows,
            (std::vector<std::string>{item("丙", "C"), item("丁", "D"), item("戊", "X")}));
  double_click(ListBox::列表框1, 0);
  EXPECT_EQ(controls.at(ListBox::列表框1).rows, (std::vector<std::string>{item("乙", "B")}));
  EXPECT_EQ(controls.at(ListBox::列表框2).rows.back(), item("甲", "A"));
  EXPECT_EQ(controls.selected_index(ListBox::列表框1), -1);
  double_click(ListBox::列表框2, 0);
  EXPECT_EQ(controls.at(ListBox::列表框1).rows.back(), item("丙", "C"));
  EXPECT_EQ(config->markets_list(), "B C");
}

TEST_F(MarketMovesTest, OnlyTheEntryContentChangesAfterManyMoves) {
  // The markets text also stands elsewhere in the document, in CP936 markup
  // and with a CRLF tail: none of that may change.
  const std::string sections =
      "<!-- A B -->" + sections_abcdx() + "<entry name=\"markets\" type=\"STRING\">A B</entry>";
  open(market_document("A B", sections));
  double_click(ListBox::列表框1, row_of(ListBox::列表框1, "A"));
  double_click(ListBox::列表框1, row_of(ListBox::列表框1, "B"));
  EXPECT_EQ(on_disk(), market_document("", sections));
  double_click(ListBox::列表框2, row_of(ListBox::列表框2, "B"));
  double_click(ListBox::列表框2, row_of(ListBox::列表框2, "A"));
  EXPECT_EQ(on_disk(), market_document("B A", sections));
}

TEST_F(MarketMovesTest, PurgeFollowsTheCheckBoxAndOnlyOnTrim) {
  open(market_document("A B", sections_abcdx()));
  put_data_folder("A");
  put_data_folder("B");
  put_data_folder("C");
  double_click(ListBox::列表框1, row_of(ListBox::列表框1, "A"));  // 选择框1 checked from the start
  EXPECT_FALSE(fs::exists(data_path("A")));
  controls.set_checked(CheckBox::选择框1, false);
  double_click(ListBox::列表框1, row_of(ListBox::列表框1, "B"));
  EXPECT_TRUE(fs::exists(data_path("B/day/1.dat")));
  controls.set_checked(CheckBox::选择框1, true);
  double_click(ListBox::列表框2, row_of(ListBox::列表框2, "C"));
  EXPECT_TRUE(fs::exists(data_path("C/day/1.dat")));
  EXPECT_TRUE(fs::exists(data_path("B/quotes.dat")));
}

TEST_F(MarketMovesTest, PurgeHappensEvenWhenTheWriteFails) {
  open(market_document("A", sections_abcdx()));
  put_data_folder("A");
  // The document's folder is gone: the write cannot succeed.
  fs::remove_all(market_path().parent_path());
  double_click(ListBox::列表框1, 0);
  EXPECT_EQ(config->markets_list(), "");
  EXPECT_FALSE(fs::exists(data_path("A")));
  EXPECT_FALSE(fs::exists(market_path()));
}

TEST_F(MarketMovesTest, AMarketInsideALongerCodeMovesWithoutEditingTheList) {
  // A document may name a market row whose code stands only inside a longer
  // code; trimming it must not cut the longer code.
  open(market_document("AB ABC", section("AB", "甲") + section("BC", "乙")));
  put_data_folder("BC");
  controls.list_add_item(ListBox::列表框1, item("乙", "BC"));
  double_click(ListBox::列表框1, 1);
  EXPECT_EQ(config->markets_list(), "AB ABC");
  EXPECT_EQ(on_disk(), market_document("AB ABC", section("AB", "甲") + section("BC", "乙")));
  EXPECT_FALSE(fs::exists(data_path("BC")));
}

TEST_F(MarketMovesTest, RowsThatNameNoCodeMoveAndTouchNothing) {
  const std::string document = market_document("A", sections_abcdx());
  open(document);
  put_data_folder("A");
  struct {
    const char* what;
    std::string row;
  } cases[] = {
      {"a name holding 100 spaces", "x" + std::string(100, ' ') + "y" + std::string(100, ' ') + "A"},
      {"no code", "name"},
      {"an empty row", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    controls.list_add_item(ListBox::列表框1, c.row);
    const int row = static_cast<int>(controls.at(ListBox::列表框1).rows.size()) - 1;
    double_click(ListBox::列表框1, row);
    EXPECT_EQ(controls.at(ListBox::列表框2).rows.back(), c.row);
    EXPECT_EQ(config->markets_list(), "A");
    EXPECT_EQ(on_disk(), document);
    EXPECT_TRUE(fs::exists(data_path("A/day/1.dat")));
  }
}

TEST_F(MarketMovesTest, EmptyDisplayNameMovesNormally) {
  open(market_document("A", "<section name=\"A\"></section>" + section("B", "乙")));
  ASSERT_EQ(controls.at(ListBox::列表框1).rows, (std::vector<std::string>{item("", "A")}));
  double_click(ListBox::列表框1, 0);
  EXPECT_EQ(config->markets_list(), "");
}

TEST_F(MarketMovesTest, DoubleClickWithoutSelectionDoesNothing) {
  const std::string document = market_document("A", sections_abcdx());
  open(document);
  const auto before = controls.lists;
  config->trim_market(controls);
  config->restore_market(controls);
  EXPECT_EQ(controls.at(ListBox::列表框1).rows, before[0].rows);
  EXPECT_EQ(controls.at(ListBox::列表框2).rows, before[1].rows);
  EXPECT_EQ(on_disk(), document);
}

TEST_F(MarketMovesTest, HyphenatedMarketCanBeTrimmedAndRestoredWithinARun) {
  open(market_document("F", section("F", "外汇-即期") + section("A", "甲")));
  double_click(ListBox::列表框1, 0);
  EXPECT_EQ(controls.at(ListBox::列表框2).rows.back(), item("外汇-即期", "F"));
  double_click(ListBox::列表框2, static_cast<int>(controls.at(ListBox::列表框2).rows.size()) - 1);
  EXPECT_EQ(config->markets_list(), "F");
  // While trimmed, the next start lists it nowhere.
  double_click(ListBox::列表框1, row_of(ListBox::列表框1, "F"));
  MarketConfig next{HostFolder(host_root_)};
  const auto lists = next.load_markets();
  ASSERT_TRUE(lists.has_value());
  EXPECT_EQ(lists->in_use, std::vector<std::string>{});
  EXPECT_EQ(lists->trimmed, std::vector<std::string>{item("甲", "A")});
}

TEST_F(MarketMovesTest, DocumentWithoutMarketsEntryKeepsItsBytes) {
  const std::string document = "<section name=\"g\"></section>" + section("A", "甲");
  open(document);
  put_data_folder("A");
  double_click(ListBox::列表框2, 0);
  EXPECT_EQ(config->markets_list(), "A");
  EXPECT_EQ(on_disk(), document);
  double_click(ListBox::列表框1, 0);
  EXPECT_EQ(config->markets_list(), "");
  EXPECT_EQ(on_disk(), document);
  EXPECT_FALSE(fs::exists(data_path("A")));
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

TEST_F(MarketMovesTest, HostileCodesRemoveNothing) {
  open(market_document("A", sections_abcdx()));
  put_data_folder("A");
  put("keep.txt", "k");
  put("DATA/keep.txt", "k");
  for (const char* code :
       {"..", ".", "..\\..", "A\\..\\..", "A/../..", "SH ", "A.", " ", "NUL", "C:\\", "\x81\x5C..", "A\\"}) {
    SCOPED_TRACE(code);
    controls.list_add_item(ListBox::列表框1, item("x", code));
    double_click(ListBox::列表框1, static_cast<int>(controls.at(ListBox::列表框1).rows.size()) - 1);
    EXPECT_TRUE(fs::exists(root_ / "keep.txt"));
    EXPECT_TRUE(fs::exists(root_ / "DATA/keep.txt"));
    EXPECT_TRUE(fs::exists(data_path("A/day/1.dat")));
    EXPECT_TRUE(fs::exists(market_path()));
  }
}

}  // namespace
}  // namespace hostcfg
