// The command line's console on POSIX: a terminal emulator's UTF-8, and the
// signals that end a purge early.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "cli/cli.h"
#include "textops/codepage.h"

namespace cli {
namespace {

void say(std::FILE* to, std::string_view cp936) {
  std::fprintf(to, "%s\n", textops::cp936_to_utf8_for_display(cp936).c_str());
}

class Terminal : public Console {
 public:
  void out(std::string_view line) override { say(stdout, line); }
  void err(std::string_view line) override { say(stderr, line); }
};

}  // namespace

Console& system_console() {
  static Terminal terminal;
  return terminal;
}

int run_on_system_console(const Arguments& a) {
  // Ctrl+C or TERM is taken by a thread of its own, which asks the purge to
  // stop; the walk ends between two entries, never inside a write.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  std::stop_source stop;
  std::thread([stopping, stop]() mutable {
    int received = 0;
    sigwait(&stopping, &received);
    stop.request_stop();
  }).detach();
  return run(a, system_console(), stop.get_token());
}

}  // namespace cli
