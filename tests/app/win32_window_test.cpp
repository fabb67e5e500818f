// The Win32 window driven with window messages, as a user's mouse and keys
// would send them, and checked by its controls and the bytes on disk.
#include <windows.h>
#include <windowsx.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/win32/win32_window.h"
#include "hostcfg/im_switch.h"
#include "hostcfg/market_document.h"
#include "messages/messages.h"
#include "platform/files.h"
#include "support/controls_contract.h"
#include "support/host_fixture.h"
#include "support/market_xml.h"
#include "support/stand_in_win32.h"
#include "support/unwritable.h"
#include "textops/wide.h"

namespace app::win32 {
namespace {

using app::CheckBox;
using app::ListBox;
using testing_support::cp936;
using testing_support::item;
using testing_support::read_bytes;
namespace fs = std::filesystem;

std::string sections() {
  return testing_support::section("SH", "上海") + testing_support::section("SZ", "深圳") +
         testing_support::section("HK", "香港");
}

// Dispatches everything queued, through the window's own key handling.
void pump(Win32MainWindow& window) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    if (window.pre_translate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Pumps messages until the window has carried out its move, a purge on the
// worker included; false after a minute.
bool wait_idle(Win32MainWindow& window) {
  for (int i = 0; i < 60000 && window.logic().busy(); ++i) {
    pump(window);
    Sleep(1);
  }
  pump(window);
  return !window.logic().busy();
}

// How many files the purge tests make; TARNWICK_PURGE_FILES asks for more,
// to measure how long the UI thread is ever blocked.
int purge_files() {
  char asked[32];
  const DWORD n = GetEnvironmentVariableA("TARNWICK_PURGE_FILES", asked, sizeof(asked));
  return n > 0 && n < sizeof(asked) ? std::atoi(asked) : 3000;
}

// A timer of the message loop: it fires while a purge runs, and the longest
// gap between two ticks is the longest the UI thread was blocked.
struct Ticker {
  static inline Win32MainWindow* window = nullptr;
  static inline int ticks_while_busy = 0;
  static inline DWORD last = 0;
  static inline DWORD longest_gap = 0;
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD now) {
    if (window && window->logic().busy()) {
      ++ticks_while_busy;
      longest_gap = std::max(longest_gap, now - last);
    }
    last = now;
  }
};

// The text of control `id` of `dialog`.
std::wstring item_text(HWND dialog, int id) {
  wchar_t text[2048] = L"";
  GetDlgItemTextW(dialog, id, text, 2048);
  return text;
}

// A message box of this thread (its text is control 0xFFFF), or the system's
// folder picker (its file name box is control 1152), when one is open.
HWND open_dialog(bool picker) {
  struct Look {
    bool picker;
    HWND found = nullptr;
  } look{picker};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto& look = *reinterpret_cast<Look*>(param);
        wchar_t cls[16];
        GetClassNameW(hwnd, cls, 16);
        if (std::wstring(cls) != L"#32770" || !GetDlgItem(hwnd, look.picker ? 1152 : 0xFFFF)) return TRUE;
        look.found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&look));
  return look.found;
}

// Answers the next message box of this thread with `button`, keeping its
// text and the texts of its buttons.
struct MessageAnswer {
  static inline std::wstring text, ok_text, cancel_text;
  static inline bool seen = false;
  static inline int button = IDOK;
  static BOOL CALLBACK find(HWND, LPARAM) {
    HWND hwnd = open_dialog(false);
    if (!hwnd) return TRUE;
    text = item_text(hwnd, 0xFFFF);
    ok_text = item_text(hwnd, IDOK);
    cancel_text = item_text(hwnd, IDCANCEL);
    seen = true;
    PostMessageW(hwnd, WM_COMMAND, button, 0);
    return FALSE;
  }
  static void CALLBACK poll(HWND, UINT, UINT_PTR, DWORD) {
    if (!seen) find(nullptr, 0);
  }
};

// Answers the questions and folder pickers the window opens, in turn: each
// question with the button of its step, each picker with the folder of its
// step (empty: cancelled). What each showed is kept.
struct DialogScript {
  struct Step {
    int button = IDOK;  // for a question
    fs::path folder;    // for a picker
  };
  static inline std::vector<Step> questions, pickers;
  static inline std::vector<std::wstring> asked;                                 // each question's text
  static inline std::vector<std::pair<std::wstring, std::wstring>> picked_with;  // each picker's title and OK
  static void CALLBACK poll(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = open_dialog(false); box && asked.size() < questions.size()) {
      asked.push_back(item_text(box, 0xFFFF));
      PostMessageW(box, WM_COMMAND, questions[asked.size() - 1].button, 0);
    } else if (HWND picker = open_dialog(true); picker && picked_with.size() < pickers.size()) {
      wchar_t title[256] = L"";
      GetWindowTextW(picker, title, 256);
      picked_with.emplace_back(title, item_text(picker, IDOK));
      const fs::path& folder = pickers[picked_with.size() - 1].folder;
      if (folder.empty()) return (void)PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
      SetDlgItemTextW(picker, 1152, folder.wstring().c_str());
      PostMessageW(picker, WM_COMMAND, IDOK, 0);
    }
  }
  static void reset(std::vector<Step> q, std::vector<Step> p) {
    questions = std::move(q);
    pickers = std::move(p);
    asked.clear();
    picked_with.clear();
  }
};

// Sets or clears the modifier keys as GetKeyState sees them.
void hold_modifiers(bool ctrl, bool shift, bool alt) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_MENU] = alt ? 0x80 : 0;
  SetKeyboardState(keys);
}

