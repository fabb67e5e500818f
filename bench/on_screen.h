// When what a paint drew is on the screen, for the probes that time a move
// from the press to the moved rows shown: the first time, after `arm`, that
// the X connection is flushed once a paint has been done, and the X server
// has then answered a request (it handles requests in order, so the picture
// sent before is drawn by then). Qt flushes the connection right after it
// has put a window's new picture; the program itself is not changed for it.
// Only the X platform says when a picture has reached the screen: elsewhere
// nothing is timed. Include this header in one source file of a probe, which
// must export xcb_flush (-Wl,--export-dynamic-symbol=xcb_flush) so that Qt's
// X platform calls it instead of libxcb's own.
#pragma once

#include <dlfcn.h>

#include <cstdlib>

#include <QApplication>
#include <QEvent>

#include "bench/probe_clock.h"

namespace bench {

class OnScreen {
 public:
  static OnScreen& instance() {
    static OnScreen watch;
    return watch;
  }
  void arm() {
    armed_ = true;
    painted_ = false;
    shown_ns_ = 0;
  }
  // Nanoseconds on the probe clock, or 0 when nothing was shown since `arm`.
  [[nodiscard]] long long shown_ns() const { return shown_ns_; }

  void painted() {
    if (armed_) painted_ = true;
  }
  void flushed(void* connection) {
    if (!armed_ || !painted_ || shown_ns_ != 0) return;
    using Cookie = struct { unsigned int sequence; };
    static const auto request = reinterpret_cast<Cookie (*)(void*)>(::dlsym(RTLD_DEFAULT, "xcb_get_input_focus"));
    static const auto reply =
        reinterpret_cast<void* (*)(void*, Cookie, void**)>(::dlsym(RTLD_DEFAULT, "xcb_get_input_focus_reply"));
    if (request && reply) std::free(reply(connection, request(connection), nullptr));
    shown_ns_ = now_ns();
  }

 private:
  bool armed_ = false;
  bool painted_ = false;
  long long shown_ns_ = 0;
};

// The probes' application: it tells OnScreen when a paint has been done.
class WatchedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    const bool paint = event->type() == QEvent::Paint;
    const bool handled = QApplication::notify(receiver, event);
    if (paint) OnScreen::instance().painted();
    return handled;
  }
};

}  // namespace bench

extern "C" int xcb_flush(void* connection) {
  static const auto real = reinterpret_cast<int (*)(void*)>(::dlsym(RTLD_NEXT, "xcb_flush"));
  const int status = real(connection);
  bench::OnScreen::instance().flushed(connection);
  return status;
}
