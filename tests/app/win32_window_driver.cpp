#include "win32_window_driver.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <iterator>

#include "support/stand_in_win32.h"

namespace testing_support::window {

namespace fs = std::filesystem;

namespace {

std::string utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string text_of_window(HWND hwnd) {
  wchar_t text[2048] = L"";
  GetWindowTextW(hwnd, text, 2048);
  return utf8(text);
}

std::size_t slot(app::ListBox list) { return list == app::ListBox::列表框1 ? 0 : 1; }
std::size_t slot(app::CheckBox box) { return box == app::CheckBox::选择框1 ? 0 : 1; }

std::string_view name_of(app::ListBox list) { return app::kLayout[app::layout_index(list)].name; }

// A dialog of this thread: a message box (its text is control 0xFFFF), or the
// system's folder picker (its file name box is control 1152).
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

// The key code and the key-down lParam of a key: its scan code, once, with the
// extended-key bit where the key has it.
struct Win32Key {
  WPARAM code;
  LPARAM down;
};

Win32Key win32_key(Key key) {
  switch (key) {
    case Key::escape:
      return {VK_ESCAPE, 0x00010001};
    case Key::tab:
      return {VK_TAB, 0x000F0001};
    case Key::enter:
      return {VK_RETURN, 0x001C0001};
    case Key::keypad_enter:
      return {VK_RETURN, 0x011C0001};
    case Key::f1:
      return {VK_F1, 0x003B0001};
    case Key::f5:
      return {VK_F5, 0x003F0001};
    case Key::f10:
      return {VK_F10, 0x00440001};
    case Key::menu:
      return {VK_APPS, 0x015D0001};
  }
  return {0, 0};
}

constexpr LPARAM kAltDown = 1 << 29;   // the context bit: Alt is held
constexpr LPARAM kRepeated = 1 << 30;  // the key was down before
// Below the last of two rows, inside the list.
constexpr int kBelowTheRows = 170;

LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

LPARAM centre_of(HWND list, int row) {
  RECT r;
  ListBox_GetItemRect(list, row, &r);
  return at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void click_at(HWND list, LPARAM where) {
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendMessageW(list, WM_LBUTTONUP, 0, where);
}

// Press, release and double-click, as the list box receives a real
// double-click; it notifies LBN_DBLCLK itself.
void double_click_at(HWND list, LPARAM where) {
  click_at(list, where);
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
  SendMessageW(list, WM_LBUTTONUP, 0, where);
}

// The test helper beside this program (win32_helper.exe), copied into the
// terminal's folder and run there.
class HelperStandIn : public StandIn {
 public:
  explicit HelperStandIn(const fs::path& folder) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path helper = fs::path(self).parent_path().parent_path() / "win32_helper.exe";
    std::error_code ignored;
    fs::copy_file(helper, folder / "terminal.exe", ignored);
    process_ = std::make_unique<testing_support::StandIn>(folder / "terminal.exe");
  }
  bool running() const override { return process_->running(); }
  void stop() override { process_->stop(); }
  std::string name() const override { return "terminal.exe"; }

 private:
  std::unique_ptr<testing_support::StandIn> process_;
};

}  // namespace

Win32Driver::Win32Driver(const TerminalFolder& folder) : folder_(folder) {
  current_ = this;
  dialog_timer_ = SetTimer(nullptr, 0, 20, poll_dialogs);
}

Win32Driver::~Win32Driver() {
  KillTimer(nullptr, dialog_timer_);
  if (ticker_) KillTimer(nullptr, ticker_);
  window_.reset();
  hold({});
  MSG stale;
  while (PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE)) {
  }
  current_ = nullptr;
}

bool Win32Driver::build() {
  window_.reset();
  // A window closed before posted WM_QUIT as it went; a message box would
  // take that for its own end.
  MSG stale;
  while (PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE)) {
  }
  hold({});
  window_ = std::make_unique<app::win32::Win32MainWindow>(folder_.host_root());
  if (!window_->create(GetModuleHandleW(nullptr))) return false;
  captions_ = {caption()};
  clicks_ = {};
  next_paint_ = {};
  SetWindowSubclass(window_->hwnd(), watch_window, 1, reinterpret_cast<DWORD_PTR>(this));
  for (const app::ListBox which : {app::ListBox::列表框1, app::ListBox::列表框2})
    SetWindowSubclass(list(which), watch_list, 2, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

void Win32Driver::fill() { window_->fill(); }

bool Win32Driver::show() {
  window_->show();
  pump();
  return window_->hwnd() && IsWindowVisible(window_->hwnd());
}

bool Win32Driver::wait_active() {
  return wait_until([&] { return window_->hwnd() && GetActiveWindow() == window_->hwnd(); });
}

bool Win32Driver::is_open() { return window_ && window_->hwnd(); }
app::MainWindow& Win32Driver::logic() { return window_->logic(); }
app::WindowHost& Win32Driver::host() { return *window_; }

HWND Win32Driver::control(std::string_view name) const { return window_ ? window_->control(name) : nullptr; }
HWND Win32Driver::list(app::ListBox which) const { return control(name_of(which)); }

// Captions as the window sets them; the same one set again is no change.
LRESULT CALLBACK Win32Driver::watch_window(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                           DWORD_PTR self) {
  auto* driver = reinterpret_cast<Win32Driver*>(self);
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    for (const app::CheckBox box : {app::CheckBox::选择框1, app::CheckBox::选择框2}) {
      if (reinterpret_cast<HWND>(lparam) != driver->control(app::kLayout[app::layout_index(box)].name)) continue;
      ++driver->clicks_[slot(box)];
      driver->last_click_ = Button_GetCheck(reinterpret_cast<HWND>(lparam)) == BST_CHECKED;
    }
  }
  const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  if (message == WM_SETTEXT) driver->seen_caption();
  return result;
}