class Win32WindowTest : public testing_support::HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    put_market_document(testing_support::market_document("SH SZ", sections()));
    put_script(hostcfg::kTwoLineScript);
  }
  std::unique_ptr<Win32MainWindow> open() {
    // The window of a test before this one posted WM_QUIT as it went; a
    // message box would take that for its own end.
    MSG stale;
    while (PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE)) {
    }
    auto window = std::make_unique<Win32MainWindow>(host_root_);
    if (!window->create(GetModuleHandleW(nullptr))) return nullptr;
    window->fill();
    window->show();
    pump(*window);
    return window;
  }
  // open(), answering the first message box the window shows (for up to five
  // seconds) with `button`; MessageAnswer keeps its text.
  std::unique_ptr<Win32MainWindow> open_answering_a_message(int button = IDOK) {
    MessageAnswer::seen = false;
    MessageAnswer::button = button;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, MessageAnswer::poll);
    auto window = open();
    for (int i = 0; window && i < 5000 && !MessageAnswer::seen; ++i) {
      pump(*window);
      Sleep(1);
    }
    KillTimer(nullptr, timer);
    return window;
  }
  // Press, release and double-click at row `row`, as the list box receives a
  // real double-click; it notifies LBN_DBLCLK itself.
  static void double_click_row(HWND list, int row) {
    RECT r;
    ListBox_GetItemRect(list, row, &r);
    double_click_at(list, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  static void double_click_at(HWND list, LPARAM at) {
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
  }
};

TEST_F(Win32WindowTest, OpensCentredFilledAndFixed) {
  auto window = open();
  ASSERT_TRUE(window);
  RECT outer;
  GetWindowRect(window->hwnd(), &outer);
  EXPECT_EQ(outer.right - outer.left, 448);
  EXPECT_EQ(outer.bottom - outer.top, 254);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 448) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 254) / 2);
  const LONG style = GetWindowLongW(window->hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  wchar_t caption[64];
  GetWindowTextW(window->hwnd(), caption, 64);
  EXPECT_STREQ(caption, L"Tarnwick");

  struct {
    const char* name;
    RECT rect;
  } controls[] = {{"选择框2", {328, 10, 428, 30}}, {"选择框1", {112, 10, 212, 30}},  {"标签2", {232, 9, 312, 29}},
                  {"标签1", {16, 9, 96, 29}},      {"列表框2", {232, 31, 432, 211}}, {"列表框1", {16, 31, 216, 211}}};
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    HWND control = window->control(c.name);
    ASSERT_TRUE(control);
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, window->hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right - r.left, c.rect.right - c.rect.left);
    EXPECT_EQ(r.bottom - r.top, c.rect.bottom - c.rect.top);
  }
  EXPECT_EQ(ListBox_GetCount(window->control("列表框1")), 2);
  EXPECT_EQ(ListBox_GetCount(window->control("列表框2")), 1);
  EXPECT_EQ(window->logic().lists().row(ListBox::列表框1, 1), item("深圳", "SZ"));
  wchar_t row[256];
  ListBox_GetText(window->control("列表框1"), 0, row);
  EXPECT_EQ(std::wstring(row), L"\u4E0A\u6D77" + std::wstring(100, L' ') + L"SH");  // 上海
  EXPECT_FALSE(window->is_checked(CheckBox::选择框2));                              // the script holds the IM line
  EXPECT_TRUE(window->is_checked(CheckBox::选择框1));
  EXPECT_EQ(GetFocus(), window->control("列表框1"));
}

// The failure caption word for word; a question names the folder tried
// and why, its buttons in Chinese; declined, the window stays as it is.
TEST_F(Win32WindowTest, FailureCaptionWithEmptyLists) {
  fs::remove(market_path());
  auto window = open_answering_a_message(IDCANCEL);
  ASSERT_TRUE(window);
  const std::wstring failure = L"Orvalent-\u672C\u5DE5\u5177\u53EA\u80FD\u7528\u4E8E\u65B0\u91D1\u878D\u7EC8\u7AEF";
  wchar_t caption[64];
  GetWindowTextW(window->hwnd(), caption, 64);
  EXPECT_EQ(std::wstring(caption), failure);
  EXPECT_EQ(ListBox_GetCount(window->control("列表框1")), 0);
  EXPECT_EQ(ListBox_GetCount(window->control("列表框2")), 0);
  ASSERT_TRUE(MessageAnswer::seen);
  EXPECT_EQ(MessageAnswer::text, textops::win32::cp936_to_wide_for_display(messages::folder_unusable(
                                     platform::display_path(host_root_),
                                     hostcfg::MarketConfig(hostcfg::HostFolder(host_root_)).load_document())));
  EXPECT_NE(MessageAnswer::text.find(L"cfg\\system\\simpleconfig\\Market.xml"), std::wstring::npos);
  EXPECT_EQ(MessageAnswer::ok_text, L"\u9009\u62E9\u6587\u4EF6\u5939\u2026");  // 选择文件夹…
  EXPECT_EQ(MessageAnswer::cancel_text, L"\u53D6\u6D88");                      // 取消
  pump(*window);
  GetWindowTextW(window->hwnd(), caption, 64);
  EXPECT_EQ(std::wstring(caption), failure);
}

// The question's button opens the system's folder picker, titled and
// labelled in Chinese; a folder that is no terminal's is refused with its
// reason, and the terminal's is loaded as a start loads one.
TEST_F(Win32WindowTest, AWrongFolderOffersThePickerAndLoadsTheFolderPicked) {
  fs::remove(market_path());
  const fs::path picked = root_ / "picked";
  testing_support::write_bytes(picked / "cfg/system/simpleconfig/Market.xml",
                               testing_support::market_document("SZ HK", sections()));
  testing_support::write_bytes(picked / "cfg/system/dzh_main/dzhmain.ds", hostcfg::kOneLineScript);
  fs::create_directories(root_ / "empty");
  DialogScript::reset({{IDOK, {}}, {IDOK, {}}}, {{IDOK, root_ / "empty"}, {IDOK, picked}});
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, DialogScript::poll);
  auto window = open();
  ASSERT_TRUE(window);
  wchar_t caption[64] = L"";
  for (int i = 0; i < 10000 && std::wstring(caption) != L"Tarnwick"; ++i) {
    pump(*window);
    GetWindowTextW(window->hwnd(), caption, 64);
    Sleep(1);
  }
  KillTimer(nullptr, timer);
  EXPECT_EQ(std::wstring(caption), L"Tarnwick");
  ASSERT_EQ(DialogScript::asked.size(), 2u);
  ASSERT_EQ(DialogScript::picked_with.size(), 2u);
  EXPECT_EQ(DialogScript::picked_with[0].first,
            textops::win32::cp936_to_wide_for_display(messages::choose_terminal_folder()));
  EXPECT_EQ(DialogScript::picked_with[0].second, L"\u9009\u62E9\u8FD9\u4E2A\u6587\u4EF6\u5939");  // 选择这个文件夹
  EXPECT_NE(DialogScript::asked[1].find((root_ / "empty").wstring()), std::wstring::npos);
  EXPECT_EQ(ListBox_GetCount(window->control("列表框1")), 2);
  EXPECT_EQ(window->logic().lists().row(ListBox::列表框1, 0), item("深圳", "SZ"));
  EXPECT_TRUE(window->is_checked(CheckBox::选择框2));
  window->set_checked(CheckBox::选择框1, false);
  double_click_row(window->control("列表框1"), 0);
  EXPECT_EQ(read_bytes(picked / "cfg/system/simpleconfig/Market.xml"),
            testing_support::market_document("HK", sections()));
  EXPECT_FALSE(fs::exists(market_path()));
}

