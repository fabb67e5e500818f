/*
 * Checks how MarketConfig turns a terminal's Market.xml into lists of markets in use and trimmed,
 * and how it writes the markets entry back. The fixture puts a document on disk and loads it
 * through one shared config, so a test can also see what an earlier load leaves behind. A load
 * gives either MarketRows or an Outcome that says why there are none, and storing a list depends
 * on a usable load before it. The last test works on with_markets_entry alone, as plain text in
 * and text out, without a folder.
 */
#include "hostcfg/market_document.h"
#include "platform/write_points.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/host_fixture.h"
#include "support/market_xml.h"

namespace hostcfg {
namespace {

using namespace std::string_literals;
using testing_support::item;
using testing_support::market_document;
using testing_support::section;
using Items = std::vector<std::string>;
namespace fs = std::filesystem;

// config is a member that repeated loads share within a test. A test that needs a clean start must
// assign a new MarketConfig itself, while the reload test relies on the old state still being
// there.
class LoadMarketsTest : public testing_support::HostFolderTest {
 protected:
  static std::string tag() { return std::string(kMarketsEntry); }
  // Writes the document first and then reads it back through config, so each call is a reload of
  // the same object. Tests that prepare the disk themselves call config.load_markets() directly,
  // because this would write over what they prepared.
  LoadOutcome load(std::string_view document) {
    put_market_document(document);
    return config.load_markets();
  }
  MarketConfig config{HostFolder(host_root_)};
  // The member initializer runs before the base SetUp, so config is built again here from
  // host_root_ as it stands once that has run. The base call must stay first.
  void SetUp() override {
    HostFolderTest::SetUp();
    config = MarketConfig(HostFolder(host_root_));
  }
};

// A market is in use when its code stands as a whole word, in the same letter case, in the markets
// entry. With the entry "AB ABC", section AB is in use but BC is trimmed, although "BC" occurs
// inside "ABC". The first section is never listed, which is why a document needs two markers to
// give one market.
TEST_F(LoadMarketsTest, SortsSectionsIntoInUseAndTrimmed) {
  struct {
    const char* what;
    std::string document;
    // Expected rows in document order, not in the order of the markets entry: "SZ SH" still lists
    // SH before SZ when its section comes first. item takes the name first and the code second.
    Items in_use, trimmed;
  } cases[] = {
      {"document order in each list",
       market_document("SZ SH", section("SH", "上海") + section("HK", "港股") + section("SZ", "深圳")),
       {item("上海", "SH"), item("深圳", "SZ")},
       {item("港股", "HK")}},
      {"two section markers list the second section",
       market_document("SH", section("SH", "上海")),
       {item("上海", "SH")},
       {}},
      {"no markets entry: everything trimmed but names with a hyphen",
       "<section name=\"g\">x</section>" + section("SH", "上海") + section("FX", "外汇-测试"),
       {},
       {item("上海", "SH")}},
      {"a code inside a longer code is not in use",
       market_document("AB ABC", section("BC", "BC市场") + section("AB", "AB市场")),
       {item("AB市场", "AB")},
       {item("BC市场", "BC")}},
      {"membership is case-sensitive", market_document("ab", section("AB", "AB市场")), {}, {item("AB市场", "AB")}},
      {"a hyphen keeps an in-use market but hides a trimmed one",
       market_document("FX", section("FX", "外汇-A") + section("FY", "外汇-B")),
       {item("外汇-A", "FX")},
       {}},
      {"markets tag found in capitals",
       "<section name=\"g\"><ENTRY NAME=\"MARKETS\" TYPE=\"STRING\">SH</ENTRY>" + section("SH", "上海"),
       {item("上海", "SH")},
       {}},
      {"a section marker in other letter case does not cut",
       market_document("SH", section("SH", "上海") + "<SECTION NAME=\"SZ\"></SECTION>"),
       {item("上海", "SH")},
       {}},
      {"a section without two quotes has the empty code and name, never in use",
       market_document("SH", "<section name=SH></section>" + section("SH", "上海")),
       {item("上海", "SH")},
       {item("", "")}},
      {"a section without a STRING entry has the empty name",
       market_document("SH", "<section name=\"SH\"></section>"),
       {item("", "SH")},
       {}},
      {"two sections with one code are listed twice",
       market_document("SH", section("SH", "甲") + section("SH", "乙")),
       {item("甲", "SH"), item("乙", "SH")},
       {}},
      {"a document that begins with the marker loses its first section",
       section("general", "x") + section("SH", "上海"),
       {},
       {item("上海", "SH")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LoadOutcome outcome = load(c.document);
    // get_if gives null when the load returned an Outcome, so the assertion has to come before the
    // lists are read.
    const auto* lists = std::get_if<MarketRows>(&outcome);
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->texts(lists->in_use), c.in_use);
    EXPECT_EQ(lists->texts(lists->trimmed), c.trimmed);
    EXPECT_EQ(config.market_document(), c.document);
  }
}

// Unlike the two lists, the walk also reports a trimmed market with a hyphen in its name, marked
// hidden. Being in use overrides the hyphen: AB is named with one and is not hidden. Code A stays
// trimmed although the entry holds "AB".
TEST_F(LoadMarketsTest, GivesEveryMarketWithItsStateAsViews) {
  ASSERT_TRUE(std::holds_alternative<MarketRows>(load(market_document(
      "SH\tAB", section("SH", "上海") + section("FX", "外汇-A") + section("A", "甲") + section("AB", "乙-1")))));
  std::vector<std::string> seen;
  config.for_each_market([&](const Market& m) {
    // Code and name are copied into a string of their own, so the result does not depend on the
    // views after the callback returns.
    seen.push_back(std::string(m.code) + "|" + std::string(m.name) + "|" + (m.in_use ? "in use" : "trimmed") +
                   (m.hidden ? "|hidden" : ""));
  });
  EXPECT_EQ(seen, (Items{"SH|" + testing_support::cp936("上海") + "|in use",
                         "FX|" + testing_support::cp936("外汇-A") + "|trimmed|hidden",
                         "A|" + testing_support::cp936("甲") + "|trimmed",
                         "AB|" + testing_support::cp936("乙-1") + "|in use"}));
}

TEST_F(LoadMarketsTest, AnUnusableReloadLeavesNothingOfTheDocumentBefore) {
  struct {
    const char* what;
    // Runs between a good load and the reload, changing the disk behind the back of a config that
    // still holds the first document.
    std::function<void()> meanwhile;
  } cases[] = {
      {"deleted", [&] { fs::remove(market_path()); }},
      {"emptied", [&] { put_market_document(""); }},
      {"a folder in its place", [&] { fs::remove(market_path()), fs::create_directories(market_path()); }},
      {"one section left", [&] { put_market_document("<section name=\"g\">" + tag() + "SH</entry>"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left a folder at this path, which would stop the next document from
    // being written; remove_all clears a file or a folder alike.
    fs::remove_all(market_path());
    ASSERT_TRUE(std::holds_alternative<MarketRows>(load(market_document("SH", section("SH", "上海")))));
    c.meanwhile();
    ASSERT_TRUE(std::holds_alternative<Outcome>(config.load_markets()));
    EXPECT_FALSE(config.usable());
    EXPECT_EQ(config.markets_list().text(), "");
    int markets = 0;
    config.for_each_market([&](const Market&) { ++markets; });
    EXPECT_EQ(markets, 0);
    const bool file = fs::is_regular_file(market_path());
    // Taken before the store is tried, so that the comparison below shows a refused store left the
    // file's bytes alone.
    const std::string on_disk = file ? testing_support::read_bytes(market_path()) : "";
    // Refused in the last case too, where the file does hold a markets entry: a document with one
    // section is not usable, so there is no list to replace.
    EXPECT_EQ(config.store_markets_list(MarketsList("SH HK")).failure.code, Code::no_markets_entry);
    EXPECT_EQ(file ? testing_support::read_bytes(market_path()) : "", on_disk);
  }
}

// The leading, doubled and trailing spaces come back as they were; reading the list does not tidy
// it.
TEST_F(LoadMarketsTest, KeepsTheMarketsEntryContent) {
  ASSERT_TRUE(std::holds_alternative<MarketRows>(load(market_document(" SH  SZ ", section("SH", "上海")))));
  EXPECT_EQ(config.markets_list().text(), " SH  SZ ");
}

TEST_F(LoadMarketsTest, FindsTheMarketsEntryWhereverItStands) {
  // The same markets with the entry in the first section, in a section half
  // way through and in the last one, in either letter case, after a "<" that
  // is the second byte of a character: the same lists, and a move rewrites
  // the entry's content alone.
  const std::string entry = "<entry name=\"markets\" type=\"STRING\">M0 M2 M299</entry>";
  const std::string shouted = "<ENTRY NAME=\"MARKETS\" TYPE=\"string\">M0 M2 M299</Entry>";
  // Builds a general section followed by M0 to M299. An entry_in of -1 puts the tag in the general
  // section, and 0 to 299 puts it in the section of that number.
  const auto document = [&](int entry_in, const std::string& tag) {
    std::string d = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<config>\r\n<section name=\"general\">\r\n";
    // Not the entry: its "<" is the second byte of the character 0xCB begins.
    d += "  <entry name=\"note\" type=\"STRING\">\xCB" + entry + "</entry>\r\n";
    if (entry_in < 0) d += "  " + tag + "\r\n";
    d += "</section>\r\n";
    for (int i = 0; i < 300; ++i) {
      const std::string code = "M" + std::to_string(i);
      d.append("<section name=\"").append(code).append("\">\r\n  <entry name=\"name\" type=\"STRING\">");
      d.append(testing_support::cp936("市场")).append(code).append("</entry>\r\n");
      if (i == entry_in) d += "  " + tag + "\r\n";
      d += "</section>\r\n";
    }
    return d + "</config>\r\n";
  };
  for (const auto& [where, tag] : {std::pair{-1, entry}, {150, entry}, {299, entry}, {299, shouted}, {-1, shouted}}) {
    SCOPED_TRACE(where);
    SCOPED_TRACE(tag);
    const std::string before = document(where, tag);
    const LoadOutcome outcome = load(before);
    ASSERT_TRUE(std::holds_alternative<MarketRows>(outcome));
    const auto& rows = std::get<MarketRows>(outcome);
    EXPECT_EQ(rows.texts(rows.in_use), (Items{item("市场M0", "M0"), item("市场M2", "M2"), item("市场M299", "M299")}));
    // 300 market sections less the three in use leave 297; the general section comes first and is
    // not counted.
    EXPECT_EQ(rows.trimmed.size(), 297u);
    EXPECT_EQ(config.markets_list().text(), "M0 M2 M299");
    ASSERT_TRUE(config.store_markets_list(MarketsList("M2")).written);
    std::string after = before;
    // rfind is needed because the note entry near the top holds the same ten characters, and they
    // must survive. The real entry comes after it in each of the layouts, so the last match is the
    // one the store replaces.
    after.replace(before.rfind("M0 M2 M299"), 10, "M2");
    EXPECT_EQ(testing_support::read_bytes(market_path()), after);
  }
}

// Were the CR not a separator, the second code would read as "SZ" with a CR attached and section
// SZ would be trimmed.
TEST_F(LoadMarketsTest, TabsAndLineEndsSeparateCodes) {
  const LoadOutcome outcome =
      load(market_document("SH\tSZ\r\nHK\n", section("SH", "上海") + section("SZ", "深圳") + section("HK", "香港") +
                                                 section("NQ", "新三板")));
  const auto& rows = std::get<MarketRows>(outcome);
  EXPECT_EQ(rows.texts(rows.in_use), (Items{item("上海", "SH"), item("深圳", "SZ"), item("香港", "HK")}));
  EXPECT_EQ(rows.texts(rows.trimmed), Items{item("新三板", "NQ")});
}

TEST_F(LoadMarketsTest, ListsComeFromTheTextBeforeAZeroByte) {
  // Everything after the zero byte stays in the document's bytes, but only
  // what stands before it is listed.
  const std::string document = market_document("SH SZ", section("SH", "上海")) + "\0"s + section("SZ", "深圳");
  const LoadOutcome outcome = load(document);
  const auto& rows = std::get<MarketRows>(outcome);
  // SZ is named in the markets entry, but its section stands behind the zero byte, so it appears
  // in neither list.
  EXPECT_EQ(rows.texts(rows.in_use), Items{item("上海", "SH")});
  EXPECT_EQ(config.document_bytes(), document);
  EXPECT_EQ(config.market_document(), document.substr(0, document.find('\0')));
}

// The text is cut at the zero byte before markers are counted: the second case has two markers,
// yet counts as empty rather than incomplete. An incomplete document keeps its text in
// market_document() while its list stays empty.
TEST_F(LoadMarketsTest, UnusableDocumentsSayWhy) {
  struct {
    const char* what;
    std::string document;
    Code code;
    std::string document_after;
  } cases[] = {
      {"empty file", "", Code::document_empty, ""},
      {"first byte zero", "\0<section name=\"a\"><section name=\"b\">"s, Code::document_empty, ""},
      {"one section marker", "<section name=\"a\">", Code::document_incomplete, "<section name=\"a\">"},
      {"no section marker", "<config/>", Code::document_incomplete, "<config/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new config for each case, so the empty list cannot be confused with something left from
    // the case before.
    config = MarketConfig(HostFolder(host_root_));
    const LoadOutcome outcome = load(c.document);
    ASSERT_TRUE(std::holds_alternative<Outcome>(outcome));
    EXPECT_EQ(std::get<Outcome>(outcome).code, c.code);
    EXPECT_EQ(config.market_document(), c.document_after);
    EXPECT_EQ(config.markets_list().text(), "");
  }
}

TEST_F(LoadMarketsTest, MissingOrUnreadableDocumentIsUnusable) {
  // Nothing has been put in the folder yet, so this must run before the directories below are
  // created.
  const LoadOutcome missing = config.load_markets();
  ASSERT_TRUE(std::holds_alternative<Outcome>(missing));
  EXPECT_EQ(std::get<Outcome>(missing).code, Code::no_document);
  EXPECT_EQ(config.market_document(), "");
  // No program directory: nothing is opened at all, not even from the root.
  MarketConfig nowhere{HostFolder("")};
  EXPECT_EQ(std::get<Outcome>(nowhere.load_markets()).code, Code::folder_not_cp936);
  // A folder in the document's place reads as nothing, and says why.
  fs::create_directories(market_path());
  const LoadOutcome folder = config.load_markets();
  EXPECT_EQ(std::get<Outcome>(folder).code, Code::document_unreadable);
  // The code says what went wrong for the program, and reason carries the platform's own error
  // beneath it.
  EXPECT_EQ(std::get<Outcome>(folder).reason, platform::file_errc::not_a_regular_file);
}

TEST_F(LoadMarketsTest, PutsBackWhatAKilledRewriteLeft) {
  const std::string old = market_document("SH", section("SH", "上海"));
  const std::string next = market_document("", section("SH", "上海"));
  // Killed half way: the first bytes are the new ones, the rest still the old.
  const std::string torn = next.substr(0, 40) + old.substr(40);
  put_market_document(torn);
  put("cfg/system/simpleconfig/.Market.xml.tarnwick-backup",
      platform::testing::backup_bytes(at("cfg\\system\\simpleconfig\\Market.xml"), old, next).value());
  // Loading is what triggers the repair: the old bytes return to Market.xml before it is parsed,
  // so SH is in use again, and the backup is gone afterwards.
  const LoadOutcome outcome = config.load_markets();
  ASSERT_TRUE(std::holds_alternative<MarketRows>(outcome));
  EXPECT_EQ(std::get<MarketRows>(outcome).texts(std::get<MarketRows>(outcome).in_use), Items{item("上海", "SH")});
  EXPECT_EQ(testing_support::read_bytes(market_path()), old);
  EXPECT_EQ(testing_support::entries_of(market_path().parent_path()), std::vector<std::string>{"Market.xml"});
}

// The content between the opening tag and its closing tag is replaced, in whatever letter case the
// tags are, and the same words outside it stay. With list "B", "A B" before and after the entry is
// untouched while the "A B" inside becomes "B". Without a complete entry the document comes back
// unchanged, and "</entryx>" does not count as a closing tag.
TEST(WithMarketsEntry, ReplacesOnlyTheEntryContent) {
  const std::string tag = "<entry name=\"markets\" type=\"STRING\">";
  struct {
    std::string document, list, want;
  } cases[] = {
      {"h" + tag + "A B</entry>t", "A", "h" + tag + "A</entry>t"},
      {"h" + tag + "</entry>t", "A", "h" + tag + "A</entry>t"},
      {"h" + tag + "A</entry>t", "", "h" + tag + "</entry>t"},
      {"A B " + tag + "A B</ENTRY>A B", "B", "A B " + tag + "B</ENTRY>A B"},
      {"<ENTRY NAME=\"MARKETS\" TYPE=\"STRING\">x</entry>", "y", "<ENTRY NAME=\"MARKETS\" TYPE=\"STRING\">y</entry>"},
      {"no entry at all", "A", "no entry at all"},
      {"h" + tag + "A B", "A", "h" + tag + "A B"},  // no closing tag: left as it is
      // The first "<" after the tag must begin the closing tag: an entry that
      // runs into the next one is not complete.
      {"h" + tag + "A B\r\n<entry name=\"x\">1</entry>", "A", "h" + tag + "A B\r\n<entry name=\"x\">1</entry>"},
      {"h" + tag + "A B</entryx>", "A", "h" + tag + "A B</entryx>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(with_markets_entry(c.document, c.list), c.want);
  }
}

}  // namespace
}  // namespace hostcfg
