// The main window without any toolkit: its layout table, fill_main_window,
// the routing of the user's events and the handlers behind them. A front
// end builds its controls from kLayout, shows the rows of lists(), implements
// WindowHost and forwards the events here.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "app/market_lists.h"
#include "app/purge_worker.h"
#include "app/window_controls.h"
#include "app/window_host.h"
#include "hostcfg/controls.h"
#include "hostcfg/market_document.h"
#include "textops/text.h"

namespace app {

using hostcfg::CheckBox;

enum class ControlClass { 选择框, 标签, 列表框 };

struct ControlSpec {
  std::string_view name;  // object name, UTF-8
  ControlClass control_class;
  int left, top, width, height;  // from the client area's top-left corner
  std::string_view text;         // code page 936 bytes
  int tab_position;              // order of Tab among focusable controls; -1 takes no focus
  std::optional<hostcfg::ListBox> list;
  std::optional<hostcfg::CheckBox> check_box;
};

inline constexpr int kOuterWidth = 448;
inline constexpr int kOuterHeight = 254;

// In creation order. Tab goes in reading order, the check boxes of the top row
// first; the window opens with the focus in 列表框1, the markets in use.
inline constexpr std::array<ControlSpec, 6> kLayout{{
    {"选择框2", ControlClass::选择框, 328, 10, 100, 20, "\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6", 1,
     std::nullopt, hostcfg::CheckBox::选择框2},  // 禁止即时通讯
    {"选择框1", ControlClass::选择框, 112, 10, 100, 20, "\xC7\xE5\xC0\xED\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD", 0,
     std::nullopt, hostcfg::CheckBox::选择框1},  // 清理本地数据
    {"标签2", ControlClass::标签, 232, 9, 80, 20, "\xD2\xD1\xB1\xBB\xBE\xAB\xBC\xF2\xCA\xD0\xB3\xA1", -1, std::nullopt,
     std::nullopt},  // 已被精简市场
    {"标签1", ControlClass::标签, 16, 9, 80, 20, "\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xCA\xD0\xB3\xA1", -1, std::nullopt,
     std::nullopt},  // 正在使用市场
    {"列表框2", ControlClass::列表框, 232, 31, 200, 180, "", 3, hostcfg::ListBox::列表框2, std::nullopt},
    {"列表框1", ControlClass::列表框, 16, 31, 200, 180, "", 2, hostcfg::ListBox::列表框1, std::nullopt},
}};

// Index in kLayout of the control named `name`; kLayout.size() when none is.
[[nodiscard]] constexpr std::size_t layout_index(std::string_view name) {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].name == name) return i;
  }
  return kLayout.size();
}
[[nodiscard]] constexpr std::size_t layout_index(hostcfg::ListBox list) {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].list == list) return i;
  }
  return kLayout.size();
}
[[nodiscard]] constexpr std::size_t layout_index(hostcfg::CheckBox box) {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].check_box == box) return i;
  }
  return kLayout.size();
}

// The focusable controls in Tab order, as indexes into kLayout.
inline constexpr auto kTabChain = [] {
  std::array<std::size_t, 4> chain{};
  std::size_t n = 0;
  for (int position = 0; n < chain.size(); ++position) {
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
      if (kLayout[i].tab_position == position) chain[n++] = i;
    }
  }
  return chain;
}();
static_assert(kLayout[kTabChain[0]].tab_position == 0 && kLayout[kTabChain[3]].tab_position == 3);

inline constexpr std::size_t kInitialFocus = layout_index(hostcfg::kInUseList);

// Left or top coordinate that centres `size` on `screen`, rounded toward zero.
[[nodiscard]] constexpr int centred(int screen, int size) { return (screen - size) / 2; }

class MainWindow {
 public:
  MainWindow(WindowHost& host, textops::Text program_directory);

  // The handler of the window-created event: runs once before the window is
  // first shown, so it appears already filled or bearing the failure caption.
  // Messages about what it found come once the event loop runs.
  void fill_main_window();

  // Double-click on a row of a list; the front end passes on every one it is
  // told of. Ignored while a move is being carried out.
  void on_list_double_clicked(hostcfg::ListBox list);
  // Enter on a list: the selected row moves as a double-click moves it, and
  // the row that takes its place is selected (the next one; the new last one
  // when the last one moved; none when the list is now empty), so that Enter
  // again moves the next one. Nothing with no row selected, or while a move
  // is being carried out.
  void on_list_enter_pressed(hostcfg::ListBox list);
  // A user's click on a check box, after it has toggled.
  void on_check_box_clicked(hostcfg::CheckBox box);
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

  [[nodiscard]] WindowControls& controls() { return controls_; }
  [[nodiscard]] MarketLists& lists() { return lists_; }
  [[nodiscard]] const hostcfg::MarketConfig& markets() const { return markets_; }
  // Whether a move is being carried out (a purge included).
  [[nodiscard]] bool busy() const { return busy_; }

 private:
  void move_market(hostcfg::ListBox from, bool select_in_place = false);
  void show_rows(const hostcfg::LoadOutcome& outcome);
  void start_purge(textops::Text folder, textops::Text code);
  void finish_purge(const textops::Text& code, const platform::RemoveOutcome& outcome);
  void set_busy(WindowHost::Busy busy);
  void show_idle_caption();
  // Looks for a running program started from the terminal's folder; true when
  // one was found. Its name is kept for the caption.
  bool check_terminal();

  WindowHost& host_;
  MarketLists lists_;
  WindowControls controls_;
  hostcfg::MarketConfig markets_;
  PurgeWorker purge_;
  bool usable_ = false;
  std::optional<textops::Text> terminal_;
  bool painted_ = false;
  bool busy_ = false;
  bool close_pending_ = false;
  textops::Text purging_code_;
  std::uint64_t purged_ = 0;
};

}  // namespace app
