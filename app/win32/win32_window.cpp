#include "app/win32/win32_window.h"

#include <commctrl.h>
#include <shobjidl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <utility>

#include "app/win32/dpi.h"
#include "messages/messages.h"
#include "textops/text.h"
#include "textops/wide.h"

namespace app::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"Tarnwick\u7A97\u53E3";  // Tarnwick窗口
// Control IDs start above IDOK and IDCANCEL (1 and 2), which IsDialogMessage
// sends for Enter and Esc.
constexpr int kFirstControlId = 100;
// Tells the window that work was posted for it.
constexpr UINT kRunPosted = WM_APP + 1;
// Sent to itself once the window has been painted for the first time.
constexpr UINT kFirstPainted = WM_APP + 2;
constexpr int kIconId = 1;
// The trimmed list's menu item: 显示隐藏的市场.
constexpr UINT kShowHiddenCommand = 0x100;
// The ids of the window's timers (post_after), apart from any a control sets.
constexpr UINT_PTR kFirstTimerId = 0x1000;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

std::wstring display(std::string_view cp936) { return textops::win32::cp936_to_wide_for_display(cp936); }

struct ClassStyle {
  const wchar_t* win_class;
  DWORD style;
  DWORD ex_style;
};

ClassStyle style_of(ControlClass control_class) {
  switch (control_class) {
    case ControlClass::选择框:
      return {L"BUTTON", BS_AUTOCHECKBOX | BS_MULTILINE | BS_VCENTER | BS_LEFT | WS_TABSTOP, 0};
    case ControlClass::标签:
      return {L"STATIC", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX, 0};
    case ControlClass::列表框:
      // Rows drawn by the window from MarketLists as they come into view: the
      // list box itself holds none, however many the document has.
      return {L"LISTBOX",
              LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_WANTKEYBOARDINPUT | WS_VSCROLL |
                  WS_TABSTOP,
              WS_EX_CLIENTEDGE};
  }
  return {L"STATIC", 0, 0};
}

bool key_down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Makes `button` a button of `type` (BS_AUTOCHECKBOX, BS_3STATE), its other styles kept.
void set_button_type(HWND button, LONG_PTR type) {
  const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
  if ((style & BS_TYPEMASK) != type) Button_SetStyle(button, (style & ~BS_TYPEMASK) | type, TRUE);
}

// The row height a list box gives `font`, which it works out for the rows it
// draws itself, but not for rows drawn by its owner.
int font_row_height(HWND list, HFONT font) {
  HDC dc = GetDC(list);
  HGDIOBJ before = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  const int height = GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 0;
  SelectObject(dc, before);
  ReleaseDC(list, dc);
  return height;
}

std::size_t slot(ListBox list) { return list == kInUseList ? 0 : 1; }

// A COM interface held for the scope, released when it goes.
template <typename T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  void** out() { return reinterpret_cast<void**>(&p); }
};

// The texts a message box's OK and Cancel buttons take instead of the
// system's, set as the box is activated, before it is drawn.
struct ButtonTexts {
  std::wstring accept, reject;
  HHOOK hook = nullptr;
};
ButtonTexts* renaming = nullptr;  // the UI thread's, while its box opens

