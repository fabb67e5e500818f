// The Win32 window driven with window messages, as a user's mouse and keys
// would send them, and checked by its controls and the bytes on disk.
#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include "app/win32/win32_window.h"
#include "hostcfg/im_switch.h"
#include "support/host_fixture.h"
#include "support/controls_contract.h"
#include "support/market_xml.h"

namespace app::win32 {
namespace {

using hostcfg::CheckBox;
using hostcfg::ListBox;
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
    auto window = std::make_unique<Win32MainWindow>(host_root_);
    if (!window->create(GetModuleHandleW(nullptr))) return nullptr;
    window->fill();
    window->show();
    pump(*window);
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
  EXPECT_EQ(window->controls().list_item_text(ListBox::列表框1, 1), item("深圳", "SZ"));
  wchar_t row[256];
  ListBox_GetText(window->control("列表框1"), 0, row);
  EXPECT_EQ(std::wstring(row), L"\u4E0A\u6D77" + std::wstring(100, L' ') + L"SH");  // 上海
  EXPECT_FALSE(window->controls().is_checked(CheckBox::选择框2));                              // the script holds the IM line
  EXPECT_TRUE(window->controls().is_checked(CheckBox::选择框1));
  EXPECT_EQ(GetFocus(), window->control("列表框1"));
}

TEST_F(Win32WindowTest, FailureCaptionWithEmptyLists) {
  fs::remove(market_path());
  auto window = open();
  ASSERT_TRUE(window);
  wchar_t caption[64];
  GetWindowTextW(window->hwnd(), caption, 64);
  EXPECT_EQ(std::wstring(caption),
            L"Orvalent-\u672C\u5DE5\u5177\u53EA\u80FD\u7528\u4E8E\u65B0\u91D1\u878D\u7EC8\u7AEF");
  EXPECT_EQ(ListBox_GetCount(window->control("列表框1")), 0);
  EXPECT_EQ(ListBox_GetCount(window->control("列表框2")), 0);
}

TEST_F(Win32WindowTest, DoubleClicksMoveRowsAndWriteTheDocument) {
  put_data_folder("SZ");
  auto window = open();
  ASSERT_TRUE(window);
  double_click_row(window->control("列表框1"), 1);  // 深圳
  ASSERT_TRUE(wait_idle(*window));
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SH", sections()));
  EXPECT_FALSE(fs::exists(data_path("SZ")));
  EXPECT_EQ(window->controls().list_item_text(ListBox::列表框2, 1), item("深圳", "SZ"));
  EXPECT_EQ(window->controls().selected_index(ListBox::列表框1), -1);
  double_click_row(window->control("列表框2"), 0);  // 香港
  EXPECT_EQ(read_bytes(market_path()), testing_support::market_document("SH HK", sections()));
  EXPECT_EQ(window->controls().list_item_text(ListBox::列表框1, 1), item("香港", "HK"));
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

TEST_F(Win32WindowTest, CheckBoxClicksWriteTheScriptForTheNewState) {
  auto window = open();
  ASSERT_TRUE(window);
  SendMessageW(window->control("选择框2"), BM_CLICK, 0, 0);
  EXPECT_TRUE(window->controls().is_checked(CheckBox::选择框2));
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kOneLineScript);
  SendMessageW(window->control("选择框2"), BM_CLICK, 0, 0);
  EXPECT_EQ(read_bytes(script_path()), hostcfg::kTwoLineScript);
  SendMessageW(window->control("选择框1"), BM_CLICK, 0, 0);
  EXPECT_FALSE(window->controls().is_checked(CheckBox::选择框1));
  window->controls().set_checked(CheckBox::选择框2, true);  // no click: nothing written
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

TEST_F(Win32WindowTest, RowsShowTheirDecoding) {
  auto window = open();
  ASSERT_TRUE(window);
  const std::string rows[] = {cp936("正在使用市场"), "\xFF\xFF bad \xB0", "\x80"};
  window->controls().list_clear(ListBox::列表框2);
  for (const auto& row : rows) window->controls().list_add_item(ListBox::列表框2, row);
  wchar_t shown[64];
  ListBox_GetText(window->control("列表框2"), 0, shown);
  EXPECT_STREQ(shown, L"\u6B63\u5728\u4F7F\u7528\u5E02\u573A");
  ListBox_GetText(window->control("列表框2"), 1, shown);
  EXPECT_STREQ(shown, L"\uFFFD bad \uFFFD");
  ListBox_GetText(window->control("列表框2"), 2, shown);
  EXPECT_STREQ(shown, L"\u20AC");
}

TEST_F(Win32WindowTest, ControlsKeepTheirContract) {
  auto window = open();
  ASSERT_TRUE(window);
  auto box = [&](ListBox which) { return window->control(which == ListBox::列表框1 ? "列表框1" : "列表框2"); };
  testing_support::ContractSubject subject{
      window->controls(),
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

}  // namespace
}  // namespace app::win32
