// The use cases without a window: the codes that may be moved, the names a purge may
// take, the plan of each request, carrying it out, the purge and its guards,
// and the listing.
#include "hostcfg/market_moves.h"

#include <gtest/gtest.h>

#include <map>

#include "support/host_fixture.h"
#include "support/market_xml.h"
#include "support/unwritable.h"

namespace hostcfg {
namespace {

using testing_support::cp936;
using testing_support::market_document;
using testing_support::read_bytes;
using testing_support::section;
using Kind = MoveRequest::Kind;
namespace fs = std::filesystem;
using Codes = std::vector<std::string>;

// A code that cannot stand in the markets list as one whole code would, once
// written, end the entry early or stand for other codes: it is refused.
TEST(CodeRefusal, RefusesWhatCannotStandAsOneWholeCode) {
  struct {
    std::string code;
    bool refused;
  } cases[] = {
      {"SH", false},     {"\xD6\xD0\xD6\xA4", false},  // 中证
      {"SH.2", false},   {"-SH", false},
      {"", true},        {"A B", true},
      {"A\tB", true},    {"A\r\nB", true},
      {"A<B", true},     {"A>B", true},
      {"A&amp;B", true}, {" SH", true},
      {"SH\xB0", true},  // ends inside a double-byte character
      {"\x9A\r", true},  // a line end as a second byte still separates
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.code));
    const auto refused = code_refusal(c.code);
    EXPECT_EQ(refused.has_value(), c.refused);
    if (refused) {
      EXPECT_EQ(refused->code, Code::unwritable_code);
      EXPECT_EQ(refused->subject, c.code);
    }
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

// SH SZ HK in use, NQ trimmed, FE hidden by its "-"; data folders for SH, NQ
// and FE, two bytes each.
class MovesTest : public testing_support::HostFolderTest {
 protected:
  static std::string sections() {
    return section("SH", "上海") + section("SZ", "深圳") + section("HK", "香港") + section("NQ", "纳斯达克") +
           section("FE", "外汇-测试");
  }
  void SetUp() override {
    HostFolderTest::SetUp();
    config = MarketConfig(HostFolder(host_root_));
    put_market_document(market_document("SH SZ HK", sections()));
    for (const char* code : {"SH", "NQ", "FE"}) put_data_folder(code);
    load();
  }
  void load() { ASSERT_TRUE(std::holds_alternative<MarketRows>(config.load_markets())); }
  MoveOutcome plan(Kind kind, const Codes& codes, bool purge = false) {
    return plan_moves(config, {kind, std::vector<textops::Text>(codes.begin(), codes.end()), purge});
  }
  static Codes purged_codes(const MoveOutcome& outcome) {
    Codes codes;
    for (const DataPurge& purge : outcome.purges) codes.push_back(purge.code);
    return codes;
  }
  MarketConfig config{HostFolder("")};
};

TEST_F(MovesTest, PlansEachRequestAsTheWindowMakesItsMovesOneAfterAnother) {
  struct {
    const char* what;
    Kind kind;
    Codes codes;
    bool purge;
    Codes moves;  // "-" trims, "+" restores
    std::string list;
    Codes purges;
    Code refusal = Code::done;
  } cases[] = {
      {"a trim", Kind::trim, {"SH"}, false, {"-SH"}, "SZ HK", {}},
      {"a trim with its purge", Kind::trim, {"SH"}, true, {"-SH"}, "SZ HK", {"SH"}},
      {"a code named twice counts once", Kind::trim, {"SH", "HK", "SH"}, false, {"-SH", "-HK"}, "SZ", {}},
      {"a trimmed market's folder is still purged", Kind::trim, {"NQ"}, true, {}, "SH SZ HK", {"NQ"}},
      {"no folder, nothing to purge", Kind::trim, {"SZ"}, true, {"-SZ"}, "SH HK", {}},
      {"a restore", Kind::restore, {"NQ"}, false, {"+NQ"}, "SH SZ HK NQ", {}},
      {"a restore of a code in use does nothing", Kind::restore, {"SH"}, false, {}, "SH SZ HK", {}},
      {"a restore never purges", Kind::restore, {"NQ"}, true, {"+NQ"}, "SH SZ HK NQ", {}},
      {"an ensure trims the others and restores the missing, purging every market left trimmed",
       Kind::ensure,
       {"SZ", "NQ"},
       true,
       {"-SH", "-HK", "+NQ"},
       "SZ NQ",
       {"SH", "FE"}},
      {"an ensure of what is in use moves nothing, and purges what is trimmed",
       Kind::ensure,
       {"SH", "SZ", "HK"},
       true,
       {},
       "SH SZ HK",
       {"NQ", "FE"}},
      {"codes no market has are refused, with nothing planned",
       Kind::trim,
       {"XX", "SH"},
       false,
       {},
       "SH SZ HK",
       {},
       Code::unknown_code},
      {"a code that cannot stand in the list is refused",
       Kind::restore,
       {"A<B"},
       false,
       {},
       "SH SZ HK",
       {},
       Code::unwritable_code},
      {"a code in another letter case names its market", Kind::trim, {"sh"}, false, {"-SH"}, "SZ HK", {}},
  };
  const std::map<std::string, std::string> names{
      {"SH", "上海"}, {"SZ", "深圳"}, {"HK", "香港"}, {"NQ", "纳斯达克"}, {"FE", "外汇-测试"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MoveOutcome outcome = plan(c.kind, c.codes, c.purge);
    Codes moves;
    for (const Move& move : outcome.moves) {
      moves.push_back((move.trim ? "-" : "+") + move.code);
      EXPECT_EQ(move.name, cp936(names.at(move.code))) << move.code;
    }
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(outcome.list.text(), c.list);
    EXPECT_EQ(purged_codes(outcome), c.purges);
    EXPECT_EQ(outcome.refusal.code, c.refusal);
    EXPECT_FALSE(outcome.store) << "a plan writes nothing";
    for (const DataPurge& purge : outcome.purges) EXPECT_FALSE(purge.refused) << purge.code;
  }
  EXPECT_EQ(read_bytes(market_path()), market_document("SH SZ HK", sections()));
  const MoveOutcome named = plan(Kind::ensure, {"SZ", "NQ"});
  EXPECT_EQ(named.moves[0].name, cp936("上海"));
  EXPECT_EQ(named.moves[2].name, cp936("纳斯达克"));
}

// A code whose market has two sections is named as the first one names it,
// whether the codes are the document's own or matched by letter case.
TEST_F(MovesTest, AMoveIsNamedByTheFirstSectionOfItsCode) {
  put_market_document(market_document("SH SZ", section("SH", "上海") + section("SZ", "深圳") +
                                                   section("NQ", "纳斯达克") + section("SH", "第二") +
                                                   section("NQ", "第二")));
  load();
  struct {
    Kind kind;
    Codes codes;
    bool exact;
  } cases[] = {{Kind::trim, {"SH"}, false},    {Kind::trim, {"SH"}, true},    {Kind::trim, {"sh"}, false},
               {Kind::restore, {"NQ"}, false}, {Kind::restore, {"NQ"}, true}, {Kind::ensure, {"NQ"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codes[0] + (c.exact ? " exact" : ""));
    const MoveOutcome outcome =
        plan_moves(config, {c.kind, std::vector<textops::Text>(c.codes.begin(), c.codes.end()), false, c.exact});
    ASSERT_TRUE(outcome.refusal.ok());
    ASSERT_FALSE(outcome.moves.empty());
    for (const Move& move : outcome.moves) {
      const char* first = move.code == "SH" ? "上海" : move.code == "SZ" ? "深圳" : "纳斯达克";
      EXPECT_EQ(move.name, cp936(first)) << move.code;
    }
  }
}

TEST_F(MovesTest, CarryingOutWritesOnlyAChangedListAndThePurgesFollow) {
  MoveOutcome trim = plan(Kind::trim, {"SH"}, true);
  carry_out_moves(config, trim);
  ASSERT_TRUE(trim.store->written);
  EXPECT_EQ(read_bytes(market_path()), market_document("SZ HK", sections()));
  EXPECT_EQ(config.markets_list().text(), "SZ HK");
  EXPECT_TRUE(fs::exists(data_path("SH"))) << "the purge is the caller's to run";
  ASSERT_EQ(trim.purges.size(), 1u);
  purge_data_folder(trim.purges[0]);
  EXPECT_TRUE(trim.purges[0].complete());
  EXPECT_EQ(trim.purges[0].removal->removed, 4u);  // two files, a folder, and DATA\SH itself
  EXPECT_FALSE(fs::exists(data_path("SH")));

  // Nothing to write: the file is left alone, and the purge still runs.
  const textops::Text document = at("cfg\\system\\simpleconfig\\Market.xml");
  const auto file = platform::file_identity(document).value();
  const auto modified = fs::last_write_time(market_path());
  MoveOutcome again = plan(Kind::trim, {"SH", "NQ"}, true);
  carry_out_moves(config, again);
  ASSERT_TRUE(again.store->ok() && !again.store->written);
  EXPECT_EQ(platform::file_identity(document).value(), file);
  EXPECT_EQ(fs::last_write_time(market_path()), modified);
  EXPECT_EQ(purged_codes(again), Codes{"NQ"});
  purge_data_folder(again.purges[0]);
  EXPECT_FALSE(fs::exists(data_path("NQ")));
}

// The original copy holds the document right before the first change kept
// in the folder, whether it is kept from the bytes as read or, after a change
// this session wrote, from the document as it stands then; one that is there
// is left as it is.
TEST_F(MovesTest, TheOriginalIsTheDocumentBeforeTheChangeThatKeepsIt) {
  const fs::path original = market_path().string() + ".tarnwick-original";
  MoveOutcome first = plan(Kind::trim, {"SH"});
  carry_out_moves(config, first);
  ASSERT_TRUE(first.store->written);
  EXPECT_TRUE(first.original_kept);
  EXPECT_EQ(read_bytes(original), market_document("SH SZ HK", sections()));

  MoveOutcome second = plan(Kind::trim, {"SZ"});
  carry_out_moves(config, second);
  ASSERT_TRUE(second.store->written);
  EXPECT_FALSE(second.original_kept);
  EXPECT_EQ(read_bytes(original), market_document("SH SZ HK", sections()));

  // Taken away meanwhile: the next change keeps the document it changes.
  fs::remove(original);
  MoveOutcome third = plan(Kind::restore, {"NQ"});
  carry_out_moves(config, third);
  ASSERT_TRUE(third.store->written);
  EXPECT_TRUE(third.original_kept);
  EXPECT_EQ(read_bytes(original), market_document("HK", sections()));
  EXPECT_EQ(read_bytes(market_path()), market_document("HK NQ", sections()));
}

TEST_F(MovesTest, NoPurgeFollowsADocumentThatIsNotAsPlanned) {
  struct {
    const char* what;
    std::function<void()> meanwhile;
    Code code;
  } cases[] = {
      // Another program put NQ back in use: its folder is in use again.
      {"changed, nothing to write", [&] { put_market_document(market_document("SH SZ HK NQ", sections())); },
       Code::changed_meanwhile},
      {"gone, nothing to write", [&] { fs::remove(market_path()); }, Code::changed_meanwhile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_market_document(market_document("SH SZ HK", sections()));
    load();
    MoveOutcome outcome = plan(Kind::trim, {"NQ"}, true);
    ASSERT_EQ(purged_codes(outcome), Codes{"NQ"});
    c.meanwhile();
    carry_out_moves(config, outcome);
    EXPECT_EQ(outcome.store->failure.code, c.code);
    EXPECT_TRUE(outcome.purges.empty());
    EXPECT_TRUE(fs::exists(data_path("NQ/day/1.dat")));
  }
  // A write that fails purges nothing either.
  put_market_document(market_document("SH SZ HK", sections()));
  load();
  testing_support::Unwritable lock(market_path());
  MoveOutcome outcome = plan(Kind::trim, {"SH"}, true);
  carry_out_moves(config, outcome);
  EXPECT_FALSE(outcome.store->ok());
  EXPECT_FALSE(outcome.store->written);
  EXPECT_TRUE(outcome.purges.empty());
  EXPECT_TRUE(fs::exists(data_path("SH/day/1.dat")));
}

TEST_F(MovesTest, NothingIsWrittenWithoutACompleteMarketsEntry) {
  const std::string document = "<section name=\"g\"><entry name=\"markets\" type=\"STRING\">SH SZ\r\n" +
                               section("SH", "上海") + section("SZ", "深圳");
  put_market_document(document);
  load();
  const std::string list(config.markets_list().text());
  for (const Kind kind : {Kind::trim, Kind::ensure}) {
    MoveOutcome outcome = plan(kind, {"SZ"}, true);
    carry_out_moves(config, outcome);
    EXPECT_EQ(outcome.store->failure.code, Code::no_markets_entry);
    EXPECT_TRUE(outcome.purges.empty());
  }
  EXPECT_EQ(read_bytes(market_path()), document) << "the following entry stays whole";
  EXPECT_EQ(config.markets_list().text(), list);
}

// The same folder by another name is the folder of a market in use. The
// terminal looks names up as Windows does: letter case ignored, dots and
// spaces at the end dropped, the folder of the very name taken first.
TEST_F(MovesTest, AFolderOfAMarketInUseIsNeverPurgedUnderAnotherName) {
  struct {
    const char* what;
    std::string in_use, trimmed;
    Codes folders;
    bool refused;
  } cases[] = {
      {"in other letter case, with no folder of its own", "sh", "SH", {"SH"}, true},
      {"ending in a dot", "SH.", "SH", {"SH"}, true},
      // Where letter case counts there is no DATA/sh to purge; where it does
      // not, DATA\sh is DATA\SH, which is refused.
      {"the folder of the very name in use, another name trimmed", "SH", "sh", {"SH"}, true},
      {"each with a folder of its very name", "sh", "SH", {"SH", "sh"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "DATA");
    for (const std::string& folder : c.folders) put_data_folder(folder);
    if (c.folders.size() == 2 &&
        platform::file_identity(at("DATA\\SH")).value() == platform::file_identity(at("DATA\\sh")).value())
      continue;  // one folder by both names: this file system ignores letter case
    put_market_document(market_document(c.in_use, section(c.in_use, "甲") + section(c.trimmed, "乙")));
    load();
    MoveOutcome outcome = plan(Kind::trim, {c.trimmed}, true);
    ASSERT_LE(outcome.purges.size(), 1u);
    for (DataPurge& purge : outcome.purges) {
      if (c.refused) {
        EXPECT_EQ(purge.refused, platform::file_errc::in_use_folder);
        EXPECT_EQ(purge.in_use_code, c.in_use);
      } else {
        EXPECT_FALSE(purge.refused);
      }
      purge_data_folder(purge);
      EXPECT_EQ(purge.complete(), !c.refused);
    }
    if (c.refused) {
      EXPECT_TRUE(fs::exists(data_path(c.folders[0]) / "day" / "1.dat"));
    } else {
      ASSERT_EQ(outcome.purges.size(), 1u);
      EXPECT_FALSE(fs::exists(data_path(c.trimmed)));
      EXPECT_TRUE(fs::exists(data_path(c.in_use) / "day" / "1.dat"));
    }
  }
}

TEST_F(MovesTest, AFolderOfAMarketInUseIsNeverPurgedWhenItsLinkLeadsThere) {
  // A market in use whose folder is a link to the one to purge.
  std::error_code linked;
  fs::create_directory_symlink(data_path("SH"), data_path("SZ"), linked);
  if (linked) GTEST_SKIP() << "no links to folders here (Wine makes none): " << linked.message();
  put_market_document(market_document("SZ HK", sections()));
  load();
  MoveOutcome outcome = plan(Kind::trim, {"NQ", "SH"}, true);
  ASSERT_EQ(purged_codes(outcome), (Codes{"NQ", "SH"}));
  EXPECT_FALSE(outcome.purges[0].refused) << "a folder no market in use reaches is purged";
  EXPECT_EQ(outcome.purges[1].refused, platform::file_errc::in_use_folder);
  EXPECT_EQ(outcome.purges[1].in_use_code, "SZ");
  for (DataPurge& purge : outcome.purges) purge_data_folder(purge);
  EXPECT_FALSE(fs::exists(data_path("NQ")));
  EXPECT_TRUE(fs::exists(data_path("SH/day/1.dat")));

  // A market in use whose name finds that link only as the terminal looks
  // names up (no folder of its very name, "sz" for "SZ").
  put_market_document(market_document("sz", sections() + section("sz", "小写")));
  load();
  outcome = plan(Kind::trim, {"SH"}, true);
  ASSERT_EQ(purged_codes(outcome), Codes{"SH"});
  EXPECT_EQ(outcome.purges[0].refused, platform::file_errc::in_use_folder);
  EXPECT_EQ(outcome.purges[0].in_use_code, "sz");

  // The link itself, trimmed, goes as a link: what it leads to stays.
  put_market_document(market_document("SH", sections()));
  load();
  outcome = plan(Kind::trim, {"SZ"}, true);
  ASSERT_EQ(purged_codes(outcome), Codes{"SZ"});
  EXPECT_FALSE(outcome.purges[0].refused);
  purge_data_folder(outcome.purges[0]);
  EXPECT_TRUE(outcome.purges[0].complete());
  EXPECT_FALSE(fs::is_symlink(data_path("SZ")));
  EXPECT_TRUE(fs::exists(data_path("SH/day/1.dat")));
}

// DATA that cannot be looked into holds folders that may be there: a purge of
// one fails and says why, as no absence would.
TEST_F(MovesTest, APurgeThatCannotLookIntoDataFailsAndSaysWhy) {
  MoveOutcome outcome;
  {
    testing_support::Unreadable sealed(root_ / "DATA");
    outcome = plan(Kind::trim, {"SH"}, true);
    carry_out_moves(config, outcome);
    ASSERT_TRUE(outcome.store->written);
    ASSERT_EQ(purged_codes(outcome), Codes{"SH"});
    purge_data_folder(outcome.purges[0]);
  }
  const DataPurge& purge = outcome.purges[0];
  EXPECT_FALSE(purge.complete());
  EXPECT_GE(purge.removal->left, 1u);
  const auto kind = platform::failure_kind(purge.removal->first_reason);
  EXPECT_TRUE(kind == platform::FailureKind::denied || kind == platform::FailureKind::in_use)
      << purge.removal->first_reason.message();
  EXPECT_TRUE(fs::exists(data_path("SH/day/1.dat")));
}

TEST_F(MovesTest, TheListingSizesTheFoldersThatAreThere) {
  put("DATA/SZ", "a file, not a folder");
  std::vector<std::string> seen;
  for_each_listed_market(config, [&](const ListedMarket& m) {
    seen.push_back(std::string(m.code) +
                   (m.in_use   ? " in use"
                    : m.hidden ? " hidden"
                               : " trimmed") +
                   " " + (m.data_bytes ? std::to_string(*m.data_bytes) : "-"));
  });
  EXPECT_EQ(seen, (Codes{"SH in use 2", "SZ in use -", "HK in use -", "NQ trimmed 2", "FE hidden 2"}));
}

}  // namespace
}  // namespace hostcfg