// The box sized its buttons for the system's words: made as wide as the
// longer new text needs, side by side and centred as before, the box itself
// widened when they no longer fit.
void fit_buttons(HWND box) {
  HWND buttons[] = {GetDlgItem(box, IDOK), GetDlgItem(box, IDCANCEL)};
  if (!buttons[0] || !buttons[1]) return;
  RECT at[2];
  int needed = 0;
  for (int i = 0; i < 2; ++i) {
    GetWindowRect(buttons[i], &at[i]);
    MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&at[i]), 2);
    wchar_t text[64] = L"";
    const int length = GetWindowTextW(buttons[i], text, 64);
    HDC dc = GetDC(buttons[i]);
    HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(buttons[i], WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, length, &extent);
    SelectObject(dc, before);
    ReleaseDC(buttons[i], dc);
    needed = std::max(needed, static_cast<int>(extent.cx) + 2 * GetSystemMetrics(SM_CXEDGE) * 4);
  }
  const int width = at[0].right - at[0].left;
  if (needed <= width) return;
  const int gap = at[1].left - at[0].right;
  const int row = 2 * needed + gap;
  // The margin the box keeps either side of its widest line.
  const int margin = GetSystemMetrics(SM_CXEDGE) * 8;
  RECT client;
  GetClientRect(box, &client);
  if (row + 2 * margin > client.right) {
    RECT outer;
    GetWindowRect(box, &outer);
    const int grow = row + 2 * margin - client.right;
    SetWindowPos(box, nullptr, outer.left - grow / 2, outer.top, outer.right - outer.left + grow,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(box, &client);
  }
  const int left = (client.right - row) / 2;
  for (int i = 0; i < 2; ++i)
    SetWindowPos(buttons[i], nullptr, left + i * (needed + gap), at[i].top, needed, at[i].bottom - at[i].top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Once the box has laid itself out for the system's words (WM_INITDIALOG),
// its buttons take the window's.
LRESULT CALLBACK renamed_box(HWND box, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR texts) {
  if (message != WM_INITDIALOG) return DefSubclassProc(box, message, wparam, lparam);
  const LRESULT result = DefSubclassProc(box, message, wparam, lparam);
  const auto* words = reinterpret_cast<const ButtonTexts*>(texts);
  SetDlgItemTextW(box, IDOK, words->accept.c_str());
  SetDlgItemTextW(box, IDCANCEL, words->reject.c_str());
  fit_buttons(box);
  RemoveWindowSubclass(box, renamed_box, 1);
  return result;
}

LRESULT CALLBACK rename_buttons(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND && renaming) {
    HWND box = reinterpret_cast<HWND>(wparam);
    wchar_t cls[16] = L"";
    GetClassNameW(box, cls, 16);
    if (std::wstring_view(cls) == L"#32770") {
      SetWindowSubclass(box, renamed_box, 1, reinterpret_cast<DWORD_PTR>(renaming));
      UnhookWindowsHookEx(std::exchange(renaming->hook, nullptr));
      renaming = nullptr;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Whether the key pressed asks for the menu of the list with the focus: the
// menu key, or Shift+F10 (F10 comes as a system key).
bool opens_menu(WPARAM key) {
  const auto held = [](int modifier) { return GetKeyState(modifier) < 0; };
  if (key == VK_APPS) return true;
  return key == VK_F10 && held(VK_SHIFT) && !held(VK_CONTROL) && !held(VK_MENU);
}

}  // namespace

Win32MainWindow::Win32MainWindow(StartFolder folder) : logic_(*this, std::move(folder)) {
  logic_.lists().set_observer(this);
}

Win32MainWindow::~Win32MainWindow() {
  logic_.lists().set_observer(nullptr);
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Win32MainWindow::create(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  const std::wstring caption = display(messages::kCaption);
  // Caption, system menu and close button; no sizing frame, no minimise or
  // maximise box. Made at the size for 96 DPI, then laid out for its own.
  CreateWindowExW(0, kWindowClass, caption.c_str(), kStyle, 0, 0, kOuterWidth, kOuterHeight, nullptr, nullptr, instance,
                  this);
  if (!hwnd_ || !create_controls(instance)) return false;
  lay_out(dpi::of_window(hwnd_), nullptr);
  return true;
}

bool Win32MainWindow::create_controls(HINSTANCE instance) {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const ControlSpec& control = kLayout[i];
    const ClassStyle cs = style_of(control.control_class);
    const std::wstring text = display(control.text);
    HWND child = CreateWindowExW(cs.ex_style, cs.win_class, text.c_str(), WS_CHILD | WS_VISIBLE | cs.style,
                                 control.left, control.top, control.width, control.height, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)), instance, nullptr);
    if (!child) return false;
    if (control.control_class == ControlClass::选择框) Button_SetCheck(child, BST_CHECKED);
    if (control.list) {
      // The list box's own procedure replaced, not chained with
      // SetWindowSubclass: that looks up a window property for every message,
      // under Wine a round trip to its server each, hundreds before the
      // first paint.
      SetWindowLongPtrW(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      list_box_proc_ =
          reinterpret_cast<WNDPROC>(SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&list_proc)));
    }
    controls_[i] = child;
  }
  order_tab_stops();
  create_tooltip(instance);
  return true;
}

