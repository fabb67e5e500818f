/*
 * Runs one purge on its own thread and posts throttled progress, then the outcome, to the window
 * host.
 */
#include "app/purge_worker.h"

#include <chrono>

namespace app {
namespace {

// A caption updated more often than this would only flicker.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

}  // namespace

PurgeWorker::~PurgeWorker() {
  if (thread_.joinable()) thread_.join();
}

void PurgeWorker::start(hostcfg::DataPurge purge, Progress progress, Done done) {
  // A finished thread stays joinable until joined, and assigning over a joinable std::thread ends
  // the program.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  thread_ =
      std::thread([this, purge = std::move(purge), progress = std::move(progress), done = std::move(done)]() mutable {
        auto last = std::chrono::steady_clock::now();
        hostcfg::Session::purge(purge, [&](std::uint64_t removed) {
          const auto now = std::chrono::steady_clock::now();
          if (now - last < kProgressInterval) return;
          last = now;
          host_.post([progress, removed] { progress(removed); });
        });
        host_.post([this, done, purge = std::move(purge)] {
          // Cleared in the posted work, so the flag stays on one thread, and before done, which
          // may then start another purge.
          running_ = false;
          done(purge);
        });
      });
}

}  // namespace app
