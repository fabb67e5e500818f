// The window on a folder that holds no document it can work on: what it says,
// the folder picker it offers, the folder it takes, and the reloads (F5, and
// coming back to the window) of a document that could not be read.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "hostcfg/im_switch.h"
#include "messages/messages.h"
#include "platform/settings.h"
#include "support/fake_host.h"
#include "support/host_fixture.h"
#include "support/market_xml.h"
#include "support/unwritable.h"

namespace app {
namespace {

using hostcfg::Code;
using testing_support::item;
using testing_support::read_bytes;
using Rows = std::vector<std::string>;
namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::string two_markets(std::string_view markets = "SH") {
  return testing_support::market_document(
      markets, testing_support::section("SH", "上海") + testing_support::section("HK", "香港"));
}

const std::string kButtons = std::string(messages::pick_folder_button()) + "|" + std::string(messages::cancel_button());

class FolderTest : public testing_support::HostFolderTest {
 protected:
  // A terminal's folder beside the folder the window starts on.
  fs::path terminal() const { return root_ / "terminal"; }
  void put_terminal(std::string_view document = two_markets()) {
    testing_support::write_bytes(terminal() / "cfg/system/simpleconfig/Market.xml", document);
    testing_support::write_bytes(terminal() / "cfg/system/dzh_main/dzhmain.ds", hostcfg::kOneLineScript);
  }
  textops::Text shown(const fs::path& folder) const {
    return platform::display_path(testing_support::host_path(folder));
  }
  Rows rows(const MainWindow& window, ListBox list) {
    Rows out;
    auto& lists = const_cast<MainWindow&>(window).lists();
    for (int i = 0; i < lists.count(list); ++i) out.push_back(lists.row(list, i));
    return out;
  }
  testing_support::FakeHost host;
};

// Each way a folder fails is named, with the folder, in a question that
// offers the picker; the caption is the failure caption whenever nothing
// could be listed.
TEST_F(FolderTest, AFolderWithoutAUsableDocumentIsNamedWithWhy) {
  const struct {
    const char* what;
    std::function<void()> lay_out;
    std::optional<Code> cause;  // nullopt: the markets show, without a markets entry
  } cases[] = {
      {"no document", [] {}, Code::no_document},
      {"an empty document", [this] { put_market_document(""); }, Code::document_empty},
      {"no market in it", [this] { put_market_document("<config><section name=\"system\"></section></config>"); },
       Code::document_incomplete},
      {"a folder in its place", [this] { fs::create_directories(market_path()); }, Code::document_unreadable},
      {"no markets entry",
       [this] {
         put_market_document("<config><section name=\"system\"></section>" + testing_support::section("SH", "上海") +
                             "</config>");
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "cfg");
    c.lay_out();
    testing_support::FakeHost host;
    MainWindow window(host, host_root_);
    window.fill_main_window();
    EXPECT_EQ(host.questions, Rows{}) << "told once the window runs";
    host.run_posted();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.buttons, Rows{kButtons});
    EXPECT_NE(host.questions[0].find(shown(root_)), std::string::npos) << "the folder tried is named";
    if (c.cause) {
      EXPECT_EQ(host.caption, messages::failure_caption());
      EXPECT_EQ(window.lists().count(kInUseList) + window.lists().count(kTrimmedList), 0);
      const auto loaded = hostcfg::MarketConfig(hostcfg::HostFolder(host_root_)).load_document();
      ASSERT_FALSE(loaded.ok());
      EXPECT_EQ(loaded.code, *c.cause);
      EXPECT_EQ(host.questions[0], messages::folder_unusable(shown(root_), loaded));
    } else {
      EXPECT_EQ(host.caption, "Tarnwick");
      EXPECT_EQ(rows(window, kTrimmedList), Rows{item("上海", "SH")});
      EXPECT_EQ(host.questions[0], messages::folder_without_markets_entry(shown(root_)));
    }
    EXPECT_EQ(host.picker_titles, Rows{}) << "declined: no picker";
  }
}

// A folder picked is opened as a start opens one, but only taken when it is
// a terminal's: else the user is told why and asked again.
TEST_F(FolderTest, APickedFolderIsCheckedBeforeItIsTaken) {
  put_terminal();
  fs::create_directories(root_ / "elsewhere");
  MainWindow window(host, host_root_);
  window.fill_main_window();
  host.answers = {true, true};
  host.picks = {utf8(root_ / "elsewhere"), utf8(terminal())};
  host.run_posted();
  ASSERT_EQ(host.questions.size(), 2u);
  const auto elsewhere =
      hostcfg::MarketConfig(hostcfg::HostFolder(testing_support::host_path(root_ / "elsewhere"))).load_document();
  ASSERT_FALSE(elsewhere.ok());
  EXPECT_EQ(host.questions[1], messages::folder_unusable(shown(root_ / "elsewhere"), elsewhere));
  EXPECT_EQ(host.picker_titles.size(), 2u);
  EXPECT_EQ(host.picker_titles[0],
            messages::choose_terminal_folder() + "|" + std::string(messages::choose_this_folder()));
  // Each picker opens where the last look was.
  EXPECT_EQ(host.picker_starts, (Rows{utf8(root_), utf8(root_ / "elsewhere")}));
  // Taken as a start takes it: lists, caption, 禁止即时通讯.
  EXPECT_EQ(window.session().folder().directory(), testing_support::host_path(terminal()));
  EXPECT_EQ(rows(window, kInUseList), Rows{item("上海", "SH")});
  EXPECT_EQ(rows(window, kTrimmedList), Rows{item("香港", "HK")});
  EXPECT_EQ(host.caption, "Tarnwick");
  EXPECT_TRUE(host.is_checked(kImOffBox)) << "the terminal's script has no IM line";
  EXPECT_TRUE(testing_support::entries_of(root_ / "elsewhere").empty()) << "nothing was written where it looked";
  // And the moves work on it.
  host.set_checked(kPurgeBox, false);
  window.lists().user_selected(kTrimmedList, 0);
  window.on_list_double_clicked(kTrimmedList);
  EXPECT_EQ(read_bytes(terminal() / "cfg/system/simpleconfig/Market.xml"), two_markets("SH HK"));
  EXPECT_EQ(host.failures, Rows{});
}

// The folder picked is remembered, for this user; one refused is not. The
// next start of a program whose folder holds no terminal opens it without a
// word asked, and so does the start of one unzipped one folder too deep,
// inside a terminal's folder; the caption says where the folder came from,
// until the next action.
TEST_F(FolderTest, APickedFolderIsRememberedAndTheNextStartOpensIt) {
  put_terminal();
  fs::create_directories(root_ / "elsewhere");
  {
    testing_support::FakeHost refused;
    MainWindow window(refused, host_root_);
    window.fill_main_window();
    refused.answers = {true};
    refused.picks = {utf8(root_ / "elsewhere")};
    refused.run_posted();
    EXPECT_EQ(refused.picker_titles.size(), 1u);
  }
  EXPECT_EQ(platform::remembered_folder(), std::nullopt) << "a folder refused is not remembered";
  {
    MainWindow window(host, host_root_);
    window.fill_main_window();
    host.answers = {true, true};
    host.picks = {utf8(root_ / "elsewhere"), utf8(terminal())};
    host.run_posted();
    ASSERT_EQ(window.session().folder().directory(), testing_support::host_path(terminal()));
  }
  EXPECT_EQ(platform::remembered_folder(), utf8(terminal()));
  const struct {
    const char* what;
    fs::path own;
    textops::Text caption;
  } starts[] = {
      {"in a folder that holds no terminal", root_ / "elsewhere",
       messages::remembered_folder_caption(shown(terminal()))},
      {"one folder too deep", terminal() / "Tarnwick-1.0.0-win64", messages::parent_folder_caption(shown(terminal()))},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.what);
    fs::create_directories(start.own);
    testing_support::FakeHost again;
    MainWindow window(again,
                      hostcfg::choose_folder({.named = std::nullopt, .window = true},
                                             {testing_support::host_path(start.own), testing_support::host_path(root_),
                                              platform::remembered_folder()}));
    window.fill_main_window();
    again.run_posted();
    EXPECT_EQ(again.questions, Rows{}) << "nothing is asked";
    EXPECT_EQ(window.session().folder().directory(), testing_support::host_path(terminal()));
    EXPECT_EQ(rows(window, kInUseList), Rows{item("上海", "SH")});
    EXPECT_EQ(again.caption, start.caption);
    again.click(kPurgeBox);
    window.on_check_box_clicked(kPurgeBox);
    EXPECT_EQ(again.caption, "Tarnwick") << "until the next action";
  }
}

// A program installed away from any terminal asks for one before its window
// shows: a folder picked is checked, told and asked again when it is no
// terminal's, and taken when it is; giving up opens nothing.
TEST_F(FolderTest, PickingFirstChecksTheFolderBeforeTheWindowShows) {
  put_terminal();
  fs::create_directories(root_ / "elsewhere");
  MainWindow window(host, host_root_);
  host.picks = {utf8(root_ / "elsewhere"), utf8(terminal())};
  host.answers = {true};
  ASSERT_TRUE(window.pick_first());
  const auto elsewhere =
      hostcfg::MarketConfig(hostcfg::HostFolder(testing_support::host_path(root_ / "elsewhere"))).load_document();
  EXPECT_EQ(host.questions, Rows{messages::folder_unusable(shown(root_ / "elsewhere"), elsewhere)});
  EXPECT_EQ(host.picker_starts, (Rows{"", utf8(root_ / "elsewhere")}));
  window.fill_main_window();
  EXPECT_EQ(window.session().folder().directory(), testing_support::host_path(terminal()));
  EXPECT_EQ(rows(window, kInUseList), Rows{item("上海", "SH")});
  EXPECT_EQ(host.caption, "Tarnwick");

  for (const bool answer_again : {false, true}) {
    SCOPED_TRACE(answer_again ? "the picker cancelled" : "the question declined");
    testing_support::FakeHost gives_up;
    MainWindow nowhere(gives_up, host_root_);
    gives_up.picks = {utf8(root_ / "elsewhere")};
    gives_up.answers = {answer_again};
    EXPECT_FALSE(nowhere.pick_first());
    EXPECT_EQ(gives_up.picker_titles.size(), answer_again ? 2u : 1u);
  }
}

TEST_F(FolderTest, CancelLeavesTheWindowAsItIs) {
  put_terminal();
  for (const bool open_picker : {false, true}) {
    SCOPED_TRACE(open_picker ? "the picker cancelled" : "the question declined");
    testing_support::FakeHost host;
    MainWindow window(host, host_root_);
    window.fill_main_window();
    host.answers = {open_picker};
    host.run_posted();
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.picker_titles.size(), open_picker ? 1u : 0u);
    EXPECT_EQ(window.session().folder().directory(), host_root_);
    EXPECT_EQ(host.caption, messages::failure_caption());
    EXPECT_EQ(window.lists().count(kInUseList), 0);
  }
}