// One tool per list, its text asked for (TTN_GETDISPINFO) when it shows: the
// tooltip of the row under the pointer. A window without it still works.
void Win32MainWindow::create_tooltip(HINSTANCE instance) {
  INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
  tooltip_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance, nullptr);
  if (!tooltip_) return;
  for (const ControlSpec& control : kLayout) {
    if (!control.list) continue;
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // Without TTF_SUBCLASS, which chains as SetWindowSubclass does: list_proc
    // hands the tooltip the pointer's messages itself.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(list(*control.list));
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // Wide enough for the longest text on one line; shown for as long as the
  // pointer rests, as a size still being measured may come in meanwhile.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 600);
  SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(32767, 0));
}

// Places the window and its controls for `dpi`: the layout's pixels are
// pixels at 96 DPI, scaled by dpi / 96, the client area with them; at 96 the
// window is 448 x 254 with its frame. `suggested`, from WM_DPICHANGED, is
// where the system would have the window go; else it is centred.
void Win32MainWindow::lay_out(UINT dpi, const RECT* suggested) {
  laid_out_for(dpi);
  const SIZE frame_96 = dpi::frame(kStyle, 96);
  const int client_width = dpi::scale(kOuterWidth - frame_96.cx, dpi);
  const int client_height = dpi::scale(kOuterHeight - frame_96.cy, dpi);
  // The frame the window has, which a system without per-monitor DPI keeps
  // at its own DPI: first the size it should be, then corrected by what the
  // client area came out as.
  const SIZE frame = dpi::frame(kStyle, dpi);
  int width = client_width + frame.cx;
  int height = client_height + frame.cy;
  for (int pass = 0; pass < 2; ++pass) {
    if (suggested) {
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(hwnd_, nullptr, centred(GetSystemMetrics(SM_CXSCREEN), width),
                   centred(GetSystemMetrics(SM_CYSCREEN), height), width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client;
    GetClientRect(hwnd_, &client);
    if (client.right == client_width && client.bottom == client_height) break;
    width += client_width - client.right;
    height += client_height - client.bottom;
  }
  // The system's dialog font, as the stock object gives it at the system's
  // DPI; at any other DPI the same face drawn at the height scaled from
  // there, so the text stays sharp.
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const UINT system = dpi::of_system();
  if (dpi != system) {
    LOGFONTW face{};
    GetObjectW(font, sizeof(face), &face);
    face.lfHeight = MulDiv(face.lfHeight, static_cast<int>(dpi), static_cast<int>(system));
    font = CreateFontIndirectW(&face);
  }
  // Before the window first shows (made at 96 DPI, laid out for its own),
  // a control already where it belongs is not moved, and none is redrawn:
  // each is a round trip to Wine's server, and the first paint draws them all.
  const BOOL shown = IsWindowVisible(hwnd_);
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const ControlSpec& c = kLayout[i];
    const int left = dpi::scale(c.left, dpi), top = dpi::scale(c.top, dpi);
    const RECT wanted{left, top, left + dpi::scale(c.width, dpi), top + dpi::scale(c.height, dpi)};
    RECT now{};
    GetWindowRect(controls_[i], &now);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&now), 2);
    if (shown || !EqualRect(&now, &wanted))
      SetWindowPos(controls_[i], nullptr, left, top, wanted.right - left, wanted.bottom - top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), shown);
    // A row is one pixel taller than the height a list box gives the font.
    if (c.control_class == ControlClass::列表框) {
      const int height = font_row_height(controls_[i], font);
      if (height > 0) ListBox_SetItemHeight(controls_[i], 0, height + 1);
    }
  }
  if (font_ && font_ != font) DeleteObject(font_);
  font_ = dpi != system ? font : nullptr;
}

// Tab follows the z-order of the children: put the focusable ones in the
// layout's tab order.
void Win32MainWindow::order_tab_stops() {
  HWND after = HWND_TOP;
  for (std::size_t index : kTabChain) {
    SetWindowPos(controls_[index], after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = controls_[index];
  }
}

void Win32MainWindow::fill() { logic_.fill_main_window(); }

void Win32MainWindow::show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
  // The focus frames show from the start, not only once a key has been
  // pressed: which list Enter acts on is seen before it is pressed.
  SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  SetFocus(controls_[kInitialFocus]);
}

