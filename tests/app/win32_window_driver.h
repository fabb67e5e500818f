// The window contract's driver for the Win32 window under Wine: the window
// messages a user's mouse and keys send, dispatched through the window's own
// key handling, and what shows read back from the controls.
#pragma once

#include <windows.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "app/win32/win32_window.h"
#include "support/window_contract.h"

namespace testing_support::window {

class Win32Driver : public WindowDriver {
 public:
  explicit Win32Driver(const TerminalFolder& folder);
  ~Win32Driver() override;
  Win32Driver(const Win32Driver&) = delete;
  Win32Driver& operator=(const Win32Driver&) = delete;

  using WindowDriver::press;
  using WindowDriver::wait_until;

  bool build() override;
  void fill() override;
  bool show() override;
  bool wait_active() override;
  bool is_open() override;
  app::MainWindow& logic() override;
  app::WindowHost& host() override;

  std::string caption() override;
  std::vector<std::string> captions() override { return captions_; }
  Frame frame() override;
  std::optional<Rect> geometry(std::string_view control) override;
  std::string text_of(std::string_view control) override;
  bool takes_focus(std::string_view control) override;
  bool enabled(std::string_view control) override;
  std::string focused() override;
  std::vector<std::string> shown_rows(app::ListBox list) override;
  int shown_selection(app::ListBox list) override;
  int caret(app::ListBox list) override;
  bool row_in_view(app::ListBox list, int row) override;
  bool scrolls_sideways(app::ListBox list) override;
  BoxState box_state(app::CheckBox box) override;
  std::string tooltip() override;
  std::vector<Dialog> dialogs() override { return dialogs_; }
  std::vector<Menu> menus() override { return menus_; }
  bool dialog_open() override;

  void click_row(app::ListBox list, int row) override;
  void double_click_row(app::ListBox list, int row) override;
  void double_click_below_rows(app::ListBox list) override;
  void right_click_row(app::ListBox list, int row) override;
  std::optional<bool> click_check_box(app::CheckBox box) override;
  int clicks_reported(app::CheckBox box) override;
  void focus(std::string_view control) override;
  void press(Key key, Modifiers modifiers, std::string_view on, bool repeat) override;
  void queue_press(Key key, std::string_view on) override;
  void point_at_row(app::ListBox list, int row) override;
  void point_below_rows(app::ListBox list) override;
  void move_pointer_onto_row(app::ListBox list, int row) override;
  void close() override;
  void come_back() override;

  void answer(std::vector<Answer> answers) override;
  void choose(std::vector<std::string> items) override;
  bool wait_until(const std::function<bool()>& done, int seconds) override;
  void settle() override { pump(); }
  void on_next_paint(app::ListBox list, std::function<void()> seen) override;
  void start_ticker() override;
  Ticks ticks() override { return ticks_; }

  std::string shown_path(const std::filesystem::path& path) override;
  std::error_code unreadable_error() override;
  Wording wording() override;
  std::unique_ptr<StandIn> start_stand_in(const std::filesystem::path& folder) override;
  int purge_files() override { return 3000; }

  // For the Win32 window's own tests.
  [[nodiscard]] app::win32::Win32MainWindow& window() { return *window_; }
  [[nodiscard]] HWND control(std::string_view name) const;
  // Dispatches everything queued, through the window's own key handling.
  void pump();
  // Ctrl, Shift and Alt held or not, as GetKeyState sees them.
  static void hold(Modifiers modifiers);
  // Runs on each message box before it is answered.
  void look_at_boxes(std::function<void(HWND)> look) { look_ = std::move(look); }

 private:
  static LRESULT CALLBACK watch_window(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                       DWORD_PTR self);
  static LRESULT CALLBACK watch_list(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                     DWORD_PTR self);
  static void CALLBACK poll_dialogs(HWND, UINT, UINT_PTR, DWORD);
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD now);
  void answer_open_dialog();
  // Whether a menu is open (answered now, or before).
  bool answer_open_menu();
  Answer next_answer();
  HWND list(app::ListBox which) const;
  static void move_pointer(HWND box, LPARAM where);
  void seen_caption();

  // The driver the thread's timers serve: one at a time.
  static inline Win32Driver* current_ = nullptr;
  const TerminalFolder& folder_;
  std::unique_ptr<app::win32::Win32MainWindow> window_;
  std::vector<std::string> captions_;
  std::array<int, 2> clicks_{};
  std::optional<bool> last_click_;
  std::array<std::function<void()>, 2> next_paint_;
  std::deque<Answer> answers_;
  std::vector<Dialog> dialogs_;
  std::deque<std::string> choices_;
  std::vector<Menu> menus_;
  std::function<void(HWND)> look_;
  HWND answered_ = nullptr;       // the dialog answered last
  HWND menu_answered_ = nullptr;  // the menu answered, while it is still open
  UINT_PTR dialog_timer_ = 0;
  UINT_PTR ticker_ = 0;
  DWORD last_tick_ = 0;
  Ticks ticks_;
};

}  // namespace testing_support::window