// The tooltip of the row under the pointer gives the size of its data, asked
// for as the tooltip shows (TTN_GETDISPINFO) and measured meanwhile.
TEST_F(Win32WindowTest, TheTooltipOfARowSaysTheSizeOfItsData) {
  testing_support::write_bytes(data_path("SH") / "day/1.dat", std::string(3000, 'x'));
  testing_support::write_bytes(data_path("SH") / "2.dat", "yy");
  auto window = open();
  ASSERT_TRUE(window);
  HWND tip = window->tooltip();
  ASSERT_TRUE(tip);
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  HWND in_use = window->control("列表框1");
  const auto shown_for = [&](int x, int y) {
    SendMessageW(in_use, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = tip;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(in_use);
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(window->hwnd(), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    return std::wstring(info.lpszText ? info.lpszText : L"");
  };
  RECT first;
  ListBox_GetItemRect(in_use, 0, &first);
  const int x = (first.left + first.right) / 2;
  const int y = (first.top + first.bottom) / 2;
  EXPECT_EQ(shown_for(x, y), textops::win32::cp936_to_wide_for_display(messages::data_size_measuring()));
  const std::wstring size = L"\u672C\u5730\u6570\u636E 2.9 KB\uFF0C2 \u4E2A\u6587\u4EF6";  // 本地数据 2.9 KB，2 个文件
  for (int i = 0; i < 5000 && shown_for(x, y) != size; ++i) {
    pump(*window);
    Sleep(1);
  }
  EXPECT_EQ(shown_for(x, y), size);
  // 深圳, the next row, has no data folder.
  const int next = y + (first.bottom - first.top);
  const std::wstring none = L"\u6CA1\u6709\u672C\u5730\u6570\u636E";  // 没有本地数据
  for (int i = 0; i < 5000 && shown_for(x, next) != none; ++i) {
    pump(*window);
    Sleep(1);
  }
  EXPECT_EQ(shown_for(x, next), none);
  EXPECT_EQ(shown_for(x, 170), L"") << "below the rows";
}

TEST_F(Win32WindowTest, DoubleClicksMoveRowsAndWriteTheDocument) {
  put_data_folder("SZ");
  auto window = open();
  ASSERT_TRUE(window);
  double_click_row(window->control("列表框1"), 1);  // 深圳
  ASSERT_TRUE(wait_idle(*window));
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SH", sections()));
  EXPECT_FALSE(fs::exists(data_path("SZ")));
  EXPECT_EQ(window->logic().lists().row(ListBox::列表框2, 1), item("深圳", "SZ"));
  EXPECT_EQ(window->logic().lists().selected(ListBox::列表框1), -1);
  double_click_row(window->control("列表框2"), 0);  // 香港
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SH HK", sections()));
  EXPECT_EQ(window->logic().lists().row(ListBox::列表框1, 1), item("香港", "HK"));
}

TEST_F(Win32WindowTest, DoubleClickBelowTheRowsMovesNothing) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND list = window->control("列表框1");
  ListBox_SetCurSel(list, 0);
  const std::string before = read_bytes(market_path());
  double_click_at(list, MAKELPARAM(50, 170));  // two rows: far below the last one
  EXPECT_EQ(ListBox_GetCount(list), 2);
  EXPECT_EQ(read_bytes(market_path()), before);
  double_click_row(list, 0);
  EXPECT_EQ(ListBox_GetCount(list), 1);
}

// The key-down lParam of Enter: scan code 0x1C, once; keypad Enter is the
// same key code with the extended-key bit.
constexpr LPARAM kEnter = 0x001C0001;
constexpr LPARAM kKeypadEnter = 0x011C0001;
constexpr LPARAM kRepeated = 1 << 30;  // the key was down before

// A key pressed and released on `target`, through the window's own key
// handling as the message loop runs it.
void press(Win32MainWindow& window, HWND target, WPARAM key, LPARAM down = kEnter) {
  PostMessageW(target, WM_KEYDOWN, key, down);
  PostMessageW(target, WM_KEYUP, key, down | 0xC0000000);
  pump(window);
}

void click_row(HWND list, int row) {
  RECT r;
  ListBox_GetItemRect(list, row, &r);
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
}

// Enter on the selected row moves it, as a double-click does; the focus stays
// in the list, on the row that took its place, so Enter again trims the next.
TEST_F(Win32WindowTest, EnterMovesTheSelectedRowAndKeepsTheFocusInItsPlace) {
  for (const LPARAM key : {kEnter, kKeypadEnter}) {
    SCOPED_TRACE(key == kEnter ? "enter" : "keypad enter");
    put_market_document(testing_support::market_document("SH SZ HK", sections()));
    put_data_folder("SZ");
    put_data_folder("HK");
    auto window = open();
    ASSERT_TRUE(window);
    HWND in_use = window->control("列表框1");
    HWND trimmed = window->control("列表框2");
    hold_modifiers(false, false, false);
    click_row(in_use, 1);
    press(*window, in_use, VK_RETURN, key);  // 深圳
    ASSERT_TRUE(wait_idle(*window));
    EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SH HK", sections()));
    EXPECT_FALSE(fs::exists(data_path("SZ")));
    EXPECT_EQ(window->logic().lists().row(ListBox::列表框2, 0), item("深圳", "SZ"));
    EXPECT_EQ(ListBox_GetCurSel(trimmed), 0);
    EXPECT_EQ(GetFocus(), in_use);
    EXPECT_EQ(ListBox_GetCurSel(in_use), 1);
    EXPECT_EQ(ListBox_GetCaretIndex(in_use), 1);
    EXPECT_EQ(window->logic().lists().selected(ListBox::列表框1), 1);
    // 香港 was the last row: 上海, the new last one, is next.
    press(*window, GetFocus(), VK_RETURN, key);
    ASSERT_TRUE(wait_idle(*window));
    EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SH", sections()));
    EXPECT_FALSE(fs::exists(data_path("HK")));
    EXPECT_EQ(ListBox_GetCurSel(in_use), 0);
    press(*window, GetFocus(), VK_RETURN, key);
    ASSERT_TRUE(wait_idle(*window));
    EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("", sections()));
    EXPECT_EQ(ListBox_GetCount(in_use), 0);
    EXPECT_EQ(window->logic().lists().selected(ListBox::列表框1), -1);
    EXPECT_EQ(GetFocus(), in_use);
    // The list is empty now: Enter there does nothing.
    press(*window, in_use, VK_RETURN, key);
    EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("", sections()));
    EXPECT_EQ(ListBox_GetCount(trimmed), 3);
    // And back, from the other list.
    SetFocus(trimmed);
    click_row(trimmed, 0);
    press(*window, trimmed, VK_RETURN, key);
    EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SZ", sections()));
    EXPECT_EQ(GetFocus(), trimmed);
    EXPECT_EQ(ListBox_GetCurSel(trimmed), 0);
    EXPECT_EQ(ListBox_GetCurSel(in_use), 0);
  }
}

