// What the probes report: milliseconds on the monotonic clock since the
// moment the benchmark started them (TARNWICK_BENCH_START, nanoseconds), and
// their own peak memory (VmHWM, KiB), appended to the file TARNWICK_BENCH_OUT
// as "name value" lines. A child's peak as the kernel counts it would include
// what its parent held when it spawned the child; VmHWM is the child's own.
#pragma once

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

inline long long now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

inline void report(const char* name, double value) {
  const char* out = std::getenv("TARNWICK_BENCH_OUT");
  if (!out) return;
  if (std::FILE* file = std::fopen(out, "a")) {
    std::fprintf(file, "%s %.6f\n", name, value);
    std::fclose(file);
  }
}

inline double ms_since_start() {
  const char* start = std::getenv("TARNWICK_BENCH_START");
  return start ? static_cast<double>(now_ns() - std::atoll(start)) / 1e6 : -1;
}

inline void report_peak_memory() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "VmHWM:", 6) == 0)
      report("peak_kib", static_cast<double>(std::strtol(line + 6, nullptr, 10)));
  }
  std::fclose(status);
}

}  // namespace bench
