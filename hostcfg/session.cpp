/*
 * Carries out a front end's work on one terminal folder by handing the steps to free functions
 * that take the loaded document or the folder, and turns what the file layer reports into
 * Outcomes. load or load_document comes first, since the plans of moves and of the document's
 * reset work on config_ as loaded; plan changes nothing, carry_out writes, and record is given the
 * plan afterwards. The switch and the script reset go past the document: they write the start
 * script directly and record that in the same call. One lock wait is shared by the session, its
 * document and its recorder.
 */
#include "hostcfg/session.h"

#include <algorithm>

#include "hostcfg/im_switch.h"
#include "platform/processes.h"
#include "textops/codepage.h"

namespace hostcfg {
namespace {

using textops::Text;

}  // namespace

Session::Session(ChosenFolder chosen, Recorder recorder)
    : chosen_(std::move(chosen)), config_(chosen_.folder), recorder_(std::move(recorder)) {}

// The wait is needed in three places: the functions called here are passed wait_, while config_
// and recorder_ are handed it for their own use. Set in one place alone, it would leave the others
// with the former limit and stop.
void Session::set_lock_wait(LockWait wait) {
  wait_ = std::move(wait);
  config_.set_lock_wait(wait_);
  recorder_.wait = wait_;
}

LoadOutcome Session::load() {
  if (!chosen_.unspellable_name.empty()) return unspellable();
  LoadOutcome outcome = config_.load_markets();
  if (auto* why = std::get_if<Outcome>(&outcome)) name_folders_looked_in(*why);
  return outcome;
}

Outcome Session::load_document() {
  if (!chosen_.unspellable_name.empty()) return unspellable();
  // No rows: on a large document, sorting every market into the lists is a
  // good part of a command's time, and a command shows no lists.
  Outcome why = config_.load_document();
  // Called whatever the outcome is, as it leaves anything but a no_document one untouched.
  name_folders_looked_in(why);
  return why;
}

Outcome Session::unspellable() const {
  Outcome unspellable = failure(Code::folder_not_cp936, platform::file_errc::bad_path);
  unspellable.subject = chosen_.unspellable_name;
  return unspellable;
}

void Session::name_folders_looked_in(Outcome& why) const {
  if (why.code != Code::no_document) return;
  // The current folder's name has no host form, so a plain no_document would hide why nothing was
  // found there; the code changes, but path stays as the load gave it.
  if (!chosen_.current_unspellable_name.empty()) {
    why.code = Code::folder_not_cp936;
    why.subject = chosen_.current_unspellable_name;
  }
  why.detail = chosen_.also_looked_in;
}

MoveOutcome Session::plan(const MoveRequest& request) const { return plan_moves(config_, request); }

void Session::carry_out(MoveOutcome& plan) { carry_out_moves(config_, plan); }

void Session::purge(DataPurge& purge, const RemoveProgress& progress, std::stop_token stop) {
  purge_data_folder(purge, progress, std::move(stop));
}

Outcome Session::record(const MoveOutcome& plan, std::string action) const {
  if (const std::error_code error = record_moves(config_, plan, recorder_, std::move(action)))
    return failure(Code::record_not_written, error, log_path());
  return {};
}

void Session::for_each_listed_market(const std::function<void(const ListedMarket&)>& visit,
                                     const MarketsList* as_if) const {
  hostcfg::for_each_listed_market(config_, visit, as_if);
}

ResetPlan Session::plan_reset(const Outcome& loaded) const { return hostcfg::plan_reset(config_, loaded); }

void Session::carry_out(ResetPlan& plan) { carry_out_reset(config_, plan); }

Outcome Session::record(const ResetPlan& plan) const {
  if (const std::error_code error = record_reset(config_, plan, recorder_))
    return failure(Code::record_not_written, error, log_path());
  return {};
}

platform::Result<bool> Session::im_blocked() const { return detect_im_switch(folder(), wait_); }

platform::Result<ImPlan> Session::plan_im(bool block) const { return plan_im_switch(folder(), block, wait_); }

namespace {

// The change's own outcome and its record's, from what the file layer said.
ScriptChange script_change(const Session& session, const platform::WriteResult& written, std::error_code unrecorded) {
  ScriptChange change;
  if (!written.ok())
    change.written = write_failure(Code::script_not_written, written, session.folder().path(kStartScriptPath));
  if (unrecorded) change.record = failure(Code::record_not_written, unrecorded, session.log_path());
  return change;
}

}  // namespace

ScriptChange Session::set_im(const ImPlan& plan) {
  // Kept as the document's original is: before the first write, whatever
  // the write then does.
  platform::Result<bool> kept = false;
  // With no bytes read there is nothing to keep: kept stays a successful false, so neither
  // original_kept nor original is set below.
  if (plan.read) kept = keep_script_original(folder(), plan.read->bytes, wait_);
  const platform::WriteResult written = apply_im_switch(folder(), plan, wait_);
  ScriptChange change = script_change(*this, written, record_im_switch(folder(), plan, written, recorder_));
  change.original_kept = kept && *kept;
  if (!kept) change.original = failure(Code::script_original_not_kept, kept.error(), script_original_path());
  return change;
}

ScriptChange Session::set_im(bool block) {
  const platform::WriteResult written = apply_im_switch(folder(), block, wait_);
  return script_change(*this, written, record_im_switch(folder(), block, written, recorder_));
}

ScriptReset Session::plan_script_reset() const { return hostcfg::plan_script_reset(folder(), wait_); }

ScriptChange Session::carry_out(const ScriptReset& plan) {
  const platform::WriteResult written = carry_out_script_reset(folder(), plan, wait_);
  return script_change(*this, written, record_script_reset(folder(), plan, written, recorder_));
}

bool changes_made(const MoveOutcome& plan) {
  if (!plan.moves.empty()) return true;
  return std::any_of(plan.purges.begin(), plan.purges.end(), [](const DataPurge& purge) {
    // A purge carried out or tried counts by the entries in its removal; one that is just planned
    // counts unless it was refused. A removal with 0 removed gives false even when entries were
    // left.
    return purge.removal ? purge.removal->removed > 0 : !purge.refused;
  });
}

Outcome lines_dropped(Code code, const std::vector<Text>& lines) {
  Outcome outcome;
  outcome.code = code;
  for (const Text& line : lines) outcome.subject += line + "\n";
  // Each line was given a line end above, so the last one is taken off: lines a and b give a, a
  // line end, b, and a count of 2.
  if (!outcome.subject.empty()) outcome.subject.pop_back();
  outcome.count = lines.size();
  return outcome;
}

std::optional<Text> Session::running_terminal() const { return platform::running_terminal(folder().directory()); }

}  // namespace hostcfg
