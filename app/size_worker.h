// The measure of markets' data folders, on a thread of its own, one folder at
// a time in the order asked, each size handed back on the UI thread: a
// tooltip never holds up the window, and start-up and the moves never wait
// for a large tree. The thread starts with the first measure asked for.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "app/window_host.h"
#include "hostcfg/session.h"
#include "textops/text.h"

namespace app {

class SizeWorker {
 public:
  // `done` runs on the UI thread with the ticket of each measure and its size.
  using Done = std::function<void(std::uint64_t ticket, const hostcfg::Result<hostcfg::DataSize>& size)>;

  SizeWorker(WindowHost& host, Done done) : host_(host), done_(std::move(done)) {}
  // Stops the measure under way and waits for the thread: closing the window
  // never waits for a large tree.
  ~SizeWorker();
  SizeWorker(const SizeWorker&) = delete;
  SizeWorker& operator=(const SizeWorker&) = delete;

  // Queues the measure of the data folder of the market `code` in `folder`
  // (hostcfg::data_size); its ticket, never 0. UI thread.
  std::uint64_t measure(hostcfg::HostFolder folder, textops::Text code);
  // Drops the measures queued and stops the one under way: none of their
  // sizes arrives. UI thread.
  void cancel();
#ifdef TARNWICK_TEST_SEAMS
  // While held, the thread starts no measure: a test sees what the window
  // shows before a size arrives, and then as it does.
  void hold(bool held);
#endif

 private:
  void run(const std::stop_token& stop);

  WindowHost& host_;
  Done done_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  struct Job {
    std::uint64_t ticket;
    hostcfg::HostFolder folder;
    textops::Text code;
  };
  std::deque<Job> queue_;
  bool held_ = false;
  std::stop_source current_;  // of the measure under way
  std::uint64_t last_ticket_ = 0;
  std::uint64_t first_valid_ = 1;  // tickets below it were cancelled
  // What the sizes posted to the UI thread look at before they call `done`:
  // gone with the worker, so that a size arriving after it does nothing. The
  // thread copies only `watch_`, which never changes.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  const std::weak_ptr<char> watch_ = alive_;
  // Last: it stops and joins first, while everything it uses is still there.
  std::jthread thread_;
};

}  // namespace app
