#include "app/main_window.h"

#include "app/version.h"
#include "hostcfg/im_switch.h"
#include "hostcfg/market_moves.h"
#include "messages/messages.h"
#include "platform/processes.h"
#include "textops/codepage.h"

namespace app {

using hostcfg::StoreOutcome;

MainWindow::MainWindow(WindowHost& host, textops::Text program_directory)
    : host_(host),
      markets_(hostcfg::HostFolder(std::move(program_directory))),
      purge_(host),
      recorder_{"tarnwick " TARNWICK_VERSION " window", std::nullopt, {}} {}

void MainWindow::fill_main_window() {
  host_.apply_theme();
  if (const auto im_off = hostcfg::detect_im_switch(markets_.folder())) {
    host_.set_checked(kImOffBox, *im_off);
  } else {
    // Neither state would be the truth: the box says it is not known.
    im_known_ = false;
    host_.show_unknown(kImOffBox);
    host_.post([this, error = im_off.error()] { host_.show_failure(messages::script_not_read(error)); });
  }
  lists_.clear(kInUseList);
  lists_.clear(kTrimmedList);
  const hostcfg::LoadOutcome outcome = markets_.load_markets();
  show_rows(outcome);
  if (const auto* unusable = std::get_if<hostcfg::Unusable>(&outcome)) tell_unusable(*unusable);
}

// The lists and the caption as a start on this document would show them.
void MainWindow::show_rows(const hostcfg::LoadOutcome& outcome) {
  const auto* rows = std::get_if<hostcfg::MarketRows>(&outcome);
  usable_ = rows != nullptr;
  lists_.assign(rows);
  show_idle_caption();
}

// The causes the failure caption alone does not explain, once the window runs.
void MainWindow::tell_unusable(const hostcfg::Unusable& unusable) {
  using Cause = hostcfg::Unusable::Cause;
  if (unusable.cause == Cause::interrupted_write)
    host_.post([this, error = unusable.error] { host_.show_failure(messages::document_not_recovered(error)); });
  if (unusable.cause == Cause::too_large) host_.post([this] { host_.show_failure(messages::document_too_large()); });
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
  // The state the box showed before the click.
  auto put_back = [&] {
    if (box == kImOffBox && !im_known_) return host_.show_unknown(box);
    host_.set_checked(box, !host_.is_checked(box));
  };
  // A click that reaches a box while a move is carried out is discarded, as
  // all input then: the box goes back to the state that holds.
  if (busy_) return put_back();
  // 选择框1 only holds the state that a trim reads.
  if (box != kImOffBox) return;
  if (auto error = hostcfg::apply_im_switch(markets_.folder(), host_.is_checked(box), recorder_)) {
    put_back();
    host_.show_failure(messages::script_not_written(error));
    return;
  }
  im_known_ = true;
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
  const bool purge_asked = from == kInUseList && host_.is_checked(kPurgeBox);
  using Kind = hostcfg::MoveRequest::Kind;
  hostcfg::MoveOutcome outcome = hostcfg::plan_moves(
      markets_, {from == kInUseList ? Kind::trim : Kind::restore, {textops::Text(*code)}, purge_asked});
  hostcfg::carry_out(markets_, outcome);
  const StoreOutcome& store = *outcome.store;
  if (outcome.purges.empty()) record(outcome);
  // A running terminal may write its own settings back when it exits; the
  // move goes ahead all the same, and the caption says so, looked at once
  // the move is on disk so that it never holds the move up.
  check_terminal();
  show_idle_caption();
  switch (store.status) {
    case StoreOutcome::Status::unchanged:
    case StoreOutcome::Status::written:
      if (!outcome.purges.empty()) return start_purge(std::move(outcome));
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
    case StoreOutcome::Status::no_memory:
      lists_.undo(*move);
      set_busy(WindowHost::Busy::idle);
      host_.show_failure(messages::move_no_memory());
      return;
  }
}

void MainWindow::record(const hostcfg::MoveOutcome& outcome) {
  if (outcome.moves.empty() && outcome.purges.empty()) return;
  const bool trim = outcome.moves.empty() || outcome.moves.front().trim;
  const textops::Text& code = outcome.moves.empty() ? outcome.purges.front().code : outcome.moves.front().code;
  (void)hostcfg::record_moves(markets_, outcome, recorder_,
                              std::string(trim ? "trim " : "restore ") + textops::cp936_to_utf8_for_display(code) +
                                  (outcome.purges.empty() ? "" : " --purge"));
}

void MainWindow::start_purge(hostcfg::MoveOutcome outcome) {
  // The window trims one market at a time: one purge at most.
  purging_ = std::move(outcome);
  purging_.purges.resize(1);
  hostcfg::DataPurge purge = purging_.purges.front();
  // Refused by the plan: nothing to wait for.
  if (purge.refused) {
    hostcfg::purge_data_folder(purge);
    return finish_purge(purge);
  }
  purging_code_ = purge.code;
  purged_ = 0;
  set_busy(WindowHost::Busy::purging);
  host_.set_caption(messages::purge_caption(purging_code_, 0, false));
  purge_.start(
      std::move(purge),
      [this](std::uint64_t removed) {
        purged_ = removed;
        host_.set_caption(messages::purge_caption(purging_code_, removed, close_pending_));
      },
      [this](const hostcfg::DataPurge& done) { finish_purge(done); });
}

void MainWindow::finish_purge(const hostcfg::DataPurge& purge) {
  purging_.purges.front() = purge;
  record(purging_);
  purging_ = {};
  show_idle_caption();
  set_busy(WindowHost::Busy::idle);
  // The trim itself stands: the document was written before the purge began.
  if (!purge.complete()) {
    if (purge.refused == platform::file_errc::in_use_folder) {
      host_.show_failure(messages::purge_refused_in_use(purge.code, purge.in_use_code));
    } else {
      host_.show_failure(messages::purge_left(purge.code, *purge.removal, markets_.folder().directory()));
    }
  }
  if (close_pending_) host_.close_window();
}

void MainWindow::set_busy(WindowHost::Busy busy) {
  busy_ = busy != WindowHost::Busy::idle;
  host_.set_busy(busy);
}

}  // namespace app
