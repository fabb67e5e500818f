// What the program keeps of its own beside the document: the original copy,
// written once and never over, and the record of changes, one line each,
// bounded, read back whatever else the file holds; and the use cases that
// write them, match codes by letter case and put the original back.
#include "hostcfg/change_record.h"

#include <gtest/gtest.h>

#include <functional>

#include "hostcfg/im_switch.h"
#include "hostcfg/market_moves.h"
#include "support/host_fixture.h"
#include "support/market_xml.h"
#include "support/unwritable.h"

namespace hostcfg {
namespace {

using testing_support::market_document;
using testing_support::read_bytes;
using testing_support::section;
using Kind = MoveRequest::Kind;
namespace fs = std::filesystem;

// Runs the change record, the original copy and the use cases that write them against a small host
// folder on disk whose document lists SH, SZ and HK. The config member carries the loaded document
// from one step to the next, so a test that needs the state a later run would see calls reload
// first. Trimming here plans, writes and purges but records nothing; a test that wants a record
// asks for it afterwards and reads it back from the log. Expected documents are built by the same
// function that made the first one, so a comparison of bytes covers everything outside the market
// list too.
class RecordTest : public testing_support::HostFolderTest {
 protected:
  // The base makes the folder first, and the files are put in it before config loads them. A fatal
  // failure here keeps the test's body from running on a document that never loaded.
  void SetUp() override {
    HostFolderTest::SetUp();
    put_market_document(document("SH SZ HK"));
    put_data_folder("SH");
    config = MarketConfig(folder());
    ASSERT_TRUE(std::holds_alternative<MarketRows>(config.load_markets()));
  }
  // The five sections stay the same whatever list is asked for, so two documents differ in the
  // list alone. NQ and sh have sections but are not in the list the tests start with, and SH and
  // sh differ only in letter case, which the matching of codes needs.
  static std::string document(std::string_view markets) {
    return market_document(markets, section("SH", "上海") + section("SZ", "深圳") + section("HK", "香港") +
                                        section("NQ", "纳斯达克") + section("sh", "小写"));
  }
  HostFolder folder() const { return HostFolder(host_root_); }
  fs::path original() const { return market_path().parent_path() / "Market.xml.tarnwick-original"; }
  fs::path log() const { return market_path().parent_path() / "Market.xml.tarnwick-log"; }
  // A fatal assertion cannot be used in a function that returns a value, so a log that cannot be
  // read fails the test here and gives an empty list. Callers check the size before they index.
  std::vector<ChangeRecord> records() const {
    auto history = read_history(testing_support::host_path(log()));
    EXPECT_TRUE(history) << history.error().message();
    return history ? history->records : std::vector<ChangeRecord>{};
  }
  // Purges run after the document is written, and the outcome comes back with what each one
  // removed. Later calls go on from the list the earlier one left in config, without reading the
  // document again.
  MoveOutcome trim(const std::vector<textops::Text>& codes, bool purge = false) {
    MoveOutcome outcome = plan_moves(config, {Kind::trim, codes, purge});
    carry_out_moves(config, outcome);
    for (DataPurge& p : outcome.purges) purge_data_folder(p);
    return outcome;
  }
  // The document read afresh, as a later run of the program reads it.
  void reload() {
    config = MarketConfig(folder());
    ASSERT_TRUE(std::holds_alternative<MarketRows>(config.load_markets()));
  }
  // Names no real folder until SetUp assigns one.
  MarketConfig config{HostFolder("")};
  // With no log path given, records go to the log beside the document, where records() looks for
  // them.
  Recorder recorder{"tarnwick-test 1", std::nullopt, {}};
};

// Tabs part the fields and a line end closes the record, so both, and the backslash, are put
// inside the texts to show that they come back unchanged. The comma in a purge's path is there
// because commas part the purge's numbers.
TEST(RecordLine, ReadsBackWhatItWroteWhateverTheTextsHold) {
  ChangeRecord record{"2024-05-01T08:30:00Z",
                      "ad\tmin",
                      "pc\\1",
                      "tarnwick 1.0.0",
                      "/t/终端",
                      "trim SH\nHK",
                      "done",
                      "SH\r\nHK",
                      "",
                      {{"/t/DATA/S,H", 3, 2, 1024, 0}, {"/t/DATA/HK", 0, 0, 0, 1}},
                      "allow",
                      "block",
                      {"plugin('a\tb');", "插件\\x"}};
  const std::string line = record_line(record);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << "one line a record";
  EXPECT_TRUE(line.ends_with("\n"));
  EXPECT_EQ(parse_record(line), record);
  EXPECT_EQ(parse_record("time=t\taction=a\tnew_field=x\n")->action, "a") << "fields of other names are skipped";
  // Time and action are both required: a line with only one of them is no record. A purge with a
  // count that is no number, or with too few parts, makes the whole line unreadable rather than
  // being dropped from it.
  for (const char* junk : {"", "garbage", "time=2024\tuser=x", "action=trim", "time=t\taction=a\tpurge=1,2,x,4,/p",
                           "time=t\taction=a\tpurge=1,2"}) {
    SCOPED_TRACE(junk);
    EXPECT_EQ(parse_record(junk), std::nullopt);
  }
}

TEST(RecordedList, IsCutAtACodeWhenLong) {
  EXPECT_EQ(list_for_record("SH SZ"), "SH SZ");
  std::string many;
  for (int i = 0; i < 1000; ++i) many += (i ? " C" : "C") + std::to_string(i);
  const std::string recorded = list_for_record(many);
  EXPECT_TRUE(recorded.ends_with(" ... (1000 codes)")) << recorded;
  // The closing mark is 17 bytes long for 1000 codes, so an allowance of 20 holds it while the
  // codes themselves stay within the limit.
  EXPECT_LE(recorded.size(), kListRecorded + 20);
  const std::string kept = recorded.substr(0, recorded.find(" ..."));
  // The added space is what proves the cut: had C123 been cut to C12, the next character in the
  // full list would be 3 and not a space.
  EXPECT_TRUE(many.starts_with(kept + " ")) << "cut between two codes";
}

// The copy is of the document right before the first change, written once:
// later changes, other copies and a planted file never replace it.
TEST_F(RecordTest, TheOriginalIsKeptBeforeTheFirstWriteAndNeverOverwritten) {
  EXPECT_FALSE(fs::exists(original()));
  const MoveOutcome first = trim({"SH"});
  EXPECT_TRUE(first.store->written);
  EXPECT_TRUE(first.original_kept);
  EXPECT_EQ(read_bytes(original()), document("SH SZ HK"));
  // The document now lists SZ and HK, so a copy taken again at this point would differ from the
  // first and be caught below.
  const MoveOutcome second = trim({"SZ"});
  EXPECT_TRUE(second.store->written);
  EXPECT_FALSE(second.original_kept);
  EXPECT_EQ(read_bytes(original()), document("SH SZ HK"));
  EXPECT_EQ(read_bytes(market_path()), document("HK"));

  // Nothing to change writes nothing, the copy neither.
  fs::remove(original());
  // SZ has already left the list, so the plan changes nothing.
  EXPECT_FALSE(trim({"SZ"}).store->written);
  EXPECT_FALSE(fs::exists(original()));
}

// Keeping the copy is no condition of the change: with its name taken by a folder, the trim still
// writes the document and leaves that folder alone.
TEST_F(RecordTest, AnOriginalThatCannotBeKeptLetsTheChangeGoAhead) {
  fs::create_directories(original());  // something no file can be written over
  const MoveOutcome outcome = trim({"SH"});
  EXPECT_TRUE(outcome.store->written);
  EXPECT_FALSE(outcome.original_kept);
  EXPECT_FALSE(outcome.original_error) << "a name taken counts as an original there";
  EXPECT_TRUE(fs::is_directory(original()));
  EXPECT_EQ(read_bytes(market_path()), document("SZ HK"));
}

TEST_F(RecordTest, EveryChangeIsOneRecordWithItsPurgesAndOutcome) {
  put_script(std::string(kTwoLineScript));
  trim({"SH"}, true);
  trim({"SH"});  // nothing to change: no record
  ASSERT_TRUE(apply_im_switch(folder(), true).ok());
  // The first record in this log: the two trims before it wrote none, which the count of one below
  // shows.
  ASSERT_EQ(record_im_switch(folder(), true, {}, recorder), std::error_code());
  std::vector<ChangeRecord> got = records();
  ASSERT_EQ(got.size(), 1u) << "the use case records nothing: its caller does";
  // Planned by hand rather than through trim, since the outcome has to be handed to record_moves
  // once the write is done.
  MoveOutcome outcome = plan_moves(config, {Kind::trim, {"SZ"}, true});
  carry_out_moves(config, outcome);
  EXPECT_EQ(record_moves(config, outcome, recorder, "trim SZ --purge"), std::error_code());
  got = records();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].action, "im block");
  EXPECT_EQ(got[1].action, "trim SZ --purge");
  EXPECT_EQ(got[1].before, "SZ HK");
  EXPECT_EQ(got[1].after, "HK");
  EXPECT_EQ(got[1].outcome, "done");
  EXPECT_EQ(got[1].program, "tarnwick-test 1");
  // A time such as 2024-05-01T08:30:00Z has 20 characters.
  EXPECT_FALSE(got[1].user.empty() || got[1].machine.empty() || got[1].time.size() != 20);
  // The displayed path is in code page 936, while the record holds UTF-8.
  EXPECT_EQ(got[1].folder, textops::cp936_to_utf8_for_display(platform::display_path(host_root_)));

