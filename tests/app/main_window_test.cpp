/*
 * Drives the main window, its size worker, its two lists and its layout table without a real
 * window. The window tests write a market document and a script into a host folder, build
 * MainWindow over a fake host, fill it, then call its event methods and compare boxes, rows,
 * messages and bytes on disk. The order matters: files go in before fill_main_window reads them,
 * and a box is toggled or a row selected before the event is reported. Work posted to the host
 * takes effect when the test runs it, through run_posted or run_until.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include "hostcfg/im_switch.h"
#include "messages/messages.h"
#include "platform/write_points.h"
#include "support/controls_contract.h"
#include "support/market_xml.h"
#include "support/unwritable.h"
#include "support/window_fixture.h"

namespace app {
namespace {

using app::CheckBox;
using app::kImOffBox;
using app::kInUseList;
using app::kTrimmedList;
using app::ListBox;
using testing_support::as_named;
using testing_support::item;
using testing_support::read_bytes;
using Rows = std::vector<std::string>;
namespace fs = std::filesystem;

// Records the order in which fill_main_window reaches the window.
class RecordingHost : public testing_support::FakeHost, public MarketLists::Observer {
 public:
  bool apply_theme() override {
    // Logged before passing the call on, so the fake still does its own part and the window sees
    // an ordinary host.
    calls.push_back("theme");
    return FakeHost::apply_theme();
  }
  void set_checked(CheckBox box, bool state) override {
    calls.push_back(box == kImOffBox ? "set 2" : "set 1");
    FakeHost::set_checked(box, state);
  }
  void rows_changing(ListBox, MarketLists::Change) override {}
  void rows_changed(ListBox list, MarketLists::Change change) override {
    // Clearing a list and filling it both arrive as a reset and leave the same entry, so a list
    // cleared and then loaded shows up twice. Other kinds of change are not logged.
    if (change.kind == MarketLists::Change::Kind::reset) calls.push_back(list == kInUseList ? "fill 1" : "fill 2");
  }
  void selection_set(ListBox, std::int32_t) override {}
  // One log for both interfaces, so that calls to the host and changes of the lists can be
  // compared as a single sequence.
  std::vector<std::string> calls;
};

// Both markets have a section, but the markets entry names SH alone: 上海 belongs in the in-use list
// and 香港 in the trimmed one.
std::string two_markets() {
  return testing_support::market_document(
      "SH", testing_support::section("SH", "上海") + testing_support::section("HK", "香港"));
}

using MainWindowTest = testing_support::HostFolderTest;

TEST_F(MainWindowTest, FillThemesDetectsClearsThenLoads) {
  put_market_document(two_markets());
  put_script(hostcfg::kTwoLineScript);
  RecordingHost host;
  MainWindow window(host, host_root_);
  // A row from before the fill. The count of 1 below shows that it was cleared, not kept ahead of
  // 上海.
  window.lists().add(kInUseList, "stale");
  // Attached after the stale row is added, so the log covers fill_main_window alone.
  window.lists().set_observer(&host);
  window.fill_main_window();
  // Each list is cleared, then filled at once from the document.
  EXPECT_EQ(host.calls, (Rows{"theme", "set 2", "fill 1", "fill 2", "fill 1", "fill 2"}));
  EXPECT_EQ(window.lists().row(kInUseList, 0), item("上海", "SH"));
  EXPECT_EQ(window.lists().count(kInUseList), 1);
  EXPECT_EQ(window.lists().row(kTrimmedList, 0), item("香港", "HK"));
  EXPECT_FALSE(host.is_checked(kImOffBox));
  EXPECT_EQ(host.caption, "Tarnwick");
  // A clean fill posts nothing. When the script cannot be read or a copy cannot be put back, this
  // call is what brings the message out.
  EXPECT_EQ(host.run_posted(), 0);
  // Once the window shows: the look for a running terminal, with nothing to tell.
  window.on_first_paint();
  EXPECT_EQ(host.failures, Rows{});
  EXPECT_EQ(host.caption, "Tarnwick");
}

TEST_F(MainWindowTest, UnusableDocumentSetsTheFailureCaption) {
  testing_support::FakeHost host;
  MainWindow window(host, host_root_);
  // The test has put neither document nor script in the folder: the lists stay empty, and a script
  // that is not there shows the box checked.
  window.fill_main_window();
  EXPECT_EQ(host.caption, messages::failure_caption());
  EXPECT_EQ(window.lists().count(kInUseList), 0);
  EXPECT_EQ(window.lists().count(kTrimmedList), 0);
  EXPECT_TRUE(host.is_checked(kImOffBox));
}

TEST_F(MainWindowTest, RoutesEachEventToItsHandler) {
  put_market_document(two_markets());
  // The folder is made but not the script, so a script found later can only have come from a
  // click.
  fs::create_directories(script_path().parent_path());
  testing_support::FakeHost host;
  MainWindow window(host, host_root_);
  window.fill_main_window();

  window.on_check_box_clicked(app::kPurgeBox);
  EXPECT_FALSE(fs::exists(script_path())) << "选择框1 has no handler";
  // The handler acts on the state the box already shows, so the state is set first. Cleared stands
  // for the two-line script, checked for the one-line one.
  host.set_checked(kImOffBox, false);
  window.on_check_box_clicked(kImOffBox);
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kTwoLineScript);

  // The double-click event names a list but no row; the row comes from the selection made here.
  window.lists().user_selected(kTrimmedList, 0);
  window.on_list_double_clicked(kTrimmedList);
  const std::string sections = testing_support::section("SH", "上海") + testing_support::section("HK", "香港");
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SH HK", sections));
  window.lists().user_selected(kInUseList, 0);
  // With this box clear the trim starts no purge, which the close request at the end would have to
  // wait for.
  host.set_checked(app::kPurgeBox, false);
  window.on_list_double_clicked(kInUseList);
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("HK", sections));
  EXPECT_TRUE(window.on_close_requested()) << "nothing running: the window closes at once";
}

TEST_F(MainWindowTest, AScriptThatCannotBeWrittenPutsTheBoxBack) {
  put_market_document(two_markets());
  put_script(hostcfg::kTwoLineScript);
  testing_support::FakeHost host;
  MainWindow window(host, host_root_);
  window.fill_main_window();
  ASSERT_FALSE(host.is_checked(kImOffBox));
  // Taken after the fill has read the script and held to the end of the test: the write fails,
  // while the bytes can still be read and compared.
  testing_support::Unwritable lock(script_path());
  host.set_checked(kImOffBox, true);  // the user's click
  window.on_check_box_clicked(kImOffBox);
  EXPECT_FALSE(host.is_checked(kImOffBox)) << "the box shows what the script still says";
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kTwoLineScript);
  EXPECT_EQ(host.failures,
            Rows{messages::script_not_written(as_named(script_path()), testing_support::unwritable_error())});
}

// A click replaces the whole script: a line of the user's in it is named
// first, in one question; declined, nothing changes and the box shows the
// script again; accepted, the script is replaced and kept as it was.
TEST_F(MainWindowTest, AClickOverLinesOfTheUsersAsksFirstNamingThem) {
  put_market_document(two_markets());
  const std::string script =
      std::string(hostcfg::kOneLineScript) + "\r\nplugin();\r\n" + std::string(hostcfg::kImLaunchLine) + "\r\nmore();";
  put_script(script);
  const fs::path original = script_path().parent_path() / "dzhmain.ds.tarnwick-original";
  testing_support::FakeHost host;
  MainWindow window(host, host_root_);
  window.fill_main_window();
  ASSERT_FALSE(host.is_checked(kImOffBox));
  // The launch line between them is not named, as it is the terminal's own. The lines are joined
  // with a bare \n although the script separates them with CRLF.
  const Rows asked{messages::script_lines_question("plugin();\nmore();")};
  const std::string buttons =
      std::string(messages::replace_script_button()) + "|" + std::string(messages::cancel_button());

  host.answers = {false};
  // Toggles the box as a real click would before the window hears of it, so declining has a
  // changed state to take back.
  host.click(kImOffBox);
  window.on_check_box_clicked(kImOffBox);
  EXPECT_EQ(host.questions, asked);
  EXPECT_EQ(host.buttons, Rows{buttons});
  EXPECT_FALSE(host.is_checked(kImOffBox)) << "declined: the box shows what the script still says";
  EXPECT_EQ(read_bytes(script_path()), script);
  EXPECT_FALSE(fs::exists(original));

  host.answers = {true};
  host.click(kImOffBox);
  window.on_check_box_clicked(kImOffBox);
  EXPECT_EQ(host.questions.size(), 2u);
  EXPECT_TRUE(host.is_checked(kImOffBox));
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kOneLineScript);
  EXPECT_EQ(read_bytes(original), script);

  // The script is the terminal's own now: the next click asks nothing, and
  // the copy stays the script as it was before the first change.
  host.click(kImOffBox);
  window.on_check_box_clicked(kImOffBox);
  EXPECT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kTwoLineScript);
  EXPECT_EQ(read_bytes(original), script);
  EXPECT_EQ(host.failures, Rows{});
}

TEST_F(MainWindowTest, AScriptThatCannotBeReadShowsTheBoxUnknownUntilAClickWritesIt) {
  put_market_document(two_markets());
  fs::create_directories(script_path());  // a folder where the script belongs
  testing_support::FakeHost host;
  MainWindow window(host, host_root_);
  window.fill_main_window();
  // Index 1 is 选择框2, the box that shows the script's state.
  EXPECT_TRUE(host.unknown[1]) << "neither state is shown as the truth";
  EXPECT_FALSE(host.is_checked(kImOffBox));
  host.run_posted();
  const auto not_a_file = std::error_code(platform::file_errc::not_a_regular_file);
  EXPECT_EQ(host.failures, Rows{messages::script_not_read(as_named(script_path()), not_a_file)});

  // A click whose write fails leaves the box as unknown as it was.
  host.failures.clear();
  host.click(kImOffBox);
  window.on_check_box_clicked(kImOffBox);
  EXPECT_TRUE(host.unknown[1]);
  // The same write is made directly to learn which error this platform gives for a folder in the
  // script's place. The assertion after it makes sure that there was one.
  const std::error_code write_error = hostcfg::apply_im_switch(hostcfg::HostFolder(host_root_), true).error;
  ASSERT_TRUE(write_error);
  EXPECT_EQ(host.failures, Rows{messages::script_not_written(as_named(script_path()), write_error)});

  // Once the script can be written, a click writes the state it shows.
  fs::remove(script_path());
  host.click(kImOffBox);
  window.on_check_box_clicked(kImOffBox);
  EXPECT_FALSE(host.unknown[1]);
  EXPECT_TRUE(host.is_checked(kImOffBox));
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kOneLineScript);
}

TEST_F(MainWindowTest, ACopyThatCannotBePutBackIsToldOnceTheWindowRuns) {
  // A killed rewrite left the old bytes beside the document, which may not be
  // written now: nothing is listed from the torn document, and the user is told.
  const std::string old = two_markets();
  // The markets entry was being rewritten from SH to HK: killed after its
  // first byte.
  const std::size_t entry = old.find(">SH<") + 1;
  std::string next = old;
  next.replace(entry, 2, "HK");
  // Only the first byte of HK had reached the disk: H from the new text, then the old H, so the
  // entry reads HH, a code that neither version holds. Both codes have two bytes, so the offsets
  // after them agree.
  const std::string torn = next.substr(0, entry + 1) + old.substr(entry + 1);
  put_market_document(torn);
  put("cfg/system/simpleconfig/.Market.xml.tarnwick-backup",
      platform::testing::backup_bytes(at("cfg\\system\\simpleconfig\\Market.xml"), old, next).value());
  testing_support::Unwritable lock(market_path());
  testing_support::FakeHost host;
  MainWindow window(host, host_root_);
  window.fill_main_window();
  EXPECT_EQ(host.caption, messages::failure_caption());
  EXPECT_EQ(window.lists().count(kInUseList), 0);
  EXPECT_EQ(host.questions, Rows{}) << "no message before the window is shown";
  host.run_posted();
  EXPECT_EQ(host.failures, Rows{});
  // This message comes as a question and not as a failure, which is why the failures stay empty.
  EXPECT_EQ(host.questions, Rows{messages::folder_unusable(platform::display_path(host_root_),
                                                           hostcfg::failure(hostcfg::Code::interrupted_write,
                                                                            testing_support::unwritable_error()))});
  // The fill leaves the torn bytes as they are when it cannot restore the old ones.
  EXPECT_EQ(read_bytes(market_path()), torn);
}

// A measure asked for is handed back on the UI thread with its ticket; one
// cancelled (the window moved to another folder) never is, and a size posted
// after the worker has gone does nothing.
TEST_F(MainWindowTest, SizeWorkerHandsBackOnlyWhatIsStillAskedFor) {
  // 2000 files over 20 folders, 100 in each, to give the worker something to be busy with when the
  // cancel comes.
  for (int i = 0; i < 2000; ++i) put("DATA/BIG/d" + std::to_string(i % 20) + "/" + std::to_string(i), "x");
  put("DATA/SMALL/a", "abc");
  testing_support::FakeHost host;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> arrived;  // ticket, bytes
  {
    SizeWorker worker(host, [&](std::uint64_t ticket, const hostcfg::Result<hostcfg::DataSize>& size) {
      // A failed measure is recorded as 0 bytes, so it could not pass for the 3 bytes of SMALL.
      arrived.emplace_back(ticket, size ? size->bytes : 0);
    });
    const hostcfg::HostFolder folder(host_root_);
    const std::uint64_t big = worker.measure(folder, "BIG");
    worker.cancel();
    const std::uint64_t small = worker.measure(folder, "SMALL");
    EXPECT_NE(big, small);
    ASSERT_TRUE(host.run_until([&] { return !arrived.empty(); }));
    // A single pair: the cancelled ticket has left nothing, and "abc" measures 3 bytes.
    EXPECT_EQ(arrived, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{small, 3}}));
    // Asked for but not collected: the block ends here and destroys the worker, so its result may
    // already be waiting in the host when run_posted is called.
    worker.measure(folder, "SMALL");
  }
  host.run_posted();
  EXPECT_EQ(arrived.size(), 1u) << "nothing arrives once the worker is gone";
}

TEST(MarketLists, KeepTheContractOfTheListsAndCheckBoxes) {
  MarketLists lists;
  testing_support::FakeHost host;
  // The shared contract gets the lists, the host and a way to select a row as a user does. It
  // returns what failed as text, so an empty result means that it held.
  testing_support::ContractSubject subject{
      lists, host, [&](ListBox list, int row) { lists.user_selected(list, row); }, {}, {}};
  EXPECT_EQ(testing_support::controls_contract_failures(subject), Rows{});
}

TEST(MarketLists, MoveAndUndoKeepRowsAndSelections) {
  MarketLists lists;
  for (const char* row : {"a", "b", "c"}) lists.add(kInUseList, row);
  for (const char* row : {"x", "y"}) lists.add(kTrimmedList, row);
  lists.user_selected(kInUseList, 1);
  lists.user_selected(kTrimmedList, 0);
  // b leaves a b c and lands after x y, at index 2, where it is selected; the list it left has no
  // selection. The returned record is what undo needs to reverse this.
  const auto move = lists.move(kInUseList, 1);
  ASSERT_TRUE(move);
  EXPECT_EQ(lists.count(kInUseList), 2);
  EXPECT_EQ(lists.row(kTrimmedList, 2), "b");
  EXPECT_EQ(lists.selected(kInUseList), -1);
  EXPECT_EQ(lists.selected(kTrimmedList), 2);
  lists.undo(*move);
  EXPECT_EQ(lists.row(kInUseList, 1), "b");
  EXPECT_EQ(lists.count(kTrimmedList), 2);
  // Undo brings back both selections, including the one on x that the move had replaced.
  EXPECT_EQ(lists.selected(kInUseList), 1);
  EXPECT_EQ(lists.selected(kTrimmedList), 0);
  // With three rows the last valid index is 2. An index outside the list gives an empty result and
  // no move.
  EXPECT_FALSE(lists.move(kInUseList, 3));
  EXPECT_FALSE(lists.move(kInUseList, -1));
}

TEST(Layout, IndexMapsAndTabChainComeFromTheTable) {
  static_assert(kLayout[layout_index(kInUseList)].name == "列表框1");
  static_assert(kLayout[layout_index(kTrimmedList)].name == "列表框2");
  static_assert(kLayout[layout_index(app::kPurgeBox)].name == "选择框1");
  static_assert(kLayout[layout_index(kImOffBox)].name == "选择框2");
  // A name that is not in the table gives the table's size, one past the last entry, so a caller
  // must check before indexing with it.
  static_assert(layout_index("none") == kLayout.size());
  Rows chain;
  // The chain holds indexes into the table, not names. Focus starts at its third stop, 列表框1, and
  // not at its head.
  for (std::size_t i : kTabChain) chain.emplace_back(kLayout[i].name);
  EXPECT_EQ(chain, (Rows{"选择框1", "选择框2", "列表框1", "列表框2"}));
  EXPECT_EQ(kLayout[kInitialFocus].name, "列表框1");
}

TEST(Layout, CentresRoundingTowardZero) {
  EXPECT_EQ(centred(1024, 448), 288);
  // (1025 - 254) / 2 is 385.5, and the half is dropped.
  EXPECT_EQ(centred(1025, 254), 385);
  // Something wider than the space around it starts at a negative offset, (300 - 448) / 2 = -74,
  // and is not held at 0.
  EXPECT_EQ(centred(300, 448), -74);
}

}  // namespace
}  // namespace app
