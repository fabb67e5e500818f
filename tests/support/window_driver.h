// What the window contract (window_contract.h) needs of a toolkit's window:
// build it and show it, act on it as a user does (clicks, double-clicks,
// keys, the answers to its message boxes and its folder picker) and read back
// what the user sees (caption, rows, selection, focus, check boxes). One
// driver per toolkit: Qt (QTest on the offscreen platform) and Win32 (window
// messages, under Wine). Texts are UTF-8, as the user reads them; controls are
// named as in app/layout.h.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/layout.h"
#include "app/main_window.h"
#include "app/window_host.h"

namespace testing_support::window {

enum class Key { escape, tab, enter, keypad_enter, f1, f5, f10, menu };

struct Modifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

enum class BoxState { unchecked, checked, partly };

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Frame {
  Rect outer;  // frame and title bar included, in screen coordinates
  int screen_width = 0, screen_height = 0;
  bool fixed_size = false;
  bool minimize_button = false, maximize_button = false, close_button = false, system_menu = false;
};

// A message box or folder picker the window opened, as the user saw it.
struct Dialog {
  enum class Kind { message, question, picker };
  Kind kind = Kind::message;
  std::string text;    // a box's message; a picker's title
  std::string accept;  // the OK button's words
  std::string reject;  // a question's other button; empty for the others
};

// A menu the window opened, as the user saw it: its items and which of them
// were checked.
struct Menu {
  std::vector<std::string> items;
  std::vector<bool> checked;
};

// How the next dialog the window opens is answered: a box with its OK button
// (accept) or Esc; a picker with `folder` picked, or cancelled when empty.
struct Answer {
  bool accept = true;
  std::filesystem::path folder;
};
inline Answer accept() { return {true, {}}; }
inline Answer decline() { return {false, {}}; }
inline Answer pick(std::filesystem::path folder) { return {true, std::move(folder)}; }

// A program started from the terminal's folder, standing for the terminal.
class StandIn {
 public:
  virtual ~StandIn() = default;
  [[nodiscard]] virtual bool running() const = 0;
  // Ends it and waits until it has ended.
  virtual void stop() = 0;
  // Its file name, as the window names it.
  [[nodiscard]] virtual std::string name() const = 0;
};

// What this platform's words for a failure say, beyond the message itself.
struct Wording {
  std::string unreadable;  // of a file testing_support::Unreadable holds
  std::string unwritable;  // of one testing_support::Unwritable holds
};

struct Ticks {
  int while_busy = 0;            // ticks of a 5 ms timer while a move was carried out
  long long longest_gap_ms = 0;  // the longest the UI thread went without one
};

class WindowDriver {
 public:
  virtual ~WindowDriver() = default;

  // The window over the driver's terminal folder, hidden, with its controls in
  // their initial states; a new one when one was built before. False when it
  // could not be built.
  virtual bool build() = 0;
  virtual void fill() = 0;
  // Shows it as the program does and runs what that queues; false when it
  // never showed.
  virtual bool show() = 0;
  bool open() { return build() && (fill(), show()); }
  // Until the window is the active one (keys reach it then).
  virtual bool wait_active() = 0;
  [[nodiscard]] virtual bool is_open() = 0;

  [[nodiscard]] virtual app::MainWindow& logic() = 0;
  [[nodiscard]] virtual app::WindowHost& host() = 0;

