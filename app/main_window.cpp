#include "app/main_window.h"

#include "app/messages.h"
#include "platform/processes.h"
#include "hostcfg/im_switch.h"
#include "hostcfg/market_moves.h"

namespace app {

using hostcfg::kInUseList;
using hostcfg::kTrimmedList;
using hostcfg::ListBox;
using hostcfg::StoreOutcome;

MainWindow::MainWindow(WindowHost& host, textops::Text program_directory)
    : host_(host), controls_(lists_, host), markets_(hostcfg::HostFolder(std::move(program_directory))), purge_(host) {}

void MainWindow::fill_main_window() {
  host_.apply_theme();
  if (auto error = hostcfg::detect_im_switch(controls_, markets_.folder()))
    host_.post([this, error] { host_.show_failure(messages::script_not_written(error)); });
  lists_.clear(kInUseList);
  lists_.clear(kTrimmedList);
  const hostcfg::LoadOutcome outcome = markets_.load_markets();
  show_rows(outcome);
  if (const auto* unusable = std::get_if<hostcfg::Unusable>(&outcome);
      unusable && unusable->cause == hostcfg::Unusable::Cause::interrupted_write)
    host_.post([this, error = unusable->error] { host_.show_failure(messages::document_not_recovered(error)); });
}

// The lists and the caption as a start on this document would show them.
void MainWindow::show_rows(const hostcfg::LoadOutcome& outcome) {
  const auto* rows = std::get_if<hostcfg::MarketRows>(&outcome);
  usable_ = rows != nullptr;
  lists_.assign(rows);
  show_idle_caption();
}

void MainWindow::show_idle_caption() {
  if (!usable_) return host_.set_caption(messages::failure_caption());
  host_.set_caption(terminal_ ? messages::terminal_running_caption() : messages::kCaption);
}

bool MainWindow::check_terminal() {
  terminal_ = platform::running_terminal(markets_.folder().directory());
  return terminal_.has_value();
}

void MainWindow::on_first_paint() {
  painted_ = true;
  if (!check_terminal()) return;
  if (!busy_) show_idle_caption();
  host_.show_failure(messages::terminal_running(*terminal_));
}

void MainWindow::on_activated() {
  // The window is activated as it first shows: the first paint looks then.
  if (busy_ || !painted_) return;
  check_terminal();
  show_idle_caption();
}

void MainWindow::on_list_double_clicked(ListBox list) {
  if (busy_) return;
  if (list == kInUseList)
    trim_market();
  else
    restore_market();
}

void MainWindow::on_list_enter_pressed(ListBox list) {
  if (busy_ || lists_.selected(list) < 0) return;
  move_market(list, true);
}

void MainWindow::on_check_box_clicked(CheckBox box) {
  // A click that reaches a box while a move is carried out is discarded, as
  // all input then: the box goes back to the state that holds.
  if (busy_) return host_.set_checked(box, !host_.is_checked(box));
  // 选择框1 only holds the state that a trim reads.
  if (box != hostcfg::kImOffBox) return;
  if (auto error = hostcfg::apply_im_switch(controls_, markets_.folder())) {
    host_.set_checked(box, !host_.is_checked(box));
    host_.show_failure(messages::script_not_written(error));
  }
}

bool MainWindow::on_close_requested() {
  if (!purge_.running()) return true;
  close_pending_ = true;
  host_.set_caption(messages::purge_caption(purging_code_, purged_, true));
  return false;
}

void MainWindow::trim_market() { move_market(kInUseList); }
void MainWindow::restore_market() { move_market(kTrimmedList); }

void MainWindow::move_market(ListBox from, bool select_in_place) {
  // The list reports every double-click; with nothing selected there is
  // nothing to move.
  const std::int32_t index = lists_.selected(from);
  if (index < 0) return;
  const textops::Text row(lists_.row(from, index));
  const auto move = lists_.move(from, index);
  if (!move) return;
  // Before the lists are drawn, so that the move shows in one frame.
  if (select_in_place) lists_.select_in_place_of(*move);
  host_.repaint_lists();
  // A row that names no code has moved, and nothing else happens.
  const auto code = hostcfg::code_of_row(row);
  if (!code) return;

  set_busy(WindowHost::Busy::moving);
  // Read at the moment of the trim: toggling the box between moves counts.
  const bool purge_asked = from == kInUseList && host_.is_checked(hostcfg::kPurgeBox);
  const hostcfg::MoveOutcome outcome =
      from == kInUseList ? hostcfg::trim(markets_, *code) : hostcfg::restore(markets_, *code);
  const StoreOutcome& store = outcome.store;
  // A running terminal may write its own settings back when it exits; the
  // move goes ahead all the same, and the caption says so, looked at once
  // the move is on disk so that it never holds the move up.
  check_terminal();
  show_idle_caption();
  switch (store.status) {
    case StoreOutcome::Status::written:
      if (purge_asked && !outcome.data_folder.empty()) return start_purge(outcome.data_folder, textops::Text(*code));
      set_busy(WindowHost::Busy::idle);
      return;
    case StoreOutcome::Status::changed: {
      // What is on disk now is what the user must see, whatever it holds.
      show_rows(*store.reloaded);
      set_busy(WindowHost::Busy::idle);
      const bool usable = std::holds_alternative<hostcfg::MarketRows>(*store.reloaded);
      host_.show_failure(usable ? messages::document_changed() : messages::document_gone());
      return;
    }
    case StoreOutcome::Status::no_markets_entry:
      lists_.undo(*move);
      set_busy(WindowHost::Busy::idle);
      host_.show_failure(messages::no_markets_entry());
      return;
    case StoreOutcome::Status::write_failed:
      lists_.undo(*move);
      set_busy(WindowHost::Busy::idle);
      host_.show_failure(messages::document_not_written(store.error));
      return;
  }
}

void MainWindow::start_purge(textops::Text folder, textops::Text code) {
  purging_code_ = std::move(code);
  purged_ = 0;
  set_busy(WindowHost::Busy::purging);
  host_.set_caption(messages::purge_caption(purging_code_, 0, false));
  purge_.start(
      std::move(folder),
      [this](std::uint64_t removed) {
        purged_ = removed;
        host_.set_caption(messages::purge_caption(purging_code_, removed, close_pending_));
      },
      [this](const platform::RemoveOutcome& outcome) { finish_purge(purging_code_, outcome); });
}

void MainWindow::finish_purge(const textops::Text& code, const platform::RemoveOutcome& outcome) {
  show_idle_caption();
  set_busy(WindowHost::Busy::idle);
  // The trim itself stands: the document was written before the purge began.
  if (outcome.left > 0) host_.show_failure(messages::purge_left(code, outcome, markets_.folder().directory()));
  if (close_pending_) host_.close_window();
}

void MainWindow::set_busy(WindowHost::Busy busy) {
  busy_ = busy != WindowHost::Busy::idle;
  host_.set_busy(busy);
}

}  // namespace app
