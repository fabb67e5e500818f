// Benchmarks against floors that do the same necessary work, each measured
// side by side with its floor in one run: the two take turns (each going
// first in every other pair, after a pair that is not counted, which warms
// the caches, the disk and Wine up for both), and the ratio is median over
// median, so that a slow moment of the machine hits both alike. Whole
// processes where the user would see a whole process. Each result is
// printed as soon as it is measured, with the spread of the ratios of its
// pairs (first to third quartile), then a table of them all; --pairs N takes
// at most N pairs a benchmark, for a look at a slow program.
// Usage: bench [--quick] [--pairs N] [--only GROUP]... WORK_DIR BUILD_DIR [WINDOWS_BUILD_DIR]
//   BUILD_DIR is the bench preset's build (its probes, floors and bin/tarnwick);
//   WINDOWS_BUILD_DIR the Windows one, run under Wine (WINEPREFIX set). The Qt
//   programs show wherever QT_QPA_PLATFORM and DISPLAY point.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/probe_clock.h"
#include "bench/synthetic.h"
#include "hostcfg/market_document.h"
#include "platform/files.h"
#include "textops/text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Reports = std::map<std::string, double>;
constexpr std::size_t kMiB = 1024 * 1024;

// How much each benchmark runs: in full, or a quick look during development
// (few samples, small documents and trees).
struct Plan {
  bool quick = false;
  int most = 0;  // --pairs: at most this many pairs a benchmark, for a look at slow programs
  [[nodiscard]] int pairs(int full, int quick_pairs = 2) const {
    if (quick) return quick_pairs;
    return most > 0 ? std::min(full, most) : full;
  }
  [[nodiscard]] std::size_t bytes(std::size_t full, std::size_t small) const { return quick ? small : full; }
  [[nodiscard]] int count(int full, int small) const { return quick ? small : full; }
};

struct Result {
  std::string name;
  double ratio;
  double goal;
  std::string measured, floor;
  double measured_value, floor_value;
  std::string unit;
  // The spread of the ratio: the first and third quartiles of the ratios of
  // the pairs, each run over the floor's run beside it; NaN when unpaired.
  double low = std::nan(""), high = std::nan("");
};

std::vector<Result> results;

std::string spread_of(const Result& r) {
  if (std::isnan(r.low)) return "-";
  char text[48];
  std::snprintf(text, sizeof text, "%.3f-%.3f", r.low, r.high);
  return text;
}
const Clock::time_point started = Clock::now();

// A figure with three significant digits, and at least one decimal.
std::string figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : value >= 1 ? "%.2f" : "%.3f", value);
  return text;
}

void publish(Result r) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
  std::printf("%s ratio %.3f (%s) goal %g (%s %s / %s %s) at %lld:%02lld\n", r.name.c_str(), r.ratio,
              spread_of(r).c_str(), r.goal, figure(r.measured_value).c_str(), r.unit.c_str(),
              figure(r.floor_value).c_str(), r.unit.c_str(), static_cast<long long>(elapsed / 60),
              static_cast<long long>(elapsed % 60));
  std::fflush(stdout);
  results.push_back(std::move(r));
}

void skip(const std::string& name, const std::string& why) {
  std::printf("%s not measured: %s\n", name.c_str(), why.c_str());
  std::fflush(stdout);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::exit(2);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The value at fraction `q` of the sorted values (linear between ranks).
double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const double above = below + 1 < v.size() ? v[below + 1] : v[below];
  return v[below] + (above - v[below]) * (at - static_cast<double>(below));
}

Result ratio_of(const std::string& name, double goal, const std::string& what, const std::string& floor,
                const std::vector<double>& m, const std::vector<double>& f, const std::string& unit = "ms") {
  Result r{name, median(m) / median(f), goal, what, floor, median(m), median(f), unit};
  if (m.size() == f.size() && !m.empty()) {
    std::vector<double> pairs;
    for (std::size_t i = 0; i < m.size(); ++i) pairs.push_back(m[i] / f[i]);
    r.low = quantile(pairs, 0.25);
    r.high = quantile(pairs, 0.75);
  }
  return r;
}

