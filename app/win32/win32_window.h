// The main window as native Win32 controls: the controls of the layout table,
// list boxes that draw the rows MainWindow holds as they come into view, the
// front-end services the shared logic needs, and the user events forwarded to
// it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "app/main_window.h"

namespace app::win32 {

class Win32MainWindow : public WindowHost, public MarketLists::Observer {
 public:
  explicit Win32MainWindow(StartFolder folder);
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // Builds the window hidden with its six controls; false when the window or
  // a control could not be created.
  bool create(HINSTANCE instance);
  // Runs fill_main_window; call once, before the window is first shown.
  void fill();
  // Before the window shows, when the folder choice says to ask first: the
  // folder picker (MainWindow::pick_first). False when the user gave up.
  [[nodiscard]] bool pick_first() { return logic_.pick_first(); }
  // Shows and activates the window, with the focus in 列表框1.
  void show();
  // Handles keyboard navigation for a message taken from the queue: Esc
  // without Ctrl, Shift or Alt closes, Esc with any of them does nothing, F5
  // alone loads the folder again, Tab and Shift+Tab move the focus. True when
  // the message was consumed.
  bool pre_translate(MSG& msg);
  // Runs the message loop until the window has been destroyed.
  int run_message_loop();

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
#ifdef TARNWICK_TEST_SEAMS
  // The DPI the window is laid out for (96 = 100 %).
  [[nodiscard]] UINT dpi() const { return dpi_; }
  [[nodiscard]] HWND control(std::string_view name) const;
  // The tooltip control of the lists' rows; null when it could not be made.
  [[nodiscard]] HWND tooltip() const { return tooltip_; }
  [[nodiscard]] MainWindow& logic() { return logic_; }
#endif

  bool is_checked(CheckBox box) override;
  void set_checked(CheckBox box, bool checked) override;
  void set_caption(std::string_view caption) override;
  void show_unknown(CheckBox box) override;
  void set_busy(Busy busy) override;
  void repaint_lists() override;
  void post(std::function<void()> work) override;
  void post_after(std::chrono::milliseconds delay, std::function<void()> work) override;
  void show_failure(std::string_view message) override;
  bool ask(std::string_view message, std::string_view accept, std::string_view reject) override;
  std::optional<std::string> pick_folder(std::string_view title, std::string_view choose, const std::string& start,
                                         const std::vector<std::string>& places) override;
  void refresh_tooltip() override;
  bool apply_theme() override;
  void close_window() override;

  void rows_changing(ListBox list, MarketLists::Change change) override;
  void rows_changed(ListBox list, MarketLists::Change change) override;
  void selection_set(ListBox list, std::int32_t row) override;

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK list_proc(HWND list, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void on_command(int id, int code);
  void on_list_enter(HWND list, LPARAM key);
  std::optional<app::ListBox> list_of(HWND box) const;
  // The text that row `index` of the list box `box` shows; none out of range.
  std::optional<std::wstring> shown_row(HWND box, std::int32_t index);
  void draw_row(const DRAWITEMSTRUCT& item);
  void open_trimmed_menu(LPARAM at);
  void create_tooltip(HINSTANCE instance);
  // The row of `box` at `point` of its client area; -1 for none.
  std::int32_t row_at(HWND box, POINT point);
  void pointer_over_row(HWND box, std::int32_t row);
  void fill_tooltip(NMTTDISPINFOW& info);
  LRESULT row_typed(HWND box, wchar_t typed);
  bool create_controls(HINSTANCE instance);
  void order_tab_stops();
  void lay_out(UINT dpi, const RECT* suggested);
  void run_posted();
  void run_later(UINT_PTR id);
  void enable_input(bool enabled);
  HWND list(ListBox which) const;
  HWND check_box(CheckBox which) const;

  HWND hwnd_ = nullptr;
#ifdef TARNWICK_TEST_SEAMS
  void laid_out_for(UINT dpi) { dpi_ = dpi; }
  UINT dpi_ = 96;
#else
  static void laid_out_for(UINT) {}
#endif
  HFONT font_ = nullptr;             // the scaled font, at any DPI but the system's
  WNDPROC list_box_proc_ = nullptr;  // the list boxes' own procedure, which list_proc stands before
  std::array<HWND, kLayout.size()> controls_{};
  // Whether the double-click a list box is about to report hit one of its rows.
  bool double_click_on_row_ = false;
  bool painted_ = false;
  Busy busy_ = Busy::idle;
  HWND focus_before_busy_ = nullptr;
  HWND tooltip_ = nullptr;
  std::array<std::int32_t, 2> pointed_row_{-1, -1};  // the row under the pointer, per list
  std::wstring tooltip_text_;                        // what the tooltip shows, kept while it does
  // Work posted from other threads, run on the UI thread.
  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
  std::atomic<HWND> post_target_ = nullptr;
  // Work waiting for its time, by the id of the window's timer that runs it.
  std::map<UINT_PTR, std::function<void()>> later_;
  UINT_PTR last_timer_ = 0;
  // Last: it goes first, and waits for a purge still running while everything
  // the purge reports to is still there.
  MainWindow logic_;
};

}  // namespace app::win32
