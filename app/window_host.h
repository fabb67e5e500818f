// What a front end does for the shared window logic: its check boxes and
// caption, and the services that need the toolkit. Implemented once per
// toolkit (Qt, Win32); everything above it is written once.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/layout.h"

namespace app {

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // The check boxes and the caption as the control operations reach them.
  virtual bool is_checked(CheckBox box) = 0;
  virtual void set_checked(CheckBox box, bool checked) = 0;
  virtual void set_caption(std::string_view caption) = 0;
  // Shows `box` partly checked: what it stands for could not be found out.
  // The box takes a third state only to show this; is_checked is false
  // meanwhile, and the user's next click checks it (and is reported as any
  // click is). set_checked ends it.
  virtual void show_unknown(CheckBox box) = 0;

  enum class Busy {
    idle,     // input is accepted
    moving,   // a move is being written (milliseconds): the lists and check boxes take no input
    purging,  // as moving, with the busy cursor: a purge can take seconds
  };
  // Going idle, the input that arrived meanwhile is discarded first, so that a
  // click made while a move was carried out never reaches the lists as they
  // are afterwards.
  virtual void set_busy(Busy busy) = 0;
  // Draws both lists now: a move is seen before the work that follows.
  virtual void repaint_lists() = 0;
  // Runs `work` on the UI thread, soon, after the input already queued; may be
  // called from any thread. Dropped when the window is gone by then.
  virtual void post(std::function<void()> work) = 0;
  // Runs `work` on the UI thread once `delay` has passed, from the event
  // loop (a modal box's included); UI thread only. Dropped when the window is
  // gone by then.
  virtual void post_after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
  // A modal message box owned by the window, with `message` (code page 936).
  virtual void show_failure(std::string_view message) = 0;
  // A modal question owned by the window: `message` with the buttons `accept`
  // and `reject` (code page 936); Esc and the close button reject. True when
  // `accept` was chosen.
  virtual bool ask(std::string_view message, std::string_view accept, std::string_view reject) = 0;
  // The system's own folder picker, modal, owned by the window: titled
  // `title`, its OK button saying `choose` (code page 936), opening in `start`
  // (UTF-8; empty: wherever the system likes), listing `places` (UTF-8
  // folders: terminals found where the user would not look) first, beside
  // its own. The folder picked, as UTF-8 (a name code page 936 cannot write
  // included); nullopt when cancelled.
  virtual std::optional<std::string> pick_folder(std::string_view title, std::string_view choose,
                                                 const std::string& start, const std::vector<std::string>& places) = 0;
  // A size the tooltips show has been measured: a tooltip that shows a row
  // now asks MainWindow::row_tooltip again.
  virtual void refresh_tooltip() = 0;
  // Switches on the themed look of the check boxes; true when it is on.
  virtual bool apply_theme() = 0;
  // Closes the window now, without asking the logic again.
  virtual void close_window() = 0;
};

}  // namespace app