bool Win32MainWindow::pre_translate(MSG& msg) {
  if (!hwnd_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  const bool bare = !key_down(VK_CONTROL) && !key_down(VK_SHIFT) && !key_down(VK_MENU);
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    // IsDialogMessage would turn Esc with any modifier into IDCANCEL, so Esc
    // never reaches it: only a bare Esc closes.
    if (bare) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    return true;
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F5) {
    if (bare && (msg.lParam & (1 << 30)) == 0) logic_.on_reload_requested();
    return true;
  }
  return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

int Win32MainWindow::run_message_loop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (pre_translate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

LRESULT CALLBACK Win32MainWindow::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    self->post_target_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->handle(message, wparam, lparam) : DefWindowProcW(hwnd, message, wparam, lparam);
}

// A list box reports a double-click below its last row too, with the
// selection left where it was; like the Qt lists, only one on a row moves it.
// Enter is the lists' own key: IsDialogMessage would take it for the default
// button, which this window does not have.
LRESULT CALLBACK Win32MainWindow::list_proc(HWND list, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* window = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(list, GWLP_USERDATA));
  const auto list_box = [&] { return CallWindowProcW(window->list_box_proc_, list, message, wparam, lparam); };
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && window->tooltip_) {
    MSG relayed{list, message, wparam, lparam, 0, {}};
    SendMessageW(window->tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
  }
  switch (message) {
    case WM_LBUTTONDBLCLK: {
      const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, lparam);
      window->double_click_on_row_ = HIWORD(hit) == 0;
      break;
    }
    case WM_MOUSEMOVE:
      window->pointer_over_row(list, window->row_at(list, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}));
      break;
    case WM_MOUSELEAVE:
      window->pointer_over_row(list, -1);
      break;
    case WM_GETDLGCODE:
      if (const auto* msg = reinterpret_cast<const MSG*>(lparam);
          msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        return list_box() | DLGC_WANTMESSAGE;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The menu key and Shift+F10 open the list's menu as a right click
      // does (not every system turns them into WM_CONTEXTMENU itself); once
      // a press.
      if (opens_menu(wparam)) {
        if ((lparam & (1 << 30)) == 0) SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
        return 0;
      }
      if (message != WM_KEYDOWN || wparam != VK_RETURN) break;
      window->on_list_enter(list, lparam);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (opens_menu(wparam)) return 0;
      break;
    case WM_CHAR:
      if (wparam == L'\r') return 0;  // the character of the Enter handled above
      break;
    // The list box holds no text of its own: asked for a row's, it gives the
    // text drawn there.
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
      const std::optional<std::wstring> text = window->shown_row(list, static_cast<std::int32_t>(wparam));
      if (!text) return LB_ERR;
      if (message == LB_GETTEXT) wmemcpy(reinterpret_cast<wchar_t*>(lparam), text->c_str(), text->size() + 1);
      return static_cast<LRESULT>(text->size());
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // The list box draws only the focus frame anew; the selected row's
      // colours change with the focus too.
      const LRESULT result = list_box();
      RECT row;
      if (ListBox_GetItemRect(list, ListBox_GetCurSel(list), &row) != LB_ERR) InvalidateRect(list, &row, TRUE);
      return result;
    }
  }
  return list_box();
}

// Enter and keypad Enter (the same key code) without Ctrl or Shift move the
// selected row; held down, the key repeats nothing, so that one press moves
// one market.
void Win32MainWindow::on_list_enter(HWND box, LPARAM key) {
  const bool repeated = (key & (1 << 30)) != 0;
  if (repeated || key_down(VK_CONTROL) || key_down(VK_SHIFT)) return;
  if (const auto which = list_of(box)) logic_.on_list_enter_pressed(*which);
}

