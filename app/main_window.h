// The main window without any toolkit: fill_main_window, the routing of the
// user's events and the handlers behind them. A front end builds its controls
// from kLayout (app/layout.h), shows the rows of lists(), implements
// WindowHost and forwards the events here.
#pragma once

#include <optional>

#include "app/layout.h"
#include "app/market_lists.h"
#include "app/purge_worker.h"
#include "app/window_host.h"
#include "hostcfg/market_document.h"
#include "hostcfg/market_moves.h"
#include "textops/text.h"

namespace app {

class MainWindow {
 public:
  MainWindow(WindowHost& host, textops::Text program_directory);

  // The handler of the window-created event: runs once before the window is
  // first shown, so it appears already filled or bearing the failure caption.
  // Messages about what it found come once the event loop runs.
  void fill_main_window();

  // Double-click on a row of a list; the front end passes on every one it is
  // told of. Ignored while a move is being carried out.
  void on_list_double_clicked(ListBox list);
  // Enter on a list: the selected row moves as a double-click moves it, and
  // the row that takes its place is selected (the next one; the new last one
  // when the last one moved; none when the list is now empty), so that Enter
  // again moves the next one. Nothing with no row selected, or while a move
  // is being carried out.
  void on_list_enter_pressed(ListBox list);
  // A user's click on a check box, after it has toggled.
  void on_check_box_clicked(CheckBox box);
  // The user asked to close the window. True: close now. False: a purge is
  // running; the window closes by itself once it has ended.
  [[nodiscard]] bool on_close_requested();
  // The window has been painted for the first time. Looking through the
  // running programs for the terminal takes a few milliseconds: it is done
  // now, once the user sees the window, and told if one is found.
  void on_first_paint();
  // The window became the active one again: the user may have closed the
  // terminal meanwhile, so the caption is brought up to date.
  void on_activated();

  // The handlers of a double-click in 列表框1 and 列表框2: the row moves to
  // the other list at once, selected and in view, and is drawn there before
  // the document is written. A move that cannot be written is undone and told;
  // a trim with 清理本地数据 checked then purges DATA\<code> on the worker.
  void trim_market();
  void restore_market();

  [[nodiscard]] MarketLists& lists() { return lists_; }
  [[nodiscard]] const hostcfg::MarketConfig& markets() const { return markets_; }
  // Whether a move is being carried out (a purge included).
  [[nodiscard]] bool busy() const { return busy_; }

 private:
  void move_market(ListBox from, bool select_in_place = false);
  void show_rows(const hostcfg::LoadOutcome& outcome);
  void tell_unusable(const hostcfg::Unusable& unusable);
  void start_purge(hostcfg::MoveOutcome outcome);
  void finish_purge(const hostcfg::DataPurge& purge);
  // The move (and its purge) in the record of changes.
  void record(const hostcfg::MoveOutcome& outcome);
  void set_busy(WindowHost::Busy busy);
  void show_idle_caption();
  // Looks for a running program started from the terminal's folder; true when
  // one was found. Its name is kept for the caption.
  bool check_terminal();

  WindowHost& host_;
  MarketLists lists_;
  hostcfg::MarketConfig markets_;
  PurgeWorker purge_;
  hostcfg::Recorder recorder_;
  hostcfg::MoveOutcome purging_;  // the move whose purge runs, until it is recorded
  bool usable_ = false;
  bool im_known_ = true;  // 选择框2 shows what the start script says
  std::optional<textops::Text> terminal_;
  bool painted_ = false;
  bool busy_ = false;
  bool close_pending_ = false;
  textops::Text purging_code_;
  std::uint64_t purged_ = 0;
};

}  // namespace app