// A terminal's folder under a name code page 936 cannot write is refused with
// that reason, never as a folder without a document.
TEST_F(FolderTest, AFolderNameCodePage936CannotWriteIsRefusedWithThatReason) {
  const fs::path korean = root_ / fs::path(u8"\uD55C\uAD6D\uD130\uBBF8\uB110");  // 한국터미널
  testing_support::write_bytes(korean / "cfg/system/simpleconfig/Market.xml", two_markets());
  MainWindow window(host, host_root_);
  window.fill_main_window();
  host.answers = {true};
  host.picks = {utf8(korean)};
  host.run_posted();
  ASSERT_EQ(host.questions.size(), 2u);
  const textops::Text named = textops::utf8_to_cp936_for_display(utf8(korean));
  EXPECT_EQ(host.questions[1], messages::folder_name_unspellable(named));
  EXPECT_NE(host.questions[1].find("<U+D55C>"), std::string::npos) << "the characters are named";
  EXPECT_EQ(window.session().folder().directory(), host_root_);

  // Started there (the program lies in it): the same reason, and nothing read.
  testing_support::FakeHost started;
  MainWindow there(started, StartFolder::unspellable(utf8(korean)));
  there.fill_main_window();
  started.run_posted();
  EXPECT_EQ(started.caption, messages::failure_caption());
  EXPECT_TRUE(started.unknown[1]) << "no script could be read there";
  EXPECT_EQ(started.failures, Rows{});
  EXPECT_EQ(started.questions, Rows{messages::folder_name_unspellable(named)});
}

