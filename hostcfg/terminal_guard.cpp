#include <thread>

#include "hostcfg/session.h"
#include "platform/processes.h"

namespace hostcfg {
namespace {

using textops::Text;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kTerminalPoll{250};
constexpr std::chrono::milliseconds kStopSlice{20};

}  // namespace

TerminalGuard::~TerminalGuard() {
  if (look_ && look_->valid()) look_->wait();
}

void TerminalGuard::look_ahead(const Session& session) {
  if (look_) return;
  try {
    look_ = std::async(std::launch::async, [directory = session.folder().directory()]() -> std::optional<Text> {
      try {
        return platform::running_terminal(directory);
      } catch (const std::exception&) {
        return std::nullopt;  // as when the processes cannot be listed: nothing seen
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: before_change looks itself.
  }
}

Outcome TerminalGuard::before_change(const Session& session, IfTerminalRunning policy, Clock::time_point until,
                                     const std::stop_token& stop) {
  // Only a warning hangs on it: the look at every running program goes on
  // beside the change, not before it.
  if (policy == IfTerminalRunning::warn) {
    look_ahead(session);
    if (look_) return {};
  }
  std::optional<Text> program;
  if (look_) {
    // The look began with the command; it ends before anything is changed.
    program = look_->get();
    look_.reset();
  } else {
    program = session.running_terminal();
  }
  if (!program) return {};
  switch (policy) {
    case IfTerminalRunning::warn:
      warning_ = about(Code::terminal_running_warning, *program);
      return {};
    case IfTerminalRunning::wait: {
      // Looked again now and then; a stop (Ctrl+C) is heeded within a slice.
      // (No condition variable waits on the stop token: under mingw-w64 on
      // Wine that wait can hang.)
      auto next_look = Clock::now() + kTerminalPoll;
      while (program && Clock::now() < until && !stop.stop_requested()) {
        std::this_thread::sleep_for(kStopSlice);
        if (Clock::now() < next_look) continue;
        program = session.running_terminal();
        next_look = Clock::now() + kTerminalPoll;
      }
      if (!program) return {};
      if (stop.stop_requested()) return about(Code::interrupted, *program);
      break;
    }
    case IfTerminalRunning::fail:
      break;
  }
  return about(Code::terminal_running, *program);
}

Outcome TerminalGuard::warning() {
  if (look_) {
    if (const auto program = look_->get()) warning_ = about(Code::terminal_running_warning, *program);
    look_.reset();
  }
  return std::exchange(warning_, Outcome{});
}

}  // namespace hostcfg