double seconds_of(const std::function<void()>& work) {
  const auto begin = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string mib_of(std::size_t bytes) { return std::to_string((bytes + kMiB / 2) / kMiB) + " MiB"; }

fs::path market_in(const fs::path& host) { return host / "cfg/system/simpleconfig/Market.xml"; }

std::string host_form(const fs::path& p) {
  std::string s = p.string();
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

std::string wine_form(const fs::path& p) { return "Z:" + host_form(p); }

// A terminal folder with a synthetic document and the start script; the
// document's size.
std::size_t make_host(const fs::path& host, int sections, bench::EntryAt at = bench::EntryAt::start) {
  fs::create_directories(market_in(host).parent_path());
  write_file(host / "cfg/system/dzh_main/dzhmain.ds",
             "system::CreateChildProcess(GetExeName()+' main=$');\r\n"
             "system::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');");
  const std::size_t size = bench::write_synthetic_document(market_in(host).string(), sections, 2, at);
  if (size == 0) fail("cannot write the document in " + host.string());
  return size;
}

// The same folder again, as another side of a benchmark writes it.
void copy_host(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

// The arguments `head`, then `tail`.
std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

struct Run {
  double seconds = 0;
  Reports reports;
  pid_t pid = 0;
};

// Runs a program to its end, its output to `out` (nothing: the benchmark's
// own), and gives its wall time; a probe's reports ("name value" lines) come
// back too. A program that fails ends the benchmarks.
Run run(const std::vector<std::string>& argv, const fs::path& work, const fs::path& out = {}) {
  const fs::path reports = work / "probe.out";
  fs::remove(reports);
  setenv("TARNWICK_BENCH_OUT", reports.c_str(), 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  setenv("TARNWICK_BENCH_START", std::to_string(bench::now_ns()).c_str(), 1);
  const auto begin = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) fail("cannot start " + argv[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Run r;
  r.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  r.pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const auto& a : argv) line += a + " ";
    fail(line + "failed (status " + std::to_string(status) + ")");
  }
  std::ifstream in(reports);
  std::string name;
  double value;
  while (in >> name >> value) r.reports[name] = value;
  return r;
}

double report_of(const Run& r, const std::string& name) {
  const auto found = r.reports.find(name);
  if (found == r.reports.end()) fail("a probe did not report " + name);
  return found->second;
}

// `pairs` pairs of the measured side and its floor, the one or the other
// first by turns, after one pair that is not kept: whichever runs second
// finds the caches and the disk as the first left them.
void in_turns(int pairs, const std::function<void(bool keep)>& ours, const std::function<void(bool keep)>& floor) {
  for (int i = -1; i < pairs; ++i) {
    const bool keep = i >= 0;
    if (i % 2 == 0) {
      ours(keep);
      floor(keep);
    } else {
      floor(keep);
      ours(keep);
    }
  }
}

struct Programs {
  std::string probe, fair, cli_floor, tarnwick, window, first_flush;
  std::string wine_probe, wine_floor, wine_cli, wine_cli_floor;
};

// ---- The text scans, in this process.

void bench_text_find(const Plan& plan) {
  const int sections = plan.count(20160, 2016);
  const std::string needle = bench::code_of(sections - 170) + "\">";
  const std::string doc = bench::synthetic_document(sections, 2);
  const std::string entry_last = bench::synthetic_document(sections, 2, bench::EntryAt::end);
  const std::string entry(hostcfg::kMarketsEntry);
  volatile std::int64_t sink = 0;
  const auto measure = [&](const std::string& name, const std::string& text, const std::string& what,
                           const std::function<std::int64_t()>& ours, const std::function<std::int64_t()>& floor) {
    if (ours() < 0 || floor() < 0) fail(name + ": the needle is not found");
    std::vector<double> m, f;
    // The document is larger than the caches closest to the core, but not
    // than the last: the two take turns at going first.
    in_turns(
        plan.pairs(201, 21),
        [&](bool keep) {
          const double s = seconds_of([&] { sink = sink + ours(); });
          if (keep) m.push_back(s * 1e3);
        },
        [&](bool keep) {
          const double s = seconds_of([&] { sink = sink + floor(); });
          if (keep) f.push_back(s * 1e3);
        });
    publish(ratio_of(name, 1.0, what + ", " + std::to_string(text.size() / kMiB) + " MiB", "string_view::find", m, f));
  };
  const std::string_view view(doc), last(entry_last);
  measure(
      "text_find", doc, "text_find, needle near the end", [&] { return textops::text_find(doc, needle); },
      [&] { return static_cast<std::int64_t>(view.find(needle)); });
  measure(
      "text_find_entry", entry_last, "text_find ignoring case, the markets entry at the end",
      [&] { return textops::text_find(entry_last, entry, std::nullopt, true); },
      [&] { return static_cast<std::int64_t>(last.find(entry)); });
}

// ---- The Qt window.

struct Paints {
  std::vector<double> ms, floor_ms, kib, floor_kib;
};

Paints paints(const Programs& p, const fs::path& work, const fs::path& host, int pairs) {
  Paints out;
  in_turns(
      pairs,
      [&](bool keep) {
        const Run r = run({p.probe, "--folder", host.string()}, work);
        if (!keep) return;
        out.ms.push_back(report_of(r, "paint_ms"));
        out.kib.push_back(report_of(r, "peak_kib"));
      },
      [&](bool keep) {
        const Run r = run({p.fair, "--folder", host.string()}, work);
        if (!keep) return;
        out.floor_ms.push_back(report_of(r, "paint_ms"));
        out.floor_kib.push_back(report_of(r, "peak_kib"));
      });
  return out;
}

const char* kFairWindow = "the fair window: the same controls, reading and splitting the same file, list models";

void bench_startup(const Plan& plan, const Programs& p, const fs::path& work) {
  const fs::path host = work / "host200";
  make_host(host, 200);
  const Paints r = paints(p, work, host, plan.pairs(41, 3));
  publish(ratio_of("startup", 1.0, "the program, 100 + 100 rows, start to first paint", kFairWindow, r.ms, r.floor_ms));
}

// The real window, given no command: tarnwick (no toolkit) starting
// tarnwick-window in its place, against tarnwick-window started directly as
// the desktop entry starts it; each to its window's first picture on the
// screen, timed by a library loaded into the programs as they are.
void bench_startup_launcher(const Plan& plan, const Programs& p, const fs::path& work) {
  const fs::path host = work / "host200";
  make_host(host, 200);
  setenv("LD_PRELOAD", p.first_flush.c_str(), 1);
  std::vector<double> m, f;
  in_turns(
      plan.pairs(25, 3),
      [&](bool keep) {
        const Run r = run({p.tarnwick, "--folder", host.string()}, work);
        if (keep) m.push_back(report_of(r, "paint_ms"));
      },
      [&](bool keep) {
        const Run r = run({p.window, "--folder", host.string()}, work);
        if (keep) f.push_back(report_of(r, "paint_ms"));
      });
  unsetenv("LD_PRELOAD");
  publish(ratio_of("startup_via_tarnwick", 1.05, "tarnwick --folder DIR, start to the window's first picture",
                   "tarnwick-window started directly, as the desktop entry does", m, f));
}

// An X server of its own (Xvfb), which no other program uses: its display
// number, and the process to end; nothing when none can be started.
struct OwnX {
  pid_t pid = 0;
  std::string display;
};

std::optional<OwnX> start_own_x() {
  int ends[2];
  if (::pipe(ends) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The display number after bench/run's, far above the ones -displayfd
  // hands out (see bench/run).
  const char* shown = std::getenv("DISPLAY");
  const int after = shown && shown[0] == ':' ? std::atoi(shown + 1) + 1 : 901;
  const std::string number = ":" + std::to_string(after);
  std::vector<std::string> argv = {"Xvfb", number,        "-displayfd", "3",  "-screen",
                                   "0",    "1024x768x24", "-nolisten",  "tcp"};
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  OwnX x;
  const bool started = posix_spawnp(&x.pid, "Xvfb", &actions, nullptr, args.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  char digits[16] = {};
  const ssize_t n = started ? ::read(ends[0], digits, sizeof digits - 1) : -1;
  ::close(ends[0]);
  if (n <= 0) return std::nullopt;
  x.display = ":" + std::string(digits, static_cast<std::size_t>(n - (digits[n - 1] == '\n' ? 1 : 0)));
  return x;
}

// The window program as the desktop entry starts it, on an X server that has
// no other client, against the fair window there: each timed to its
// window's first picture by the library loaded into both. A server whose
// last client leaves resets, and a program that has its first connection
// close before its second waits for that.
void bench_startup_x_alone(const Plan& plan, const Programs& p, const fs::path& work) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || !std::string_view(platform).starts_with("xcb")) return skip("startup_x_alone", "no X display");
  const auto x = start_own_x();
  if (!x) return skip("startup_x_alone", "no X server of its own could be started");
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  setenv("DISPLAY", x->display.c_str(), 1);
  setenv("LD_PRELOAD", p.first_flush.c_str(), 1);
  const fs::path host = work / "host200";
  make_host(host, 200);
  std::vector<double> m, f;
  in_turns(
      plan.pairs(25, 3),
      [&](bool keep) {
        const Run r = run({p.window, "--folder", host.string()}, work);
        if (keep) m.push_back(report_of(r, "paint_ms"));
      },
      [&](bool keep) {
        const Run r = run({p.fair, "--folder", host.string()}, work);
        if (keep) f.push_back(report_of(r, "paint_ms"));
      });
  unsetenv("LD_PRELOAD");
  setenv("DISPLAY", display.c_str(), 1);
  ::kill(x->pid, SIGTERM);
  ::waitpid(x->pid, nullptr, 0);
  publish(ratio_of("startup_x_alone", 1.05, "tarnwick-window on an X server with no other client, to its first picture",
                   "the fair window there, timed the same way", m, f));
}

// Instructions of the main process to its first paint, under callgrind.
void bench_startup_instructions(const Plan& plan, const Programs& p, const fs::path& work) {
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) return skip("startup_instructions", "no valgrind");
  const fs::path host = work / "host200";
  // The main process's own count: Qt may fork a helper (looking for a
  // session bus), which callgrind follows into a file of its own.
  const auto instructions = [&](const std::string& program) {
    const std::string out = (work / "callgrind.").string();
    const Run r = run({"valgrind", "--tool=callgrind", "--log-file=" + (work / "valgrind.log").string(),
                       "--callgrind-out-file=" + out + "%p", program, "--folder", host.string()},
                      work);
    std::ifstream in(out + std::to_string(r.pid));
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
        return std::stod(line.substr(line.find(':') + 1)) / 1e6;
    }
    fail("callgrind gave no total for " + program);
  };
  std::vector<double> m, f;
  for (int i = 0; i < plan.count(3, 1); ++i) {
    m.push_back(instructions(p.probe));
    f.push_back(instructions(p.fair));
  }
  publish(ratio_of("startup_instructions", 0.95, "the program, 100 + 100 rows, instructions to first paint",
                   kFairWindow, m, f, "M instructions"));
}

// The window on a large document with the entry at the end, at the start and
// in the middle; the peak memory of the second; then the command line's trim
// on the last.
void bench_large(const Plan& plan, const Programs& p, const fs::path& work) {
  const int sections = bench::sections_for(plan.bytes(1024 * kMiB, 16 * kMiB));
  std::string size;
  const std::string label = plan.quick ? "load_16mb" : "load_1gb";
  const fs::path host = work / "large";
  std::size_t bytes = 0;
  for (const auto& [at, where] :
       {std::pair{bench::EntryAt::end, "end"}, {bench::EntryAt::start, "start"}, {bench::EntryAt::middle, "middle"}}) {
    bytes = make_host(host, sections, at);
    size = mib_of(bytes);
    const Paints r = paints(p, work, host, plan.pairs(4, 2));
    publish(ratio_of(label + "_" + where, 1.1,
                     "the program on " + size + " (" + std::to_string(sections) + " markets), entry at the " + where +
                         ", start to first paint",
                     "the fair window on the same document", r.ms, r.floor_ms));
    if (at == bench::EntryAt::start) {
      const auto mib = [](std::vector<double> kib) {
        for (double& v : kib) v /= 1024;
        return kib;
      };
      publish(ratio_of(plan.quick ? "memory_16mb" : "memory_1gb", 1.05, "peak memory at first paint, " + size,
                       "the fair window's", mib(r.kib), mib(r.floor_kib), "MiB"));
    }
  }
  // `tarnwick trim` of a code in the middle of the list, on the document with
  // the markets entry in the middle, against the floor's trim of the same
  // code: the time and the peak memory, both measured by time(1) from outside
  // (this process's own memory must not count: a child's peak as the kernel
  // keeps it includes what its parent held when it was started).
  if (std::system("/usr/bin/time -f %M true >/dev/null 2>&1") != 0) return skip("cli_memory_1gb", "no /usr/bin/time");
  const fs::path pristine = work / "large.xml";
  fs::copy_file(market_in(host), pristine, fs::copy_options::overwrite_existing);
  const std::string code = bench::code_of(2 * (sections / 4));
  std::vector<double> seconds, peaks, floor_seconds, floor_peaks;
  const auto timed = [&](const std::vector<std::string>& argv, std::vector<double>& time, std::vector<double>& peak,
                         bool keep) {
    fs::copy_file(pristine, market_in(host), fs::copy_options::overwrite_existing);
    ::sync();
    const fs::path measured = work / "time.txt";
    const Run r = run(with({"/usr/bin/time", "-f", "%M", "-o", measured.string()}, argv), work, "/dev/null");
    if (!keep) return;
    time.push_back(r.seconds * 1e3);
    peak.push_back(std::stod(read_file(measured)) / 1024);
  };
  in_turns(
      plan.count(3, 1),
      [&](bool keep) {
        timed({p.tarnwick, "--folder", host.string(), "trim", code}, seconds, peaks, keep);
      },
      [&](bool keep) {
        timed({p.cli_floor, "trim", host.string(), code}, floor_seconds, floor_peaks, keep);
      });
  const std::string what = "tarnwick trim of one code, " + size + ", entry in the middle";
  const std::string floor = "a program that reads the document, writes it without the code durably, prints the line";
  publish(ratio_of(plan.quick ? "cli_trim_16mb" : "cli_trim_1gb", 1.3, what + ", whole process", floor, seconds,
                   floor_seconds));
  publish(ratio_of(plan.quick ? "cli_memory_16mb" : "cli_memory_1gb", 1.05, "peak memory of " + what,
                   floor + ": its peak", peaks, floor_peaks, "MiB"));
  fs::remove_all(host);
  fs::remove(pristine);
}

// A move through the real widgets: from the second press of a double-click
// to the moved rows on the screen, and to the folder's flush.
void bench_move(const Plan& plan, const Programs& p, const fs::path& work, bool on_x) {
  const fs::path host = work / "move", floor_host = work / "move-floor";
  const std::size_t size = make_host(host, bench::sections_for(57 * 1024));
  const fs::path pristine = work / "move.xml";
  fs::copy_file(market_in(host), pristine, fs::copy_options::overwrite_existing);
  copy_host(host, floor_host);
  std::vector<double> drawn, floor_drawn, durable, floor_durable;
  std::string written, floor_written;
  in_turns(
      plan.pairs(12, 3),
      [&](bool keep) {
        fs::copy_file(pristine, market_in(host), fs::copy_options::overwrite_existing);
        const Run r = run({p.probe, "--folder", host.string(), "--move"}, work);
        written = read_file(market_in(host));
        if (!keep) return;
        if (on_x) drawn.push_back(report_of(r, "move_drawn_ms"));
        durable.push_back(report_of(r, "move_ms"));
      },
      [&](bool keep) {
        fs::copy_file(pristine, market_in(floor_host), fs::copy_options::overwrite_existing);
        const Run r = run({p.fair, "--folder", floor_host.string(), "--move", "--durable"}, work);
        floor_written = read_file(market_in(floor_host));
        if (!keep) return;
        if (on_x) floor_drawn.push_back(report_of(r, "move_drawn_ms"));
        floor_durable.push_back(report_of(r, "move_ms"));
      });
  if (written != floor_written || written == read_file(pristine))
    fail("move: the program and its floor wrote different bytes");
  const std::string kb = std::to_string(size / 1024) + " KiB";
  if (on_x) {
    publish(ratio_of("move_drawn", 1.2, "second press of a double-click to the moved rows on the screen, " + kb,
                     "a Qt window with two lists over models, moving the row and repainting", drawn, floor_drawn));
  } else {
    skip("move_drawn", "only an X display tells when a picture is on the screen");
  }
  publish(ratio_of("move_durable", 1.1, "second press of a double-click to the folder's flush, " + kb,
                   "the same window moving the row, then writing the same bytes durably", durable, floor_durable));
}

// One trim through the window on a large document, from the double-click to
// the folder's flush, against the durable write of the same bytes alone, by
// a program that has read the document before; each in a process of its own,
// after a sync. As for a user, the document was last written some seconds
// before: the write trusts the stamps of a file that old instead of reading
// it back before it starts.
void bench_trim_large(const Plan& plan, const Programs& p, const fs::path& work) {
  const fs::path host = work / "trim", floor_host = work / "trim-floor";
  const std::size_t size = make_host(host, bench::sections_for(plan.bytes(160 * kMiB, 8 * kMiB)));
  const fs::path pristine = work / "trim.xml";
  fs::copy_file(market_in(host), pristine, fs::copy_options::overwrite_existing);
  copy_host(host, floor_host);
  std::vector<double> m, f;
  for (int i = -1; i < plan.pairs(6, 2); ++i) {
    fs::copy_file(pristine, market_in(host), fs::copy_options::overwrite_existing);
    fs::copy_file(pristine, market_in(floor_host), fs::copy_options::overwrite_existing);
    ::sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    const auto ours = [&] {
      const Run r = run({p.probe, "--folder", host.string(), "--move"}, work);
      if (i >= 0) m.push_back(report_of(r, "move_ms"));
    };
    const auto floor = [&] {
      const Run r = run({p.cli_floor, "durable", floor_host.string()}, work);
      if (i >= 0) f.push_back(report_of(r, "write_ms"));
    };
    if (i % 2 == 0) {
      ours();
      floor();
    } else {
      floor();
      ours();
    }
  }
  if (read_file(market_in(floor_host)) != read_file(market_in(host)))
    fail("trim: the program and its floor wrote different bytes");
  publish(ratio_of(plan.quick ? "trim_8mb" : "trim_160mb", 1.1,
                   "one trim through the widgets, " + mib_of(size) + ", double-click to the folder's flush",
                   "the durable write of the same bytes", m, f));
}

// ---- The command line, whole processes.

void bench_cli_trim(const Plan& plan, const Programs& p, const fs::path& work) {
  const fs::path host = work / "cli-trim", floor_host = work / "cli-trim-floor";
  const std::size_t size = make_host(host, bench::sections_for(57 * 1024));
  const fs::path pristine = work / "cli-trim.xml";
  fs::copy_file(market_in(host), pristine, fs::copy_options::overwrite_existing);
  copy_host(host, floor_host);
  std::vector<double> m, f;
  in_turns(
      plan.pairs(15, 3),
      [&](bool keep) {
        fs::copy_file(pristine, market_in(host), fs::copy_options::overwrite_existing);
        ::sync();
        const Run r = run({p.tarnwick, "--folder", host.string(), "trim", "M0"}, work, "/dev/null");
        if (keep) m.push_back(r.seconds * 1e3);
      },
      [&](bool keep) {
        fs::copy_file(pristine, market_in(floor_host), fs::copy_options::overwrite_existing);
        ::sync();
        const Run r = run({p.cli_floor, "trim", floor_host.string()}, work, "/dev/null");
        if (keep) f.push_back(r.seconds * 1e3);
      });
  if (read_file(market_in(host)) != read_file(market_in(floor_host))) fail("cli_trim: different bytes written");
  publish(ratio_of("cli_trim", 1.3, "tarnwick trim of one code, " + std::to_string(size / 1024) + " KiB, whole process",
                   "a program that reads, writes, flushes, renames and flushes the folder", m, f));
}

void make_tree(const fs::path& root, int folders, int files_each) {
  for (int d = 0; d < folders; ++d) {
    const fs::path dir = root / ("day" + std::to_string(d));
    fs::create_directories(dir);
    for (int f = 0; f < files_each; ++f) {
      const int fd = ::open((dir / (std::to_string(f) + ".dat")).c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd < 0 || ::write(fd, "quote", 5) != 5) fail("cannot make a data tree in " + dir.string());
      ::close(fd);
    }
  }
}

void bench_cli_list(const Plan& plan, const Programs& p, const fs::path& work) {
  const fs::path host = work / "cli-list";
  const int sections = plan.count(100000, 5000), folders = plan.count(1000, 50);
  make_host(host, sections);
  for (int i = 0; i < folders; ++i) {
    const fs::path data = host / "DATA" / bench::code_of(i * (sections / folders));
    make_tree(data, 2, 1);
    write_file(data / "stock.dat", std::string(static_cast<std::size_t>(i % 5000), 's'));
  }
  std::vector<double> m, f;
  in_turns(
      plan.pairs(9, 3),
      [&](bool keep) {
        const Run r = run({p.tarnwick, "--folder", host.string(), "list"}, work, work / "list.out");
        if (keep) m.push_back(r.seconds * 1e3);
      },
      [&](bool keep) {
        const Run r = run({p.cli_floor, "list", host.string()}, work, work / "list-floor.out");
        if (keep) f.push_back(r.seconds * 1e3);
      });
  if (read_file(work / "list.out") != read_file(work / "list-floor.out"))
    fail("cli_list: the floor prints other lines");
  publish(ratio_of("cli_list", 1.5,
                   "tarnwick list of " + std::to_string(sections) + " markets, " + std::to_string(folders) +
                       " data folders, whole process",
                   "a program that reads the file, finds the sections, sizes the folders there and prints the same", m,
                   f));
  fs::remove_all(host);
}

// ---- The command line's moves on 10,000 and 100,000 markets.

// One side of a command-line benchmark: a program run on a host folder whose
// document is put back from `pristine` (and synced) before each run, its
// output to `out`.
struct Side {
  std::vector<std::string> argv;
  fs::path host, pristine, out;
};

double run_side(const Side& side, const fs::path& work) {
  fs::copy_file(side.pristine, market_in(side.host), fs::copy_options::overwrite_existing);
  ::sync();
  return run(side.argv, work, side.out).seconds * 1e3;
}

// The two sides in turns: the wall times of each, in milliseconds.
std::pair<std::vector<double>, std::vector<double>> side_by_side(int pairs, const Side& a, const Side& b,
                                                                 const fs::path& work) {
  std::vector<double> ta, tb;
  in_turns(
      pairs,
      [&](bool keep) {
        const double ms = run_side(a, work);
        if (keep) ta.push_back(ms);
      },
      [&](bool keep) {
        const double ms = run_side(b, work);
        if (keep) tb.push_back(ms);
      });
  return {ta, tb};
}

// A terminal folder of `sections` markets for the command line, a copy for
// its floor, and the document as made.
struct CliHost {
  fs::path host, floor_host, pristine;
  int sections = 0;
};

CliHost make_cli_host(const fs::path& work, const std::string& name, int sections) {
  CliHost h{work / name, work / (name + "-floor"), work / (name + ".xml"), sections};
  make_host(h.host, sections);
  fs::copy_file(market_in(h.host), h.pristine, fs::copy_options::overwrite_existing);
  copy_host(h.host, h.floor_host);
  return h;
}

// The command's arguments on a host: ensure three codes in use, restore
// every trimmed code, or trim one code in the middle of the list.
std::vector<std::string> move_arguments(const std::string& command, int sections) {
  std::vector<std::string> codes;
  if (command == "ensure") codes = {"M0", "M2", "M4"};
  if (command == "restore")
    for (int i = 1; i < sections; i += 2) codes.push_back(bench::code_of(i));
  if (command == "trim") codes = {bench::code_of(2 * (sections / 4))};
  return codes;
}

// `tarnwick COMMAND` on the large host against the floor making the same
// change (the same bytes written, the same lines printed), and against
// itself on the small host: the time at ten times the markets.
void bench_cli_move(const Plan& plan, const Programs& p, const fs::path& work, const std::string& command,
                    const CliHost& large, const CliHost& small, const std::string& name, double goal) {
  const std::vector<std::string> codes = move_arguments(command, large.sections);
  const Side ours{with({p.tarnwick, "--folder", large.host.string(), command}, codes), large.host, large.pristine,
                  work / "ours.out"};
  const Side floor{with({p.cli_floor, command, large.floor_host.string()}, codes), large.floor_host, large.pristine,
                   work / "floor.out"};
  const int pairs = plan.pairs(9, 2);
  if (!name.empty()) {
    const auto [m, f] = side_by_side(pairs, ours, floor, work);
    if (read_file(market_in(large.host)) != read_file(market_in(large.floor_host)))
      fail(name + ": the program and its floor wrote different bytes");
    if (read_file(ours.out) != read_file(floor.out)) fail(name + ": the floor prints other lines");
    publish(ratio_of(name, goal,
                     "tarnwick " + command + " (" + std::to_string(codes.size()) + " codes) on " +
                         std::to_string(large.sections) + " markets, whole process",
                     "a program that reads the document, makes the same change, writes it durably and prints the "
                     "same lines",
                     m, f));
  }
  const Side at_small{
      with({p.tarnwick, "--folder", small.host.string(), command}, move_arguments(command, small.sections)), small.host,
      small.pristine, work / "small.out"};
  const auto [l, s] = side_by_side(pairs, ours, at_small, work);
  publish(ratio_of("cli_" + command + "_scale", 15,
                   "tarnwick " + command + " on " + std::to_string(large.sections) + " markets",
                   "the same on " + std::to_string(small.sections) + " markets (linear: 10)", l, s));
}

void bench_cli_moves(const Plan& plan, const Programs& p, const fs::path& work) {
  const CliHost large = make_cli_host(work, "cli-large", plan.count(100000, 10000));
  const CliHost small = make_cli_host(work, "cli-small", plan.count(10000, 1000));
  const std::string n = plan.quick ? "10k" : "100k";
  bench_cli_move(plan, p, work, "ensure", large, small, "cli_ensure_" + n, 1.5);
  bench_cli_move(plan, p, work, "restore", large, small, "cli_restore_all_" + n, 1.5);
  bench_cli_move(plan, p, work, "trim", large, small, "cli_trim_" + n, 1.3);
  for (const CliHost* h : {&large, &small}) {
    fs::remove_all(h->host);
    fs::remove_all(h->floor_host);
    fs::remove(h->pristine);
  }
}

// ---- Purges.

// `levels` folders one inside the other, `files_each` files in each.
void make_deep_tree(const fs::path& root, int levels, int files_each) {
  fs::create_directories(root);
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < levels; ++level) {
    for (int f = 0; f < files_each; ++f)
      ::close(::openat(fd, (std::to_string(f) + ".dat").c_str(), O_WRONLY | O_CREAT, 0644));
    ::mkdirat(fd, "d", 0755);
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ::close(fd);
}

// The purge and `rm -rf` of the same tree, each after a sync.
void bench_purge_tree(const Plan& plan, const std::string& name, double goal, const fs::path& work,
                      const std::function<void(const fs::path&)>& make, const std::string& what) {
  const fs::path ours = work / "DATA/SH", theirs = work / "rm-tree";
  std::vector<double> m, f;
  in_turns(
      plan.pairs(7, 2),
      [&](bool keep) {
        make(ours);
        ::sync();
        const std::string host_path = host_form(ours);
        const double s = seconds_of([&] {
          if (!platform::directory_remove(host_path).gone) fail(name + ": the purge left files");
        });
        if (keep) m.push_back(s * 1e3);
      },
      [&](bool keep) {
        make(theirs);
        ::sync();
        const Run r = run({"/bin/rm", "-rf", theirs.string()}, work);
        if (fs::exists(theirs)) fail(name + ": rm -rf left files");
        if (keep) f.push_back(r.seconds * 1e3);
      });
  publish(ratio_of(name, goal, what, "rm -rf of the same tree, after sync", m, f));
}

void bench_purges(const Plan& plan, const fs::path& work) {
  const int folders = plan.count(200, 20), files = plan.count(100, 50);
  bench_purge_tree(
      plan, "purge", 1.05, work, [&](const fs::path& at) { make_tree(at, folders, files); },
      "purge of " + std::to_string(folders * files) + " files in " + std::to_string(folders) + " folders, after sync");
  const rlimit limit{1024, 1024};
  setrlimit(RLIMIT_NOFILE, &limit);
  const int levels = plan.count(1500, 300);
  bench_purge_tree(
      plan, "purge_deep", 1.1, work, [&](const fs::path& at) { make_deep_tree(at, levels, 5); },
      "purge of " + std::to_string(levels) + " levels of 5 files, under ulimit -n 1024");
}

// ---- Under Wine.

// The program's window under Wine against the floor's window reading the
// same document, each a whole process until painted.
void bench_wine_startup(const Plan& plan, const Programs& p, const fs::path& work, const fs::path& host,
                        const std::string& name, double goal, const std::string& rows) {
  std::vector<double> m, f;
  in_turns(
      plan.pairs(15, 3),
      [&](bool keep) {
        const Run r = run({"wine", p.wine_probe, "--folder", wine_form(host)}, work);
        if (keep) m.push_back(r.seconds * 1e3);
      },
      [&](bool keep) {
        const Run r = run({"wine", p.wine_floor, "--document", wine_form(market_in(host))}, work);
        if (keep) f.push_back(r.seconds * 1e3);
      });
  publish(ratio_of(name, goal, "tarnwick.exe under Wine, " + rows + ", start to painted window",
                   "a minimal Win32 window reading the same document, virtual lists of its rows", m, f));
}

void bench_wine_list(const Plan& plan, const Programs& p, const fs::path& work, const fs::path& host,
                     const std::string& name, int sections) {
  std::vector<double> m, f;
  in_turns(
      plan.pairs(7, 2),
      [&](bool keep) {
        const Run r = run({"wine", p.wine_cli, "--folder", wine_form(host), "list"}, work, work / "list.out");
        if (keep) m.push_back(r.seconds * 1e3);
      },
      [&](bool keep) {
        const Run r = run({"wine", p.wine_cli_floor, "list", wine_form(host)}, work, work / "list-floor.out");
        if (keep) f.push_back(r.seconds * 1e3);
      });
  if (read_file(work / "list.out") != read_file(work / "list-floor.out")) fail(name + ": the floor prints other lines");
  publish(ratio_of(name, 1.3, "tarnwick-cli.exe list of " + std::to_string(sections) + " markets under Wine, to a file",
                   "a Win32 console program that reads the document and prints the same lines", m, f));
}

void bench_wine_purge(const Plan& plan, const Programs& p, const fs::path& work) {
  // A smaller tree than the purge's own: under Wine each delete is a round
  // trip to its server, and the floor deletes the same tree.
  const int folders = plan.count(100, 10), files = plan.count(100, 50);
  const fs::path host = work / "wine-purge", floor_host = work / "wine-purge-floor";
  make_host(host, 100);
  const std::string pristine = read_file(market_in(host));
  copy_host(host, floor_host);
  const auto prepare = [&](const fs::path& at) {
    write_file(market_in(at), pristine);
    make_tree(at / "DATA/M0", folders, files);
    ::sync();
  };
  std::vector<double> m, f;
  in_turns(
      plan.pairs(5, 1),
      [&](bool keep) {
        prepare(host);
        const Run r =
            run({"wine", p.wine_cli, "--folder", wine_form(host), "trim", "M0", "--purge"}, work, "/dev/null");
        if (fs::exists(host / "DATA/M0")) fail("purge_wine: the purge left files");
        if (keep) m.push_back(r.seconds * 1e3);
      },
      [&](bool keep) {
        prepare(floor_host);
        const Run r = run({"wine", p.wine_floor, "--purge", wine_form(floor_host)}, work);
        if (fs::exists(floor_host / "DATA/M0")) fail("purge_wine: the floor left files");
        if (keep) f.push_back(r.seconds * 1e3);
      });
  if (read_file(market_in(host)) != read_file(market_in(floor_host))) fail("purge_wine: different bytes written");
  publish(ratio_of(
      "purge_wine", 1.5, "tarnwick-cli.exe trim --purge under Wine, " + std::to_string(folders * files) + " files",
      "a minimal Win32 program writing the same bytes and deleting the same tree, one delete per file", m, f));
}

void bench_wine(const Plan& plan, const Programs& p, const fs::path& work) {
  const fs::path small = work / "host200";
  make_host(small, 200);
  bench_wine_startup(plan, p, work, small, "startup_wine", 1.1, "100 + 100 rows");
  const fs::path large = work / "host100k";
  const int sections = plan.count(100000, 4000);
  make_host(large, sections);
  const std::string n = plan.quick ? "4k" : "100k";
  bench_wine_startup(plan, p, work, large, "startup_wine_" + n, 1.1, std::to_string(sections) + " rows");
  bench_wine_list(plan, p, work, large, "cli_list_wine_" + n, sections);
  fs::remove_all(large);
  bench_wine_purge(plan, p, work);
}

// The groups `only` names (all of them when it names none), each measured
// whole.
void run_groups(const Plan& plan, const Programs& p, const fs::path& work, const std::vector<std::string>& only) {
  const auto runs = [&](const char* group) { return only.empty() || std::count(only.begin(), only.end(), group) > 0; };
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool on_x = platform && std::string_view(platform).starts_with("xcb");

  if (runs("text")) bench_text_find(plan);
  if (runs("startup")) bench_startup(plan, p, work);
  if (runs("startup")) bench_startup_launcher(plan, p, work);
  if (runs("startup")) bench_startup_x_alone(plan, p, work);
  if (runs("instructions")) bench_startup_instructions(plan, p, work);
  if (runs("move")) bench_move(plan, p, work, on_x);
  if (runs("cli")) bench_cli_trim(plan, p, work);
  if (runs("cli")) bench_cli_list(plan, p, work);
  if (runs("cli")) bench_cli_moves(plan, p, work);
  if (runs("trim")) bench_trim_large(plan, p, work);
  if (runs("large")) bench_large(plan, p, work);
  if (runs("purge")) bench_purges(plan, work);
  if (runs("wine") && !p.wine_probe.empty()) bench_wine(plan, p, work);
}

// The table of the results; whether each met its goal.
bool print_table() {
  bool all_met = true;
  std::printf("\n| benchmark | measured | floor | ratio | spread | goal |\n|---|---|---|---|---|---|\n");
  for (const Result& r : results) {
    std::printf("| %s | %s: %s %s | %s: %s %s | %.3f | %s | %g |\n", r.name.c_str(), r.measured.c_str(),
                figure(r.measured_value).c_str(), r.unit.c_str(), r.floor.c_str(), figure(r.floor_value).c_str(),
                r.unit.c_str(), r.ratio, spread_of(r).c_str(), r.goal);
    all_met = all_met && r.ratio <= r.goal;
  }
  return all_met;
}

}  // namespace

