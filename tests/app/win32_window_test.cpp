// What only the Win32 window has to show, beside the window contract it runs
// as every toolkit does (window_contract_win32.cpp): its layout at its DPI,
// owner-drawn rows that look and select as a list box holding their text, the
// tooltip's tools, and the words and width of its message box's buttons.
#include <windows.h>
#include <windowsx.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/win32/win32_window.h"
#include "support/file_bytes.h"
#include "support/market_xml.h"
#include "support/window_contract.h"
#include "textops/wide.h"
#include "win32_window_driver.h"

namespace app::win32 {
namespace {

using app::ListBox;
using testing_support::cp936;
using testing_support::item;
using testing_support::window::Modifiers;
using testing_support::window::TerminalFolder;
using testing_support::window::Win32Driver;

class Win32WindowTest : public ::testing::Test {
 protected:
  Win32MainWindow& window() { return driver.window(); }

  TerminalFolder folder;
  Win32Driver driver{folder};
};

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
  ASSERT_TRUE(driver.open());
  const UINT dpi = static_cast<UINT>(std::atoi(wanted));
  ASSERT_EQ(window().dpi(), dpi);
  expect_laid_out_for(window(), dpi);
  const UINT other = dpi == 96 ? 144 : 96;
  RECT suggested{10, 20, 10 + MulDiv(kOuterWidth, static_cast<int>(other), 96),
                 20 + MulDiv(kOuterHeight, static_cast<int>(other), 96)};
  SendMessageW(window().hwnd(), WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(window().dpi(), other);
  RECT outer;
  GetWindowRect(window().hwnd(), &outer);
  EXPECT_EQ(outer.left, 10);
  EXPECT_EQ(outer.top, 20);
  expect_laid_out_for(window(), other);
  // The rows still show and move at the new size.
  EXPECT_EQ(ListBox_GetCount(window().control("列表框1")), 2);
  driver.double_click_row(ListBox::列表框1, 1);
  ASSERT_TRUE(driver.wait_until([&] { return !window().logic().busy(); }));
  EXPECT_EQ(testing_support::read_bytes(folder.market()),
            testing_support::market_document("SH", testing_support::section("SH", "上海") +
                                                       testing_support::section("SZ", "深圳") +
                                                       testing_support::section("HK", "香港")));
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

// Where two pictures of `list`'s client area first differ, outside `apart`;
// empty when they do not.
std::string first_difference(HWND list, const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                             RECT apart = {}) {
  if (a.size() != b.size()) return "sizes differ";
  RECT client;
  GetClientRect(list, &client);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const POINT at{static_cast<LONG>(i % static_cast<std::size_t>(client.right)),
                   static_cast<LONG>(i / static_cast<std::size_t>(client.right))};
    if (a[i] == b[i] || PtInRect(&apart, at)) continue;
    char where[96];
    std::snprintf(where, sizeof where, "x %d, y %d: %08x, not %08x", static_cast<int>(at.x), static_cast<int>(at.y),
                  a[i], b[i]);
    return where;
  }
  return "";
}

// The colour of a pixel of a picture of `list`'s client area, as GetSysColor
// gives colours.
COLORREF colour_at(HWND list, const std::vector<std::uint32_t>& pixels, int x, int y) {
  RECT client;
  GetClientRect(list, &client);
  const std::uint32_t p =
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(client.right) + static_cast<std::size_t>(x)];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// How a row of `list` shows: the colour behind it, taken in its right half,
// where only the run of spaces before its code is drawn, and whether the
// focus frame is drawn round it (its dots on the row's top edge there).
struct RowLook {
  COLORREF background = 0;
  bool framed = false;
};
RowLook look_of(HWND list, int row) {
  const std::vector<std::uint32_t> pixels = pixels_of(list);
  RECT r;
  if (pixels.empty() || ListBox_GetItemRect(list, row, &r) == LB_ERR) return {};
  RowLook look;
  look.background = colour_at(list, pixels, r.right - 6, (r.top + r.bottom) / 2);
  int dots = 0;
  const int from = (r.left + r.right) / 2;
  for (int x = from; x < r.right - 2; ++x) dots += colour_at(list, pixels, x, r.top) != look.background;
  look.framed = dots >= (r.right - 2 - from) / 3;
  return look;
}

// The lists hold no text: each row is drawn from the window's rows when it
// comes into view. What shows is what a list box that holds the decoded text
// itself draws, in each state a row takes, and its rows are one pixel taller
// than that list box makes them for the font.
TEST_F(Win32WindowTest, RowsAreDrawnAsAListBoxHoldingTheirTextDrawsThem) {
  ASSERT_TRUE(driver.open());
  HWND ours = window().control("列表框2");
  HWND plain = plain_twin(window(), ours);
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
  MarketLists& lists = window().logic().lists();
  lists.clear(ListBox::列表框2);
  for (const auto& row : rows) {
    lists.add(ListBox::列表框2, row.bytes);
    ListBox_AddString(plain, row.shown.c_str());
  }
  for (int i = 0; i < 40; ++i) {
    lists.add(ListBox::列表框2, item("市场" + std::to_string(i), "M"));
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
      SetFocus(state.focused ? both[i] : window().hwnd());
      pixels[i] = pixels_of(both[i]);
    }
    ASSERT_FALSE(pixels[0].empty());
    EXPECT_EQ(ListBox_GetTopIndex(ours), state.top);
    // Selected in a list without the focus, the row shows as inactive, where
    // a plain list box shows it as it does with the focus.
    RECT inactive{};
    if (state.selected >= 0 && !state.focused) ListBox_GetItemRect(ours, state.selected, &inactive);
    EXPECT_EQ(first_difference(ours, pixels[0], pixels[1], inactive), "")
        << "the rows look as the list box holding their text draws them";
    if (state.selected >= 0 && !state.focused) {
      EXPECT_EQ(look_of(ours, state.selected).background, GetSysColor(COLOR_BTNFACE)) << "the selection, inactive";
    }
  }
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    wchar_t shown[512];
    ASSERT_EQ(ListBox_GetTextLen(ours, static_cast<int>(i)), static_cast<int>(rows[i].shown.size()));
    ListBox_GetText(ours, static_cast<int>(i), shown);
    EXPECT_EQ(std::wstring(shown), rows[i].shown) << "read back as drawn";
  }
  EXPECT_EQ(ListBox_GetTextLen(ours, ListBox_GetCount(ours)), LB_ERR);
  // Empty, with the focus: the frame of the row that would come first.
  lists.clear(ListBox::列表框2);
  ListBox_ResetContent(plain);
  SetFocus(plain);
  const std::vector<std::uint32_t> empty = pixels_of(plain);
  SetFocus(ours);
  EXPECT_EQ(first_difference(ours, pixels_of(ours), empty), "") << "empty, with the focus";
  DestroyWindow(plain);
}