void Win32Driver::seen_caption() {
  const std::string now = caption();
  if (captions_.empty() || captions_.back() != now) captions_.push_back(now);
}

LRESULT CALLBACK Win32Driver::watch_list(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                         DWORD_PTR self) {
  auto* driver = reinterpret_cast<Win32Driver*>(self);
  if (message == WM_PAINT) {
    const std::size_t which = list == driver->list(app::ListBox::列表框1) ? 0 : 1;
    if (auto seen = std::exchange(driver->next_paint_[which], nullptr)) seen();
  }
  return DefSubclassProc(list, message, wparam, lparam);
}

std::string Win32Driver::caption() { return window_->hwnd() ? text_of_window(window_->hwnd()) : std::string(); }

Frame Win32Driver::frame() {
  RECT outer;
  GetWindowRect(window_->hwnd(), &outer);
  const LONG style = GetWindowLongW(window_->hwnd(), GWL_STYLE);
  return {{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top},
          GetSystemMetrics(SM_CXSCREEN),
          GetSystemMetrics(SM_CYSCREEN),
          !(style & WS_THICKFRAME),
          (style & WS_MINIMIZEBOX) != 0,
          (style & WS_MAXIMIZEBOX) != 0,
          (style & WS_SYSMENU) != 0,
          (style & WS_SYSMENU) != 0};
}