// Enter moves a row only from a list with a row selected, pressed alone and
// once; the other keys named here do nothing anywhere.
TEST_F(Win32WindowTest, OtherKeysAndEnterElsewhereDoNothing) {
  auto window = open();
  ASSERT_TRUE(window);
  const std::string document = read_bytes(market_path());
  HWND in_use = window->control("列表框1");
  hold_modifiers(false, false, false);
  for (const char* box : {"选择框1", "选择框2"}) {
    SCOPED_TRACE(box);
    SetFocus(window->control(box));
    press(*window, window->control(box), VK_RETURN);
    press(*window, window->control(box), VK_RETURN, kKeypadEnter);
  }
  EXPECT_TRUE(window->is_checked(CheckBox::选择框1));
  EXPECT_FALSE(window->is_checked(CheckBox::选择框2));
  SetFocus(in_use);
  press(*window, in_use, VK_RETURN);  // no row selected yet
  click_row(in_use, 0);
  ASSERT_EQ(window->logic().lists().selected(ListBox::列表框1), 0);
  press(*window, in_use, VK_F1, 0x003B0001);
  press(*window, in_use, VK_APPS, 0x015D0001);
  hold_modifiers(false, true, false);
  press(*window, in_use, VK_F10, 0x00440001);
  press(*window, in_use, VK_RETURN);
  hold_modifiers(true, false, false);
  press(*window, in_use, VK_RETURN);
  hold_modifiers(false, false, false);
  press(*window, in_use, VK_RETURN, kEnter | kRepeated);  // held down
  EXPECT_TRUE(window->hwnd());
  EXPECT_EQ(ListBox_GetCount(in_use), 2);
  EXPECT_EQ(ListBox_GetCurSel(in_use), 0);
  EXPECT_EQ(read_bytes(market_path()), document);
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kTwoLineScript);
}

// Enter reaches no list while a purge runs, nor while a move is carried out:
// a press queued meanwhile is dropped, not delivered to the lists afterwards.
TEST_F(Win32WindowTest, EnterWhileBusyMovesNothing) {
  put_market_document(testing_support::market_document("SH SZ HK", sections()));
  for (int i = 0; i < purge_files(); ++i)
    testing_support::write_bytes(data_path("SH") / std::to_string(i % 100) / std::to_string(i), "");
  auto window = open();
  ASSERT_TRUE(window);
  HWND in_use = window->control("列表框1");
  hold_modifiers(false, false, false);
  click_row(in_use, 0);
  press(*window, in_use, VK_RETURN);  // 上海, with its data folder
  ASSERT_TRUE(window->logic().busy());
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SZ HK", sections()));
  press(*window, in_use, VK_RETURN);                      // would trim 深圳
  press(*window, window->control("列表框2"), VK_RETURN);  // would restore 上海
  ASSERT_TRUE(wait_idle(*window));
  EXPECT_FALSE(fs::exists(data_path("SH")));
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SZ HK", sections()));
  EXPECT_EQ(GetFocus(), in_use);
  EXPECT_EQ(ListBox_GetCurSel(in_use), 0);

  // Pressed again while this move is drawn and written.
  window->set_checked(CheckBox::选择框1, false);
  struct Again {
    static LRESULT CALLBACK proc(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR armed) {
      if (message == WM_PAINT && *reinterpret_cast<bool*>(armed)) {
        *reinterpret_cast<bool*>(armed) = false;
        PostMessageW(list, WM_KEYDOWN, VK_RETURN, kEnter);
      }
      return DefSubclassProc(list, message, wparam, lparam);
    }
  };
  bool armed = true;
  SetWindowSubclass(in_use, Again::proc, 8, reinterpret_cast<DWORD_PTR>(&armed));
  press(*window, in_use, VK_RETURN);  // 深圳
  RemoveWindowSubclass(in_use, Again::proc, 8);
  EXPECT_FALSE(armed) << "the list was drawn during the move";
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("HK", sections()));
  EXPECT_EQ(ListBox_GetCount(in_use), 1);
  press(*window, in_use, VK_RETURN);
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("", sections())) << "once idle, Enter moves";
}

TEST_F(Win32WindowTest, CheckBoxClicksWriteTheScriptForTheNewState) {
  auto window = open();
  ASSERT_TRUE(window);
  SendMessageW(window->control("选择框2"), BM_CLICK, 0, 0);
  EXPECT_TRUE(window->is_checked(CheckBox::选择框2));
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kOneLineScript);
  SendMessageW(window->control("选择框2"), BM_CLICK, 0, 0);
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kTwoLineScript);
  SendMessageW(window->control("选择框1"), BM_CLICK, 0, 0);
  EXPECT_FALSE(window->is_checked(CheckBox::选择框1));
  window->set_checked(CheckBox::选择框2, true);  // no click: nothing written
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kTwoLineScript);
}

// What 选择框2 stands for is not known: it shows neither state, the reason is
// told, and the next click checks it and writes that, two-state from then on.
TEST_F(Win32WindowTest, AnUnreadableScriptShowsTheBoxIndeterminate) {
  auto held = std::make_unique<testing_support::Unreadable>(script_path());
  auto window = open_answering_a_message();
  ASSERT_TRUE(window);
  held.reset();
  HWND im = window->control("选择框2");
  EXPECT_EQ(Button_GetCheck(im), BST_INDETERMINATE);
  EXPECT_FALSE(window->is_checked(CheckBox::选择框2));
  ASSERT_TRUE(MessageAnswer::seen);
  EXPECT_EQ(MessageAnswer::text, textops::win32::cp936_to_wide_for_display(messages::script_not_read(
                                     std::error_code(ERROR_SHARING_VIOLATION, std::system_category()))));
  SendMessageW(im, BM_CLICK, 0, 0);
  EXPECT_EQ(Button_GetCheck(im), BST_CHECKED);
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kOneLineScript);
  SendMessageW(im, BM_CLICK, 0, 0);
  EXPECT_EQ(Button_GetCheck(im), BST_UNCHECKED);
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kTwoLineScript);
}

TEST_F(Win32WindowTest, EscClosesOnlyWithoutModifiers) {
  struct {
    const char* what;
    bool ctrl, shift, alt, closes;
  } cases[] = {
      {"ctrl+esc", true, false, false, false},
      {"shift+esc", false, true, false, false},
      {"alt+esc", false, false, true, false},
      {"esc", false, false, false, true},
  };
  auto window = open();
  ASSERT_TRUE(window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hold_modifiers(c.ctrl, c.shift, c.alt);
    PostMessageW(window->control("列表框1"), WM_KEYDOWN, VK_ESCAPE, 0);
    pump(*window);
    EXPECT_EQ(window->hwnd() == nullptr, c.closes);
  }
  hold_modifiers(false, false, false);
}

TEST_F(Win32WindowTest, TabMovesAmongTheFocusableControls) {
  auto window = open();
  ASSERT_TRUE(window);
  const char* forward[] = {"列表框2", "选择框1", "选择框2", "列表框1"};
  for (const char* next : forward) {
    SCOPED_TRACE(next);
    hold_modifiers(false, false, false);
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    pump(*window);
    EXPECT_EQ(GetFocus(), window->control(next));
  }
  hold_modifiers(false, true, false);
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
  pump(*window);
  hold_modifiers(false, false, false);
  EXPECT_EQ(GetFocus(), window->control("选择框2"));
}

