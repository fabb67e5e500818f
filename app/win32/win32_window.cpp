#include "app/win32/win32_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "textops/wide.h"

namespace app::win32 {
namespace {

using hostcfg::CheckBox;
using hostcfg::ListBox;

constexpr wchar_t kWindowClass[] = L"Tarnwick\u7A97\u53E3";  // Tarnwick窗口
// Control IDs start above IDOK and IDCANCEL (1 and 2), which IsDialogMessage
// sends for Enter and Esc.
constexpr int kFirstControlId = 100;

std::wstring display(std::string_view cp936) { return textops::win32::cp936_to_wide_for_display(cp936); }

std::size_t slot(ListBox list) { return list == ListBox::列表框1 ? 0 : 1; }

std::size_t layout_index(std::string_view name) {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].name == name) return i;
  }
  return kLayout.size();
}

std::size_t layout_index(ListBox list) { return layout_index(list == ListBox::列表框1 ? "列表框1" : "列表框2"); }
std::size_t layout_index(CheckBox box) { return layout_index(box == CheckBox::选择框1 ? "选择框1" : "选择框2"); }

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
      return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
  }
  return {L"STATIC", 0, 0};
}

// The busy cursor for as long as a handler runs: a purge of a large data
// folder can take seconds, and the window takes no input meanwhile.
class BusyCursor {
 public:
  BusyCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~BusyCursor() { SetCursor(previous_); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  HCURSOR previous_;
};

// The manifest asks for version 6 of the common controls, whose check boxes
// are drawn by the visual styles; this loads them for this thread.
bool apply_theme() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  return InitCommonControlsEx(&controls) != FALSE;
}

bool key_down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

Win32MainWindow::Win32MainWindow(textops::Text program_directory)
    : logic_(*this, std::move(program_directory), apply_theme) {}

Win32MainWindow::~Win32MainWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Win32MainWindow::create(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  const int left = centred(GetSystemMetrics(SM_CXSCREEN), kOuterWidth);
  const int top = centred(GetSystemMetrics(SM_CYSCREEN), kOuterHeight);
  const std::wstring caption = display(kCaption);
  // Caption, system menu and close button; no sizing frame, no minimise or
  // maximise box. The size given is the outer size, frame included.
  CreateWindowExW(0, kWindowClass, caption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, left,
                  top, kOuterWidth, kOuterHeight, nullptr, nullptr, instance, this);
  return hwnd_ && create_controls(instance);
}

bool Win32MainWindow::create_controls(HINSTANCE instance) {
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const ControlSpec& control = kLayout[i];
    const ClassStyle cs = style_of(control.control_class);
    const std::wstring text = display(control.text);
    HWND child = CreateWindowExW(cs.ex_style, cs.win_class, text.c_str(), WS_CHILD | WS_VISIBLE | cs.style,
                                 control.left, control.top, control.width, control.height, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)), instance, nullptr);
    if (!child) return false;
    SendMessageW(child, WM_SETFONT, font, FALSE);
    if (control.control_class == ControlClass::选择框) Button_SetCheck(child, BST_CHECKED);
    if (control.control_class == ControlClass::列表框) {
      const int height = ListBox_GetItemHeight(child, 0);
      if (height > 0) ListBox_SetItemHeight(child, 0, height + 1);
      SetWindowSubclass(child, list_proc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    controls_[i] = child;
  }
  order_tab_stops();
  return true;
}

// Tab follows the z-order of the children: put the focusable ones in the
// layout's tab order.
void Win32MainWindow::order_tab_stops() {
  std::vector<std::pair<int, HWND>> chain;
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].tab_position >= 0) chain.emplace_back(kLayout[i].tab_position, controls_[i]);
  }
  std::sort(chain.begin(), chain.end());
  HWND after = HWND_TOP;
  for (const auto& [position, child] : chain) {
    SetWindowPos(child, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = child;
  }
}

void Win32MainWindow::fill() { logic_.fill_main_window(); }