LRESULT Win32MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      on_command(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      if (tooltip_ && header->hwndFrom == tooltip_ && header->code == TTN_GETDISPINFOW) {
        fill_tooltip(*reinterpret_cast<NMTTDISPINFOW*>(lparam));
        return 0;
      }
      break;
    }
    case WM_SETCURSOR:
      if (busy_ == Busy::purging) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case kRunPosted:
      run_posted();
      return 0;
    case WM_TIMER:
      run_later(static_cast<UINT_PTR>(wparam));
      return 0;
    case WM_PAINT:
      if (!painted_) {
        painted_ = true;
        PostMessageW(hwnd_, kFirstPainted, 0, 0);
      }
      break;
    case kFirstPainted:
      logic_.on_first_paint();
      return 0;
    case WM_DRAWITEM:
      if (wparam == 0) break;  // from a menu
      draw_row(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_CHARTOITEM:
      return row_typed(reinterpret_cast<HWND>(lparam), LOWORD(wparam));
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wparam) != list(kTrimmedList)) break;
      open_trimmed_menu(lparam);
      return 0;
    case WM_DPICHANGED:
      lay_out(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) logic_.on_activated();
      break;
    case WM_CLOSE:
      // A purge still running keeps the window, which closes once it is done.
      if (logic_.on_close_requested()) DestroyWindow(hwnd_);
      return 0;
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcW(hwnd_, message, wparam, lparam);
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      post_target_ = nullptr;
      hwnd_ = nullptr;
      if (font_) DeleteObject(font_);
      font_ = nullptr;
      controls_.fill(nullptr);
      PostQuitMessage(0);
      return result;
    }
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void Win32MainWindow::on_command(int id, int code) {
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(kLayout.size())) return;
  const ControlSpec& control = kLayout[static_cast<std::size_t>(index)];
  if (control.list && code == LBN_SELCHANGE) {
    logic_.lists().user_selected(*control.list, ListBox_GetCurSel(list(*control.list)));
  } else if (control.list && code == LBN_DBLCLK) {
    if (!std::exchange(double_click_on_row_, false)) return;
    logic_.on_list_double_clicked(*control.list);
  } else if (control.check_box && code == BN_CLICKED) {
    // BS_AUTOCHECKBOX has toggled before it notifies; BM_SETCHECK never
    // notifies. A box shown partly checked does not toggle: its click checks it.
    if (Button_GetCheck(check_box(*control.check_box)) == BST_INDETERMINATE) set_checked(*control.check_box, true);
    logic_.on_check_box_clicked(*control.check_box);
  }
}

std::optional<app::ListBox> Win32MainWindow::list_of(HWND box) const {
  for (const ControlSpec& control : kLayout) {
    if (control.list && list(*control.list) == box) return control.list;
  }
  return std::nullopt;
}

// From the top row and the rows' height: LB_ITEMFROMPOINT counts in 16 bits,
// and a list may hold more rows.
std::int32_t Win32MainWindow::row_at(HWND box, POINT point) {
  RECT client;
  GetClientRect(box, &client);
  const int height = ListBox_GetItemHeight(box, 0);
  if (!PtInRect(&client, point) || height <= 0) return -1;
  const std::int64_t row = static_cast<std::int64_t>(ListBox_GetTopIndex(box)) + point.y / height;
  const auto which = list_of(box);
  return which && row < logic_.lists().count(*which) ? static_cast<std::int32_t>(row) : -1;
}

// Onto another row: the tooltip of the row left goes, and the new row's comes
// once the pointer rests there.
void Win32MainWindow::pointer_over_row(HWND box, std::int32_t row) {
  const auto which = list_of(box);
  if (!which || std::exchange(pointed_row_[slot(*which)], row) == row) return;
  if (tooltip_) SendMessageW(tooltip_, TTM_POP, 0, 0);
  logic_.on_pointer_over_row(*which, row);
}

void Win32MainWindow::fill_tooltip(NMTTDISPINFOW& info) {
  info.hinst = nullptr;
  info.szText[0] = L'\0';
  info.lpszText = info.szText;
  const auto which = list_of(reinterpret_cast<HWND>(info.hdr.idFrom));
  if (!which) return;
  const std::int32_t row = pointed_row_[slot(*which)];
  tooltip_text_ = row < 0 ? std::wstring() : display(logic_.row_tooltip(*which, row));
  // An empty text shows no tooltip.
  info.lpszText = tooltip_text_.data();
}

