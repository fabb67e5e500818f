// The main window as native Win32 controls: the controls of the layout table,
// the control operations over them (each row keeps its bytes beside the list
// box's display text), and the three user events forwarded to MainWindow.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "hostcfg/controls.h"

namespace app::win32 {

class Win32MainWindow : public hostcfg::Controls {
 public:
  explicit Win32MainWindow(textops::Text program_directory);
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // Builds the window hidden with its six controls; false when the window or
  // a control could not be created.
  bool create(HINSTANCE instance);
  // Runs fill_main_window; call once, before the window is first shown.
  void fill();
  // Shows and activates the window, with the focus in 列表框1.
  void show();
  // Handles keyboard navigation for a message taken from the queue: Esc
  // without Ctrl, Shift or Alt closes, Esc with any of them does nothing, Tab
  // and Shift+Tab move the focus. True when the message was consumed.
  bool pre_translate(MSG& msg);
  // Runs the message loop until the window has been destroyed.
  int run_message_loop();

  HWND hwnd() const { return hwnd_; }
  HWND control(std::string_view name) const;

  textops::Text list_item_text(hostcfg::ListBox list, std::int32_t index) override;
  std::int32_t list_add_item(hostcfg::ListBox list, std::string_view text) override;
  bool list_remove_item(hostcfg::ListBox list, std::int32_t index) override;
  void list_clear(hostcfg::ListBox list) override;
  std::int32_t selected_index(hostcfg::ListBox list) override;
  bool is_checked(hostcfg::CheckBox box) override;
  void set_checked(hostcfg::CheckBox box, bool checked) override;
  void set_caption(std::string_view caption) override;

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK list_proc(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR self);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void on_command(int id, int code);
  bool create_controls(HINSTANCE instance);
  void order_tab_stops();
  HWND list(hostcfg::ListBox which) const;
  HWND check_box(hostcfg::CheckBox which) const;
  std::vector<std::string>& rows(hostcfg::ListBox which);

  MainWindow logic_;
  HWND hwnd_ = nullptr;
  std::array<HWND, kLayout.size()> controls_{};
  std::array<std::vector<std::string>, 2> rows_;
  // Whether the double-click a list box is about to report hit one of its rows.
  bool double_click_on_row_ = false;
};

}  // namespace app::win32