  // A failed write is recorded as failed, with the list as it stayed.
  {
    // Only the document is held from writing; the log is a file of its own, so the failure can
    // still be recorded while this lives.
    testing_support::Unwritable unwritable(market_path());
    MoveOutcome failed = plan_moves(config, {Kind::trim, {"HK"}, false});
    carry_out_moves(config, failed);
    EXPECT_FALSE(failed.store->ok());
    EXPECT_EQ(record_moves(config, failed, recorder, "trim HK"), std::error_code());
  }
  got = records();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[2].outcome.starts_with("failed: ")) << got[2].outcome;
  EXPECT_EQ(got[2].after, "HK");
}

// The purge leaves .keep behind, so the outcome is partly instead of done. The counts tell what
// went, two files of two bytes in all and one folder, and the one entry left is counted apart.
TEST_F(RecordTest, APurgeIsRecordedWithWhatItRemovedAndLeft) {
  put("DATA/SH/.keep", "k");
  MoveOutcome outcome = trim({"SH"}, true);
  EXPECT_EQ(record_moves(config, outcome, recorder, "trim SH --purge"), std::error_code());
  const std::vector<ChangeRecord> got = records();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].outcome, "partly");
  ASSERT_EQ(got[0].purges.size(), 1u);
  EXPECT_EQ(got[0].purges[0].files, 2u);
  EXPECT_EQ(got[0].purges[0].folders, 1u);
  EXPECT_EQ(got[0].purges[0].bytes, 2u);
  EXPECT_EQ(got[0].purges[0].left, 1u);
  EXPECT_EQ(got[0].purges[0].path, textops::cp936_to_utf8_for_display(platform::display_path(at("DATA\\SH"))));
}

