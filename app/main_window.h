// The main window without any toolkit: fill_main_window, the routing of the
// user's events and what the window shows of them. It asks the core
// (hostcfg::Session) for everything about the terminal's files and shows
// what the core answers. A front end builds its controls from kLayout
// (app/layout.h), shows the rows of lists(), implements WindowHost and
// forwards the events here.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/layout.h"
#include "app/market_lists.h"
#include "app/purge_worker.h"
#include "app/size_worker.h"
#include "app/window_host.h"
#include "hostcfg/session.h"
#include "textops/text.h"

namespace app {

// The folder a window opens, as the core chose it (hostcfg::choose_folder),
// or a folder in host form taken as it is.
using StartFolder = hostcfg::ChosenFolder;

class MainWindow {
 public:
  MainWindow(WindowHost& host, StartFolder folder);

  // Before the window is first shown, when the folder choice says to ask
  // first (a program installed away from any terminal, given no folder): the
  // folder picker, a folder picked checked and, when it is no terminal's,
  // told why and asked again. False when the user gave up.
  [[nodiscard]] bool pick_first();

  // The handler of the window-created event: runs once before the window is
  // first shown, so it appears already filled or bearing the failure caption.
  // Messages about what it found come once the event loop runs; a folder that
  // holds no document the window can work on is named with why, and the
  // folder picker is offered.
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
  // The user asked, from the trimmed list's menu, for the markets a start
  // lists nowhere (their names hold "-") to be listed there, marked, or no
  // longer (MarketLists::show_hidden); off at every start. Ignored while a
  // move is being carried out.
  void on_show_hidden_requested(bool shown);
  // F5: the folder is loaded again as a start loads it (lists, caption,
  // 禁止即时通讯), writing nothing; what is still wrong with it is told again.
  // Ignored while a move is being carried out.
  void on_reload_requested();
  // The user asked to close the window. True: close now. False: a purge is
  // running; the window closes by itself once it has ended.
  [[nodiscard]] bool on_close_requested();
  // The window has been painted for the first time. Looking through the
  // running programs for the terminal takes a few milliseconds: it is done
  // now, once the user sees the window, and told if one is found.
  void on_first_paint();
  // The window became the active one again: the user may have closed the
  // terminal meanwhile, so the caption is brought up to date; and a document
  // that could not be read (held by another program, no permission) is loaded
  // again once it can be.
  void on_activated();

  // What the tooltip of row `row` of `list` says: the size of its market's
  // data folder, measured on a worker the first time it is asked for and
  // again once the size is stale (after a purge of it, or a minute later;
  // meanwhile the last size, or a word that it is being measured). The empty
  // text for a row that names no market. WindowHost::refresh_tooltip tells
  // when a size has come in.
  [[nodiscard]] textops::Text row_tooltip(ListBox list, std::int32_t row);
  // The pointer came onto row `row` of `list` (-1: off the rows): the size of
  // its market's data, when not known, is measured from now on, so that the
  // tooltip, which shows a moment later, can say it at once.
  void on_pointer_over_row(ListBox list, std::int32_t row);

  // The handlers of a double-click in 列表框1 and 列表框2: the row's market,
  // by the code its section gives it, moves to the other list at once,
  // selected and in view, and is drawn there before the document is written.
  // A market whose code cannot be written is not moved, and that is told; a
  // move that cannot be written is undone and told; a trim with 清理本地数据
  // checked then purges DATA\<code> on the worker.
  void trim_market();
  void restore_market();

