// The Qt window test class; kept apart so that moc reads only Qt headers.
#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include <QEvent>
#include <QWidget>
#include <functional>
namespace app::qt {
// Declared only, which is enough for the unique_ptr below; code that destroys such a pointer needs
// the full class.
class QtMainWindow;
}

// Calls `seen` when `target` is about to be painted.
class PaintWatcher : public QObject {
 public:
  // The filter does not make `target` own the watcher, and no parent is set, so the creator must
  // keep it alive while paints matter; Qt drops the filter once it is destroyed.
  PaintWatcher(QWidget* target, std::function<void()> seen) : seen_(std::move(seen)) {
    target->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    // Filters run before the target handles the event, so `seen_` observes the state before that
    // paint, and again at each later one.
    if (event->type() == QEvent::Paint) seen_();
    // False lets the event through; true would stop the target painting.
    return false;
  }

 private:
  std::function<void()> seen_;
};

class QtWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::filesystem::path root() const;
  std::filesystem::path market_path() const;
  std::filesystem::path script_path() const;
  std::string host_root() const;
  std::unique_ptr<app::qt::QtMainWindow> open_window();

 private slots:
  // Qt Test runs this before each test function, and before each row of a data-driven one.
  void init();
  void layout_and_initial_state();
  void fills_before_showing_and_centres();
  void failure_caption_with_empty_lists();
  void picked_folder_is_checked_then_taken();
  void unreadable_document_is_told_and_reloaded();
  void row_tooltip_shows_the_size_of_its_data();
  // Qt Test pairs this with escape() by the `_data` suffix: it supplies the rows and is no test
  // itself.
  void escape_data();
  void escape();
  void tab_order();
  void inert_keys();
  void enter_moves_as_a_double_click_does_data();
  void enter_moves_as_a_double_click_does();
  void enter_while_busy_moves_nothing();
  void double_click_moves_and_writes();
  void check_box_click_writes_new_state();
  void rows_show_their_decoding();
  void rows_look_as_the_plain_painter_draws_them();
  void moves_draw_only_the_moved_row_and_the_focus_row();
  void controls_keep_their_contract();
  void move_is_drawn_before_the_write();
  void purge_runs_while_the_window_keeps_working();
  void close_waits_for_the_purge();
  void failed_write_is_told_in_a_box_and_undone();
  void caption_says_when_the_terminal_runs();
  void unreadable_script_shows_the_box_partly_checked();
};