// Whatever the log holds besides records (a line cut by a crash, text put in
// by hand, zero bytes), the records are read and the rest counted.
TEST_F(RecordTest, TheHistoryReadsPastWhatIsNoRecord) {
  const std::string good = record_line(new_record(folder(), recorder, "reset"));
  // The zero bytes need their length given, as a string built from the bare literal would end at
  // the first of them.
  put("cfg/system/simpleconfig/Market.xml.tarnwick-log",
      "hand-written note\n" + good + std::string("\0\0\0\n", 4) + good + good.substr(0, 30));
  auto history = read_history(testing_support::host_path(log()));
  ASSERT_TRUE(history);
  EXPECT_EQ(history->records.size(), 2u);
  // The note, the line of zero bytes and the record cut at 30 bytes.
  EXPECT_EQ(history->unreadable, 3u);
  // A log that is not there is an error of its own kind, not an empty history.
  EXPECT_EQ(platform::failure_kind(read_history(at("no-log")).error()), platform::FailureKind::missing);
}

// A crash may cut the last record short: the next one begins a line of its
// own, and history loses nothing but the cut one.
TEST_F(RecordTest, ARecordAfterALineCutByACrashStandsOnItsOwnLine) {
  const std::string good = record_line(new_record(folder(), recorder, "trim SH"));
  // The cut piece has no line end. Were the next record added straight after it, the two would
  // share a line and the new one would be lost with the old.
  put("cfg/system/simpleconfig/Market.xml.tarnwick-log", std::string(kLogHeader) + good + good.substr(0, 40));
  ASSERT_EQ(append_record(folder(), recorder, new_record(folder(), recorder, "trim SZ")), std::error_code());
  auto history = read_history(testing_support::host_path(log()));
  ASSERT_TRUE(history);
  ASSERT_EQ(history->records.size(), 2u);
  EXPECT_EQ(history->records[0].action, "trim SH");
  EXPECT_EQ(history->records[1].action, "trim SZ");
  EXPECT_EQ(history->unreadable, 1u) << "the cut line, and nothing else";
}