// Held by another program or not readable by this user: the reason is told
// with the caption, and the document is loaded when F5 asks for it, or when
// the user comes back to the window once it can be read; nothing is written.
TEST_F(FolderTest, AnUnreadableDocumentIsToldAndLoadedOnceItCanBeRead) {
  put_market_document(two_markets());
  put_script(hostcfg::kTwoLineScript);
  auto held = std::make_unique<testing_support::Unreadable>(market_path());
  MainWindow window(host, host_root_);
  window.fill_main_window();
  window.on_first_paint();
  host.run_posted();
  EXPECT_EQ(host.caption, messages::failure_caption());
  ASSERT_EQ(host.questions.size(), 1u);
  const hostcfg::Outcome why = hostcfg::MarketConfig(hostcfg::HostFolder(host_root_)).load_document();
  EXPECT_TRUE(hostcfg::readable_later(why)) << static_cast<int>(why.code) << " " << why.reason.message();
  EXPECT_EQ(host.questions[0], messages::folder_unusable(shown(root_), why));
  EXPECT_NE(host.questions[0].find("F5"), std::string::npos);

  // Still unreadable: coming back changes nothing and asks nothing; F5 tells again.
  window.on_activated();
  EXPECT_EQ(host.questions.size(), 1u);
  window.on_reload_requested();
  EXPECT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(host.caption, messages::failure_caption());

  held.reset();
  window.on_activated();
  EXPECT_EQ(host.caption, "Tarnwick");
  EXPECT_EQ(rows(window, kInUseList), Rows{item("上海", "SH")});
  EXPECT_FALSE(host.is_checked(kImOffBox)) << "the script holds the IM line";
  host.run_posted();
  EXPECT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(host.failures, Rows{});
  EXPECT_EQ(read_bytes(market_path()), two_markets());
}

