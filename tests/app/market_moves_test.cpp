// The two move handlers, driven as a user drives them, checked by the lists,
// the messages and the bytes on disk.
#include <fcntl.h>

#include <gtest/gtest.h>

#include "hostcfg/market_moves.h"
#include "messages/messages.h"
#include "support/market_xml.h"
#include "support/unwritable.h"
#include "support/window_fixture.h"

namespace app {
namespace {

using namespace std::string_literals;
using app::kInUseList;
using app::kPurgeBox;
using app::kTrimmedList;
using testing_support::as_named;
using testing_support::item;
using testing_support::market_document;
using testing_support::section;
using Rows = std::vector<std::string>;
namespace fs = std::filesystem;

// Sections for codes A B C D X, all with plain names.
std::string sections_abcdx() {
  return section("A", "甲") + section("B", "乙") + section("C", "丙") + section("D", "丁") + section("X", "戊");
}

class MarketMovesTest : public testing_support::WindowTest {
 protected:
  // Enter on a list, as the front ends pass it on; waits until the move, a
  // purge included, has been carried out.
  void press_enter(app::ListBox list) {
    window->on_list_enter_pressed(list);
    finish();
  }
};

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
      // Each of the three bytes becomes a space, then the run of three halves.
      {"tab and line ends separate codes, and become spaces", "A\tB\r\nC", true, "B", "A  C"},
      {"a restore after line ends does not double a code", "A\r\nB", false, "D", "A B D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window = std::make_unique<MainWindow>(host, host_root_);
    open(market_document(c.list, sections_abcdx()));
    const app::ListBox list = c.trim ? kInUseList : kTrimmedList;
    double_click(list, row_of(list, c.code));
    EXPECT_EQ(window->session().document().markets_list().text(), c.want);
    EXPECT_EQ(on_disk(), market_document(c.want, sections_abcdx()));
    EXPECT_EQ(window->session().document().market_document(), on_disk());
  }
  EXPECT_EQ(host.failures, Rows{});
}

TEST_F(MarketMovesTest, MovedRowGoesToTheEndOfTheOtherListSelected) {
  open(market_document("A B", sections_abcdx()));
  ASSERT_EQ(rows(kTrimmedList), (Rows{item("丙", "C"), item("丁", "D"), item("戊", "X")}));
  double_click(kInUseList, 0);
  EXPECT_EQ(rows(kInUseList), Rows{item("乙", "B")});
  EXPECT_EQ(rows(kTrimmedList).back(), item("甲", "A"));
  EXPECT_EQ(window->lists().selected(kInUseList), -1);
  EXPECT_EQ(window->lists().selected(kTrimmedList), 3) << "the moved row is selected where it went";
  double_click(kTrimmedList, 0);
  EXPECT_EQ(rows(kInUseList).back(), item("丙", "C"));
  EXPECT_EQ(window->lists().selected(kInUseList), 1);
  EXPECT_EQ(window->session().document().markets_list().text(), "B C");
}

TEST_F(MarketMovesTest, TheMoveIsShownBeforeTheDocumentIsWritten) {
  const std::string before = market_document("A B", sections_abcdx());
  open(before);
  std::vector<std::string> seen;
  host.on_repaint = [&] {
    seen.push_back(rows(kTrimmedList).back());
    seen.push_back(std::to_string(window->lists().selected(kTrimmedList)));
    seen.push_back(on_disk() == before ? "not written yet" : "written");
  };
  double_click(kInUseList, 0);
  EXPECT_EQ(seen, (Rows{item("甲", "A"), "3", "not written yet"}));
  EXPECT_EQ(on_disk(), market_document("B", sections_abcdx()));
}

// Enter moves the selected row as a double-click does, and selects the row
// that took its place, so that Enter again moves the next one.
TEST_F(MarketMovesTest, EnterMovesTheSelectedRowAndSelectsTheOneInItsPlace) {
  struct {
    const char* what;
    std::string list;
    app::ListBox from;
    int row;
    std::string want_list;
    int want_selected;  // in `from`, afterwards
  } cases[] = {
      {"the first row: the next one takes its place", "A B C", kInUseList, 0, "B C", 0},
      {"a middle row", "A B C", kInUseList, 1, "A C", 1},
      {"the last row: the new last one is selected", "A B C", kInUseList, 2, "A B", 1},
      {"the only row: none is left to select", "A", kInUseList, 0, "", -1},
      {"a restore", "A", kTrimmedList, 1, "A C", 1},  // 丙 丁 戊 left out: 丁 goes
      {"the last trimmed row", "A", kTrimmedList, 3, "A X", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window = std::make_unique<MainWindow>(host, host_root_);
    open(market_document(c.list, sections_abcdx()));
    host.set_checked(kPurgeBox, false);
    window->lists().user_selected(c.from, c.row);
    const std::string moved = window->lists().row(c.from, c.row);
    const app::ListBox to = app::other_list(c.from);
    int selected_when_drawn = -2;
    host.on_repaint = [&] { selected_when_drawn = window->lists().selected(c.from); };
    press_enter(c.from);
    host.on_repaint = nullptr;
    EXPECT_EQ(selected_when_drawn, c.want_selected) << "the lists are drawn once, as they end up";
    EXPECT_EQ(on_disk(), market_document(c.want_list, sections_abcdx()));
    EXPECT_EQ(rows(to).back(), moved);
    EXPECT_EQ(window->lists().selected(to), window->lists().count(to) - 1) << "the moved row, as a double-click does";
    EXPECT_EQ(window->lists().selected(c.from), c.want_selected);
  }
  EXPECT_EQ(host.failures, Rows{});
}

TEST_F(MarketMovesTest, EnterAgainAndAgainTrimsTheMarketsOneAfterAnother) {
  open(market_document("A B C D", sections_abcdx()));
  for (const char* code : {"A", "B", "C", "D"}) put_data_folder(code);
  window->lists().user_selected(kInUseList, 1);
  // 选择框1 checked: each trim purges, and the next Enter comes after it.
  std::vector<std::string> lists;
  for (int i = 0; i < 3; ++i) {
    press_enter(kInUseList);
    lists.emplace_back(window->session().document().markets_list().text());
  }
  EXPECT_EQ(lists, (Rows{"A C D", "A D", "A"})) << "the last row moved, the new last one is taken next";
  EXPECT_EQ(window->lists().selected(kInUseList), 0);
  press_enter(kInUseList);
  EXPECT_EQ(on_disk(), market_document("", sections_abcdx()));
  EXPECT_EQ(rows(kTrimmedList),
            (Rows{item("戊", "X"), item("乙", "B"), item("丙", "C"), item("丁", "D"), item("甲", "A")}));
  for (const char* code : {"A", "B", "C", "D"}) EXPECT_FALSE(fs::exists(data_path(code))) << code;
  // The list is empty: Enter there now does nothing.
  EXPECT_EQ(window->lists().selected(kInUseList), -1);
  press_enter(kInUseList);
  EXPECT_EQ(on_disk(), market_document("", sections_abcdx()));
  EXPECT_EQ(window->lists().count(kTrimmedList), 5);
  EXPECT_EQ(host.failures, Rows{});
}

TEST_F(MarketMovesTest, EnterWithNoRowSelectedOrWhileBusyDoesNothing) {
  const std::string document = market_document("A B C", sections_abcdx());
  open(document);
  press_enter(kInUseList);
  press_enter(kTrimmedList);
  EXPECT_EQ(on_disk(), document);
  EXPECT_EQ(rows(kInUseList).size(), 3u);
  EXPECT_EQ(host.repaints, 0);

  for (int i = 0; i < 3000; ++i) put("DATA/A/d" + std::to_string(i % 30) + "/" + std::to_string(i) + ".dat", "x");
  window->lists().user_selected(kInUseList, 0);
  window->on_list_enter_pressed(kInUseList);
  ASSERT_TRUE(window->busy()) << "the purge of DATA\\A runs";
  const Rows in_use = rows(kInUseList);
  const std::string trimmed_a = on_disk();
  window->on_list_enter_pressed(kInUseList);  // would trim B
  window->lists().user_selected(kTrimmedList, 0);
  window->on_list_enter_pressed(kTrimmedList);  // would restore D
  EXPECT_EQ(rows(kInUseList), in_use);
  EXPECT_EQ(on_disk(), trimmed_a);
  finish();
  EXPECT_EQ(on_disk(), market_document("B C", sections_abcdx()));
  EXPECT_EQ(window->lists().selected(kInUseList), 0);
  press_enter(kInUseList);
  EXPECT_EQ(on_disk(), market_document("C", sections_abcdx())) << "once idle, Enter moves again";
}

TEST_F(MarketMovesTest, EnterOnARowThatCannotBeWrittenLeavesItWhereItWas) {
  const std::string document = market_document("A B C", sections_abcdx());
  open(document);
  window->lists().user_selected(kInUseList, 1);
  const Rows in_use = rows(kInUseList);
  const Rows trimmed = rows(kTrimmedList);
  {
    testing_support::Unwritable lock(market_path());
    press_enter(kInUseList);
  }
  EXPECT_EQ(rows(kInUseList), in_use);
  EXPECT_EQ(rows(kTrimmedList), trimmed);
  EXPECT_EQ(window->lists().selected(kInUseList), 1) << "the row itself, not the one that stood in for it";
  EXPECT_EQ(window->lists().selected(kTrimmedList), -1);
  EXPECT_EQ(on_disk(), document);
  EXPECT_EQ(host.failures,
            Rows{messages::document_not_written(as_named(market_path()), testing_support::unwritable_error())});
  host.failures.clear();
  press_enter(kInUseList);
  EXPECT_EQ(on_disk(), market_document("A C", sections_abcdx())) << "Enter again tries the same row";
}

TEST_F(MarketMovesTest, OnlyTheEntryContentChangesAfterManyMoves) {
  // The markets text also stands elsewhere in the document, in CP936 markup
  // and with a CRLF tail: none of that may change.
  const std::string sections =
      "<!-- A B -->" + sections_abcdx() + "<entry name=\"markets\" type=\"STRING\">A B</entry>";
  open(market_document("A B", sections));
  double_click(kInUseList, row_of(kInUseList, "A"));
  double_click(kInUseList, row_of(kInUseList, "B"));
  EXPECT_EQ(on_disk(), market_document("", sections));
  double_click(kTrimmedList, row_of(kTrimmedList, "B"));
  double_click(kTrimmedList, row_of(kTrimmedList, "A"));
  EXPECT_EQ(on_disk(), market_document("B A", sections));
}

TEST_F(MarketMovesTest, EveryByteAfterAZeroByteStays) {
  const std::string tail =
      "\0<section name=\"Z\"><entry name=\"name\" type=\"STRING\">z</entry></section>\r\n"s + "</simpleconfig>\r\n";
  const std::string head = market_document("A B", sections_abcdx());
  open(head + tail);
  double_click(kInUseList, row_of(kInUseList, "A"));
  EXPECT_EQ(on_disk(), market_document("B", sections_abcdx()) + tail);
  double_click(kTrimmedList, row_of(kTrimmedList, "A"));
  EXPECT_EQ(on_disk(), market_document("B A", sections_abcdx()) + tail);
}

TEST_F(MarketMovesTest, PurgeFollowsTheCheckBoxAndOnlyOnTrim) {
  open(market_document("A B", sections_abcdx()));
  put_data_folder("A");
  put_data_folder("B");
  put_data_folder("C");
  double_click(kInUseList, row_of(kInUseList, "A"));  // 选择框1 checked from the start
  EXPECT_FALSE(fs::exists(data_path("A")));
  host.set_checked(kPurgeBox, false);
  double_click(kInUseList, row_of(kInUseList, "B"));
  EXPECT_TRUE(fs::exists(data_path("B/day/1.dat")));
  host.set_checked(kPurgeBox, true);
  double_click(kTrimmedList, row_of(kTrimmedList, "C"));
  EXPECT_TRUE(fs::exists(data_path("C/day/1.dat")));
  EXPECT_TRUE(fs::exists(data_path("B/quotes.dat")));
  EXPECT_EQ(host.failures, Rows{});
}

// A move that cannot be recorded in the document is taken back: both lists as
// before the double-click, the row at its own place, nothing written, nothing
// purged, and one message that says why.
TEST_F(MarketMovesTest, AMoveThatCannotBeWrittenIsUndoneAndTold) {
  const std::string tag = "<entry name=\"markets\" type=\"STRING\">";
  struct {
    const char* what;
    std::string document;
    bool unwritable;
    std::string message;
  } cases[] = {
      {"the file may not be written", market_document("A B C", sections_abcdx()), true,
       messages::document_not_written(as_named(market_path()), testing_support::unwritable_error())},
      {"no markets entry", "<section name=\"g\"></section>" + sections_abcdx(), false,
       messages::no_markets_entry(as_named(market_path()))},
      {"an unterminated markets entry", "<section name=\"g\">" + tag + "A B C\r\n" + sections_abcdx(), false,
       messages::no_markets_entry(as_named(market_path()))},
      {"the entry only after a zero byte",
       "<section name=\"g\"></section>" + sections_abcdx() + "\0"s + tag + "A</entry>", false,
       messages::no_markets_entry(as_named(market_path()))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "DATA");
    host.failures.clear();
    window = std::make_unique<MainWindow>(host, host_root_);
    open(c.document);
    put_data_folder("A");
    put_data_folder("B");
    window->lists().user_selected(kTrimmedList, 1);
    const Rows in_use = rows(kInUseList);
    const Rows trimmed = rows(kTrimmedList);
    const std::string list(window->session().document().markets_list().text());
    testing_support::Unwritable lock(c.unwritable ? market_path() : fs::path());
    const app::ListBox from = in_use.size() > 1 ? kInUseList : kTrimmedList;
    double_click(from, 1);
    EXPECT_EQ(rows(kInUseList), in_use);
    EXPECT_EQ(rows(kTrimmedList), trimmed);
    EXPECT_EQ(window->lists().selected(from), 1) << "the row is selected at its own place again";
    EXPECT_EQ(window->lists().selected(app::other_list(from)), from == kInUseList ? 1 : -1);
    EXPECT_EQ(window->session().document().markets_list().text(), list);
    EXPECT_EQ(on_disk(), c.document);
    EXPECT_TRUE(fs::exists(data_path("A/day/1.dat")) && fs::exists(data_path("B/day/1.dat")));
    EXPECT_EQ(host.failures, Rows{c.message});
    EXPECT_FALSE(host.busy);
  }
}

TEST_F(MarketMovesTest, ADocumentChangedByAnotherProgramIsReloadedNotOverwritten) {
  open(market_document("A B", sections_abcdx()));
  put_data_folder("A");
  // The terminal wrote its own version meanwhile, with C in use.
  const std::string theirs = market_document("A B C", sections_abcdx());
  testing_support::write_bytes(market_path(), theirs);
  double_click(kInUseList, row_of(kInUseList, "A"));
  EXPECT_EQ(on_disk(), theirs);
  EXPECT_TRUE(fs::exists(data_path("A/day/1.dat"))) << "nothing is purged for a move that was not written";
  EXPECT_EQ(rows(kInUseList), (Rows{item("甲", "A"), item("乙", "B"), item("丙", "C")}));
  EXPECT_EQ(rows(kTrimmedList), (Rows{item("丁", "D"), item("戊", "X")}));
  EXPECT_EQ(host.failures, Rows{messages::document_changed(as_named(market_path()))});
  // The next move works on what was reloaded.
  double_click(kInUseList, row_of(kInUseList, "C"));
  EXPECT_EQ(on_disk(), market_document("A B", sections_abcdx()));
}

TEST_F(MarketMovesTest, ADocumentGoneMeanwhileLeavesTheWindowAsAStartWould) {
  struct {
    const char* what;
    std::function<void()> meanwhile;
  } cases[] = {
      {"the file is deleted", [&] { fs::remove(market_path()); }},
      {"its folder is deleted", [&] { fs::remove_all(market_path().parent_path()); }},
      {"it is cut to one section", [&] { testing_support::write_bytes(market_path(), "<section name=\"g\">"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.failures.clear();
    window = std::make_unique<MainWindow>(host, host_root_);
    open(market_document("A B", sections_abcdx()));
    put_data_folder("A");
    c.meanwhile();
    double_click(kInUseList, row_of(kInUseList, "A"));
    EXPECT_TRUE(fs::exists(data_path("A/day/1.dat")));
    EXPECT_EQ(rows(kInUseList), Rows{});
    EXPECT_EQ(rows(kTrimmedList), Rows{});
    EXPECT_EQ(host.caption, messages::failure_caption());
    EXPECT_EQ(host.failures, Rows{messages::document_gone(as_named(market_path()))});
    // Nothing of the document that was there stays to be moved or written.
    EXPECT_FALSE(window->session().document().usable());
    EXPECT_EQ(window->session().document().markets_list().text(), "");
    int markets = 0;
    window->session().document().for_each_market([&](const hostcfg::Market&) { ++markets; });
    EXPECT_EQ(markets, 0);
  }
}

TEST_F(MarketMovesTest, APurgeThatLeavesEntriesSaysHowManyAndWhy) {
  open(market_document("A B", sections_abcdx()));
  put_data_folder("A");
  put("DATA/A/.keep", "k");
  put("DATA/A/day/.also", "k");
  double_click(kInUseList, row_of(kInUseList, "A"));
  EXPECT_EQ(on_disk(), market_document("B", sections_abcdx())) << "the trim itself stands";
  EXPECT_FALSE(fs::exists(data_path("A/quotes.dat")));
  // DATA\A's own entries come before those of its folders; its two files went.
  platform::RemoveOutcome left;
  left.existed = true;
  left.removed = 2;
  left.bytes = 2;
  left.left = 2;
  left.first_left = host_root_ + "\\DATA\\A\\.keep";
  left.first_reason = platform::file_errc::dot_name;
  EXPECT_EQ(host.failures, Rows{messages::purge_left("A", left, host_root_)});
  // From the host folder, in the platform's form (exactly so in the wording tests).
  EXPECT_TRUE(host.failures[0].find(" DATA\\A\\.keep") != std::string::npos ||
              host.failures[0].find(" DATA/A/.keep") != std::string::npos)
      << "the path is shown from the host folder";
  EXPECT_NE(host.failures[0].find(messages::size_for_people(2)), std::string::npos) << "with what was freed";
  EXPECT_EQ(host.caption, messages::purged_caption("A", left)) << "what the purge did take";
}

// The trim stands; the folder, which a market in use reaches through its link,
// stays, and the user is told why and not to delete it by hand.
TEST_F(MarketMovesTest, APurgeOfTheFolderOfAMarketInUseIsRefusedAndTold) {
  put_data_folder("A");
  std::error_code linked;
  fs::create_directory_symlink(data_path("A"), data_path("B"), linked);
  if (linked) GTEST_SKIP() << "no links to folders here (Wine makes none): " << linked.message();
  open(market_document("A B", sections_abcdx()));
  double_click(kInUseList, row_of(kInUseList, "A"));
  EXPECT_EQ(on_disk(), market_document("B", sections_abcdx()));
  EXPECT_TRUE(fs::exists(data_path("A/day/1.dat")));
  EXPECT_EQ(host.failures, Rows{messages::purge_refused_in_use("A", "B")});
  EXPECT_FALSE(host.busy);
}

// DATA that cannot be looked into may hold the folder: the purge is told as
// failed, never taken for one with nothing to do.
TEST_F(MarketMovesTest, APurgeThatCannotLookIntoDataIsTold) {
  put_data_folder("A");
  open(market_document("A B", sections_abcdx()));
  {
    testing_support::Unreadable sealed(root_ / "DATA");
    double_click(kInUseList, row_of(kInUseList, "A"));
  }
  EXPECT_EQ(on_disk(), market_document("B", sections_abcdx()));
  EXPECT_TRUE(fs::exists(data_path("A/day/1.dat")));
  // No permission (Linux), or held by another program (Windows).
  auto told = [&](std::error_code why) {
    platform::RemoveOutcome left;
    left.existed = true;
    left.left = 1;
    left.first_left = host_root_ + "\\DATA\\A";
    left.first_reason = why;
    return messages::purge_left("A", left, host_root_);
  };
  ASSERT_EQ(host.failures.size(), 1u);
  EXPECT_TRUE(host.failures[0] == told(std::make_error_code(std::errc::permission_denied)) ||
              host.failures[0] == told(std::error_code(32, std::system_category())) ||
              host.failures[0] == told(std::error_code(5, std::system_category())))
      << host.failures[0];
}

TEST_F(MarketMovesTest, InputDuringAPurgeIsIgnoredAndCloseWaitsForIt) {
  open(market_document("A B C", sections_abcdx()));
  for (int i = 0; i < 3000; ++i) put("DATA/A/d" + std::to_string(i % 30) + "/" + std::to_string(i) + ".dat", "x");
  window->lists().user_selected(kInUseList, 0);
  window->on_list_double_clicked(kInUseList);
  // The purge runs on the worker; its end comes through the host, which has
  // not run it yet.
  ASSERT_TRUE(window->busy());
  EXPECT_TRUE(host.busy);
  const Rows in_use = rows(kInUseList);
  const std::string document = on_disk();
  window->lists().user_selected(kInUseList, 0);
  window->on_list_double_clicked(kInUseList);
  host.set_checked(app::kImOffBox, false);  // a click toggles the box before it is reported
  window->on_check_box_clicked(app::kImOffBox);
  EXPECT_TRUE(host.is_checked(app::kImOffBox)) << "the box shows the state that holds";
  EXPECT_EQ(rows(kInUseList), in_use);
  EXPECT_EQ(on_disk(), document);
  EXPECT_FALSE(fs::exists(script_path()));
  EXPECT_FALSE(window->on_close_requested()) << "the window stays until the purge is done";
  finish();
  EXPECT_FALSE(fs::exists(data_path("A")));
  EXPECT_TRUE(host.closed);
  EXPECT_EQ(on_disk(), market_document("B C", sections_abcdx()));
  EXPECT_TRUE(window->on_close_requested());
}

TEST_F(MarketMovesTest, APurgeShowsItsProgressInTheCaption) {
  open(market_document("A", sections_abcdx()));
  for (int i = 0; i < 6000; ++i) put("DATA/A/d" + std::to_string(i % 50) + "/" + std::to_string(i), "");
  host.captions.clear();
  window->lists().user_selected(kInUseList, 0);
  window->on_list_double_clicked(kInUseList);
  finish();
  // As the move begins the caption says whether the terminal runs; then the
  // purge counts up (no total: nothing measured the folder), and at the end
  // the caption says what was deleted.
  ASSERT_GE(host.captions.size(), 3u);
  EXPECT_EQ(host.captions[0], "Tarnwick");
  EXPECT_EQ(host.captions[1], messages::purge_caption("A", 0, std::nullopt, false));
  platform::RemoveOutcome all;
  all.removed = 6051;
  EXPECT_EQ(host.captions.back(), messages::purged_caption("A", all));
  std::uint64_t last = 0;
  for (std::size_t i = 2; i + 1 < host.captions.size(); ++i) {
    bool found = false;
    for (std::uint64_t n = last + 1; n <= 6100 && !found; ++n) {
      if (host.captions[i] == messages::purge_caption("A", n, std::nullopt, false)) {
        found = true;
        last = n;
      }
    }
    EXPECT_TRUE(found) << host.captions[i];
  }
}

// A row's tooltip gives the size of its market's data, measured on the
// worker the first time and kept until it is stale.
TEST_F(MarketMovesTest, ARowsTooltipSaysTheSizeOfItsData) {
  open(market_document("A B", sections_abcdx()));
  put("DATA/A/x.dat", "12345");
  put("DATA/A/day/y.dat", "67");
  window->lists().add(kInUseList, "no code");
  const int a = row_of(kInUseList, "A");
  const int b = row_of(kInUseList, "B");
  EXPECT_EQ(window->row_tooltip(kInUseList, a), messages::data_size_measuring());
  EXPECT_EQ(window->row_tooltip(kInUseList, b), messages::data_size_measuring());
  ASSERT_TRUE(host.run_until([&] { return host.tooltip_refreshes == 2; }));
  EXPECT_EQ(window->row_tooltip(kInUseList, a), messages::data_size(platform::TreeSize{7, 2, 1}));
  EXPECT_EQ(window->row_tooltip(kInUseList, b),
            messages::data_size(std::make_error_code(std::errc::no_such_file_or_directory)));
  EXPECT_EQ(window->row_tooltip(kInUseList, 2), "") << "a row that names no market has no tooltip";
  EXPECT_EQ(window->row_tooltip(kInUseList, 3), "");
  // Asked again soon: what is known shows, nothing is measured again.
  put("DATA/A/z.dat", "0");
  EXPECT_EQ(window->row_tooltip(kInUseList, a), messages::data_size(platform::TreeSize{7, 2, 1}));
  EXPECT_EQ(host.run_posted(), 0);
  // Later, the last size shows while the folder is measured again.
  const auto later = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  window->set_clock([later] { return later; });
  EXPECT_EQ(window->row_tooltip(kInUseList, a), messages::data_size(platform::TreeSize{7, 2, 1}));
  ASSERT_TRUE(host.run_until([&] { return host.tooltip_refreshes == 3; }));
  EXPECT_EQ(window->row_tooltip(kInUseList, a), messages::data_size(platform::TreeSize{8, 3, 1}));
  EXPECT_EQ(host.failures, Rows{});
  // A code that names no folder of its own has no data a purge would delete.
  open(market_document("", section("..", "坏")));
  EXPECT_EQ(window->row_tooltip(kTrimmedList, 0),
            messages::data_size(std::make_error_code(std::errc::no_such_file_or_directory)));
}

// The pointer coming onto a row has its market's data measured: its tooltip,
// asked for a moment later, says the size at once.
TEST_F(MarketMovesTest, ThePointerOntoARowHasItsSizeMeasuredForTheTooltip) {
  open(market_document("A B", sections_abcdx()));
  put("DATA/A/x.dat", "12345");
  window->lists().add(kInUseList, "no code");
  window->on_pointer_over_row(kInUseList, -1);
  window->on_pointer_over_row(kInUseList, 2);  // names no market
  window->on_pointer_over_row(kInUseList, row_of(kInUseList, "A"));
  EXPECT_FALSE(window->size_known(kInUseList, row_of(kInUseList, "A")));
  ASSERT_TRUE(host.run_until([&] { return host.tooltip_refreshes == 1; }));
  EXPECT_TRUE(window->size_known(kInUseList, row_of(kInUseList, "A")));
  EXPECT_EQ(window->row_tooltip(kInUseList, row_of(kInUseList, "A")), messages::data_size(platform::TreeSize{5, 1, 0}));
  // Known, it is not measured again for the pointer coming back.
  window->on_pointer_over_row(kInUseList, row_of(kInUseList, "A"));
  EXPECT_EQ(host.run_posted(), 0);
  EXPECT_EQ(host.tooltip_refreshes, 1);
}

// A data folder holding a folder that cannot be read is measured in part:
// the tooltip says the size is a floor, and a purge of it counts towards no
// total, which what could not be read would run past.
TEST_F(MarketMovesTest, AFolderMeasuredInPartSaysSoAndGivesThePurgeNoTotal) {
  open(market_document("A B", sections_abcdx()));
  put("DATA/A/x.dat", std::string(3072, 'x'));
  put("DATA/A/locked/y.dat", "yy");
  const testing_support::Unreadable locked(data_path("A") / "locked");
  const int a = row_of(kInUseList, "A");
  EXPECT_EQ(window->row_tooltip(kInUseList, a), messages::data_size_measuring());
  ASSERT_TRUE(host.run_until([&] { return host.tooltip_refreshes == 1; }));
  EXPECT_EQ(window->row_tooltip(kInUseList, a), testing_support::cp936("本地数据至少 3.0 KB；有 1 个文件夹无法读取"));
  host.captions.clear();
  double_click(kInUseList, a);
  ASSERT_GE(host.captions.size(), 2u);
  EXPECT_EQ(host.captions[1], messages::purge_caption("A", 0, std::nullopt, false));
}

// With the size of the folder measured for its tooltip, the purge counts
// towards a total; afterwards the caption says what it freed, until the next
// action, and the folder is measured again.
TEST_F(MarketMovesTest, APurgeOfAMeasuredFolderCountsTowardsItsTotalAndSaysWhatItFreed) {
  open(market_document("A B", sections_abcdx()));
  for (int i = 0; i < 5000; ++i) put("DATA/A/d" + std::to_string(i % 40) + "/" + std::to_string(i), "xy");
  const int a = row_of(kInUseList, "A");
  EXPECT_EQ(window->row_tooltip(kInUseList, a), messages::data_size_measuring());
  ASSERT_TRUE(host.run_until([&] { return host.tooltip_refreshes == 1; }));
  const std::uint64_t total = 5000 + 40 + 1;
  host.captions.clear();
  double_click(kInUseList, a);
  EXPECT_FALSE(fs::exists(data_path("A")));
  ASSERT_GE(host.captions.size(), 3u);
  EXPECT_EQ(host.captions[1], messages::purge_caption("A", 0, total, false));
  for (std::size_t i = 2; i + 1 < host.captions.size(); ++i) {
    bool found = false;
    for (std::uint64_t n = 1; n <= total && !found; ++n)
      found = host.captions[i] == messages::purge_caption("A", n, total, false);
    EXPECT_TRUE(found) << host.captions[i];
  }
  platform::RemoveOutcome all;
  all.removed = total;
  all.bytes = 10000;
  EXPECT_EQ(host.caption, messages::purged_caption("A", all));
  EXPECT_EQ(host.failures, Rows{});
  // Pointed at again, the row is measured anew.
  const int trimmed = row_of(kTrimmedList, "A");
  EXPECT_EQ(window->row_tooltip(kTrimmedList, trimmed), messages::data_size_measuring());
  ASSERT_TRUE(host.run_until([&] { return host.tooltip_refreshes == 2; }));
  EXPECT_EQ(window->row_tooltip(kTrimmedList, trimmed),
            messages::data_size(std::make_error_code(std::errc::no_such_file_or_directory)));
  // The next action takes the word of the purge out of the caption.
  host.click(kPurgeBox);
  window->on_check_box_clicked(kPurgeBox);
  EXPECT_EQ(host.caption, "Tarnwick");
}

// A market whose code stands only inside a longer code is not in use: it is
// restored whole, and trimmed again without the longer code being cut.
TEST_F(MarketMovesTest, AMarketInsideALongerCodeMovesWithoutCuttingIt) {
  const std::string sections = section("AB", "甲") + section("BC", "乙");
  open(market_document("AB ABC", sections));
  put_data_folder("BC");
  ASSERT_EQ(rows(kTrimmedList), Rows{item("乙", "BC")});
  double_click(kTrimmedList, 0);
  EXPECT_EQ(on_disk(), market_document("AB ABC BC", sections));
  double_click(kInUseList, row_of(kInUseList, "BC"));
  EXPECT_EQ(on_disk(), market_document("AB ABC", sections));
  EXPECT_FALSE(fs::exists(data_path("BC")));
  EXPECT_EQ(host.failures, Rows{});
}

// A row moves its market by the code its section gives it, whatever its
// display name holds (a space at its end, a run of a hundred spaces), and
// the disk shows each move.
TEST_F(MarketMovesTest, ARowMovesByTheCodeItsSectionGives) {
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"a name ending in a space", "上证 "},
      {"a name holding a hundred spaces", "上" + std::string(100, ' ') + "证"},
      {"an empty name", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sections = section("SH", c.name) + section("SZ", "深证");
    open(market_document("SH SZ", sections));
    double_click(kInUseList, 0);
    EXPECT_EQ(on_disk(), market_document("SZ", sections));
    EXPECT_EQ(rows(kTrimmedList), Rows{item(c.name, "SH")});
    double_click(kTrimmedList, 0);
    EXPECT_EQ(on_disk(), market_document("SZ SH", sections));
    EXPECT_EQ(host.failures, Rows{});
  }
}

// A code that cannot stand in the markets list as one whole code would end
// the entry early or stand for other markets: the row stays, the document is
// not touched, and the code is named.
TEST_F(MarketMovesTest, ACodeThatCannotBeWrittenIsRefusedAndTold) {
  const struct {
    const char* what;
    std::string code;
    app::ListBox list;
  } cases[] = {
      {"a restore of a code holding <", "A<B", kTrimmedList},
      {"a restore of a code holding &", "A&amp;B", kTrimmedList},
      {"a trim of a code holding a space", "A B", kInUseList},
      {"a trim of a code beginning with a space", " SH", kInUseList},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sections = section(c.code, "坏") + section("SZ", "深证");
    const std::string document = market_document(c.list == kInUseList ? c.code + " SZ" : "SZ", sections);
    open(document);
    put_data_folder("SZ");
    host.failures.clear();
    const Rows in_use = rows(kInUseList);
    const Rows trimmed = rows(kTrimmedList);
    double_click(c.list, 0);
    EXPECT_EQ(rows(kInUseList), in_use);
    EXPECT_EQ(rows(kTrimmedList), trimmed);
    EXPECT_EQ(on_disk(), document);
    EXPECT_EQ(host.failures, Rows{messages::unwritable_code(c.code)});
    EXPECT_TRUE(fs::exists(data_path("SZ/day/1.dat")));
  }
}

TEST_F(MarketMovesTest, EmptyDisplayNameMovesNormally) {
  open(market_document("A", "<section name=\"A\"></section>" + section("B", "乙")));
  ASSERT_EQ(rows(kInUseList), Rows{item("", "A")});
  double_click(kInUseList, 0);
  EXPECT_EQ(window->session().document().markets_list().text(), "");
}

TEST_F(MarketMovesTest, DoubleClickWithoutSelectionDoesNothing) {
  const std::string document = market_document("A", sections_abcdx());
  open(document);
  const Rows in_use = rows(kInUseList);
  const Rows trimmed = rows(kTrimmedList);
  window->trim_market();
  window->restore_market();
  EXPECT_EQ(rows(kInUseList), in_use);
  EXPECT_EQ(rows(kTrimmedList), trimmed);
  EXPECT_EQ(on_disk(), document);
}

TEST_F(MarketMovesTest, HyphenatedMarketCanBeTrimmedAndRestoredWithinARun) {
  open(market_document("F", section("F", "外汇-即期") + section("A", "甲")));
  double_click(kInUseList, 0);
  EXPECT_EQ(rows(kTrimmedList).back(), item("外汇-即期", "F"));
  double_click(kTrimmedList, window->lists().count(kTrimmedList) - 1);
  EXPECT_EQ(window->session().document().markets_list().text(), "F");
  // While trimmed, the next start lists it nowhere.
  double_click(kInUseList, row_of(kInUseList, "F"));
  hostcfg::MarketConfig next{hostcfg::HostFolder(host_root_)};
  const auto rows_now = std::get<hostcfg::MarketRows>(next.load_markets());
  EXPECT_EQ(rows_now.texts(rows_now.in_use), Rows{});
  EXPECT_EQ(rows_now.texts(rows_now.trimmed), Rows{item("甲", "A")});
}

TEST_F(MarketMovesTest, HostileCodesRemoveNothing) {
  open(market_document("A", sections_abcdx()));
  put_data_folder("A");
  put("keep.txt", "k");
  put("DATA/keep.txt", "k");
  for (const char* code :
       {"..", ".", "..\\..", "A\\..\\..", "A/../..", "SH ", "A.", " ", "NUL", "C:\\", "\x81\x5C..", "A\\"}) {
    SCOPED_TRACE(code);
    window->lists().add(kInUseList, item("x", code));
    double_click(kInUseList, window->lists().count(kInUseList) - 1);
    EXPECT_TRUE(fs::exists(root_ / "keep.txt"));
    EXPECT_TRUE(fs::exists(root_ / "DATA/keep.txt"));
    EXPECT_TRUE(fs::exists(data_path("A/day/1.dat")));
    EXPECT_TRUE(fs::exists(market_path()));
  }
}

}  // namespace
}  // namespace app
