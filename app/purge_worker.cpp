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

void PurgeWorker::start(textops::Text folder, Progress progress, Done done) {
  if (thread_.joinable()) thread_.join();
  running_ = true;
  thread_ = std::thread([this, folder = std::move(folder), progress = std::move(progress), done = std::move(done)] {
    auto last = std::chrono::steady_clock::now();
    const platform::RemoveOutcome outcome = platform::directory_remove(folder, [&](std::uint64_t removed) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last < kProgressInterval) return;
      last = now;
      host_.post([progress, removed] { progress(removed); });
    });
    host_.post([this, done, outcome] {
      running_ = false;
      done(outcome);
    });
  });
}

}  // namespace app
