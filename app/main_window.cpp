#include "app/main_window.h"

#include <utility>

#include "app/version.h"
#include "messages/messages.h"
#include "messages/told.h"
#include "textops/codepage.h"

namespace app {

using hostcfg::Code;
using hostcfg::Outcome;

namespace {

// How long a measured size is shown before it is measured again: the terminal
// keeps downloading data while it runs.
constexpr auto kSizeLifetime = std::chrono::minutes(1);
// How often the window looks again whether the terminal it found still runs:
// the caption says so until it has gone. A look costs a few milliseconds.
constexpr auto kTerminalLookInterval = std::chrono::seconds(3);

hostcfg::Recorder window_recorder() { return {"tarnwick " TARNWICK_VERSION " window", std::nullopt, {}}; }

// Where the folder opened was found, when that is not where the user put the
// program or named it: the caption says so.
std::optional<textops::Text> found_caption(const hostcfg::ChosenFolder& chosen) {
  using Place = hostcfg::ChosenFolder::Place;
  const textops::Text folder = messages::shown(chosen.folder.directory());
  if (chosen.place == Place::parent) return messages::parent_folder_caption(folder);
  if (chosen.place == Place::remembered) return messages::remembered_folder_caption(folder);
  return std::nullopt;
}

textops::Text told(const Outcome& outcome) { return messages::message(outcome, messages::Audience::window); }

}  // namespace

MainWindow::MainWindow(WindowHost& host, StartFolder folder)
    : host_(host),
      session_(std::move(folder), window_recorder()),
      purge_(host),
      measure_(host, [this](std::uint64_t ticket, const hostcfg::Result<hostcfg::DataSize>& size) {
        size_measured(ticket, size);
      }) {}

MainWindow::Candidate MainWindow::open(StartFolder folder) const {
  Candidate candidate{hostcfg::Session(std::move(folder), session_.recorder()), Outcome{}};
  candidate.outcome = candidate.session.load();
  return candidate;
}

MainWindow::Candidate MainWindow::open_picked(const std::string& utf8) const {
  StartFolder chosen = hostcfg::choose_folder({utf8});
  // Gone since it was picked, or no folder at all: nothing to read there.
  if (chosen.refusal.code == Code::no_folder) {
    Candidate gone{hostcfg::Session(StartFolder(), session_.recorder()), chosen.refusal};
    std::get<Outcome>(gone.outcome).code = Code::no_document;
    return gone;
  }
  if (chosen.refusal.code == Code::named_folder_not_cp936) chosen = StartFolder::unspellable(utf8);
  return open(std::move(chosen));
}

std::optional<Outcome> MainWindow::problem_of(const Candidate& candidate) {
  if (const auto* unusable = std::get_if<Outcome>(&candidate.outcome)) return *unusable;
  if (!candidate.session.document().has_markets_entry()) return hostcfg::failure(Code::no_markets_entry);
  return std::nullopt;
}

textops::Text MainWindow::shown_folder(const StartFolder& folder) {
  if (!folder.unspellable_name.empty()) return textops::utf8_to_cp936_for_display(folder.unspellable_name);
  return messages::shown(folder.folder.directory());
}

bool MainWindow::pick_first() {
  std::string start;
  std::optional<textops::Text> refusal;
  while (true) {
    if (auto candidate = pick(start, refusal)) {
      session_ = std::move(candidate->session);
      return true;
    }
    if (!refusal) return false;
    if (!host_.ask(*refusal, messages::pick_folder_button(), messages::cancel_button())) return false;
  }
}

std::optional<MainWindow::Candidate> MainWindow::pick(std::string& start, std::optional<textops::Text>& refusal) {
  refusal.reset();
  // Where the user would not look (a hidden Wine prefix), or what was
  // picked last: where the picker opens when no folder tried yet says better.
  const hostcfg::PickerPlaces places = hostcfg::picker_places();
  if (start.empty()) start = places.start;
  const auto picked =
      host_.pick_folder(messages::choose_terminal_folder(), messages::choose_this_folder(), start, places.terminals);
  if (!picked) return std::nullopt;
  start = *picked;
  Candidate candidate = open_picked(*picked);
  const auto problem = problem_of(candidate);
  // A folder whose document is there but held by another program, or not
  // readable by this user, is the terminal's all the same: it is taken, and
  // F5 or coming back to the window loads it once it can be read.
  if (!problem || hostcfg::readable_later(*problem)) {
    hostcfg::remember_picked_folder(candidate.session.chosen());
    return candidate;
  }
  const StartFolder& chosen = candidate.session.chosen();
  const bool nameless = chosen.folder.directory().empty() && chosen.unspellable_name.empty();
  refusal =
      messages::folder_problem(*problem, nameless ? textops::utf8_to_cp936_for_display(*picked) : shown_folder(chosen));
  return std::nullopt;
}

void MainWindow::fill_main_window() {
  host_.apply_theme();
  take(open(session_.chosen()));
  if (problem_) host_.post([this] { offer_other_folder(); });
}

void MainWindow::take(Candidate candidate) {
  session_ = std::move(candidate.session);
  forget_notices();
  forget_sizes();
  detect_im();
  lists_.clear(kInUseList);
  lists_.clear(kTrimmedList);
  if (painted_) check_terminal();
  problem_ = problem_of(candidate);
  if (!problem_) notice_caption_ = found_caption(session_.chosen());
  show_rows(candidate.outcome);
}

void MainWindow::detect_im() {
  // A folder that cannot be named holds no script that could be read: the
  // folder's own message says why.
  if (!session_.chosen().unspellable_name.empty()) {
    im_known_ = false;
    return host_.show_unknown(kImOffBox);
  }
  const auto blocked = session_.im_blocked();
  if (blocked) {
    im_known_ = true;
    host_.set_checked(kImOffBox, *blocked);
    return;
  }
  // Neither state would be the truth: the box says it is not known.
  im_known_ = false;
  host_.show_unknown(kImOffBox);
  host_.post([this, unknown = hostcfg::failure(Code::im_unknown, blocked.error(),
                                               session_.folder().path(hostcfg::kStartScriptPath))] {
    host_.show_failure(told(unknown));
  });
}

void MainWindow::offer_other_folder() {
  if (!problem_ || offering_ || busy_) return;
  offering_ = true;
  std::optional<textops::Text> message = messages::folder_problem(*problem_, shown_folder(session_.chosen()));
  std::string start = session_.chosen().utf8();
  while (host_.ask(*message, messages::pick_folder_button(), messages::cancel_button())) {
    if (auto candidate = pick(start, message)) {
      take(*std::move(candidate));
      if (!problem_) break;
      message = messages::folder_problem(*problem_, shown_folder(session_.chosen()));
      continue;
    }
    if (!message) break;  // the picker was cancelled
  }
  offering_ = false;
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
  if (terminal_) return host_.set_caption(messages::terminal_running_caption());
  if (notice_caption_) return host_.set_caption(*notice_caption_);
  host_.set_caption(purged_caption_ ? std::string_view(*purged_caption_) : messages::kCaption);
}

void MainWindow::forget_notices() {
  purged_caption_.reset();
  notice_caption_.reset();
}

bool MainWindow::check_terminal() {
  terminal_ = session_.running_terminal();
  if (terminal_) look_again_later();
  return terminal_.has_value();
}

void MainWindow::look_again_later() {
  if (std::exchange(look_due_, true)) return;
  host_.post_after(kTerminalLookInterval, [this] {
    look_due_ = false;
    // Found gone meanwhile (F5, coming back to the window): nothing to clear.
    if (!terminal_) return;
    check_terminal();
    // A move or a purge under way shows its own caption, and the idle one
    // when it is done.
    if (!busy_) show_idle_caption();
  });
}

void MainWindow::on_first_paint() {
  painted_ = true;
  if (!check_terminal()) return;
  if (!busy_) show_idle_caption();
  host_.show_failure(told(hostcfg::about(Code::terminal_running_warning, *terminal_)));
}

void MainWindow::on_activated() {
  // The window is activated as it first shows: the first paint looks then.
  if (busy_ || !painted_ || offering_) return;
  if (problem_ && hostcfg::readable_later(*problem_)) {
    Candidate candidate = open(session_.chosen());
    const auto problem = problem_of(candidate);
    if (!problem || !hostcfg::readable_later(*problem)) {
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
  take(open(session_.chosen()));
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
  if (purged_caption_ || notice_caption_) {
    forget_notices();
    show_idle_caption();
  }
  // 选择框1 only holds the state that a trim reads.
  if (box != kImOffBox) return;
  const bool block = host_.is_checked(box);
  // The click replaces the whole script: lines in it that are not the
  // terminal's own are named, once, before they go.
  const auto plan = session_.plan_im(block);
  if (plan && !plan->lost.empty() &&
      !host_.ask(
          messages::script_lines_question(hostcfg::lines_dropped(Code::script_lines_dropped, plan->lost).subject),
          messages::replace_script_button(), messages::cancel_button()))
    return put_back();
  const hostcfg::ScriptChange made = plan ? session_.set_im(*plan) : session_.set_im(block);
  if (!made.written.ok()) {
    put_back();
    host_.show_failure(told(made.written));
    return;
  }
  im_known_ = true;
  tell_once(made.original, told_script_original_);
  tell_once(made.record, told_record_);
}

void MainWindow::on_show_hidden_requested(bool shown) {
  if (busy_) return;
  lists_.show_hidden(shown);
  forget_notices();
  show_idle_caption();
}

bool MainWindow::on_close_requested() {
  if (!purge_.running()) return true;
  close_pending_ = true;
  host_.set_caption(messages::purge_caption(purging_code_, purged_, purge_total_, true));
  return false;
}

textops::Text MainWindow::row_tooltip(ListBox list, std::int32_t row) {
  const auto code = lists_.code(list, row);
  if (!code) return {};
  // A code that names no folder of its own has none that a purge would delete.
  if (!hostcfg::is_safe_data_folder_name(*code))
    return messages::data_size(std::make_error_code(std::errc::no_such_file_or_directory));
  const SizeEntry& entry = size_entry(*code);
  // A stale size shows until the new one comes.
  if (entry.size) return messages::data_size(*entry.size);
  return textops::Text(messages::data_size_measuring());
}

void MainWindow::on_pointer_over_row(ListBox list, std::int32_t row) {
  const auto code = lists_.code(list, row);
  if (code && hostcfg::is_safe_data_folder_name(*code)) size_entry(*code);
}

MainWindow::SizeEntry& MainWindow::size_entry(std::string_view code) {
  SizeEntry& entry = sizes_[textops::Text(code)];
  if (!fresh(entry) && !entry.pending) {
    entry.pending = measure_.measure(session_.folder(), textops::Text(code));
    tickets_.emplace(entry.pending, code);
  }
  return entry;
}

#ifdef TARNWICK_TEST_SEAMS
bool MainWindow::size_known(ListBox list, std::int32_t row) const {
  const auto code = lists_.code(list, row);
  const auto entry = code ? sizes_.find(textops::Text(*code)) : sizes_.end();
  return entry != sizes_.end() && entry->second.size.has_value();
}
#endif

bool MainWindow::fresh(const SizeEntry& entry) const { return entry.size && clock_() - entry.measured < kSizeLifetime; }

void MainWindow::size_measured(std::uint64_t ticket, const hostcfg::Result<hostcfg::DataSize>& size) {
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
  // The market's code as its section gives it, never a cut of the row's text.
  const auto row_code = lists_.code(from, index);
  const textops::Text code(row_code.value_or(""));
  if (const auto refused = hostcfg::code_refusal(code)) return host_.show_failure(told(*refused));
  const auto move = lists_.move(from, index);
  if (!move) return;
  forget_notices();
  // Before the lists are drawn, so that the move shows in one frame.
  if (select_in_place) lists_.select_in_place_of(*move);
  host_.repaint_lists();

  set_busy(WindowHost::Busy::moving);
  // Read at the moment of the trim: toggling the box between moves counts.
  const bool purge_asked = from == kInUseList && host_.is_checked(kPurgeBox);
  using Kind = hostcfg::MoveRequest::Kind;
  hostcfg::MoveOutcome outcome =
      session_.plan({from == kInUseList ? Kind::trim : Kind::restore, {code}, purge_asked, true});
  session_.carry_out(outcome);
  const Outcome failed = outcome.refusal.ok() ? outcome.store->failure : outcome.refusal;
  if (outcome.purges.empty()) record(outcome);
  // Trimmed, a market whose name holds "-" is listed nowhere from the next
  // start on: said once a window, with the way to list it again.
  if (failed.ok() && from == kInUseList && !outcome.moves.empty() && lists_.marked(kTrimmedList, move->to_index) &&
      !std::exchange(told_hidden_, true))
    notice_caption_ = messages::hidden_from_next_start_caption(outcome.moves.front().name);
  // A running terminal may write its own settings back when it exits; the
  // move goes ahead all the same, and the caption says so, looked at once
  // the move is on disk so that it never holds the move up.
  check_terminal();
  show_idle_caption();
  if (failed.ok()) {
    if (!outcome.purges.empty()) return start_purge(std::move(outcome));
    set_busy(WindowHost::Busy::idle);
    return;
  }
  if (failed.code == Code::changed_meanwhile && outcome.store->reloaded) {
    // What is on disk now is what the user must see, whatever it holds.
    const hostcfg::LoadOutcome& now = *outcome.store->reloaded;
    problem_ = std::holds_alternative<Outcome>(now) ? std::optional<Outcome>(std::get<Outcome>(now)) : std::nullopt;
    show_rows(now);
  } else {
    lists_.undo(*move);
  }
  set_busy(WindowHost::Busy::idle);
  host_.show_failure(told(failed));
}

void MainWindow::record(const hostcfg::MoveOutcome& outcome) {
  if (outcome.moves.empty() && outcome.purges.empty()) return;
  const bool trim = outcome.moves.empty() || outcome.moves.front().trim;
  const textops::Text& code = outcome.moves.empty() ? outcome.purges.front().code : outcome.moves.front().code;
  const Outcome unrecorded =
      session_.record(outcome, std::string(trim ? "trim " : "restore ") + textops::cp936_to_utf8_for_display(code) +
                                   (outcome.purges.empty() ? "" : " --purge"));
  // The move stands; what the guide promises beside it is told once a window,
  // not at every move. A move that failed is told as such, and that is enough.
  if (!outcome.store || !outcome.store->written) return;
  if (outcome.original_error)
    tell_once(hostcfg::failure(Code::original_not_kept, outcome.original_error, session_.original_path()),
              told_original_);
  tell_once(unrecorded, told_record_);
}

void MainWindow::tell_once(const Outcome& warning, bool& told_already) {
  if (warning.ok() || told_already) return;
  told_already = true;
  host_.show_failure(told(warning));
}

void MainWindow::start_purge(hostcfg::MoveOutcome outcome) {
  // The window trims one market at a time: one purge at most.
  purging_ = std::move(outcome);
  purging_.purges.resize(1);
  hostcfg::DataPurge purge = purging_.purges.front();
  // Refused by the plan: nothing to wait for.
  if (purge.refused) {
    hostcfg::Session::purge(purge);
    return finish_purge(purge);
  }
  purging_code_ = purge.code;
  purged_ = 0;
  // The size the tooltip measured, while it is fresh, gives the total: the
  // folder's entries and the folder itself. One measured in part gives none:
  // what could not be read would run the count past it.
  purge_total_.reset();
  if (const auto known = sizes_.find(purge.code);
      known != sizes_.end() && fresh(known->second) && *known->second.size && !(*known->second.size)->partial())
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
  if (!purge.complete()) host_.show_failure(messages::purge_message(purge, session_.folder().directory()));
  if (close_pending_) host_.close_window();
}

void MainWindow::set_busy(WindowHost::Busy busy) {
  busy_ = busy != WindowHost::Busy::idle;
  host_.set_busy(busy);
}

}  // namespace app