// Which list has the keyboard focus shows: its selected row in the highlight
// colours with the focus frame round it, the other list's selected row in the
// button face's colours without one; Tab takes both with the focus, and a
// list left for a check box shows its selection inactive too.
TEST_F(Win32WindowTest, TheListWithTheFocusShowsItAndTheOtherItsSelectionInactive) {
  ASSERT_TRUE(driver.open());
  ASSERT_TRUE(driver.wait_active());
  HWND in_use = window().control("列表框1");
  HWND trimmed = window().control("列表框2");
  driver.click_row(ListBox::列表框2, 0);
  driver.click_row(ListBox::列表框1, 1);
  ASSERT_EQ(driver.focused(), "列表框1");
  const COLORREF active = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF inactive = GetSysColor(COLOR_BTNFACE);
  ASSERT_NE(active, inactive);
  const struct {
    const char* focus;
    COLORREF in_use, trimmed;
  } steps[] = {
      {"列表框1", active, inactive},
      {"列表框2", inactive, active},
      {"选择框1", inactive, inactive},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.focus);
    EXPECT_EQ(driver.focused(), step.focus);
    const RowLook in_use_row = look_of(in_use, 1);
    const RowLook trimmed_row = look_of(trimmed, 0);
    EXPECT_EQ(in_use_row.background, step.in_use);
    EXPECT_EQ(trimmed_row.background, step.trimmed);
    EXPECT_EQ(in_use_row.framed, step.focus == std::string("列表框1")) << "the focus frame in 列表框1";
    EXPECT_EQ(trimmed_row.framed, step.focus == std::string("列表框2")) << "the focus frame in 列表框2";
    driver.press(testing_support::window::Key::tab);
  }
}

