// A whole session of the utility over a host folder: fill the lists, trim a
// market, restore another, then compare the bytes on disk.
#include <gtest/gtest.h>

#include "hostcfg/im_switch.h"
#include "hostcfg/market_document.h"
#include "support/fake_controls.h"
#include "support/host_fixture.h"
#include "support/market_xml.h"

namespace hostcfg {
namespace {

using testing_support::cp936;
using testing_support::read_bytes;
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

using ScenarioTest = testing_support::HostFolderTest;

TEST_F(ScenarioTest, TrimThenRestoreRewritesOnlyTheMarketsEntry) {
  put_market_document(document_with("SH SZ"));
  put_data_folder("SZ");
  put_data_folder("HK");
  testing_support::FakeControls controls;
  MarketConfig config{HostFolder(host_root_)};
  const auto lists = config.load_markets();
  ASSERT_TRUE(lists.has_value());
  for (const auto& row : lists->in_use) controls.list_add_item(ListBox::列表框1, row);
  for (const auto& row : lists->trimmed) controls.list_add_item(ListBox::列表框2, row);
  ASSERT_EQ(controls.at(ListBox::列表框1).rows.size(), 2u);
  ASSERT_EQ(controls.at(ListBox::列表框2).rows.size(), 1u);  // HK; FE is hidden by its hyphen

  controls.select(ListBox::列表框1, 1);  // 深圳
  config.trim_market(controls);
  EXPECT_EQ(read_bytes(market_path()), document_with("SH"));
  EXPECT_FALSE(fs::exists(data_path("SZ")));

  controls.select(ListBox::列表框2, 0);  // 香港
  config.restore_market(controls);
  EXPECT_EQ(read_bytes(market_path()), document_with("SH HK"));
  EXPECT_TRUE(fs::exists(data_path("HK/day/1.dat")));
  EXPECT_EQ(controls.at(ListBox::列表框1).rows, (std::vector<std::string>{testing_support::item("上海证券交易所", "SH"),
                                                                          testing_support::item("香港联交所", "HK")}));
  EXPECT_EQ(controls.at(ListBox::列表框2).rows,
            (std::vector<std::string>{testing_support::item("深圳证券交易所", "SZ")}));
  EXPECT_EQ(testing_support::entries_of(market_path().parent_path()), (std::vector<std::string>{"Market.xml"}));
}

}  // namespace
}  // namespace hostcfg
