// Benchmarks against floors that do the same visible work, each measured side
// by side with its floor in one run: samples of the two alternate, and the
// ratio is median over median, so a slow moment of the machine hits both
// alike. Whole processes where the user would see a whole process.
// Usage: bench WORK_DIR PROGRAM_PROBE FAIR_WINDOW [WINE_PROBE WINE_FLOOR]
//   (the Wine part needs WINEPREFIX; the Qt programs show wherever
//   QT_QPA_PLATFORM and DISPLAY point)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/probe_clock.h"
#include "bench/synthetic.h"
#include "platform/files.h"
#include "textops/text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Result {
  std::string name;
  double ratio;
  double goal;
  std::string measured, floor;
  double measured_value, floor_value;
  std::string unit;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double seconds_of(const std::function<void()>& run) {
  const auto begin = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

void write_file(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

fs::path market_in(const fs::path& host) { return host / "cfg/system/simpleconfig/Market.xml"; }

std::string host_form(const fs::path& p) {
  std::string s = p.string();
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

std::string wine_form(const fs::path& p) { return "Z:" + host_form(p); }

// Runs a program to its end and gives its wall time in seconds; a probe's
// reports ("name value" lines) land in `reports`.
double run(const std::vector<std::string>& argv, std::map<std::string, double>* reports = nullptr,
           const fs::path& work = {}) {
  const fs::path out = work / "probe.out";
  if (reports) {
    fs::remove(out);
    setenv("TARNWICK_BENCH_OUT", out.c_str(), 1);
  }
  setenv("TARNWICK_BENCH_START", std::to_string(bench::now_ns()).c_str(), 1);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto begin = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(2);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  unsetenv("TARNWICK_BENCH_OUT");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(2);
  }
  if (reports) {
    std::ifstream in(out);
    std::string name;
    double value;
    while (in >> name >> value) (*reports)[name] = value;
  }
  return seconds;
}

void make_tree(const fs::path& root, int folders, int files_each) {
  for (int d = 0; d < folders; ++d) {
    const fs::path dir = root / ("day" + std::to_string(d));
    fs::create_directories(dir);
    for (int f = 0; f < files_each; ++f) {
      const int fd = ::open((dir / (std::to_string(f) + ".dat")).c_str(), O_WRONLY | O_CREAT, 0644);
      if (::write(fd, "quote", 5) != 5) std::abort();
      ::close(fd);
    }
  }
}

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

// A result from the seconds each side took.
Result in_milliseconds(const std::string& name, double goal, const std::string& what, const std::string& floor,
                       std::vector<double> m, std::vector<double> f) {
  return {name, median(m) / median(f), goal, what, floor, median(m) * 1e3, median(f) * 1e3, "ms"};
}

// Runs a measured side and its floor, the one or the other first by turns:
// whichever runs second finds the caches and the disk as the first left them.
void in_turn(int pair, const std::function<void()>& first, const std::function<void()>& second) {
  if (pair % 2 == 0) {
    first();
    second();
  } else {
    second();
    first();
  }
}

Result bench_text_find(const std::string& doc) {
  const std::string needle = "M19990\">";
  const std::string_view view(doc);
  volatile std::int64_t sink = 0;
  std::vector<double> m, f;
  // The document is larger than the caches closest to the core, but not
  // than the last: whichever search runs second finds more of it there, so
  // the two take turns at going first.
  const auto ours = [&] { m.push_back(seconds_of([&] { sink = sink + textops::text_find(doc, needle); })); };
  const auto floor = [&] {
    f.push_back(seconds_of([&] { sink = sink + static_cast<std::int64_t>(view.find(needle)); }));
  };
  for (int i = 0; i < 201; ++i) {
    in_turn(i, ours, floor);
  }
  return in_milliseconds("text_find", 1.0, "text_find, needle near the end of 10 MiB", "string_view::find", m, f);
}

// The program's probe against the fair window, start to first paint; also
// each side's peak memory.
struct Paints {
  double program_ms, floor_ms, program_kib, floor_kib;
};

Paints paints(const fs::path& work, const std::string& probe, const std::string& fair, const fs::path& host,
              const std::vector<std::string>& floor_extra, int samples) {
  std::vector<double> m, f, mk, fk;
  std::vector<std::string> floor{fair};
  floor.insert(floor.end(), floor_extra.begin(), floor_extra.end());
  for (int i = 0; i < samples; ++i) {
    std::map<std::string, double> ours, theirs;
    // Taking turns at going first, as the file a run reads stays cached.
    in_turn(
        i,
        [&] {
          run({probe, "--folder", host.string()}, &ours, work);
        },
        [&] { run(floor, &theirs, work); });
    m.push_back(ours["paint_ms"]);
    f.push_back(theirs["paint_ms"]);
    mk.push_back(ours["peak_kib"]);
    fk.push_back(theirs["peak_kib"]);
  }
  return {median(m), median(f), median(mk), median(fk)};
}

// One trim through the real widgets, from the double-click to the folder's
// fsync, first move of a process; against the same bytes written the same
// durable way over a file of the same size, timed in the same process (the
// probe's own start leaves the disk with work to flush), before the move in
// half the runs and after it in the other half: whichever of two large
// writes comes second pays for some of the first's.
Result bench_move(const std::string& name, double goal, const fs::path& work, const std::string& probe,
                  const fs::path& host, const std::string& doc, int samples, const std::string& what) {
  std::vector<double> m, f;
  const fs::path floor_target = host / "cfg/system/simpleconfig/floor.xml";
  for (int i = 0; i < samples; ++i) {
    write_file(market_in(host), doc);
    write_file(floor_target, doc);
    ::sync();
    std::map<std::string, double> reports;
    std::vector<std::string> argv{probe, "--folder", host.string(), "--move", "--floor", floor_target.string()};
    if (i % 2 == 0) argv.push_back("--floor-first");
    run(argv, &reports, work);
    if (read_file(market_in(host)) == doc) std::abort();  // the move must have been written
    m.push_back(reports["move_ms"]);
    f.push_back(reports["floor_ms"]);
  }
  return {name, median(m) / median(f), goal, what, "the same bytes written the same durable way", median(m), median(f),
          "ms"};
}

// The purge and `rm -rf` of the same tree, each after a sync, taking turns
// at going first.
Result bench_purge_tree(const std::string& name, double goal, const fs::path& ours, const fs::path& theirs,
                        const std::function<void(const fs::path&)>& make, const std::string& what,
                        const std::string& floor_what) {
  std::vector<double> m, f;
  const auto purge = [&] {
    make(ours);
    ::sync();
    m.push_back(seconds_of([&] {
      if (!platform::directory_remove(host_form(ours)).gone) std::abort();
    }));
  };
  const auto rm = [&] {
    make(theirs);
    ::sync();
    f.push_back(seconds_of([&] { run({"/bin/rm", "-rf", theirs.string()}); }));
    if (fs::exists(theirs)) std::abort();
  };
  for (int i = 0; i < 7; ++i) {
    in_turn(i, purge, rm);
  }
  return in_milliseconds(name, goal, what, floor_what, m, f);
}

Result bench_purge(const fs::path& work) {
  return bench_purge_tree(
      "purge", 1.05, work / "DATA/SH", work / "rm-tree", [](const fs::path& at) { make_tree(at, 200, 100); },
      "purge of 20,000 files in 200 folders, after sync", "rm -rf of the same tree, after sync");
}

Result bench_purge_deep(const fs::path& work) {
  const rlimit limit{1024, 1024};
  setrlimit(RLIMIT_NOFILE, &limit);
  return bench_purge_tree(
      "purge_deep", 1.1, work / "DATA/DEEP", work / "rm-deep", [](const fs::path& at) { make_deep_tree(at, 1500, 5); },
      "purge of 1,500 levels of 5 files, under ulimit -n 1024", "rm -rf of the same tree");
}

Result bench_startup_wine(const fs::path& host, const std::string& probe, const std::string& floor) {
  std::vector<double> m, f;
  for (int i = 0; i < 15; ++i) {
    in_turn(
        i,
        [&] {
          m.push_back(run({"wine", probe, "--folder", wine_form(host)}));
        },
        [&] {
          f.push_back(run({"wine", floor}));
        });
  }
  return in_milliseconds("startup_wine", 1.05, "tarnwick.exe under Wine, 100 + 100 rows, start to painted window",
                         "a minimal Win32 program with the same controls and rows", m, f);
}

Result bench_purge_wine(const fs::path& work, const std::string& probe) {
  const fs::path ours = work / "wine-purge/DATA/SH";
  const fs::path theirs = work / "wine-rd";
  std::vector<double> m, f;
  const auto purge = [&] {
    make_tree(ours, 200, 100);
    ::sync();
    m.push_back(run({"wine", probe, "remove", wine_form(ours)}));
    if (fs::exists(ours)) std::abort();
  };
  const auto rd = [&] {
    make_tree(theirs, 200, 100);
    ::sync();
    f.push_back(run({"wine", "cmd", "/c", "rd", "/s", "/q", wine_form(theirs)}));
    if (fs::exists(theirs)) std::abort();
  };
  for (int i = 0; i < 5; ++i) in_turn(i, purge, rd);
  return in_milliseconds("purge_wine", 0.5, "purge of 20,000 files under Wine",
                         "cmd /c rd /s /q of the same tree under the same Wine", m, f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: %s WORK_DIR PROGRAM_PROBE FAIR_WINDOW [WINE_PROBE WINE_FLOOR]\n", argv[0]);
    return 2;
  }
  const fs::path work = argv[1];
  const std::string probe = argv[2];
  const std::string fair = argv[3];
  fs::remove_all(work);
  fs::create_directories(work);

  // 200 sections, every other in use: the 100 + 100 rows of the fair window.
  const fs::path host200 = work / "host200";
  write_file(market_in(host200), bench::synthetic_document(200, 2));
  const std::string doc10 = bench::synthetic_document(20160, 2);    // 10 MiB
  const std::string doc160 = bench::synthetic_document(322560, 2);  // 160 MiB
  const std::string doc114k = bench::synthetic_document(220, 2);    // 114 KB
  write_file(market_in(work / "host10"), doc10);
  write_file(market_in(work / "host160"), doc160);

  std::vector<Result> results;
  results.push_back(bench_text_find(doc10));
  {
    const Paints p = paints(work, probe, fair, host200, {}, 25);
    results.push_back({"startup", p.program_ms / p.floor_ms, 0.95, "the program, 100 + 100 rows, start to first paint",
                       "the fair window: the same controls, texts and 100 + 100 rows, no files", p.program_ms,
                       p.floor_ms, "ms"});
  }
  {
    const Paints p = paints(work, probe, fair, work / "host10", {"--scan", market_in(work / "host10").string()}, 11);
    results.push_back({"load_10mb", p.program_ms / p.floor_ms, 1.3,
                       "the program on 10 MiB (10,080 + 10,080 rows), start to first paint",
                       "the fair window + reading and scanning the file for its section markers", p.program_ms,
                       p.floor_ms, "ms"});
  }
  {
    const Paints p = paints(work, probe, fair, work / "host160", {"--scan", market_in(work / "host160").string()}, 9);
    results.push_back({"load_160mb", p.program_ms / p.floor_ms, 1.3,
                       "the program on 160 MiB (161,280 + 161,280 rows), start to first paint",
                       "the fair window + reading and scanning the file for its section markers", p.program_ms,
                       p.floor_ms, "ms"});
    // Above the fair window itself, which holds no document.
    const Paints plain = paints(work, probe, fair, host200, {}, 5);
    const double extra = (p.program_kib - plain.floor_kib) * 1024.0;
    results.push_back({"memory_160mb", extra / static_cast<double>(doc160.size()), 1.5,
                       "peak RSS above the fair window's, 160 MiB document", "the document's size", extra / 1048576.0,
                       static_cast<double>(doc160.size()) / 1048576.0, "MiB"});
  }
  results.push_back(bench_move("move_latency", 1.2, work, probe, work / "host114k", doc114k, 16,
                               "double-click to the folder's fsync, 114 KB, first move of a process"));
  results.push_back(bench_move("trim_160mb", 1.1, work, probe, work / "host160", doc160, 6,
                               "one trim through the widgets, 160 MiB, double-click to the folder's fsync"));
  results.push_back(bench_purge(work));
  results.push_back(bench_purge_deep(work));
  if (argc == 6) {
    results.push_back(bench_startup_wine(host200, argv[4], argv[5]));
    results.push_back(bench_purge_wine(work, argv[4]));
  }

  bool all_met = true;
  for (const Result& r : results) {
    std::printf("%s ratio %.3f goal %g\n", r.name.c_str(), r.ratio, r.goal);
    all_met = all_met && r.ratio <= r.goal;
  }
  std::printf("\n| benchmark | measured | floor | ratio | goal |\n|---|---|---|---|---|\n");
  for (const Result& r : results) {
    std::printf("| %s | %s: %.1f %s | %s: %.1f %s | %.3f | %g |\n", r.name.c_str(), r.measured.c_str(),
                r.measured_value, r.unit.c_str(), r.floor.c_str(), r.floor_value, r.unit.c_str(), r.ratio, r.goal);
  }
  std::printf("\ndocuments: 10 MiB = %zu bytes, 160 MiB = %zu bytes, 114 KB = %zu bytes\n", doc10.size(), doc160.size(),
              doc114k.size());
  fs::remove_all(work);
  return all_met ? 0 : 1;
}