// What a list box shows when it is first painted after a double-click.
struct PaintSeen {
  static inline bool watching = false;
  static inline int rows = -1, selected = -1, top = -1, visible = -1;
  static inline std::function<bool()> written;
  static inline bool written_then = true;
  static LRESULT CALLBACK proc(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    if (message == WM_PAINT && watching) {
      watching = false;
      rows = ListBox_GetCount(list);
      selected = ListBox_GetCurSel(list);
      top = ListBox_GetTopIndex(list);
      RECT client;
      GetClientRect(list, &client);
      visible = (client.bottom - client.top) / std::max(1, ListBox_GetItemHeight(list, 0));
      written_then = written();
    }
    return DefSubclassProc(list, message, wparam, lparam);
  }
};

TEST_F(Win32WindowTest, AMoveIsDrawnBeforeTheWriteAndScrolledIntoView) {
  // 30 markets in use and one trimmed: restored, it goes to row 30, below
  // what the list shows.
  std::string sections;
  std::string markets;
  for (int i = 0; i < 30; ++i) {
    sections += testing_support::section("M" + std::to_string(i), "市场");
    markets += (i ? " M" : "M") + std::to_string(i);
  }
  const std::string before =
      testing_support::market_document(markets, sections + testing_support::section("HK", "香港"));
  put_market_document(before);
  auto window = open();
  ASSERT_TRUE(window);
  HWND in_use = window->control("列表框1");
  SetWindowSubclass(in_use, PaintSeen::proc, 7, 0);
  PaintSeen::written = [&] { return read_bytes(market_path()) != before; };
  PaintSeen::watching = true;
  double_click_row(window->control("列表框2"), 0);
  ASSERT_TRUE(wait_idle(*window));
  RemoveWindowSubclass(in_use, PaintSeen::proc, 7);
  EXPECT_EQ(PaintSeen::rows, 31);
  EXPECT_EQ(PaintSeen::selected, 30);
  EXPECT_LE(PaintSeen::top, 30);
  EXPECT_GT(PaintSeen::top + PaintSeen::visible, 30) << "the restored row is in view";
  EXPECT_FALSE(PaintSeen::written_then) << "the list is drawn before the document is written";
  EXPECT_NE(read_bytes(market_path()), before);
}

TEST_F(Win32WindowTest, APurgeRunsWhileTheWindowKeepsWorking) {
  for (int i = 0; i < purge_files(); ++i)
    testing_support::write_bytes(data_path("SH") / std::to_string(i % 100) / std::to_string(i), "");
  auto window = open();
  ASSERT_TRUE(window);
  Ticker::window = window.get();
  Ticker::last = GetTickCount();
  const UINT_PTR timer = SetTimer(nullptr, 0, 5, Ticker::tick);
  const DWORD clicked = GetTickCount();
  double_click_row(window->control("列表框1"), 0);  // 上海
  const DWORD shown_after = GetTickCount() - clicked;
  EXPECT_TRUE(window->logic().busy());
  EXPECT_FALSE(IsWindowEnabled(window->control("列表框1")));
  EXPECT_FALSE(IsWindowEnabled(window->control("选择框2")));
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SZ", sections()));
  std::vector<std::wstring> captions;
  // Input sent while the purge runs changes nothing.
  double_click_row(window->control("列表框1"), 0);  // would trim 深圳
  SendMessageW(window->control("选择框2"), BM_CLICK, 0, 0);
  for (int i = 0; i < 600000 && window->logic().busy(); ++i) {
    pump(*window);
    wchar_t caption[128];
    GetWindowTextW(window->hwnd(), caption, 128);
    if (captions.empty() || captions.back() != caption) captions.emplace_back(caption);
    Sleep(1);
  }
  KillTimer(nullptr, timer);
  Ticker::window = nullptr;
  std::printf("purge of %d files: double-click to drawn lists %lu ms, longest UI block %lu ms, %d ticks\n",
              purge_files(), shown_after, Ticker::longest_gap, Ticker::ticks_while_busy);
  ASSERT_FALSE(window->logic().busy());
  EXPECT_GT(Ticker::ticks_while_busy, 0);
  EXPECT_FALSE(fs::exists(data_path("SH")));
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SZ", sections()));
  EXPECT_EQ(ListBox_GetCount(window->control("列表框1")), 1);
  EXPECT_FALSE(window->is_checked(CheckBox::选择框2));
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kTwoLineScript);
  EXPECT_TRUE(IsWindowEnabled(window->control("列表框1")));
  ASSERT_GE(captions.size(), 2u);
  const std::wstring purging = L"Tarnwick - \u6B63\u5728\u6E05\u7406 DATA\\SH";  // 正在清理
  EXPECT_EQ(captions.front().substr(0, purging.size()), purging);
  // 已清理 DATA\SH，释放 0 字节, until the next action.
  EXPECT_EQ(captions.back(), L"Tarnwick - \u5DF2\u6E05\u7406 DATA\\SH\uFF0C\u91CA\u653E 0 \u5B57\u8282");
  SendMessageW(window->control("选择框1"), BM_CLICK, 0, 0);
  wchar_t caption[64];
  GetWindowTextW(window->hwnd(), caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Tarnwick");
}

TEST_F(Win32WindowTest, CloseWaitsForThePurge) {
  for (int i = 0; i < purge_files(); ++i)
    testing_support::write_bytes(data_path("SH") / std::to_string(i % 100) / std::to_string(i), "");
  auto window = open();
  ASSERT_TRUE(window);
  double_click_row(window->control("列表框1"), 0);
  ASSERT_TRUE(window->logic().busy());
  PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  pump(*window);
  EXPECT_TRUE(window->hwnd()) << "the window stays while the purge runs";
  wchar_t caption[128];
  GetWindowTextW(window->hwnd(), caption, 128);
  EXPECT_NE(std::wstring(caption).find(L"\u5B8C\u6210\u540E\u5173\u95ED"), std::wstring::npos);  // 完成后关闭
  for (int i = 0; i < 600000 && window->hwnd(); ++i) {
    pump(*window);
    Sleep(1);
  }
  EXPECT_FALSE(window->hwnd()) << "the window closed once the purge was done";
  EXPECT_FALSE(fs::exists(data_path("SH")));
}

TEST_F(Win32WindowTest, AFailedWriteIsToldInABoxAndUndone) {
  auto window = open();
  ASSERT_TRUE(window);
  testing_support::Unwritable lock(market_path());
  MessageAnswer::seen = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, MessageAnswer::poll);
  double_click_row(window->control("列表框1"), 1);  // 深圳
  KillTimer(nullptr, timer);
  ASSERT_TRUE(MessageAnswer::seen);
  // The read-only attribute: the advice is about the attribute, not rights.
  EXPECT_EQ(MessageAnswer::text, textops::win32::cp936_to_wide_for_display(
                                     messages::document_not_written(testing_support::unwritable_error())));
  EXPECT_NE(MessageAnswer::text.find(L"\u201C\u53EA\u8BFB\u201D\u5C5E\u6027"), std::wstring::npos);  // “只读”属性
  EXPECT_EQ(MessageAnswer::text.find(L"\u7BA1\u7406\u5458"), std::wstring::npos);                    // 管理员
  EXPECT_EQ(ListBox_GetCount(window->control("列表框1")), 2);
  EXPECT_EQ(window->logic().lists().row(ListBox::列表框1, 1), item("深圳", "SZ"));
  EXPECT_EQ(ListBox_GetCurSel(window->control("列表框1")), 1);
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SH SZ", sections()));
}