  [[nodiscard]] MarketLists& lists() { return lists_; }
  // Whether a move is being carried out (a purge included).
  [[nodiscard]] bool busy() const { return busy_; }

#ifdef TARNWICK_TEST_SEAMS
  [[nodiscard]] const hostcfg::Session& session() const { return session_; }
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The clock by which the sizes of the tooltips age (a test's own).
  void set_clock(Clock clock) { clock_ = std::move(clock); }
  // While held, no size is measured (SizeWorker::hold).
  void hold_sizes(bool held) { measure_.hold(held); }
  // Whether the size of the data of the market of row `row` has been measured.
  [[nodiscard]] bool size_known(ListBox list, std::int32_t row) const;
#endif

 private:
  // A folder opened and its document loaded, before the window takes it.
  struct Candidate {
    hostcfg::Session session;
    hostcfg::LoadOutcome outcome;
  };
  struct SizeEntry {
    std::optional<hostcfg::Result<hostcfg::DataSize>> size;  // nullopt: not measured yet
    std::chrono::steady_clock::time_point measured;
    std::uint64_t pending = 0;  // the ticket of the measure asked for; 0: none
  };

  [[nodiscard]] Candidate open(StartFolder folder) const;
  // The folder the picker gave (UTF-8), chosen and opened.
  [[nodiscard]] Candidate open_picked(const std::string& utf8) const;
  // Why a folder holds no document the window can work on: the load's
  // failure, or no_markets_entry for a document whose markets cannot move.
  [[nodiscard]] static std::optional<hostcfg::Outcome> problem_of(const Candidate& candidate);
  [[nodiscard]] static textops::Text shown_folder(const StartFolder& folder);
  // Shows `candidate` as a start on it would: 禁止即时通讯, the lists and the caption.
  void take(Candidate candidate);
  void detect_im();
  // Tells what is wrong with the folder and offers the picker, until a folder
  // the window can work on is picked or the user declines.
  void offer_other_folder();
  // The picker, opening in `start` (UTF-8, then the folder picked), and the
  // check of what it gave: a folder the window can work on (or read later),
  // or nothing, with `refusal` saying why a folder picked is no terminal's
  // (none when the picker was cancelled).
  std::optional<Candidate> pick(std::string& start, std::optional<textops::Text>& refusal);
  void move_market(ListBox from, bool select_in_place = false);
  void show_rows(const hostcfg::LoadOutcome& outcome);
  void start_purge(hostcfg::MoveOutcome outcome);
  void finish_purge(const hostcfg::DataPurge& purge);
  // The move (and its purge) in the record of changes.
  void record(const hostcfg::MoveOutcome& outcome);
  // A warning the core gave of a move that stands: told once a window.
  void tell_once(const hostcfg::Outcome& warning, bool& told);
  void set_busy(WindowHost::Busy busy);
  void show_idle_caption();
  // The captions that last until the next action go.
  void forget_notices();
  // Looks for a running program started from the terminal's folder; true when
  // one was found. Its name is kept for the caption, and while it runs the
  // look is made again every few seconds, so that the caption clears once it
  // has gone.
  bool check_terminal();
  void look_again_later();
  [[nodiscard]] bool fresh(const SizeEntry& entry) const;
  // The size entry of the market `code`, its measure asked for when it has
  // none that is fresh and none under way.
  SizeEntry& size_entry(std::string_view code);
  void size_measured(std::uint64_t ticket, const hostcfg::Result<hostcfg::DataSize>& size);
  void forget_sizes();

  WindowHost& host_;
  MarketLists lists_;
  hostcfg::Session session_;
  std::optional<hostcfg::Outcome> problem_;
  PurgeWorker purge_;
  hostcfg::MoveOutcome purging_;       // the move whose purge runs, until it is recorded
  bool told_original_ = false;         // that the document as it was could not be kept
  bool told_record_ = false;           // that a move could not be recorded
  bool told_script_original_ = false;  // that the start script as it was could not be kept
  bool told_hidden_ = false;           // that a market trimmed is hidden from the next start on
  bool usable_ = false;
  bool im_known_ = true;  // 选择框2 shows what the start script says
  std::optional<textops::Text> terminal_;
  bool look_due_ = false;  // a look for the terminal is waiting its turn
  bool painted_ = false;
  bool busy_ = false;
  bool offering_ = false;  // the folder message or the picker is open
  bool close_pending_ = false;
  textops::Text purging_code_;
  std::uint64_t purged_ = 0;
  std::optional<std::uint64_t> purge_total_;
  // What the last purge deleted, in the caption until the next action.
  std::optional<textops::Text> purged_caption_;
  // Before that, until the next action too: that the folder opened is not the
  // program's own, or that a market trimmed is hidden from the next start on.
  std::optional<textops::Text> notice_caption_;
  std::function<std::chrono::steady_clock::time_point()> clock_ = [] { return std::chrono::steady_clock::now(); };
  std::unordered_map<textops::Text, SizeEntry> sizes_;        // by market code
  std::unordered_map<std::uint64_t, textops::Text> tickets_;  // measures under way, by ticket
  // Last: it stops first, while what its sizes go to is still there.
  SizeWorker measure_;
};

}  // namespace app
