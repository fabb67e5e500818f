#include "hostcfg/session.h"

#include "hostcfg/im_switch.h"
#include "platform/processes.h"
#include "textops/codepage.h"

namespace hostcfg {
namespace {

using textops::Text;

}  // namespace

Session::Session(ChosenFolder chosen, Recorder recorder)
    : chosen_(std::move(chosen)), config_(chosen_.folder), recorder_(std::move(recorder)) {}

void Session::set_lock_wait(LockWait wait) {
  wait_ = std::move(wait);
  config_.set_lock_wait(wait_);
  recorder_.wait = wait_;
}

LoadOutcome Session::load() {
  if (!chosen_.unspellable_name.empty()) {
    Outcome unspellable = failure(Code::folder_not_cp936, platform::file_errc::bad_path);
    unspellable.subject = chosen_.unspellable_name;
    return unspellable;
  }
  LoadOutcome outcome = config_.load_markets();
  if (auto* why = std::get_if<Outcome>(&outcome); why && why->code == Code::no_document) {
    if (!chosen_.current_unspellable_name.empty()) {
      why->code = Code::folder_not_cp936;
      why->subject = chosen_.current_unspellable_name;
    }
    why->detail = chosen_.also_looked_in;
  }
  return outcome;
}

Outcome Session::load_document() {
  LoadOutcome outcome = load();
  if (auto* why = std::get_if<Outcome>(&outcome)) return *why;
  return {};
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

Outcome Session::set_im(bool block, Outcome* warning) {
  const Text path = folder().path(kStartScriptPath);
  const platform::WriteResult written = apply_im_switch(folder(), block, wait_);
  const std::error_code unrecorded = record_im_switch(folder(), block, written, recorder_);
  if (warning && unrecorded) *warning = failure(Code::record_not_written, unrecorded, log_path());
  if (written.ok()) return {};
  return write_failure(Code::script_not_written, written, path);
}

std::optional<Text> Session::running_terminal() const { return platform::running_terminal(folder().directory()); }

}  // namespace hostcfg