TEST_F(Win32WindowTest, CaptionSaysWhenTheTerminalRuns) {
  // A copy of the test helper in the host folder stands for the terminal.
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path helper = fs::path(self).parent_path().parent_path() / "win32_helper.exe";
  fs::copy_file(helper, root_ / "terminal.exe");
  testing_support::StandIn terminal(root_ / "terminal.exe");
  ASSERT_TRUE(terminal.running());
  auto window = open_answering_a_message();
  ASSERT_TRUE(window);
  ASSERT_TRUE(MessageAnswer::seen);
  const std::wstring found =
      L"\u68C0\u6D4B\u5230\u884C\u60C5\u7EC8\u7AEF\u6B63\u5728\u8FD0\u884C\uFF08terminal.exe\uFF09";
  EXPECT_EQ(MessageAnswer::text.substr(0, found.size()), found);  // 检测到行情终端正在运行（terminal.exe）
  wchar_t caption[64];
  GetWindowTextW(window->hwnd(), caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Tarnwick - \u7EC8\u7AEF\u6B63\u5728\u8FD0\u884C");  // 终端正在运行
  terminal.stop();
  // The user comes back to the window after closing the terminal.
  SendMessageW(window->hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
  GetWindowTextW(window->hwnd(), caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Tarnwick");
}

// A list box that holds its text, of the size and font of the list `ours`.
HWND plain_twin(Win32MainWindow& window, HWND ours) {
  RECT frame;
  GetWindowRect(ours, &frame);
  HWND plain = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                               WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | WS_VSCROLL,
                               0, 0, frame.right - frame.left, frame.bottom - frame.top, window.hwnd(), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (plain) SendMessageW(plain, WM_SETFONT, SendMessageW(ours, WM_GETFONT, 0, 0), FALSE);
  return plain;
}

// The client area and every control where the layout table puts them at
// `dpi`: its pixels at 96 DPI scaled by dpi / 96; the font scaled with them.
void expect_laid_out_for(Win32MainWindow& window, UINT dpi) {
  SCOPED_TRACE(dpi);
  auto scale = [&](int px) { return MulDiv(px, static_cast<int>(dpi), 96); };
  // The frame at 96 DPI, as the system gives it.
  RECT frame{0, 0, 0, 0};
  using ForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto for_dpi = reinterpret_cast<ForDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window.hwnd(), GWL_STYLE));
  if (!for_dpi || !for_dpi(&frame, style, FALSE, 0, 96)) AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int client_width_96 = kOuterWidth - (frame.right - frame.left);
  const int client_height_96 = kOuterHeight - (frame.bottom - frame.top);
  RECT client;
  GetClientRect(window.hwnd(), &client);
  // At 96 DPI the window is 448 x 254 with its frame, where the frame is at
  // 96 DPI too (Wine keeps it at the system's DPI).
  HDC screen = GetDC(nullptr);
  const bool system_at_96 = GetDeviceCaps(screen, LOGPIXELSY) == 96;
  ReleaseDC(nullptr, screen);
  if (dpi == 96 && system_at_96) {
    RECT outer;
    GetWindowRect(window.hwnd(), &outer);
    EXPECT_EQ(outer.right - outer.left, kOuterWidth);
    EXPECT_EQ(outer.bottom - outer.top, kOuterHeight);
  }
  EXPECT_EQ(client.right, scale(client_width_96));
  EXPECT_EQ(client.bottom, scale(client_height_96));
  // The stock font is made for the system's DPI.
  LOGFONTW stock{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
  HDC screen_dc = GetDC(nullptr);
  const int system_dpi = GetDeviceCaps(screen_dc, LOGPIXELSY);
  ReleaseDC(nullptr, screen_dc);
  for (const ControlSpec& c : kLayout) {
    SCOPED_TRACE(std::string(c.name));
    HWND control = window.control(c.name);
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, window.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, scale(c.left));
    EXPECT_EQ(r.top, scale(c.top));
    EXPECT_EQ(r.right - r.left, scale(c.width));
    EXPECT_EQ(r.bottom - r.top, scale(c.height));
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, MulDiv(stock.lfHeight, static_cast<int>(dpi), system_dpi))
        << "a font drawn at the DPI, not a stretched bitmap";
    EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(stock.lfFaceName));
    if (c.list) {
      HWND plain = plain_twin(window, control);
      EXPECT_EQ(ListBox_GetItemHeight(control, 0), ListBox_GetItemHeight(plain, 0) + 1)
          << "a row one pixel taller than a list box makes it for the font";
      DestroyWindow(plain);
    }
  }
}

// At the DPI the prefix gives (96, or 144 when the test command sets
// LogPixels for this test), and after the window is moved to a monitor of
// the other one.
TEST_F(Win32WindowTest, LaysOutForItsDpi) {
  char wanted[8] = "96";
  GetEnvironmentVariableA("TARNWICK_EXPECT_DPI", wanted, sizeof(wanted));
  auto window = open();
  ASSERT_TRUE(window);
  const UINT dpi = static_cast<UINT>(std::atoi(wanted));
  ASSERT_EQ(window->dpi(), dpi);
  expect_laid_out_for(*window, dpi);
  const UINT other = dpi == 96 ? 144 : 96;
  RECT suggested{10, 20, 10 + MulDiv(kOuterWidth, static_cast<int>(other), 96),
                 20 + MulDiv(kOuterHeight, static_cast<int>(other), 96)};
  SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(window->dpi(), other);
  RECT outer;
  GetWindowRect(window->hwnd(), &outer);
  EXPECT_EQ(outer.left, 10);
  EXPECT_EQ(outer.top, 20);
  expect_laid_out_for(*window, other);
  // The rows still show and move at the new size.
  EXPECT_EQ(ListBox_GetCount(window->control("列表框1")), 2);
  double_click_row(window->control("列表框1"), 1);
  ASSERT_TRUE(wait_idle(*window));
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SH", sections()));
}

TEST_F(Win32WindowTest, RowsShowTheirDecoding) {
  auto window = open();
  ASSERT_TRUE(window);
  const std::string rows[] = {cp936("正在使用市场"), "\xFF\xFF bad \xB0", "\x80"};
  window->logic().lists().clear(ListBox::列表框2);
  for (const auto& row : rows) window->logic().lists().add(ListBox::列表框2, row);
  wchar_t shown[64];
  ListBox_GetText(window->control("列表框2"), 0, shown);
  EXPECT_STREQ(shown, L"\u6B63\u5728\u4F7F\u7528\u5E02\u573A");
  ListBox_GetText(window->control("列表框2"), 1, shown);
  EXPECT_STREQ(shown, L"\uFFFD bad \uFFFD");
  ListBox_GetText(window->control("列表框2"), 2, shown);
  EXPECT_STREQ(shown, L"\u20AC");
}