  // What the user sees.
  [[nodiscard]] virtual std::string caption() = 0;
  // Every caption the window took since it was built, in order.
  [[nodiscard]] virtual std::vector<std::string> captions() = 0;
  [[nodiscard]] virtual Frame frame() = 0;
  // From the top-left corner of the client area; nullopt for no such control.
  [[nodiscard]] virtual std::optional<Rect> geometry(std::string_view control) = 0;
  [[nodiscard]] virtual std::string text_of(std::string_view control) = 0;
  [[nodiscard]] virtual bool takes_focus(std::string_view control) = 0;
  [[nodiscard]] virtual bool enabled(std::string_view control) = 0;
  // The control with the keyboard focus; empty when none of the window's has it.
  [[nodiscard]] virtual std::string focused() = 0;
  [[nodiscard]] virtual std::vector<std::string> shown_rows(app::ListBox list) = 0;
  // The row shown selected; -1 for none.
  [[nodiscard]] virtual int shown_selection(app::ListBox list) = 0;
  // The row with the focus frame, where the keys act.
  [[nodiscard]] virtual int caret(app::ListBox list) = 0;
  [[nodiscard]] virtual bool row_in_view(app::ListBox list, int row) = 0;
  // Whether the list can ever scroll its rows sideways.
  [[nodiscard]] virtual bool scrolls_sideways(app::ListBox list) = 0;
  [[nodiscard]] virtual BoxState box_state(app::CheckBox box) = 0;
  // What the tooltip shows now, as it is drawn; empty when none shows.
  [[nodiscard]] virtual std::string tooltip() = 0;
  // Every dialog the window opened since the driver was made, in order.
  [[nodiscard]] virtual std::vector<Dialog> dialogs() = 0;
  // Every menu the window opened since the driver was made, in order.
  [[nodiscard]] virtual std::vector<Menu> menus() = 0;
  [[nodiscard]] virtual bool dialog_open() = 0;

  // What the user does.
  virtual void click_row(app::ListBox list, int row) = 0;  // scrolled into view first
  virtual void double_click_row(app::ListBox list, int row) = 0;
  virtual void double_click_below_rows(app::ListBox list) = 0;
  // The right button pressed and released on a row: the system's gesture
  // for the row's menu.
  virtual void right_click_row(app::ListBox list, int row) = 0;
  // The state the box showed when its click was reported; nullopt when none was.
  virtual std::optional<bool> click_check_box(app::CheckBox box) = 0;
  // How many clicks of `box` were reported since the window was built.
  [[nodiscard]] virtual int clicks_reported(app::CheckBox box) = 0;
  virtual void focus(std::string_view control) = 0;
  // Pressed and released on `on`, or on the control with the focus when empty.
  virtual void press(Key key, Modifiers modifiers, std::string_view on, bool repeat) = 0;
  void press(Key key, Modifiers modifiers = {}, std::string_view on = {}) { press(key, modifiers, on, false); }
  // A press queued for `on`, delivered when the event loop next runs.
  virtual void queue_press(Key key, std::string_view on) = 0;
  // The pointer onto a row and resting there: its tooltip comes.
  virtual void point_at_row(app::ListBox list, int row) = 0;
  virtual void point_below_rows(app::ListBox list) = 0;
  // The pointer moved onto a row, passing: no tooltip is asked for by this.
  virtual void move_pointer_onto_row(app::ListBox list, int row) = 0;
  // The close button.
  virtual void close() = 0;
  // The user comes back to the window from another program.
  virtual void come_back() = 0;

  // The dialogs the window opens next, answered in turn.
  virtual void answer(std::vector<Answer> answers) = 0;
  // The menus the window opens next: in each in turn the item of that text is
  // chosen with the keyboard (the arrows and Enter); an empty one, or one the
  // menu does not have, closes it with Esc. A menu no answer was given for
  // is closed so.
  virtual void choose(std::vector<std::string> items) = 0;
  // Runs the event loop until `done` holds; false when it does not within
  // `seconds`.
  virtual bool wait_until(const std::function<bool()>& done, int seconds) = 0;
  bool wait_until(const std::function<bool()>& done) { return wait_until(done, 20); }
  // Runs what is queued now.
  virtual void settle() = 0;
  // `seen` runs once, as `list` is next painted, before its rows are drawn.
  virtual void on_next_paint(app::ListBox list, std::function<void()> seen) = 0;
  virtual void start_ticker() = 0;
  [[nodiscard]] virtual Ticks ticks() = 0;

  // The platform.
  // A path as the window names it.
  [[nodiscard]] virtual std::string shown_path(const std::filesystem::path& path) = 0;
  // What reading a file testing_support::Unreadable holds fails with.
  [[nodiscard]] virtual std::error_code unreadable_error() = 0;
  [[nodiscard]] virtual Wording wording() = 0;
  // A stand-in for the terminal, started from `folder`.
  [[nodiscard]] virtual std::unique_ptr<StandIn> start_stand_in(const std::filesystem::path& folder) = 0;
  // How many files the purge scenarios make, unless TARNWICK_PURGE_FILES says.
  [[nodiscard]] virtual int purge_files() = 0;
};

}  // namespace testing_support::window
