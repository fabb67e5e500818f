// The probes' own peak memory. The kernel's maximum resident set of a child
// also counts what its parent held when it spawned the child, so each probe
// reads the high-water mark of its own address space (VmHWM) before it ends
// and appends it, in KiB, to the file named by TARNWICK_BENCH_PEAK.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline void report_peak_memory() {
  const char* out = std::getenv("TARNWICK_BENCH_PEAK");
  if (!out) return;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(status);
  if (std::FILE* file = std::fopen(out, "a")) {
    std::fprintf(file, "%ld\n", kib);
    std::fclose(file);
  }
}
