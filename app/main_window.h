// The main window without any toolkit: fill_main_window, the routing of the
// user's events and the handlers behind them. A front end builds its controls
// from kLayout (app/layout.h), shows the rows of lists(), implements
// WindowHost and forwards the events here.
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
#include "hostcfg/market_document.h"
#include "hostcfg/market_moves.h"
#include "textops/text.h"

namespace app {

// The folder a window opens: a terminal's folder in host form, or the name of
// one that has none (a character code page 936 cannot write), kept as UTF-8 so
// that the window can say which folder it cannot open, and why.
struct StartFolder {
  StartFolder(textops::Text host_folder) : host(std::move(host_folder)) {}  // NOLINT: every host folder is one
  [[nodiscard]] static StartFolder unspellable(std::string utf8_name) {
    StartFolder folder{textops::Text()};
    folder.unspellable_name = std::move(utf8_name);
    return folder;
  }
  textops::Text host;
  std::string unspellable_name;  // set only when `host` is empty for that reason
};

class MainWindow {
 public:
  MainWindow(WindowHost& host, StartFolder folder);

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

  // For a folder picked before there is a window (UTF-8): what the window
  // would tell the user of it when it must be refused, as no terminal's
  // folder; nullopt when a window may open it.
  [[nodiscard]] static std::optional<textops::Text> refusal_of_picked(const std::string& utf8);

  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The clock by which the sizes of the tooltips age (the steady clock unless
  // a test turns its own).
  void set_clock(Clock clock) { clock_ = std::move(clock); }

 private:
  // Why a folder holds no document the window can work on.
  struct FolderProblem {
    enum class Kind {
      unusable,          // the document is missing, empty, incomplete, unreadable or too large
      no_markets_entry,  // its markets show, and cannot move
      unspellable,       // the folder's name has no host form
    };
    Kind kind;
    hostcfg::Unusable unusable{};
    // Held by another program or no permission: it may pass.
    [[nodiscard]] bool unreadable() const;
  };
  // A folder opened and its document loaded, before the window takes it.
  struct Candidate {
    hostcfg::MarketConfig config;
    hostcfg::LoadOutcome outcome;
    std::string unspellable_name;
  };
  struct SizeEntry {
    std::optional<platform::Result<platform::TreeSize>> size;  // nullopt: not measured yet
    std::chrono::steady_clock::time_point measured;
    std::uint64_t pending = 0;  // the ticket of the measure asked for; 0: none
  };

  [[nodiscard]] static Candidate open_folder(const StartFolder& folder);
  // The folder the picker gave (UTF-8), opened.
  [[nodiscard]] static Candidate open_picked(const std::string& utf8);
  [[nodiscard]] static std::optional<FolderProblem> problem_of(const hostcfg::MarketConfig& config,
                                                               const hostcfg::LoadOutcome& outcome,
                                                               const std::string& unspellable_name);
  [[nodiscard]] static textops::Text shown_folder(const hostcfg::MarketConfig& config,
                                                  const std::string& unspellable_name);
  [[nodiscard]] static textops::Text shown_picked(const Candidate& candidate, const std::string& utf8);
  [[nodiscard]] static textops::Text problem_message(const FolderProblem& problem, std::string_view folder);
  [[nodiscard]] StartFolder current_folder() const;
  // Shows `candidate` as a start on it would: 禁止即时通讯, the lists and the caption.
  void take(Candidate candidate);
  void detect_im();
  // Tells what is wrong with the folder and offers the picker, until a folder
  // the window can work on is picked or the user declines.
  void offer_other_folder();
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
  [[nodiscard]] bool fresh(const SizeEntry& entry) const;
  void size_measured(std::uint64_t ticket, const platform::Result<platform::TreeSize>& size);
  void forget_sizes();

  WindowHost& host_;
  MarketLists lists_;
  hostcfg::MarketConfig markets_;
  std::string unspellable_name_;  // the folder's name when it has no host form
  std::optional<FolderProblem> problem_;
  PurgeWorker purge_;
  hostcfg::Recorder recorder_;
  hostcfg::MoveOutcome purging_;  // the move whose purge runs, until it is recorded
  bool told_original_ = false;    // that the document as it was could not be kept
  bool told_record_ = false;      // that a move could not be recorded
  bool usable_ = false;
  bool im_known_ = true;  // 选择框2 shows what the start script says
  std::optional<textops::Text> terminal_;
  bool painted_ = false;
  bool busy_ = false;
  bool offering_ = false;  // the folder message or the picker is open
  bool close_pending_ = false;
  textops::Text purging_code_;
  std::uint64_t purged_ = 0;
  std::optional<std::uint64_t> purge_total_;
  // What the last purge deleted, in the caption until the next action.
  std::optional<textops::Text> purged_caption_;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::unordered_map<textops::Text, SizeEntry> sizes_;        // by market code
  std::unordered_map<std::uint64_t, textops::Text> tickets_;  // measures under way, by ticket
  // Last: it stops first, while what its sizes go to is still there.
  SizeWorker measure_;
};

}  // namespace app