// The arrow and paging keys move the selection, and a character typed in a
// list selects the next row whose text begins with it, letter case aside,
// round to the top, as in a list box holding its text; the window's lists
// follow.
TEST_F(Win32WindowTest, KeysAndTypedCharactersSelectAsInAListBoxHoldingTheText) {
  ASSERT_TRUE(driver.open());
  HWND ours = window().control("列表框1");
  HWND plain = plain_twin(window(), ours);
  ASSERT_TRUE(plain);
  ListBox_SetItemHeight(plain, 0, ListBox_GetItemHeight(ours, 0));
  MarketLists& lists = window().logic().lists();
  lists.clear(ListBox::列表框1);
  for (const std::string& row : {item("Apple", "C"), item("上证", "C"), item("avocado", "C"), item("Banana", "C"),
                                 item("上海", "C"), std::string(), std::string("\x80x"), item("apricot", "C")}) {
    lists.add(ListBox::列表框1, row);
    ListBox_AddString(plain, textops::win32::cp936_to_wide_for_display(row).c_str());
  }
  for (int i = 0; i < 30; ++i) {
    const std::string row = item("市场" + std::to_string(i), "M");
    lists.add(ListBox::列表框1, row);
    ListBox_AddString(plain, textops::win32::cp936_to_wide_for_display(row).c_str());
  }
  Win32Driver::hold({});
  const auto same_selection = [&] {
    EXPECT_EQ(ListBox_GetCurSel(ours), ListBox_GetCurSel(plain));
    EXPECT_EQ(ListBox_GetCaretIndex(ours), ListBox_GetCaretIndex(plain));
    EXPECT_EQ(lists.selected(ListBox::列表框1), ListBox_GetCurSel(ours));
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

// The tooltip of the rows: one tool for each list, its text asked for as it shows.
TEST_F(Win32WindowTest, EachListIsAToolOfTheRowsTooltip) {
  ASSERT_TRUE(driver.open());
  HWND tip = window().tooltip();
  ASSERT_TRUE(tip);
  ASSERT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  std::set<HWND> tools;
  for (int i = 0; i < 2; ++i) {
    wchar_t text[80] = L"";
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.lpszText = text;
    ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(tool.lpszText, LPSTR_TEXTCALLBACKW);
    tools.insert(reinterpret_cast<HWND>(tool.uId));
  }
  EXPECT_EQ(tools, (std::set<HWND>{window().control("列表框1"), window().control("列表框2")}));
}

// The question's buttons say the window's words, each wide enough for its
// text, side by side inside the box, however long the words.
struct BoxSeen {
  std::wstring ok, cancel;
  RECT client{}, buttons[2]{};
  int needed[2]{};
};

BoxSeen look_at(HWND box) {
  BoxSeen seen;
  GetClientRect(box, &seen.client);
  const int ids[] = {IDOK, IDCANCEL};
  for (int i = 0; i < 2; ++i) {
    HWND button = GetDlgItem(box, ids[i]);
    GetWindowRect(button, &seen.buttons[i]);
    MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&seen.buttons[i]), 2);
    wchar_t text[256] = L"";
    GetWindowTextW(button, text, 256);
    (i == 0 ? seen.ok : seen.cancel) = text;
    HDC dc = GetDC(button);
    HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
    SelectObject(dc, before);
    ReleaseDC(button, dc);
    seen.needed[i] = extent.cx;
  }
  return seen;
}

TEST_F(Win32WindowTest, TheQuestionsButtonsSayTheWindowsWordsAndFitThem) {
  ASSERT_TRUE(driver.open());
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
  BoxSeen seen;
  driver.look_at_boxes([&](HWND box) { seen = look_at(box); });
  for (const auto& c : cases) {
    seen = {};
    driver.answer({testing_support::window::decline()});
    EXPECT_FALSE(window().ask("x", c.accept, "\xC8\xA1\xCF\xFB")) << "Cancel rejects";  // 取消
    EXPECT_EQ(seen.ok, c.shown);
    EXPECT_EQ(seen.cancel, L"\u53D6\u6D88");
    for (int i = 0; i < 2; ++i) {
      EXPECT_GE(seen.buttons[i].right - seen.buttons[i].left, seen.needed[i]);
      EXPECT_GE(seen.buttons[i].left, 0);
      EXPECT_LE(seen.buttons[i].right, seen.client.right);
    }
    EXPECT_LT(seen.buttons[0].right, seen.buttons[1].left) << "side by side";
  }
}

}  // namespace
}  // namespace app::win32
