// The command line's console on POSIX: a terminal emulator's UTF-8, the
// user's language from the locale, and the signals that end a purge early.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <thread>

#include "cli/cli.h"
#include "textops/codepage.h"

namespace cli {
namespace {

class Terminal : public Console {
 public:
  void out(std::string_view line) override { say(stdout, line); }
  void err(std::string_view line) override { say(stderr, line); }
  void use_bom(bool bom) override { bom_ = bom; }

 private:
  void say(std::FILE* to, std::string_view cp936) {
    bool& begun = to == stdout ? out_begun_ : err_begun_;
    if (!begun && bom_ && !::isatty(::fileno(to))) std::fputs("\xEF\xBB\xBF", to);
    begun = true;
    std::fprintf(to, "%s\n", textops::cp936_to_utf8_for_display(cp936).c_str());
  }
  bool bom_ = false;
  bool out_begun_ = false;
  bool err_begun_ = false;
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