std::optional<Rect> Win32Driver::geometry(std::string_view name) {
  HWND found = control(name);
  if (!found) return std::nullopt;
  RECT r;
  GetWindowRect(found, &r);
  MapWindowPoints(HWND_DESKTOP, window_->hwnd(), reinterpret_cast<POINT*>(&r), 2);
  return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::string Win32Driver::text_of(std::string_view name) { return text_of_window(control(name)); }

bool Win32Driver::takes_focus(std::string_view name) {
  return (GetWindowLongW(control(name), GWL_STYLE) & WS_TABSTOP) != 0;
}

bool Win32Driver::enabled(std::string_view name) { return IsWindowEnabled(control(name)) != FALSE; }

std::string Win32Driver::focused() {
  const HWND focus = GetFocus();
  for (const app::ControlSpec& spec : app::kLayout) {
    if (focus && control(spec.name) == focus) return std::string(spec.name);
  }
  return {};
}

std::vector<std::string> Win32Driver::shown_rows(app::ListBox which) {
  HWND box = list(which);
  std::vector<std::string> rows;
  for (int i = 0; i < ListBox_GetCount(box); ++i) {
    std::wstring text(static_cast<std::size_t>(std::max(0, ListBox_GetTextLen(box, i))) + 1, L'\0');
    ListBox_GetText(box, i, text.data());
    rows.push_back(utf8(text.c_str()));
  }
  return rows;
}

int Win32Driver::shown_selection(app::ListBox which) { return ListBox_GetCurSel(list(which)); }
int Win32Driver::caret(app::ListBox which) { return ListBox_GetCaretIndex(list(which)); }

bool Win32Driver::row_in_view(app::ListBox which, int row) {
  HWND box = list(which);
  RECT client;
  GetClientRect(box, &client);
  const int top = ListBox_GetTopIndex(box);
  const int visible = (client.bottom - client.top) / std::max(1, ListBox_GetItemHeight(box, 0));
  return row >= top && row < top + visible;
}

bool Win32Driver::scrolls_sideways(app::ListBox which) {
  return (GetWindowLongW(list(which), GWL_STYLE) & WS_HSCROLL) != 0;
}

BoxState Win32Driver::box_state(app::CheckBox which) {
  switch (Button_GetCheck(control(app::kLayout[app::layout_index(which)].name))) {
    case BST_CHECKED:
      return BoxState::checked;
    case BST_INDETERMINATE:
      return BoxState::partly;
    default:
      return BoxState::unchecked;
  }
}

// The text the tooltip control draws (its window text), while it shows.
std::string Win32Driver::tooltip() {
  HWND tip = window_->tooltip();
  if (!tip || !IsWindowVisible(tip)) return {};
  wchar_t text[512] = L"";
  SendMessageW(tip, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
  return utf8(text);
}

bool Win32Driver::dialog_open() { return open_dialog(false) || open_dialog(true); }

void Win32Driver::click_row(app::ListBox which, int row) {
  HWND box = list(which);
  if (!row_in_view(which, row)) ListBox_SetTopIndex(box, row);
  click_at(box, centre_of(box, row));
}

void Win32Driver::double_click_row(app::ListBox which, int row) {
  HWND box = list(which);
  double_click_at(box, centre_of(box, row));
}

void Win32Driver::double_click_below_rows(app::ListBox which) { double_click_at(list(which), at(50, kBelowTheRows)); }

// The list box turns the release of the right button into WM_CONTEXTMENU.
void Win32Driver::right_click_row(app::ListBox which, int row) {
  HWND box = list(which);
  SendMessageW(box, WM_RBUTTONDOWN, MK_RBUTTON, centre_of(box, row));
  SendMessageW(box, WM_RBUTTONUP, 0, centre_of(box, row));
  // A menu it opened has closed by now: the system may show the next one in
  // the same window.
  menu_answered_ = nullptr;
  pump();
}

// BM_CLICK: the press and release a mouse click gives, on the box itself.
std::optional<bool> Win32Driver::click_check_box(app::CheckBox which) {
  const int before = clicks_[slot(which)];
  SendMessageW(control(app::kLayout[app::layout_index(which)].name), BM_CLICK, 0, 0);
  pump();
  return clicks_[slot(which)] > before ? last_click_ : std::nullopt;
}

int Win32Driver::clicks_reported(app::CheckBox which) { return clicks_[slot(which)]; }

void Win32Driver::focus(std::string_view name) { SetFocus(control(name)); }

void Win32Driver::hold(Modifiers modifiers) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = modifiers.ctrl ? 0x80 : 0;
  keys[VK_SHIFT] = modifiers.shift ? 0x80 : 0;
  keys[VK_MENU] = modifiers.alt ? 0x80 : 0;
  SetKeyboardState(keys);
}

// As the system sends a key: a key pressed with Alt comes as a system key.
void Win32Driver::press(Key key, Modifiers modifiers, std::string_view on, bool repeat) {
  const Win32Key pressed = win32_key(key);
  HWND target = on.empty() ? GetFocus() : control(on);
  const LPARAM down = pressed.down | (modifiers.alt ? kAltDown : 0) | (repeat ? kRepeated : 0);
  hold(modifiers);
  // F10 comes as a system key, Alt held or not, as the system sends it.
  const bool system = modifiers.alt || pressed.code == VK_F10;
  PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, pressed.code, down);
  PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, pressed.code, down | 0xC0000000);
  pump();
  hold({});
}

void Win32Driver::queue_press(Key key, std::string_view on) {
  const Win32Key pressed = win32_key(key);
  PostMessageW(on.empty() ? GetFocus() : control(on), WM_KEYDOWN, pressed.code, pressed.down);
}

// The pointer put there, as the tooltip looks where it is before it shows,
// and the move the list is told of, which the tooltip takes its cue from.
void Win32Driver::move_pointer(HWND box, LPARAM where) {
  POINT screen{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  ClientToScreen(box, &screen);
  SetCursorPos(screen.x, screen.y);
  SendMessageW(box, WM_MOUSEMOVE, 0, where);
}

void Win32Driver::point_at_row(app::ListBox which, int row) { move_pointer(list(which), centre_of(list(which), row)); }

void Win32Driver::point_below_rows(app::ListBox which) {
  move_pointer(list(which), at(GET_X_LPARAM(centre_of(list(which), 0)), kBelowTheRows));
}

// A pointer that passes shows a tooltip only if it stays; here it does.
void Win32Driver::move_pointer_onto_row(app::ListBox which, int row) { point_at_row(which, row); }

void Win32Driver::close() {
  PostMessageW(window_->hwnd(), WM_CLOSE, 0, 0);
  pump();
}

void Win32Driver::come_back() { SendMessageW(window_->hwnd(), WM_ACTIVATE, WA_ACTIVE, 0); }

void Win32Driver::answer(std::vector<Answer> answers) {
  for (auto& next : answers) answers_.push_back(std::move(next));
}

void Win32Driver::choose(std::vector<std::string> items) {
  for (auto& next : items) choices_.push_back(std::move(next));
}

// A popup menu of this thread, open: what it holds, kept; then its item
// chosen with Home, the arrows and Enter, or the menu closed with Esc, the
// keys its own loop takes from the queue.
bool Win32Driver::answer_open_menu() {
  HWND shown = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM param) -> BOOL {
        wchar_t cls[16];
        GetClassNameW(hwnd, cls, 16);
        if (std::wstring(cls) != L"#32768" || !IsWindowVisible(hwnd)) return TRUE;
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&shown));
  if (!shown || shown == menu_answered_) return shown != nullptr;
  menu_answered_ = shown;
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(shown, MN_GETHMENU, 0, 0));
  Menu seen;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[256] = L"";
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    seen.items.push_back(utf8(text));
    seen.checked.push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0);
  }
  menus_.push_back(seen);
  const std::string wanted = choices_.empty() ? std::string() : choices_.front();
  if (!choices_.empty()) choices_.pop_front();
  const auto at = std::find(seen.items.begin(), seen.items.end(), wanted);
  const auto key = [&](WPARAM code) {
    PostMessageW(shown, WM_KEYDOWN, code, 1);
    PostMessageW(shown, WM_KEYUP, code, 0xC0000001);
  };
  if (wanted.empty() || at == seen.items.end()) {
    key(VK_ESCAPE);
    return true;
  }
  key(VK_HOME);
  for (auto i = seen.items.begin(); i != at; ++i) key(VK_DOWN);
  key(VK_RETURN);
  return true;
}

