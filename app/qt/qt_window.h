// The main window as Qt 6 Widgets: the controls of the layout table, the two
// lists shown through models over the rows that MainWindow holds, the front-end
// services the shared logic needs, and the user's events forwarded to it.
#pragma once

#include <QPoint>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window.h"

class QCheckBox;
class QListView;

namespace app::qt {

class RowsModel;
class InputDropper;

// The window's question and folder picker (WindowHost::ask, pick_folder), for
// a window or, before there is one, none (`parent` null).
bool ask_user(QWidget* parent, std::string_view message, std::string_view accept, std::string_view reject);
std::optional<std::string> pick_folder_dialog(QWidget* parent, std::string_view title, std::string_view choose,
                                              const std::string& start, const std::vector<std::string>& places = {});

class QtMainWindow : public QWidget, public WindowHost, public MarketLists::Observer {
 public:
  // Builds the window hidden, with its controls in their initial states, for
  // the terminal's folder `folder`.
  explicit QtMainWindow(StartFolder folder);
  ~QtMainWindow() override;

  // Runs fill_main_window; call once, before the window is first shown.
  void fill();
  // Before the window shows, when the folder choice says to ask first: the
  // folder picker (MainWindow::pick_first). False when the user gave up.
  [[nodiscard]] bool pick_first() { return logic_.pick_first(); }
  // Shows the window centred on the primary screen, with its initial focus.
  void show_centred();

#ifdef TARNWICK_TEST_SEAMS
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

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QListView* list(ListBox which) const;
  QCheckBox* check_box(CheckBox which) const;
  void build_controls();
  void move_centred();
  void fit_outer_size();
  void show_selection(ListBox which);
  bool show_tooltip(ListBox which, const QPoint& at, const QPoint& global);
  bool trimmed_menu_event(QObject* watched, QEvent* event);
  void open_trimmed_menu(const QPoint& global);
  [[nodiscard]] QPoint keyboard_menu_point() const;

  std::array<std::unique_ptr<RowsModel>, 2> models_;
  std::unique_ptr<InputDropper> dropper_;
  std::array<QListView*, 2> lists_{};
  std::array<QCheckBox*, 2> check_boxes_{};
  QWidget* focus_before_busy_ = nullptr;
  Busy busy_ = Busy::idle;
  bool fitted_ = false;
  bool painted_ = false;
  bool syncing_ = false;           // the logic, not the user, changes a view
  bool discarding_input_ = false;  // input that arrived while busy is being dropped
  bool close_confirmed_ = false;
  // Where the tooltip of a row was last shown, to bring it up to date there.
  struct Tip {
    ListBox list;
    QPoint at, global;
  };
  std::optional<Tip> tip_;
  // Last: it goes first, and waits for a purge still running while everything
  // the purge reports to is still there.
  MainWindow logic_;
};

}  // namespace app::qt
