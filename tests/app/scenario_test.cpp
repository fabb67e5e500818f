// A whole session of the utility over a host folder: fill the lists, trim a
// market, restore another, then compare the bytes on disk.
#include <gtest/gtest.h>

#include "hostcfg/change_record.h"
#include "support/host_fixture.h"
#include "support/market_xml.h"
#include "support/window_fixture.h"
#include "textops/codepage.h"

namespace app {
namespace {

using testing_support::cp936;
using testing_support::read_bytes;
using testing_support::write_bytes;
namespace fs = std::filesystem;

// The document as the host terminal writes it: head, a first section holding
// the markets entry, then one section per market.
std::string document_with(std::string_view markets) {
  return cp936(
             "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
             "<config>\r\n"
             "<section name=\"system\">\r\n"
             "\t<entry name=\"markets\" type=\"STRING\">") +
         std::string(markets) +
         cp936(
             "</entry>\r\n"
             "\t<entry name=\"version\" type=\"STRING\">8.3</entry>\r\n"
             "</section>\r\n"
             "<section name=\"SH\">\r\n\t<entry name=\"name\" type=\"STRING\">上海证券交易所</entry>\r\n</section>\r\n"
             "<section name=\"SZ\">\r\n\t<entry name=\"name\" type=\"STRING\">深圳证券交易所</entry>\r\n</section>\r\n"
             "<section name=\"HK\">\r\n\t<entry name=\"name\" type=\"STRING\">香港联交所</entry>\r\n</section>\r\n"
             "<section name=\"FE\">\r\n\t<entry name=\"name\" type=\"STRING\">外汇-测试</entry>\r\n</section>\r\n"
             "</config>\r\n");
}

using ScenarioTest = testing_support::WindowTest;

TEST_F(ScenarioTest, TrimThenRestoreRewritesOnlyTheMarketsEntry) {
  put_data_folder("SZ");
  put_data_folder("HK");
  open(document_with("SH SZ"));
  ASSERT_EQ(rows(app::kInUseList).size(), 2u);
  ASSERT_EQ(rows(app::kTrimmedList).size(), 1u);  // HK; FE is hidden by its hyphen

  double_click(app::kInUseList, 1);  // 深圳
  EXPECT_EQ(read_bytes(market_path()), document_with("SH"));
  EXPECT_FALSE(fs::exists(data_path("SZ")));

  double_click(app::kTrimmedList, 0);  // 香港
  EXPECT_EQ(read_bytes(market_path()), document_with("SH HK"));
  EXPECT_TRUE(fs::exists(data_path("HK/day/1.dat")));
  EXPECT_EQ(rows(app::kInUseList), (std::vector<std::string>{testing_support::item("上海证券交易所", "SH"),
                                                             testing_support::item("香港联交所", "HK")}));
  EXPECT_EQ(rows(app::kTrimmedList), (std::vector<std::string>{testing_support::item("深圳证券交易所", "SZ")}));
  // The document as it was before the first move, kept once beside it, and
  // one record a move.
  EXPECT_EQ(testing_support::entries_of(market_path().parent_path()),
            (std::vector<std::string>{"Market.xml", "Market.xml.tarnwick-log", "Market.xml.tarnwick-original"}));
  EXPECT_EQ(read_bytes(market_path().parent_path() / "Market.xml.tarnwick-original"), document_with("SH SZ"));
  const auto history = hostcfg::read_history(testing_support::host_path(market_path()) + ".tarnwick-log");
  ASSERT_TRUE(history);
  ASSERT_EQ(history->records.size(), 2u);
  EXPECT_EQ(history->unreadable, 0u);
  EXPECT_EQ(history->records[0].action, "trim SZ --purge");
  EXPECT_EQ(history->records[0].before, "SH SZ");
  EXPECT_EQ(history->records[0].after, "SH");
  ASSERT_EQ(history->records[0].purges.size(), 1u);
  EXPECT_EQ(history->records[0].purges[0].files, 2u);
  EXPECT_EQ(history->records[0].purges[0].folders, 2u);
  EXPECT_EQ(history->records[0].purges[0].left, 0u);
  EXPECT_EQ(history->records[1].action, "restore HK");
  EXPECT_EQ(history->records[1].after, "SH HK");
  EXPECT_EQ(history->records[1].outcome, "done");
  EXPECT_TRUE(history->records[1].program.ends_with(" window")) << history->records[1].program;
  EXPECT_EQ(host.failures, std::vector<std::string>{});
}

// Where the copy of the document as it was and the record of changes cannot
// be written (here: names planted as links to a file elsewhere, which they
// never follow), the move stands and the window says what is missing, once.
TEST_F(ScenarioTest, ACopyOrARecordThatCannotBeWrittenIsToldOnce) {
  open(document_with("SH SZ"));
  const fs::path folder = market_path().parent_path();
  write_bytes(root_ / "elsewhere", "theirs");
  std::error_code error;
  fs::create_symlink(root_ / "elsewhere", folder / "Market.xml.tarnwick-original", error);
  if (!error) fs::create_symlink(root_ / "elsewhere", folder / "Market.xml.tarnwick-log", error);
  if (error) GTEST_SKIP() << "no symbolic link can be made here: " << error.message();

  double_click(app::kInUseList, 1);  // 深圳
  EXPECT_EQ(read_bytes(market_path()), document_with("SH"));
  ASSERT_EQ(host.failures.size(), 2u);
  const std::string copy = textops::cp936_to_utf8_for_display(host.failures[0]);
  const std::string record = textops::cp936_to_utf8_for_display(host.failures[1]);
  EXPECT_NE(copy.find("没能把修改前的样子另存为"), std::string::npos) << copy;
  EXPECT_NE(copy.find("Market.xml.tarnwick-original"), std::string::npos) << copy;
  EXPECT_NE(record.find("没能记入修改记录"), std::string::npos) << record;
  EXPECT_NE(record.find("Market.xml.tarnwick-log"), std::string::npos) << record;

  double_click(app::kTrimmedList, 0);  // 香港
  EXPECT_EQ(read_bytes(market_path()), document_with("SH HK"));
  EXPECT_EQ(host.failures.size(), 2u) << "told again at the next move";
  EXPECT_EQ(read_bytes(root_ / "elsewhere"), "theirs");
}

}  // namespace
}  // namespace app