// A tooltip that shows asks for its text again (TTM_UPDATE would only
// redraw the text it has), where it is: the pointer need not move.
void Win32MainWindow::refresh_tooltip() {
  if (!tooltip_ || !IsWindowVisible(tooltip_)) return;
  wchar_t text[80] = L"";  // the tool's text is copied here (ours is asked for)
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.lpszText = text;
  if (!SendMessageW(tooltip_, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) return;
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The trimmed list's menu, where the pointer is, or from the keyboard
// (`at` -1, -1) below the row with the focus: whether the markets a start
// lists nowhere are listed there.
void Win32MainWindow::open_trimmed_menu(LPARAM at) {
  HWND box = list(kTrimmedList);
  POINT where{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (where.x == -1 && where.y == -1) {
    RECT row{0, 0, 0, 0};
    ListBox_GetItemRect(box, std::max(0, ListBox_GetCaretIndex(box)), &row);
    where = {row.left + 8, row.bottom};
    ClientToScreen(box, &where);
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const bool shown = logic_.lists().hidden_shown();
  AppendMenuW(menu, MF_STRING | (shown ? MF_CHECKED : MF_UNCHECKED), kShowHiddenCommand,
              display(messages::show_hidden_markets()).c_str());
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, where.x,
                     where.y, 0, hwnd_, nullptr));
  DestroyMenu(menu);
  if (chosen == kShowHiddenCommand) logic_.on_show_hidden_requested(!shown);
}

std::optional<std::wstring> Win32MainWindow::shown_row(HWND box, std::int32_t index) {
  const auto which = list_of(box);
  if (!which || index < 0 || index >= logic_.lists().count(*which)) return std::nullopt;
  return display(logic_.lists().shown(*which, index));
}

// A row as a list box draws its own: the text from one pixel in, clipped at
// the row's edges, in the highlight colours when selected in the list that
// has the focus, in the button face's when selected in the other (as
// Windows' own lists show a selection without the focus: which list Enter
// acts on is the one with the blue row), else grey when the list is
// disabled, and the focus frame drawn over it. The list box fills what lies
// below the last row itself.
void Win32MainWindow::draw_row(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  if (item.itemAction == ODA_FOCUS) {
    DrawFocusRect(dc, &rect);
    return;
  }
  const std::optional<std::wstring> text = shown_row(item.hwndItem, static_cast<std::int32_t>(item.itemID));
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = GetFocus() == item.hwndItem;
  const COLORREF background =
      selected ? SetBkColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE)) : GetBkColor(dc);
  const COLORREF foreground =
      selected ? SetTextColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT)) : GetTextColor(dc);
  if (!selected && (item.itemState & ODS_DISABLED)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  ExtTextOutW(dc, rect.left + 1, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, text ? text->c_str() : L"",
              text ? static_cast<UINT>(text->size()) : 0, nullptr);
  SelectObject(dc, font);
  SetBkColor(dc, background);
  SetTextColor(dc, foreground);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &rect);
}

// A character typed in a list goes to the next row, after the one with the
// focus and round to the top, whose text begins with it, letter case aside,
// as in a list box that holds its text; -1 leaves the list as it is.
LRESULT Win32MainWindow::row_typed(HWND box, wchar_t typed) {
  const auto which = list_of(box);
  if (!which) return -1;
  const MarketLists& lists = logic_.lists();
  const std::int32_t rows = lists.count(*which);
  // The message carries the focus row in 16 bits; a list may hold more.
  const std::int32_t focus = std::max(0, ListBox_GetCaretIndex(box));
  for (std::int32_t step = 1; step <= rows; ++step) {
    const std::int32_t index = static_cast<std::int32_t>((static_cast<std::int64_t>(focus) + step) % rows);
    const textops::Text row = lists.row(*which, index);
    if (row.empty()) continue;
    const std::wstring first = display(std::string_view(row).substr(0, textops::char_width(row, 0)));
    if (!first.empty() && CompareStringOrdinal(first.c_str(), 1, &typed, 1, TRUE) == CSTR_EQUAL) return index;
  }
  return -1;
}