// F5 loads the folder afresh: lists, caption and 禁止即时通讯 show what the
// files hold now, nothing is written, and input while a purge runs is dropped.
TEST_F(FolderTest, F5LoadsTheFolderAgainAsAStartWould) {
  put_market_document(two_markets());
  put_script(hostcfg::kTwoLineScript);
  MainWindow window(host, host_root_);
  window.fill_main_window();
  ASSERT_FALSE(host.is_checked(kImOffBox));
  // The terminal changed both files meanwhile.
  put_market_document(two_markets("HK"));
  put_script(hostcfg::kOneLineScript);
  window.lists().user_selected(kInUseList, 0);
  window.on_reload_requested();
  EXPECT_EQ(rows(window, kInUseList), Rows{item("香港", "HK")});
  EXPECT_EQ(rows(window, kTrimmedList), Rows{item("上海", "SH")});
  EXPECT_EQ(window.lists().selected(kInUseList), -1);
  EXPECT_TRUE(host.is_checked(kImOffBox));
  EXPECT_EQ(host.caption, "Tarnwick");
  EXPECT_EQ(read_bytes(market_path()), two_markets("HK"));
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kOneLineScript);
  EXPECT_EQ(host.questions, Rows{});

  // Gone meanwhile: F5 shows the folder as a start on it would, and says why.
  fs::remove(market_path());
  window.on_reload_requested();
  EXPECT_EQ(host.caption, messages::failure_caption());
  EXPECT_EQ(window.lists().count(kInUseList) + window.lists().count(kTrimmedList), 0);
  EXPECT_EQ(host.questions.size(), 1u);
}

TEST_F(FolderTest, F5WhileAPurgeRunsDoesNothing) {
  put_market_document(two_markets("SH HK"));
  for (int i = 0; i < 3000; ++i) put("DATA/SH/d" + std::to_string(i % 30) + "/" + std::to_string(i), "x");
  MainWindow window(host, host_root_);
  window.fill_main_window();
  window.lists().user_selected(kInUseList, 0);
  window.on_list_double_clicked(kInUseList);
  ASSERT_TRUE(window.busy());
  put_market_document(two_markets("HK SH"));
  window.on_reload_requested();
  EXPECT_EQ(rows(window, kInUseList), Rows{item("香港", "HK")});
  ASSERT_TRUE(host.run_until([&] { return !window.busy(); }));
  EXPECT_EQ(rows(window, kInUseList), Rows{item("香港", "HK")});
}

}  // namespace
}  // namespace app