void Win32MainWindow::show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
  SetFocus(control(kInitialFocus));
}

bool Win32MainWindow::pre_translate(MSG& msg) {
  if (!hwnd_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    // IsDialogMessage would turn Esc with any modifier into IDCANCEL, so Esc
    // never reaches it: only a bare Esc closes.
    if (!key_down(VK_CONTROL) && !key_down(VK_SHIFT) && !key_down(VK_MENU)) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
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
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->handle(message, wparam, lparam) : DefWindowProcW(hwnd, message, wparam, lparam);
}

// A list box reports a double-click below its last row too, with the
// selection left where it was; like the Qt lists, only one on a row moves it.
LRESULT CALLBACK Win32MainWindow::list_proc(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                            DWORD_PTR self) {
  if (message == WM_LBUTTONDBLCLK) {
    const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, lparam);
    reinterpret_cast<Win32MainWindow*>(self)->double_click_on_row_ = HIWORD(hit) == 0;
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(list, list_proc, 0);
  }
  return DefSubclassProc(list, message, wparam, lparam);
}

LRESULT Win32MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      on_command(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd_);
      return 0;
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcW(hwnd_, message, wparam, lparam);
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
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
  if (control.list && code == LBN_DBLCLK) {
    if (!std::exchange(double_click_on_row_, false)) return;
    BusyCursor busy;
    logic_.on_list_double_clicked(*control.list);
  } else if (control.check_box && code == BN_CLICKED) {
    // BS_AUTOCHECKBOX has toggled before it notifies; BM_SETCHECK never notifies.
    logic_.on_check_box_clicked(*control.check_box);
  }
}

HWND Win32MainWindow::control(std::string_view name) const {
  const std::size_t i = layout_index(name);
  return i < controls_.size() ? controls_[i] : nullptr;
}

HWND Win32MainWindow::list(ListBox which) const { return controls_[layout_index(which)]; }
HWND Win32MainWindow::check_box(CheckBox which) const { return controls_[layout_index(which)]; }
std::vector<std::string>& Win32MainWindow::rows(ListBox which) { return rows_[slot(which)]; }

textops::Text Win32MainWindow::list_item_text(ListBox which, std::int32_t index) {
  const auto& r = rows(which);
  if (index < 0 || static_cast<std::size_t>(index) >= r.size()) return {};
  return r[static_cast<std::size_t>(index)];
}

std::int32_t Win32MainWindow::list_add_item(ListBox which, std::string_view text) {
  const std::wstring shown = display(text);
  const int index = ListBox_AddString(list(which), shown.c_str());
  if (index < 0) return -1;  // LB_ERR or LB_ERRSPACE
  auto& r = rows(which);
  r.insert(r.begin() + std::min<std::size_t>(static_cast<std::size_t>(index), r.size()), std::string(text));
  return index;
}

bool Win32MainWindow::list_remove_item(ListBox which, std::int32_t index) {
  auto& r = rows(which);
  if (index < 0 || static_cast<std::size_t>(index) >= r.size()) return false;
  if (ListBox_DeleteString(list(which), index) < 0) return false;
  r.erase(r.begin() + index);
  return true;
}

void Win32MainWindow::list_clear(ListBox which) {
  ListBox_ResetContent(list(which));
  rows(which).clear();
}

std::int32_t Win32MainWindow::selected_index(ListBox which) {
  const int selected = ListBox_GetCurSel(list(which));
  return selected < 0 ? -1 : selected;
}

bool Win32MainWindow::is_checked(CheckBox which) { return Button_GetCheck(check_box(which)) == BST_CHECKED; }

void Win32MainWindow::set_checked(CheckBox which, bool checked) {
  Button_SetCheck(check_box(which), checked ? BST_CHECKED : BST_UNCHECKED);
}

void Win32MainWindow::set_caption(std::string_view caption) { SetWindowTextW(hwnd_, display(caption).c_str()); }

}  // namespace app::win32
