#include "app/main_window.h"

#include <gtest/gtest.h>

#include "hostcfg/im_switch.h"
#include "support/fake_controls.h"
#include "support/host_fixture.h"
#include "support/market_xml.h"

namespace app {
namespace {

using hostcfg::CheckBox;
using hostcfg::ListBox;
using testing_support::item;
using testing_support::read_bytes;
namespace fs = std::filesystem;

// Records the order in which fill_main_window reaches the controls.
class RecordingControls : public testing_support::FakeControls {
 public:
  void list_clear(ListBox list) override {
    calls.push_back(list == ListBox::列表框1 ? "clear 1" : "clear 2");
    FakeControls::list_clear(list);
  }
  void set_checked(CheckBox box, bool state) override {
    calls.push_back(box == CheckBox::选择框2 ? "set 2" : "set 1");
    FakeControls::set_checked(box, state);
  }
  std::vector<std::string> calls;
};

class MainWindowTest : public testing_support::HostFolderTest {};

TEST_F(MainWindowTest, FillThemesDetectsClearsThenLoads) {
  put_market_document(testing_support::market_document(
      "SH", testing_support::section("SH", "上海") + testing_support::section("HK", "香港")));
  put_script(hostcfg::kTwoLineScript);
  RecordingControls controls;
  controls.list_add_item(ListBox::列表框1, "stale");
  MainWindow window(controls, host_root_, [&] {
    controls.calls.push_back("theme");
    return true;
  });
  window.fill_main_window();
  EXPECT_EQ(controls.calls, (std::vector<std::string>{"theme", "set 2", "clear 1", "clear 2"}));
  EXPECT_EQ(controls.at(ListBox::列表框1).rows, std::vector<std::string>{item("上海", "SH")});
  EXPECT_EQ(controls.at(ListBox::列表框2).rows, std::vector<std::string>{item("香港", "HK")});
  EXPECT_FALSE(controls.is_checked(CheckBox::选择框2));
  EXPECT_EQ(controls.caption, "Tarnwick");
}

TEST_F(MainWindowTest, UnusableDocumentSetsTheFailureCaption) {
  RecordingControls controls;
  MainWindow window(controls, host_root_, nullptr);
  window.fill_main_window();
  EXPECT_EQ(controls.caption, hostcfg::kFailureCaption);
  EXPECT_TRUE(controls.at(ListBox::列表框1).rows.empty());
  EXPECT_TRUE(controls.at(ListBox::列表框2).rows.empty());
  EXPECT_TRUE(controls.is_checked(CheckBox::选择框2));
}

TEST_F(MainWindowTest, RoutesEachEventToItsHandler) {
  put_market_document(testing_support::market_document(
      "SH", testing_support::section("SH", "上海") + testing_support::section("HK", "香港")));
  fs::create_directories(script_path().parent_path());
  testing_support::FakeControls controls;
  MainWindow window(controls, host_root_, nullptr);
  window.fill_main_window();

  window.on_check_box_clicked(CheckBox::选择框1);
  EXPECT_FALSE(fs::exists(script_path())) << "选择框1 has no handler";
  controls.set_checked(CheckBox::选择框2, false);
  window.on_check_box_clicked(CheckBox::选择框2);
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kTwoLineScript);

  controls.select(ListBox::列表框2, 0);
  window.on_list_double_clicked(ListBox::列表框2);
  EXPECT_EQ(read_bytes(market_path()),
            testing_support::market_document(
                "SH HK", testing_support::section("SH", "上海") + testing_support::section("HK", "香港")));
  controls.select(ListBox::列表框1, 0);
  window.on_list_double_clicked(ListBox::列表框1);
  EXPECT_EQ(read_bytes(market_path()),
            testing_support::market_document(
                "HK", testing_support::section("SH", "上海") + testing_support::section("HK", "香港")));
}

TEST(Layout, CentresRoundingTowardZero) {
  EXPECT_EQ(centred(1024, 448), 288);
  EXPECT_EQ(centred(1025, 254), 385);
  EXPECT_EQ(centred(300, 448), -74);
}

}  // namespace
}  // namespace app