#ifdef TARNWICK_TEST_SEAMS
HWND Win32MainWindow::control(std::string_view name) const {
  const std::size_t i = layout_index(name);
  return i < controls_.size() ? controls_[i] : nullptr;
}
#endif

HWND Win32MainWindow::list(ListBox which) const { return controls_[layout_index(which)]; }
HWND Win32MainWindow::check_box(CheckBox which) const { return controls_[layout_index(which)]; }

bool Win32MainWindow::is_checked(CheckBox which) { return Button_GetCheck(check_box(which)) == BST_CHECKED; }

void Win32MainWindow::set_checked(CheckBox which, bool checked) {
  set_button_type(check_box(which), BS_AUTOCHECKBOX);
  Button_SetCheck(check_box(which), checked ? BST_CHECKED : BST_UNCHECKED);
}

// Only a three-state box shows the third state; a plain one, which does not
// change on a click, so that the click handler decides what follows.
void Win32MainWindow::show_unknown(CheckBox which) {
  set_button_type(check_box(which), BS_3STATE);
  Button_SetCheck(check_box(which), BST_INDETERMINATE);
}

void Win32MainWindow::set_caption(std::string_view caption) { SetWindowTextW(hwnd_, display(caption).c_str()); }

void Win32MainWindow::set_busy(Busy busy) {
  const Busy before = std::exchange(busy_, busy);
  // Only a purge, which can take seconds, greys the controls and shows the
  // wait cursor; a move of a few milliseconds handles no messages meanwhile,
  // and what arrived during it is dropped below.
  if (busy == Busy::purging && before != Busy::purging) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    focus_before_busy_ = GetFocus();
    enable_input(false);
  }
  if (busy != Busy::idle || before == Busy::idle) return;
  // Clicks and keys that arrived while the window took no input are dropped,
  // not delivered to the lists as they are now.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD)) {
  }
  while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE | PM_NOYIELD)) {
  }
  if (before == Busy::purging) {
    enable_input(true);
    if (focus_before_busy_ && IsWindow(focus_before_busy_)) SetFocus(focus_before_busy_);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
}

void Win32MainWindow::enable_input(bool enabled) {
  for (const ControlSpec& control : kLayout) {
    if (control.list || control.check_box) EnableWindow(controls_[layout_index(control.name)], enabled ? TRUE : FALSE);
  }
}

void Win32MainWindow::repaint_lists() {
  UpdateWindow(list(kInUseList));
  UpdateWindow(list(kTrimmedList));
}

void Win32MainWindow::post(std::function<void()> work) {
  {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(work));
  }
  if (HWND target = post_target_) PostMessageW(target, kRunPosted, 0, 0);
}

// A timer of the window's: it goes with the window.
void Win32MainWindow::post_after(std::chrono::milliseconds delay, std::function<void()> work) {
  const UINT_PTR id = kFirstTimerId + ++last_timer_;
  if (!hwnd_ || !SetTimer(hwnd_, id, static_cast<UINT>(delay.count()), nullptr)) return;
  later_[id] = std::move(work);
}

void Win32MainWindow::run_later(UINT_PTR id) {
  KillTimer(hwnd_, id);
  const auto due = later_.find(id);
  if (due == later_.end()) return;
  const std::function<void()> work = std::move(due->second);
  later_.erase(due);
  work();
}

void Win32MainWindow::run_posted() {
  std::deque<std::function<void()>> work;
  {
    std::lock_guard lock(posted_mutex_);
    work.swap(posted_);
  }
  for (auto& run : work) run();
}

void Win32MainWindow::show_failure(std::string_view message) {
  MessageBoxW(hwnd_, display(message).c_str(), L"Tarnwick", MB_OK | MB_ICONWARNING);
}

bool Win32MainWindow::ask(std::string_view message, std::string_view accept, std::string_view reject) {
  ButtonTexts texts{display(accept), display(reject), nullptr};
  texts.hook = SetWindowsHookExW(WH_CBT, rename_buttons, nullptr, GetCurrentThreadId());
  if (texts.hook) renaming = &texts;
  const int chosen = MessageBoxW(hwnd_, display(message).c_str(), L"Tarnwick", MB_OKCANCEL | MB_ICONWARNING);
  if (texts.hook) UnhookWindowsHookEx(texts.hook);
  renaming = nullptr;
  return chosen == IDOK;
}