// A log this program makes says so in its first line, which is no record.
TEST_F(RecordTest, ANewLogBeginsWithItsHeader) {
  ASSERT_EQ(append_record(folder(), recorder, new_record(folder(), recorder, "trim SH")), std::error_code());
  EXPECT_TRUE(read_bytes(log()).starts_with(kLogHeader));
  auto history = read_history(testing_support::host_path(log()));
  ASSERT_TRUE(history);
  EXPECT_EQ(history->records.size(), 1u);
  // The header is neither a record nor counted among the lines that could not be read.
  EXPECT_EQ(history->unreadable, 0u);
}

// Each record carries 1000 bytes of filler, so 700 of them bring at least 700,000 bytes to the
// log. The number in the after field tells which records were kept.
TEST_F(RecordTest, TheLogStaysBoundedAndKeepsTheNewestRecords) {
  ChangeRecord record = new_record(folder(), recorder, "trim SH");
  record.before = std::string(1000, 'x');
  for (int i = 0; i < 700; ++i) {
    record.after = std::to_string(i);
    ASSERT_EQ(append_record(folder(), recorder, record), std::error_code());
  }
  EXPECT_LE(fs::file_size(log()), kLogLimit);
  const std::vector<ChangeRecord> got = records();
  ASSERT_FALSE(got.empty());
  // Cutting has to leave a useful stretch of history, not just the last few records.
  EXPECT_GT(got.size(), 100u);
  EXPECT_EQ(got.back().after, "699");
  // Numbers that rise by one up to 699 show that records are dropped from the old end only, with
  // no gap and no change of order.
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_EQ(std::stoi(got[i].after), std::stoi(got[i - 1].after) + 1);
}

TEST_F(RecordTest, TheLogGoesWhereTheRecorderSays) {
  Recorder elsewhere{"x", at("changes.log"), {}};
  ASSERT_EQ(append_record(folder(), elsewhere, new_record(folder(), elsewhere, "im on")), std::error_code());
  EXPECT_TRUE(fs::exists(root_ / "changes.log"));
  EXPECT_FALSE(fs::exists(log()));
  // The folder of a log is not made for it: the append fails and says so to its caller.
  Recorder nowhere{"x", at("missing\\changes.log"), {}};
  EXPECT_EQ(platform::failure_kind(append_record(folder(), nowhere, new_record(folder(), nowhere, "im on"))),
            platform::FailureKind::missing);
}

// An exact spelling wins over any other. Failing that, a single section that differs only in case
// gives its own spelling, so nq becomes NQ; two such sections make the name ambiguous and give no
// code; and a name with no section, such as xx, passes through as it was given.
TEST_F(RecordTest, CodesMatchInAnotherLetterCaseOnlyWhenOneMarketHasIt) {
  struct {
    std::vector<textops::Text> named;
    std::vector<textops::Text> codes;
    // Counts the names that were ambiguous, not their candidates: Sh fits both SH and sh and
    // counts once.
    std::size_t ambiguous;
  } cases[] = {
      {{"SZ", "hk"}, {"SZ", "HK"}, 0},
      {{"sh"}, {"sh"}, 0},  // its very spelling
      {{"SH"}, {"SH"}, 0},
      {{"Sh"}, {}, 1},                  // SH and sh
      {{"SH", "Sh"}, {"SH"}, 1},        // SH found as named, and sh after it still counts for Sh
      {{"SZ", "sh"}, {"SZ", "sh"}, 0},  // the last section, found as named
      {{"xx", "nq"}, {"xx", "NQ"}, 0},
      {{"\xA3\xC8\xA3\xCB"}, {"\xA3\xC8\xA3\xCB"}, 0},  // ＨＫ: another character, whatever its case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.named));
    const CodeMatch match = match_codes(config, c.named);
    EXPECT_EQ(match.codes, c.codes);
    EXPECT_EQ(match.ambiguous.size(), c.ambiguous);
  }
  const CodeMatch both = match_codes(config, {"Sh"});
  ASSERT_EQ(both.ambiguous.size(), 1u);
  // The candidates come in the order of their sections in the document.
  EXPECT_EQ(both.ambiguous[0].second, (std::vector<textops::Text>{"SH", "sh"}));
}