// The client area of a list box as it paints itself, in 32-bit pixels.
std::vector<std::uint32_t> pixels_of(HWND list) {
  RECT client;
  GetClientRect(list, &client);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) {
    DeleteDC(dc);
    return {};
  }
  HGDIOBJ before = SelectObject(dc, bitmap);
  // Its background erased first, as a paint does.
  SendMessageW(list, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(first, first + client.right * client.bottom);
  SelectObject(dc, before);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

// Where two pictures of `list`'s client area first differ; empty when they do not.
std::string first_difference(HWND list, const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return "sizes differ";
  RECT client;
  GetClientRect(list, &client);
  const auto at = std::mismatch(a.begin(), a.end(), b.begin());
  if (at.first == a.end()) return "";
  const auto offset = at.first - a.begin();
  char where[96];
  std::snprintf(where, sizeof where, "x %d, y %d: %08x, not %08x", static_cast<int>(offset % client.right),
                static_cast<int>(offset / client.right), *at.first, *at.second);
  return where;
}

// The lists hold no text: each row is drawn from the window's rows when it
// comes into view. What shows is what a list box that holds the decoded text
// itself draws, in each state a row takes, and its rows are one pixel taller
// than that list box makes them for the font.
TEST_F(Win32WindowTest, RowsAreDrawnAsAListBoxHoldingTheirTextDrawsThem) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND ours = window->control("列表框2");
  HWND plain = plain_twin(*window, ours);
  ASSERT_TRUE(plain);
  EXPECT_EQ(ListBox_GetItemHeight(ours, 0), ListBox_GetItemHeight(plain, 0) + 1);
  ListBox_SetItemHeight(plain, 0, ListBox_GetItemHeight(ours, 0));

  const std::wstring gap(100, L' ');
  const struct {
    std::string bytes;
    std::wstring shown;
  } rows[] = {
      {cp936("正在使用市场"), L"\u6B63\u5728\u4F7F\u7528\u5E02\u573A"},
      {"\xFF\xFF bad \xB0", L"\uFFFD bad \uFFFD"},  // one character each, shown replaced
      {"\x80", L"\u20AC"},                          // the euro sign in code page 936
      {item("上海", "SH"), L"\u4E0A\u6D77" + gap + L"SH"},
      {cp936("很长很长很长很长很长很长很长的市场名称"),  // wider than the list: cut at its edge
       L"\u5F88\u957F\u5F88\u957F\u5F88\u957F\u5F88\u957F\u5F88\u957F\u5F88\u957F\u5F88\u957F\u7684"
       L"\u5E02\u573A\u540D\u79F0"},
      {"", L""},
      {"a\tb&c", L"a\tb&c"},
  };
  window->logic().lists().clear(ListBox::列表框2);
  for (const auto& row : rows) {
    window->logic().lists().add(ListBox::列表框2, row.bytes);
    ListBox_AddString(plain, row.shown.c_str());
  }
  for (int i = 0; i < 40; ++i) {
    window->logic().lists().add(ListBox::列表框2, item(("市场" + std::to_string(i)).c_str(), "M"));
    ListBox_AddString(plain, (L"\u5E02\u573A" + std::to_wstring(i) + gap + L"M").c_str());
  }
  const struct {
    const char* what;
    int selected, top;
    bool focused, enabled;
  } states[] = {
      {"nothing selected", -1, 0, false, true},
      {"a row selected", 1, 0, false, true},
      {"a row selected in the list with the focus", 3, 0, true, true},
      {"the row that is cut, with the focus", 4, 0, true, true},
      {"scrolled", 20, 12, false, true},
      {"scrolled to the end, with the focus", 46, 35, true, true},
      {"disabled, as while a purge runs", 2, 0, false, false},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.what);
    std::vector<std::uint32_t> pixels[2];
    HWND both[] = {ours, plain};
    for (int i = 0; i < 2; ++i) {
      EnableWindow(both[i], state.enabled);
      ListBox_SetCurSel(both[i], state.selected);
      ListBox_SetTopIndex(both[i], state.top);
      SetFocus(state.focused ? both[i] : window->hwnd());
      pixels[i] = pixels_of(both[i]);
    }
    ASSERT_FALSE(pixels[0].empty());
    EXPECT_EQ(ListBox_GetTopIndex(ours), state.top);
    EXPECT_EQ(first_difference(ours, pixels[0], pixels[1]), "")
        << "the rows look as the list box holding their text draws them";
  }
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    wchar_t shown[512];
    ASSERT_EQ(ListBox_GetTextLen(ours, static_cast<int>(i)), static_cast<int>(rows[i].shown.size()));
    ListBox_GetText(ours, static_cast<int>(i), shown);
    EXPECT_EQ(std::wstring(shown), rows[i].shown) << "read back as drawn";
  }
  EXPECT_EQ(ListBox_GetTextLen(ours, ListBox_GetCount(ours)), LB_ERR);
  // Empty, with the focus: the frame of the row that would come first.
  window->logic().lists().clear(ListBox::列表框2);
  ListBox_ResetContent(plain);
  SetFocus(plain);
  const std::vector<std::uint32_t> empty = pixels_of(plain);
  SetFocus(ours);
  EXPECT_EQ(first_difference(ours, pixels_of(ours), empty), "") << "empty, with the focus";
  DestroyWindow(plain);
}

// The arrow and paging keys move the selection, and a character typed in a
// list selects the next row whose text begins with it, letter case aside,
// round to the top, as in a list box holding its text; the window's lists
// follow.
TEST_F(Win32WindowTest, KeysAndTypedCharactersSelectAsInAListBoxHoldingTheText) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND ours = window->control("列表框1");
  HWND plain = plain_twin(*window, ours);
  ASSERT_TRUE(plain);
  ListBox_SetItemHeight(plain, 0, ListBox_GetItemHeight(ours, 0));
  window->logic().lists().clear(ListBox::列表框1);
  for (const std::string& row : {item("Apple", "C"), item("上证", "C"), item("avocado", "C"), item("Banana", "C"),
                                 item("上海", "C"), std::string(), std::string("\x80x"), item("apricot", "C")}) {
    window->logic().lists().add(ListBox::列表框1, row);
    ListBox_AddString(plain, textops::win32::cp936_to_wide_for_display(row).c_str());
  }
  for (int i = 0; i < 30; ++i) {
    const std::string row = item(("市场" + std::to_string(i)).c_str(), "M");
    window->logic().lists().add(ListBox::列表框1, row);
    ListBox_AddString(plain, textops::win32::cp936_to_wide_for_display(row).c_str());
  }
  hold_modifiers(false, false, false);
  const auto same_selection = [&] {
    EXPECT_EQ(ListBox_GetCurSel(ours), ListBox_GetCurSel(plain));
    EXPECT_EQ(ListBox_GetCaretIndex(ours), ListBox_GetCaretIndex(plain));
    EXPECT_EQ(window->logic().lists().selected(ListBox::列表框1), ListBox_GetCurSel(ours));
  };
  for (const UINT key : {VK_DOWN, VK_DOWN, VK_NEXT, VK_END, VK_UP, VK_PRIOR, VK_HOME, VK_DOWN}) {
    SCOPED_TRACE(key);
    SendMessageW(ours, WM_KEYDOWN, key, 1);
    SendMessageW(plain, WM_KEYDOWN, key, 1);
    same_selection();
  }
  EXPECT_EQ(ListBox_GetCurSel(ours), 1);
  const wchar_t typed[] = {L'a', L'a', L'A', L'a', L'b', L'\u4E0A', L'\u4E0A', L'\u5E02', L'z', L'\u20AC', L'B'};
  for (const wchar_t c : typed) {
    SCOPED_TRACE(static_cast<int>(c));
    SendMessageW(ours, WM_CHAR, c, 1);
    SendMessageW(plain, WM_CHAR, c, 1);
    same_selection();
  }
  EXPECT_EQ(ListBox_GetCurSel(ours), 3) << "Banana";
  DestroyWindow(plain);
}