Answer Win32Driver::next_answer() {
  if (answers_.empty()) return decline();
  Answer next = std::move(answers_.front());
  answers_.pop_front();
  return next;
}

void CALLBACK Win32Driver::poll_dialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (current_) current_->answer_open_dialog();
}

// A dialog nobody asked for is declined, and kept for the scenario to see: a
// scenario never waits on a box nobody answers.
void Win32Driver::answer_open_dialog() {
  const auto item_text = [](HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? text_of_window(item) : std::string();
  };
  // A handle the system may hand out again once its window is gone.
  if (answered_ && !IsWindow(answered_)) answered_ = nullptr;
  if (answer_open_menu()) return;
  if (HWND box = open_dialog(false); box && box != answered_) {
    answered_ = box;
    const bool question = GetDlgItem(box, IDCANCEL) != nullptr;
    dialogs_.push_back({question ? Dialog::Kind::question : Dialog::Kind::message, item_text(box, 0xFFFF),
                        item_text(box, IDOK), item_text(box, IDCANCEL)});
    if (look_) look_(box);
    PostMessageW(box, WM_COMMAND, next_answer().accept ? IDOK : IDCANCEL, 0);
  } else if (HWND picker = open_dialog(true); picker && picker != answered_) {
    answered_ = picker;
    dialogs_.push_back({Dialog::Kind::picker, text_of_window(picker), item_text(picker, IDOK), {}});
    const Answer next = next_answer();
    if (!next.accept || next.folder.empty()) return (void)PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    SetDlgItemTextW(picker, 1152, next.folder.wstring().c_str());
    PostMessageW(picker, WM_COMMAND, IDOK, 0);
  }
}

bool Win32Driver::wait_until(const std::function<bool()>& done, int seconds) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  for (;;) {
    pump();
    if (done()) return true;
    if (GetTickCount64() > deadline) return false;
    Sleep(1);
  }
}

void Win32Driver::pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    if (!window_ || !window_->pre_translate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    menu_answered_ = nullptr;  // as above: a menu the message opened has closed
  }
}

void Win32Driver::on_next_paint(app::ListBox which, std::function<void()> seen) {
  next_paint_[slot(which)] = std::move(seen);
}

void CALLBACK Win32Driver::tick(HWND, UINT, UINT_PTR, DWORD now) {
  Win32Driver* driver = current_;
  if (!driver) return;
  if (driver->window_ && driver->window_->hwnd() && driver->logic().busy()) {
    ++driver->ticks_.while_busy;
    driver->ticks_.longest_gap_ms = std::max<long long>(driver->ticks_.longest_gap_ms, now - driver->last_tick_);
  }
  driver->last_tick_ = now;
}

void Win32Driver::start_ticker() {
  ticks_ = {};
  last_tick_ = GetTickCount();
  if (!ticker_) ticker_ = SetTimer(nullptr, 0, 5, tick);
}

std::string Win32Driver::shown_path(const fs::path& path) { return utf8(fs::path(path).make_preferred().c_str()); }
std::error_code Win32Driver::unreadable_error() { return {ERROR_SHARING_VIOLATION, std::system_category()}; }
Wording Win32Driver::wording() { return {"正被其他程序使用", "“只读”属性"}; }

std::unique_ptr<StandIn> Win32Driver::start_stand_in(const fs::path& folder) {
  return std::make_unique<HelperStandIn>(folder);
}

}  // namespace testing_support::window
