// The purge of a trimmed market's data folder, on a thread of its own so that
// the window keeps painting; its progress and its outcome come back on the UI
// thread. One purge at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "app/window_host.h"
#include "hostcfg/session.h"

namespace app {

class PurgeWorker {
 public:
  using Progress = std::function<void(std::uint64_t removed)>;
  using Done = std::function<void(const hostcfg::DataPurge& purge)>;

  explicit PurgeWorker(WindowHost& host) : host_(host) {}
  // Waits for a purge still running: the process never ends with half a purge
  // done because the window went away.
  ~PurgeWorker();
  PurgeWorker(const PurgeWorker&) = delete;
  PurgeWorker& operator=(const PurgeWorker&) = delete;

  // Starts carrying out `purge` with hostcfg::Session::purge. `progress`
  // runs a few times a second at most, `done` once at the end with what the
  // purge did, both on the UI thread. Call on the UI thread, when no purge is
  // running.
  void start(hostcfg::DataPurge purge, Progress progress, Done done);
  // Whether a purge is running; on the UI thread.
  [[nodiscard]] bool running() const { return running_; }

 private:
  WindowHost& host_;
  std::thread thread_;
  bool running_ = false;
};

}  // namespace app
