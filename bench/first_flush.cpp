// Loaded into a real window program with LD_PRELOAD, which leaves the program
// as it is: when the window's first picture is flushed to the screen (Qt's
// QBackingStore::flush, which the widgets call for every paint) it reports
// "paint_ms" as the probes do, and ends the process. It links nothing of Qt:
// a program that runs no Qt (tarnwick starting the window) loads no more than
// this small library for it.
#include <dlfcn.h>
#include <unistd.h>

#include "bench/probe_clock.h"

// void QBackingStore::flush(const QRegion&, QWindow*, const QPoint&), by its
// mangled name: `self` is the backing store.
// NOLINTNEXTLINE(bugprone-reserved-identifier): Qt's symbol, interposed by its very name
extern "C" void _ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint(void* self, const void* region, void* window,
                                                                      const void* offset) {
  using Flush = void (*)(void*, const void*, void*, const void*);
  static const auto real =
      reinterpret_cast<Flush>(::dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
  real(self, region, window, offset);
  bench::report("paint_ms", bench::ms_since_start());
  _exit(0);
}