TEST_F(RecordTest, ResetPutsTheOriginalBackOnlyWhenThereIsAUsableOne) {
  EXPECT_EQ(plan_reset(config, {}).refusal.code, Code::no_original);
  trim({"SH", "SZ"});
  ASSERT_EQ(read_bytes(market_path()), document("HK"));

  // The reset is planned on a document read from disk, as in a run after the one that trimmed.
  reload();
  ResetPlan plan = plan_reset(config, {});
  ASSERT_TRUE(plan.refusal.ok());
  EXPECT_FALSE(plan.same);
  EXPECT_EQ(plan.as_original->markets_list().text(), "SH SZ HK");
  carry_out_reset(config, plan);
  ASSERT_TRUE(plan.store);
  EXPECT_TRUE(plan.store->written);
  EXPECT_EQ(read_bytes(market_path()), document("SH SZ HK"));
  EXPECT_EQ(config.markets_list().text(), "SH SZ HK") << "loaded again";
  EXPECT_EQ(record_reset(config, plan, recorder), std::error_code());
  EXPECT_EQ(records().back().before, "HK") << "the list before, though the write loaded the document again";
  EXPECT_EQ(records().back().after, "SH SZ HK");

  ResetPlan again = plan_reset(config, {});
  EXPECT_TRUE(again.same);
  carry_out_reset(config, again);
  EXPECT_FALSE(again.store) << "nothing written when the document holds the original";

  // A copy that holds no document is never written over one.
  put("cfg/system/simpleconfig/Market.xml.tarnwick-original", "<section name=\"only\">");
  // A copy that can be read but holds no whole document is told apart from one that cannot be read
  // at all, which the folder in its place stands for below.
  EXPECT_EQ(plan_reset(config, {}).refusal.code, Code::original_unusable);
  fs::remove(original());
  fs::create_directories(original());
  EXPECT_EQ(plan_reset(config, {}).refusal.code, Code::original_unreadable);
}

// What a reset is for: a document gone, emptied or cut short, with a good
// original beside it, is put back whole.
TEST_F(RecordTest, ResetRepairsADocumentThatIsMissingEmptyOrCutShort) {
  // This first change is what makes the original copy that each case is repaired from.
  trim({"SH"});
  const std::string original = document("SH SZ HK");
  ASSERT_EQ(read_bytes(this->original()), original);
  struct {
    const char* what;
    std::function<void()> damage;
    // What loading the damaged document must report; that outcome is then handed to the plan.
    Code loaded;
  } cases[] = {
      {"missing", [&] { fs::remove(market_path()); }, Code::no_document},
      {"empty", [&] { put_market_document(""); }, Code::document_empty},
      {"cut short", [&] { put_market_document(original.substr(0, 60)); }, Code::document_incomplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    // A fresh config, so that nothing loaded before the damage can hide it.
    config = MarketConfig(folder());
    const auto outcome = config.load_markets();
    ASSERT_TRUE(std::holds_alternative<Outcome>(outcome));
    ASSERT_EQ(std::get<Outcome>(outcome).code, c.loaded);
    // These three load failures do not refuse the reset, since the original can replace what was
    // lost.
    ResetPlan plan = plan_reset(config, std::get<Outcome>(outcome));
    ASSERT_TRUE(plan.refusal.ok()) << static_cast<int>(plan.refusal.code);
    EXPECT_FALSE(plan.same);
    carry_out_reset(config, plan);
    ASSERT_TRUE(plan.store);
    EXPECT_TRUE(plan.store->written);
    EXPECT_EQ(read_bytes(market_path()), original);
    EXPECT_EQ(config.markets_list().text(), "SH SZ HK") << "loaded again";
  }
  // A document that cannot be read now is not written over unseen.
  const Outcome held = failure(Code::document_in_use);
  // The original is still good here, yet the load failure comes back as the refusal.
  EXPECT_EQ(plan_reset(config, held).refusal.code, Code::document_in_use);
}

TEST_F(RecordTest, ResetNeverOverwritesWhatAnotherProgramWrote) {
  trim({"SH"});
  reload();
  ResetPlan plan = plan_reset(config, {});
  put_market_document(document("NQ"));  // the terminal, meanwhile
  // The plan was made on the list SZ HK; the write finds other bytes on disk and gives up, leaving
  // them as they are.
  carry_out_reset(config, plan);
  ASSERT_TRUE(plan.store);
  EXPECT_EQ(plan.store->failure.code, Code::changed_meanwhile);
  EXPECT_EQ(read_bytes(market_path()), document("NQ"));
  EXPECT_EQ(record_reset(config, plan, recorder), std::error_code());
  // A reset that failed is recorded too, with the list this run had loaded on both sides and not
  // the NQ that is now on disk.
  EXPECT_EQ(records().back().before, "SZ HK");
  EXPECT_EQ(records().back().after, "SZ HK") << "nothing was written";
}

}  // namespace
}  // namespace hostcfg
