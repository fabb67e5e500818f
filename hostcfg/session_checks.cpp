// What a dry run tries instead of carrying a plan out: the writes it needs
// and each purge by its own walk with nothing removed. Only the command line
// makes dry runs.
#include "hostcfg/session.h"

namespace hostcfg {

using textops::Text;

void try_purge(DataPurge& purge, std::stop_token stop) {
  if (purge.refused) {
    purge_data_folder(purge);
  } else {
    purge.removal = platform::directory_remove_trial(purge.folder, std::move(stop));
    settle_unseen(purge);
  }
  purge.tried = true;
}

void check_moves(const MarketConfig& config, MoveOutcome& outcome, platform::LockWait wait) {
  if (!outcome.refusal.ok()) return;
  if (outcome.list != config.markets_list()) {
    const Text path = config.folder().path(kMarketDocumentPath);
    const platform::WriteResult tried = platform::file_write_check(path, wait);
    if (!tried.ok()) {
      outcome.store = StoreOutcome{false, write_failure(Code::not_written, tried, path), std::nullopt};
      outcome.purges.clear();
      return;
    }
  }
  for (DataPurge& purge : outcome.purges) try_purge(purge, wait.stop);
}

void check_reset(const MarketConfig& config, ResetPlan& plan, platform::LockWait wait) {
  if (!plan.refusal.ok() || plan.same) return;
  const Text path = config.folder().path(kMarketDocumentPath);
  const platform::WriteResult tried = platform::file_write_check(path, wait);
  if (!tried.ok()) plan.store = StoreOutcome{false, write_failure(Code::not_written, tried, path), std::nullopt};
}

void Session::check(MoveOutcome& plan) const { check_moves(config_, plan, wait_); }

void Session::check(ResetPlan& plan) const { check_reset(config_, plan, wait_); }

Outcome Session::check_im() const {
  const Text path = folder().path(kStartScriptPath);
  const platform::WriteResult tried = platform::file_write_check(path, wait_);
  if (tried.ok()) return {};
  return write_failure(Code::script_not_written, tried, path);
}

}  // namespace hostcfg