int main(int argc, char** argv) {
  Plan plan;
  std::vector<std::string> args, only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quick")
      plan.quick = true;
    else if (arg == "--only" && i + 1 < argc)
      only.emplace_back(argv[++i]);
    else if (arg == "--pairs" && i + 1 < argc)
      plan.most = std::atoi(argv[++i]);
    else
      args.push_back(arg);
  }
  if (args.size() != 2 && args.size() != 3) {
    std::fprintf(stderr, "usage: %s [--quick] [--pairs N] [--only GROUP]... WORK_DIR BUILD_DIR [WINDOWS_BUILD_DIR]\n",
                 argv[0]);
    return 2;
  }
  const fs::path work = fs::absolute(args[0]);
  const fs::path build = fs::absolute(args[1]);
  Programs p{(build / "bench/program_probe").string(),
             (build / "bench/fair_window").string(),
             (build / "bench/cli_floor").string(),
             (build / "bin/tarnwick").string(),
             (build / "bin/tarnwick-window").string(),
             (build / "bench/libfirst_flush.so").string(),
             {},
             {},
             {},
             {}};
  if (args.size() == 3) {
    const fs::path windows = fs::absolute(args[2]);
    p.wine_probe = (windows / "bench/win32_probe.exe").string();
    p.wine_floor = (windows / "bench/win32_floor.exe").string();
    p.wine_cli = (windows / "app/win32/tarnwick-cli.exe").string();
    p.wine_cli_floor = (windows / "bench/win32_cli_floor.exe").string();
  }
  fs::remove_all(work);
  fs::create_directories(work);
  run_groups(plan, p, work, only);
  const bool all_met = print_table();
  fs::remove_all(work);
  if (plan.quick) {
    std::printf("\nquick: few samples on small documents; the ratios are indicative only\n");
    return 0;
  }
  return all_met ? 0 : 1;
}
