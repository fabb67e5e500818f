// The window contract's driver for the Qt window on the offscreen platform:
// mouse and key events through QTest, what shows read back from the widgets,
// found by their object names.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "app/qt/qt_window.h"
#include "support/window_contract.h"

// Lets tests drive and watch a real Qt window. PaintWatcher is an event filter that reports
// paints, and QtDriver implements the WindowDriver interface over the QtMainWindow it owns. A test
// opens the driver, acts on rows, boxes and keys, then reads back what shows; window(), view() and
// box() also reach the Qt objects directly. Prepared answers and menu choices wait in queues,
// while the dialogs, menus and captions recorded are handed back as copies.
class QCheckBox;
class QListView;
class QMenu;

namespace testing_support::window {

// Calls `seen` when `target` is about to be painted.
class PaintWatcher : public QObject {
 public:
  // `target` is dereferenced at once, so it must not be null. For a list, pass its viewport, as
  // the tests do: an item view paints its rows there. The watcher has no parent, so whoever makes
  // it keeps it alive; Qt drops the filter when either object is destroyed.
  PaintWatcher(QWidget* target, std::function<void()> seen) : seen_(std::move(seen)) {
    target->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) seen_();
    // False passes the event on, so the widget still paints after `seen_` has run; true would
    // swallow every event sent to it.
    return false;
  }

 private:
  std::function<void()> seen_;
};

class QtDriver : public WindowDriver {
 public:
  explicit QtDriver(const TerminalFolder& folder);
  ~QtDriver() override;
  QtDriver(const QtDriver&) = delete;
  QtDriver& operator=(const QtDriver&) = delete;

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
  // This override alone would hide the base's other press overloads from callers holding a
  // QtDriver; the using declaration above keeps them visible.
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
  void settle() override;
  void on_next_paint(app::ListBox list, std::function<void()> seen) override;
  void start_ticker() override;
  Ticks ticks() override { return ticks_; }

  std::string shown_path(const std::filesystem::path& path) override;
  std::error_code unreadable_error() override;
  Wording wording() override;
  std::unique_ptr<StandIn> start_stand_in(const std::filesystem::path& folder) override;
  int purge_files() override { return 30000; }

  // For the Qt window's own tests.
  [[nodiscard]] app::qt::QtMainWindow& window() { return *window_; }
  [[nodiscard]] QListView* view(app::ListBox list) const;
  [[nodiscard]] QCheckBox* box(app::CheckBox box) const;
  [[nodiscard]] QWidget* widget(std::string_view control) const;

 private:
  // Answers the dialog open now, if it is one not answered yet.
  void answer_open_dialog();
  void answer_box(QWidget* modal);
  void answer_menu(QMenu* menu);
  QWidget* key_target(std::string_view on) const;

  // Held by reference, so the folder must outlive the driver: declare it first, as the tests do.
  const TerminalFolder& folder_;
  std::unique_ptr<app::qt::QtMainWindow> window_;
  // Declared after window_, so the watchers are destroyed before the window they may be filtering.
  std::vector<std::unique_ptr<PaintWatcher>> watchers_;
  std::vector<std::string> captions_;
  // The braces start both counts at zero; without them the array would hold indeterminate values.
  std::array<int, 2> clicks_{};
  std::optional<bool> last_click_;
  std::deque<Answer> answers_;
  std::vector<Dialog> dialogs_;
  std::deque<std::string> choices_;
  std::vector<Menu> menus_;
  // Turns null when the dialog is destroyed, so a later dialog allocated at the same address is
  // not mistaken for this one.
  QPointer<QWidget> answered_;  // the dialog answered last, while it is still there
  // A modal dialog runs its own event loop, in which a timer still fires while the call that
  // opened the dialog is blocked.
  QTimer dialog_poll_;
  QTimer ticker_;
  QElapsedTimer since_tick_;
  Ticks ticks_;
};

}  // namespace testing_support::window