namespace {

// shell32's SHCreateItemFromParsingName, loaded when the folder picker first
// opens: imported, shell32 and the libraries it needs would load with every
// start, before the window could show.
using ShellItemOf = HRESULT(WINAPI*)(PCWSTR, IBindCtx*, REFIID, void**);
ShellItemOf shell_item_of() {
  static const ShellItemOf item_of = [] {
    HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Through void*: the address is of a function with another signature than FARPROC's.
    return shell ? reinterpret_cast<ShellItemOf>(
                       reinterpret_cast<void*>(GetProcAddress(shell, "SHCreateItemFromParsingName")))
                 : nullptr;
  }();
  return item_of;
}

}  // namespace

// The system's folder picker, which speaks the system's language; its title
// and OK button are set in Chinese. Windows has no Wine prefixes to list
// (`places` is empty there): its picker shows every drive itself.
std::optional<std::string> Win32MainWindow::pick_folder(std::string_view title, std::string_view choose,
                                                        const std::string& start, const std::vector<std::string>&) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  struct Uninitialize {
    bool due;
    ~Uninitialize() {
      if (due) CoUninitialize();
    }
  } uninitialize{SUCCEEDED(com)};
  Com<IFileOpenDialog> dialog;
  HRESULT hr = CoCreateInstance(__uuidof(FileOpenDialog), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFileOpenDialog),
                                dialog.out());
  if (SUCCEEDED(hr)) {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    dialog->SetTitle(display(title).c_str());
    dialog->SetOkButtonLabel(display(choose).c_str());
    Com<IShellItem> folder;
    const auto item_of = shell_item_of();
    if (!start.empty() && item_of &&
        SUCCEEDED(item_of(textops::win32::utf8_to_wide(start).value_or(L"").c_str(), nullptr, __uuidof(IShellItem),
                          folder.out())))
      dialog->SetFolder(folder.p);
    hr = dialog->Show(hwnd_);
  }
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  Com<IShellItem> picked;
  if (SUCCEEDED(hr)) hr = dialog->GetResult(&picked.p);
  wchar_t* path = nullptr;
  if (SUCCEEDED(hr)) hr = picked->GetDisplayName(SIGDN_FILESYSPATH, &path);
  if (FAILED(hr)) {
    show_failure(messages::picker_not_opened(std::error_code(static_cast<int>(hr), std::system_category())));
    return std::nullopt;
  }
  std::string utf8 = textops::win32::wide_to_utf8(path);
  CoTaskMemFree(path);
  return utf8;
}

// The manifest asks for version 6 of the common controls, whose check boxes
// are drawn by the visual styles; this loads them for this thread.
bool Win32MainWindow::apply_theme() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  return InitCommonControlsEx(&controls) != FALSE;
}

void Win32MainWindow::close_window() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void Win32MainWindow::rows_changing(ListBox, MarketLists::Change) {}

// The list box keeps only how many rows there are, and which is selected.
void Win32MainWindow::rows_changed(ListBox which, MarketLists::Change change) {
  HWND box = list(which);
  if (!box) return;
  const MarketLists& lists = logic_.lists();
  switch (change.kind) {
    case MarketLists::Change::Kind::insert:
      ListBox_InsertItemData(box, change.row, 0);
      break;
    case MarketLists::Change::Kind::remove:
      ListBox_DeleteString(box, change.row);
      break;
    case MarketLists::Change::Kind::reset:
      ListBox_ResetContent(box);
      SendMessageW(box, LB_SETCOUNT, static_cast<WPARAM>(lists.count(which)), 0);
      InvalidateRect(box, nullptr, TRUE);
      break;
  }
  ListBox_SetCurSel(box, lists.selected(which));
}

void Win32MainWindow::selection_set(ListBox which, std::int32_t row) {
  // LB_SETCURSEL scrolls the row into view, and notifies nothing.
  if (HWND box = list(which)) ListBox_SetCurSel(box, row);
}

}  // namespace app::win32
