#include "app/main_window.h"

#include "app/version.h"
#include "hostcfg/change_record.h"
#include "hostcfg/im_switch.h"
#include "hostcfg/market_moves.h"
#include "messages/messages.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "textops/codepage.h"

namespace app {

using hostcfg::StoreOutcome;

namespace {

// How long a measured size is shown before it is measured again: the terminal
// keeps downloading data while it runs.
constexpr auto kSizeLifetime = std::chrono::minutes(1);

}  // namespace

MainWindow::MainWindow(WindowHost& host, StartFolder folder)
    : host_(host),
      markets_(hostcfg::HostFolder(std::move(folder.host))),
      unspellable_name_(std::move(folder.unspellable_name)),
      purge_(host),
      recorder_{"tarnwick " TARNWICK_VERSION " window", std::nullopt, {}},
      measure_(host, [this](std::uint64_t ticket, const platform::Result<platform::TreeSize>& size) {
        size_measured(ticket, size);
      }) {}

void MainWindow::fill_main_window() {
  host_.apply_theme();
  take(open_folder(current_folder()));
  if (problem_) host_.post([this] { offer_other_folder(); });
}

bool MainWindow::FolderProblem::unreadable() const {
  using Cause = hostcfg::Unusable::Cause;
  if (kind != Kind::unusable || !unusable.error) return false;
  if (unusable.cause != Cause::reads_empty && unusable.cause != Cause::interrupted_write) return false;
  const platform::FailureKind why = platform::failure_kind(unusable.error);
  return why == platform::FailureKind::in_use || why == platform::FailureKind::denied;
}

MainWindow::Candidate MainWindow::open_folder(const StartFolder& folder) {
  Candidate candidate{hostcfg::MarketConfig(hostcfg::HostFolder(folder.host)),
                      hostcfg::Unusable{hostcfg::Unusable::Cause::absent, platform::file_errc::bad_path},
                      folder.unspellable_name};
  // A folder whose name has no host form opens nothing: there is nothing to read.
  if (folder.unspellable_name.empty()) candidate.outcome = candidate.config.load_markets();
  return candidate;
}

MainWindow::Candidate MainWindow::open_picked(const std::string& utf8) {
  auto host_form = platform::host_folder_of_argument(utf8);
  if (host_form) return open_folder(StartFolder(*std::move(host_form)));
  if (host_form.error() == platform::file_errc::bad_path) return open_folder(StartFolder::unspellable(utf8));
  // Gone since it was picked, or no folder at all.
  return Candidate{hostcfg::MarketConfig(hostcfg::HostFolder(textops::Text())),
                   hostcfg::Unusable{hostcfg::Unusable::Cause::absent, host_form.error()},
                   {}};
}

std::optional<textops::Text> MainWindow::refusal_of_picked(const std::string& utf8) {
  const Candidate candidate = open_picked(utf8);
  const auto problem = problem_of(candidate.config, candidate.outcome, candidate.unspellable_name);
  if (!problem || problem->unreadable()) return std::nullopt;
  return problem_message(*problem, shown_picked(candidate, utf8));
}

textops::Text MainWindow::shown_picked(const Candidate& candidate, const std::string& utf8) {
  if (candidate.config.folder().directory().empty() && candidate.unspellable_name.empty())
    return textops::utf8_to_cp936_for_display(utf8);
  return shown_folder(candidate.config, candidate.unspellable_name);
}

std::optional<MainWindow::FolderProblem> MainWindow::problem_of(const hostcfg::MarketConfig& config,
                                                                const hostcfg::LoadOutcome& outcome,
                                                                const std::string& unspellable_name) {
  using Kind = FolderProblem::Kind;
  if (!unspellable_name.empty()) return FolderProblem{Kind::unspellable};
  if (const auto* unusable = std::get_if<hostcfg::Unusable>(&outcome)) return FolderProblem{Kind::unusable, *unusable};
  if (!config.has_markets_entry()) return FolderProblem{Kind::no_markets_entry};
  return std::nullopt;
}

textops::Text MainWindow::shown_folder(const hostcfg::MarketConfig& config, const std::string& unspellable_name) {
  if (!unspellable_name.empty()) return textops::utf8_to_cp936_for_display(unspellable_name);
  return platform::display_path(config.folder().directory());
}

textops::Text MainWindow::problem_message(const FolderProblem& problem, std::string_view folder) {
  switch (problem.kind) {
    case FolderProblem::Kind::unusable:
      return messages::folder_unusable(folder, problem.unusable);
    case FolderProblem::Kind::no_markets_entry:
      return messages::folder_without_markets_entry(folder);
    case FolderProblem::Kind::unspellable:
      break;
  }
  return messages::folder_name_unspellable(folder);
}

StartFolder MainWindow::current_folder() const {
  if (!unspellable_name_.empty()) return StartFolder::unspellable(unspellable_name_);
  return StartFolder(markets_.folder().directory());
}

void MainWindow::take(Candidate candidate) {
  markets_ = std::move(candidate.config);
  unspellable_name_ = std::move(candidate.unspellable_name);
  purged_caption_.reset();
  forget_sizes();
  detect_im();
  lists_.clear(kInUseList);
  lists_.clear(kTrimmedList);
  if (painted_) check_terminal();
  show_rows(candidate.outcome);
}

void MainWindow::detect_im() {
  // A folder that cannot be named holds no script that could be read: the
  // folder's own message says why.
  if (!unspellable_name_.empty()) {
    im_known_ = false;
    return host_.show_unknown(kImOffBox);
  }
  const auto im_off = hostcfg::detect_im_switch(markets_.folder());
  if (im_off) {
    im_known_ = true;
    host_.set_checked(kImOffBox, *im_off);
    return;
  }
  // Neither state would be the truth: the box says it is not known.
  im_known_ = false;
  host_.show_unknown(kImOffBox);
  host_.post([this, error = im_off.error()] { host_.show_failure(messages::script_not_read(error)); });
}

void MainWindow::offer_other_folder() {
  if (!problem_ || offering_ || busy_) return;
  offering_ = true;
  textops::Text message = problem_message(*problem_, shown_folder(markets_, unspellable_name_));
  std::string start = unspellable_name_.empty()
                          ? textops::cp936_to_utf8(platform::display_path(markets_.folder().directory())).value_or("")
                          : unspellable_name_;
  while (host_.ask(message, messages::pick_folder_button(), messages::cancel_button())) {
    const auto picked = host_.pick_folder(messages::choose_terminal_folder(), messages::choose_this_folder(), start);
    if (!picked) break;
    start = *picked;
    Candidate candidate = open_picked(*picked);
    const auto problem = problem_of(candidate.config, candidate.outcome, candidate.unspellable_name);
    // A folder whose document is there but held by another program, or not
    // readable by this user, is the terminal's all the same: it is taken, and
    // F5 or coming back to the window loads it once it can be read.
    if (!problem || problem->unreadable()) {
      take(std::move(candidate));
      if (!problem_) break;
      message = problem_message(*problem_, shown_folder(markets_, unspellable_name_));
      continue;
    }
    message = problem_message(*problem, shown_picked(candidate, *picked));
  }
  offering_ = false;
}

// The lists and the caption as a start on this document would show them.
void MainWindow::show_rows(const hostcfg::LoadOutcome& outcome) {
  const auto* rows = std::get_if<hostcfg::MarketRows>(&outcome);
  usable_ = rows != nullptr;
  problem_ = problem_of(markets_, outcome, unspellable_name_);
  lists_.assign(rows);
  show_idle_caption();
}

void MainWindow::show_idle_caption() {
  if (!usable_) return host_.set_caption(messages::failure_caption());
  if (terminal_) return host_.set_caption(messages::terminal_running_caption());
  host_.set_caption(purged_caption_ ? std::string_view(*purged_caption_) : messages::kCaption);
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
  if (busy_ || !painted_ || offering_) return;
  if (problem_ && problem_->unreadable()) {
    Candidate candidate = open_folder(current_folder());
    const auto problem = problem_of(candidate.config, candidate.outcome, candidate.unspellable_name);
    if (!problem || !problem->unreadable()) {
      take(std::move(candidate));
      if (problem_) host_.post([this] { offer_other_folder(); });
      return;
    }
  }
  check_terminal();
  show_idle_caption();
}

void MainWindow::on_reload_requested() {
  if (busy_ || offering_) return;
  take(open_folder(current_folder()));
  if (problem_) offer_other_folder();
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
  if (purged_caption_) {
    purged_caption_.reset();
    show_idle_caption();
  }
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
  host_.set_caption(messages::purge_caption(purging_code_, purged_, purge_total_, true));
  return false;
}

textops::Text MainWindow::row_tooltip(ListBox list, std::int32_t row) {
  const textops::Text text = lists_.row(list, row);
  const auto code = hostcfg::code_of_row(text);
  if (!code) return {};
  // A code that names no folder of its own has none that a purge would delete.
  if (!hostcfg::is_safe_data_folder_name(*code))
    return messages::data_size(std::make_error_code(std::errc::no_such_file_or_directory));
  SizeEntry& entry = sizes_[textops::Text(*code)];
  if (!fresh(entry) && !entry.pending) {
    entry.pending = measure_.measure(markets_.folder().path(textops::text_join({hostcfg::kDataPath, *code})));
    tickets_.emplace(entry.pending, *code);
  }
  // A stale size shows until the new one comes.
  if (entry.size) return messages::data_size(*entry.size);
  return textops::Text(messages::data_size_measuring());
}

bool MainWindow::fresh(const SizeEntry& entry) const { return entry.size && clock_() - entry.measured < kSizeLifetime; }

void MainWindow::size_measured(std::uint64_t ticket, const platform::Result<platform::TreeSize>& size) {
  const auto asked = tickets_.find(ticket);
  if (asked == tickets_.end()) return;
  const auto entry = sizes_.find(asked->second);
  tickets_.erase(asked);
  // Forgotten meanwhile (a purge of it, another folder): this size is of the past.
  if (entry == sizes_.end() || entry->second.pending != ticket) return;
  entry->second.size = size;
  entry->second.measured = clock_();
  entry->second.pending = 0;
  host_.refresh_tooltip();
}

void MainWindow::forget_sizes() {
  measure_.cancel();
  sizes_.clear();
  tickets_.clear();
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
  purged_caption_.reset();
  // Before the lists are drawn, so that the move shows in one frame.
  if (select_in_place) lists_.select_in_place_of(*move);
  host_.repaint_lists();
  // A row that names no code has moved, and nothing else happens.
  const auto code = hostcfg::code_of_row(row);
  if (!code) return show_idle_caption();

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
  const std::error_code unrecorded =
      hostcfg::record_moves(markets_, outcome, recorder_,
                            std::string(trim ? "trim " : "restore ") + textops::cp936_to_utf8_for_display(code) +
                                (outcome.purges.empty() ? "" : " --purge"));
  // The move stands; what the guide promises beside it is told once a window,
  // not at every move. A move that failed is told as such, and that is enough.
  const bool written = outcome.store && outcome.store->status == hostcfg::StoreOutcome::Status::written;
  if (written && outcome.original_error && !told_original_) {
    told_original_ = true;
    host_.show_failure(messages::original_not_kept(platform::display_path(hostcfg::original_path(markets_.folder())),
                                                   outcome.original_error));
  }
  if (written && unrecorded && !told_record_) {
    told_record_ = true;
    host_.show_failure(
        messages::record_not_written(platform::display_path(recorder_.log_path(markets_.folder())), unrecorded));
  }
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
  // The size the tooltip measured, while it is fresh, gives the total: the
  // folder's entries and the folder itself.
  purge_total_.reset();
  if (const auto known = sizes_.find(purge.code); known != sizes_.end() && fresh(known->second) && *known->second.size)
    purge_total_ = (*known->second.size)->files + (*known->second.size)->folders + 1;
  set_busy(WindowHost::Busy::purging);
  host_.set_caption(messages::purge_caption(purging_code_, 0, purge_total_, false));
  purge_.start(
      std::move(purge),
      [this](std::uint64_t removed) {
        purged_ = removed;
        host_.set_caption(messages::purge_caption(purging_code_, removed, purge_total_, close_pending_));
      },
      [this](const hostcfg::DataPurge& done) { finish_purge(done); });
}

void MainWindow::finish_purge(const hostcfg::DataPurge& purge) {
  purging_.purges.front() = purge;
  record(purging_);
  purging_ = {};
  // What the tooltip knew of the folder is of the past now.
  sizes_.erase(purge.code);
  if (purge.removal && purge.removal->removed > 0)
    purged_caption_ = messages::purged_caption(purge.code, *purge.removal);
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