TEST_F(Win32WindowTest, ControlsKeepTheirContract) {
  auto window = open();
  ASSERT_TRUE(window);
  auto box = [&](ListBox which) { return window->control(which == ListBox::列表框1 ? "列表框1" : "列表框2"); };
  testing_support::ContractSubject subject{
      window->logic().lists(), *window,
      [&](ListBox which, int row) {
        HWND list = box(which);
        ListBox_SetTopIndex(list, row);
        RECT r;
        ListBox_GetItemRect(list, row, &r);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
      },
      [&](ListBox which) {
        std::vector<std::string> shown;
        for (int i = 0; i < ListBox_GetCount(box(which)); ++i) {
          wchar_t text[512];
          ListBox_GetText(box(which), i, text);
          std::string utf8(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr) - 1, '\0');
          WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), static_cast<int>(utf8.size()) + 1, nullptr, nullptr);
          shown.push_back(utf8);
        }
        return shown;
      },
      [&](ListBox which) { return ListBox_GetCurSel(box(which)); }};
  EXPECT_EQ(testing_support::controls_contract_failures(subject), std::vector<std::string>{});
}

// Held by another program: told, with F5 as the way to load it again; F5
// loads, and so does coming back to the window once the file can be read.
TEST_F(Win32WindowTest, AHeldDocumentIsToldAndLoadedOnceItCanBeRead) {
  auto held = std::make_unique<testing_support::Unreadable>(market_path());
  auto window = open_answering_a_message(IDCANCEL);
  ASSERT_TRUE(window);
  ASSERT_TRUE(MessageAnswer::seen);
  EXPECT_EQ(MessageAnswer::text,
            textops::win32::cp936_to_wide_for_display(messages::folder_unusable(
                platform::display_path(host_root_),
                hostcfg::failure(hostcfg::Code::document_in_use,
                                 std::error_code(ERROR_SHARING_VIOLATION, std::system_category())))));
  EXPECT_NE(MessageAnswer::text.find(L"F5"), std::wstring::npos);
  held.reset();
  SendMessageW(window->hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
  wchar_t caption[64];
  GetWindowTextW(window->hwnd(), caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Tarnwick");
  EXPECT_EQ(ListBox_GetCount(window->control("列表框1")), 2);
  // F5 shows what the document holds now; Ctrl+F5 does nothing; nothing is written.
  put_market_document(testing_support::market_document("HK", sections()));
  hold_modifiers(true, false, false);
  press(*window, window->control("列表框1"), VK_F5, 0x003F0001);
  EXPECT_EQ(ListBox_GetCount(window->control("列表框1")), 2);
  hold_modifiers(false, false, false);
  press(*window, window->control("列表框1"), VK_F5, 0x003F0001);
  EXPECT_EQ(ListBox_GetCount(window->control("列表框1")), 1);
  EXPECT_EQ(window->logic().lists().row(ListBox::列表框1, 0), item("香港", "HK"));
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("HK", sections()));
}

// The question's buttons say the window's words, each wide enough for its
// text, side by side inside the box, however long the words.
struct BoxSeen {
  static inline std::wstring ok, cancel;
  static inline RECT client{}, buttons[2]{};
  static inline int needed[2]{};
  static void CALLBACK look(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = open_dialog(false);
    if (!box) return;
    KillTimer(nullptr, id);
    GetClientRect(box, &client);
    const int ids[] = {IDOK, IDCANCEL};
    for (int i = 0; i < 2; ++i) {
      HWND button = GetDlgItem(box, ids[i]);
      GetWindowRect(button, &buttons[i]);
      MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&buttons[i]), 2);
      const std::wstring text = item_text(box, ids[i]);
      (i == 0 ? ok : cancel) = text;
      HDC dc = GetDC(button);
      HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      SelectObject(dc, before);
      ReleaseDC(button, dc);
      needed[i] = extent.cx;
    }
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  }
};

TEST_F(Win32WindowTest, TheQuestionsButtonsSayTheWindowsWordsAndFitThem) {
  auto window = open();
  ASSERT_TRUE(window);
  const struct {
    const char* accept;
    const wchar_t* shown;
  } cases[] = {
      {"\xD1\xA1\xD4\xF1\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xAD", L"\u9009\u62E9\u6587\u4EF6\u5939\u2026"},  // 选择文件夹…
      // 选择行情终端的安装文件夹并重新载入…: wider than the box as the short message makes it
      {"\xD1\xA1\xD4\xF1\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xB2\xA2\xD6"
       "\xD8\xD0\xC2\xD4\xD8\xC8\xEB\xA1\xAD",
       L"\u9009\u62E9\u884C\u60C5\u7EC8\u7AEF\u7684\u5B89\u88C5\u6587\u4EF6\u5939\u5E76\u91CD\u65B0\u8F7D\u5165\u2026"},
  };
  for (const auto& c : cases) {
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, BoxSeen::look);
    EXPECT_FALSE(window->ask("x", c.accept, "\xC8\xA1\xCF\xFB")) << "Cancel rejects";  // 取消
    KillTimer(nullptr, timer);
    EXPECT_EQ(BoxSeen::ok, c.shown);
    EXPECT_EQ(BoxSeen::cancel, L"\u53D6\u6D88");
    for (int i = 0; i < 2; ++i) {
      EXPECT_GE(BoxSeen::buttons[i].right - BoxSeen::buttons[i].left, BoxSeen::needed[i]);
      EXPECT_GE(BoxSeen::buttons[i].left, 0);
      EXPECT_LE(BoxSeen::buttons[i].right, BoxSeen::client.right);
    }
    EXPECT_LT(BoxSeen::buttons[0].right, BoxSeen::buttons[1].left) << "side by side";
  }
}

}  // namespace
}  // namespace app::win32
