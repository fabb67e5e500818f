#include "app/size_worker.h"

namespace app {

SizeWorker::~SizeWorker() {
  alive_.reset();
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    current_.request_stop();
  }
  thread_.request_stop();
  thread_.join();
}

std::uint64_t SizeWorker::measure(hostcfg::HostFolder folder, textops::Text code) {
  std::uint64_t ticket = 0;
  {
    std::lock_guard lock(mutex_);
    ticket = ++last_ticket_;
    queue_.push_back({ticket, std::move(folder), std::move(code)});
  }
  if (!thread_.joinable()) {
    thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
  } else {
    wake_.notify_one();
  }
  return ticket;
}

void SizeWorker::cancel() {
  std::lock_guard lock(mutex_);
  queue_.clear();
  first_valid_ = last_ticket_ + 1;
  current_.request_stop();
}

#ifdef TARNWICK_TEST_SEAMS
void SizeWorker::hold(bool held) {
  {
    std::lock_guard lock(mutex_);
    held_ = held;
  }
  wake_.notify_one();
}
#endif

void SizeWorker::run(const std::stop_token& stop) {
  while (true) {
    Job job;
    std::stop_token job_stop;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [&] { return !queue_.empty() && !held_; })) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      current_ = std::stop_source();
      job_stop = current_.get_token();
    }
    auto size = hostcfg::data_size(job.folder, job.code, job_stop);
    std::lock_guard lock(mutex_);
    // A measure cancelled meanwhile says nothing: the window no longer asks.
    if (job_stop.stop_requested() || job.ticket < first_valid_) continue;
    host_.post([this, alive = watch_, ticket = job.ticket, size] {
      if (alive.lock()) done_(ticket, size);
    });
  }
}

}  // namespace app
