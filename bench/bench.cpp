// Benchmarks against their floors, each measured side by side with its floor
// in the same run: samples of the two alternate, and the ratio is median over
// median, so a slow moment of the machine hits both alike.
// Usage: bench WORK_DIR STARTUP_PROBE EMPTY_WINDOW_PROBE
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "hostcfg/market_document.h"
#include "tests/support/fake_controls.h"
#include "textops/files.h"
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

double seconds_of(const std::function<void()>& run) {
  const auto begin = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Alternates `setup`+`measured` and `setup`+`floor` runs; only the two timed
// parts count. Gives the two medians.
std::pair<double, double> side_by_side(int samples, const std::function<void()>& setup,
                                       const std::function<void()>& measured, const std::function<void()>& floor) {
  std::vector<double> m, f;
  for (int i = 0; i < samples; ++i) {
    setup();
    m.push_back(seconds_of(measured));
    setup();
    f.push_back(seconds_of(floor));
  }
  return {median(m), median(f)};
}

// A synthetic market document in code page 936: ASCII markup with Chinese
// display names, `sections` market sections of about 500 bytes each, and a
// markets entry naming every hundredth market.
std::string synthetic_document(int sections) {
  const std::string name = "\xC9\xCF\xBA\xA3\xD6\xA4\xC8\xAF\xBD\xBB\xD2\xD7\xCB\xF9";  // 上海证券交易所
  std::string markets;
  for (int i = 0; i < sections; i += 100) markets += (markets.empty() ? "" : " ") + ("M" + std::to_string(i));
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<simpleconfig>\r\n<section name=\"system\">\r\n"
      "\t<entry name=\"markets\" type=\"STRING\">" +
      markets + "</entry>\r\n</section>\r\n";
  doc.reserve(static_cast<std::size_t>(sections) * 520);
  for (int i = 0; i < sections; ++i) {
    const std::string code = "M" + std::to_string(i);
    doc += "<section name=\"" + code + "\">\r\n\t<entry name=\"name\" type=\"STRING\">" + name + code +
           "</entry>\r\n\t<entry name=\"timezone\" type=\"INT\">8</entry>\r\n"
           "\t<entry name=\"open\" type=\"STRING\">09:30-11:30,13:00-15:00</entry>\r\n"
           "\t<entry name=\"server\" type=\"STRING\">quote" +
           std::to_string(i % 7) +
           ".example.invalid:12345</entry>\r\n"
           "\t<entry name=\"flags\" type=\"INT\">1024</entry>\r\n"
           "\t<entry name=\"comment\" type=\"STRING\">" +
           std::string(190, 'x') +
           "</entry>\r\n"
           "</section>\r\n";
  }
  return doc + "</simpleconfig>\r\n";
}

std::string host_form(const fs::path& p) {
  std::string s = p.string();
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

void write_file(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

fs::path market_in(const fs::path& host) { return host / "cfg/system/simpleconfig/Market.xml"; }

// The floor of a load: the file read into memory, its sections counted.
std::size_t read_and_count(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  struct stat st;
  ::fstat(fd, &st);
  std::string buffer(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  std::size_t count = 0;
  const std::string_view view(buffer);
  for (std::size_t at = view.find("<section name="); at != view.npos; at = view.find("<section name=", at + 1)) ++count;
  return count;
}

// The floor of a write: the same bytes the same durable way (a new file,
// flushed, renamed over the target, the directory flushed).
void durable_write(const fs::path& file, const std::string& bytes) {
  const fs::path tmp = file.parent_path() / ".floor.tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(tmp.c_str(), file.c_str());
  const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  ::fsync(dir);
  ::close(dir);
}

void make_tree(const fs::path& root, int folders, int files_each) {
  for (int d = 0; d < folders; ++d) {
    const fs::path dir = root / ("day" + std::to_string(d));
    fs::create_directories(dir);
    for (int f = 0; f < files_each; ++f) {
      const int fd = ::open((dir / (std::to_string(f) + ".dat")).c_str(), O_WRONLY | O_CREAT, 0644);
      ::write(fd, "quote", 5);
      ::close(fd);
    }
  }
}

double run_process(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto begin = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) std::abort();
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

// The peak memory in bytes that `program` reports of itself (peak_memory.h).
double peak_memory(const std::string& program, const fs::path& work) {
  const fs::path report = work / "peak.txt";
  fs::remove(report);
  setenv("TARNWICK_BENCH_PEAK", report.c_str(), 1);
  run_process({program});
  unsetenv("TARNWICK_BENCH_PEAK");
  long kib = 0;
  std::ifstream(report) >> kib;
  if (kib <= 0) std::abort();
  return static_cast<double>(kib) * 1024.0;
}

Result bench_text_find(const std::string& doc) {
  const std::string needle = "M19990\">";
  const std::string_view view(doc);
  volatile std::int64_t sink = 0;
  const auto [m, f] = side_by_side(
      41, [] {}, [&] { sink = sink + textops::text_find(doc, needle); },
      [&] { sink = sink + static_cast<std::int64_t>(view.find(needle)); });
  return {"text_find",         m / f,   1.5,     "text_find, needle near the end of 10 MB",
          "string_view::find", m * 1e3, f * 1e3, "ms"};
}

double time_load(const fs::path& host) {
  return seconds_of([&] {
    hostcfg::MarketConfig config{hostcfg::HostFolder(host_form(host))};
    const auto lists = config.load_markets();
    if (!lists || lists->trimmed.empty()) std::abort();
  });
}

Result bench_load(const fs::path& host) {
  std::vector<double> m, f;
  for (int i = 0; i < 21; ++i) {
    m.push_back(time_load(host));
    f.push_back(seconds_of([&] {
      if (read_and_count(market_in(host)) == 0) std::abort();
    }));
  }
  return {"load_markets",  median(m) / median(f), 3,   "load_markets, 10 MB, 20,000 sections", "read + count sections",
          median(m) * 1e3, median(f) * 1e3,       "ms"};
}

Result bench_scaling(const fs::path& host10, const fs::path& host40) {
  std::vector<double> small, large;
  for (int i = 0; i < 15; ++i) {
    small.push_back(time_load(host10));
    large.push_back(time_load(host40));
  }
  return {"load_scaling",      median(large) / median(small), 4.4, "load_markets, 40 MB", "load_markets, 10 MB",
          median(large) * 1e3, median(small) * 1e3,           "ms"};
}

Result bench_trim(const fs::path& host, const std::string& doc) {
  std::unique_ptr<hostcfg::MarketConfig> config;
  testing_support::FakeControls controls;
  const auto setup = [&] {
    write_file(market_in(host), doc);
    config = std::make_unique<hostcfg::MarketConfig>(hostcfg::HostFolder(host_form(host)));
    const auto lists = config->load_markets();
    controls = testing_support::FakeControls{};
    controls.set_checked(hostcfg::CheckBox::选择框1, false);  // the purge is measured on its own
    for (const auto& row : lists->in_use) controls.list_add_item(hostcfg::ListBox::列表框1, row);
    controls.select(hostcfg::ListBox::列表框1, 0);
  };
  const auto [m, f] = side_by_side(
      15, setup, [&] { config->trim_market(controls); }, [&] { durable_write(market_in(host), doc); });
  return {"trim_market", m / f,   1.2, "one trim of 10 MB, write included", "durable write of the same bytes",
          m * 1e3,       f * 1e3, "ms"};
}

Result bench_remove(const fs::path& work) {
  const fs::path ours = work / "DATA/SH";
  const fs::path theirs = work / "rm-tree";
  std::vector<double> m, f;
  for (int i = 0; i < 7; ++i) {
    make_tree(ours, 200, 100);
    m.push_back(seconds_of([&] {
      if (!textops::directory_remove(host_form(ours))) std::abort();
    }));
    make_tree(theirs, 200, 100);
    f.push_back(seconds_of([&] { run_process({"/bin/rm", "-rf", theirs.string()}); }));
  }
  return {"directory_remove",
          median(m) / median(f),
          1.2,
          "directory_remove, 20,000 files in 200 folders",
          "rm -rf of the same tree",
          median(m) * 1e3,
          median(f) * 1e3,
          "ms"};
}

struct ProcessResults {
  Result startup, memory, startup_without_files;
};

ProcessResults bench_process(const fs::path& work, const std::string& probe, const std::string& empty,
                             const std::string& doc10) {
  const fs::path host100 = work / "host100";
  write_file(market_in(host100), synthetic_document(100));
  const fs::path host10 = work / "host-memory";
  write_file(market_in(host10), doc10);
  // The probe finds its host folder as the program does: the folder it lies in.
  const std::string probe100 = (host100 / "startup_probe").string();
  const std::string probe10 = (host10 / "startup_probe").string();
  // The same window in a folder without host files: the failure caption and
  // empty lists, so the toolkit's own cost of the six controls and their
  // Chinese texts without any of the files' work.
  const fs::path bare = work / "host-bare";
  fs::create_directories(bare);
  const std::string probe_bare = (bare / "startup_probe").string();
  fs::copy_file(probe, probe100);
  fs::copy_file(probe, probe10);
  fs::copy_file(probe, probe_bare);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<double> m, f, b;
  for (int i = 0; i < 15; ++i) {
    m.push_back(run_process({probe100}));
    f.push_back(run_process({empty}));
    b.push_back(run_process({probe_bare}));
  }
  std::vector<double> rss_doc, rss_empty;
  for (int i = 0; i < 5; ++i) {
    rss_doc.push_back(peak_memory(probe10, work));
    rss_empty.push_back(peak_memory(empty, work));
  }
  const double extra = median(rss_doc) - median(rss_empty);
  return {{"startup", median(m) / median(f), 1.15, "the window, filled from 100 markets, until first painted",
           "an empty Qt window, until first painted", median(m) * 1e3, median(f) * 1e3, "ms"},
          {"memory", extra / static_cast<double>(doc10.size()), 4, "peak RSS on 10 MB minus the empty window's",
           "document size", extra / 1048576.0, static_cast<double>(doc10.size()) / 1048576.0, "MiB"},
          {"(startup, files' share)", median(m) / median(b), 0, "the window, filled from 100 markets",
           "the same window without host files", median(m) * 1e3, median(b) * 1e3, "ms"}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s WORK_DIR STARTUP_PROBE EMPTY_WINDOW_PROBE\n", argv[0]);
    return 2;
  }
  // The program loads its document once, into fresh memory. A fixed mmap
  // threshold keeps glibc from raising it after the first large free, which
  // would hand later loads of the 10 MB document (but not of the 40 MB one,
  // above the threshold's ceiling) memory that is already mapped in.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const fs::path work = argv[1];
  fs::remove_all(work);
  const std::string doc10 = synthetic_document(20000);
  const std::string doc40 = synthetic_document(80000);
  write_file(market_in(work / "host10"), doc10);
  write_file(market_in(work / "host40"), doc40);

  std::vector<Result> results;
  results.push_back(bench_text_find(doc10));
  results.push_back(bench_load(work / "host10"));
  results.push_back(bench_scaling(work / "host10", work / "host40"));
  results.push_back(bench_trim(work / "host-trim", doc10));
  results.push_back(bench_remove(work));
  const ProcessResults process = bench_process(work, argv[2], argv[3], doc10);
  results.push_back(process.startup);
  results.push_back(process.memory);

  bool all_met = true;
  for (const Result& r : results) {
    std::printf("%s ratio %.3f goal %g\n", r.name.c_str(), r.ratio, r.goal);
    all_met = all_met && r.ratio <= r.goal;
  }
  std::printf("\n| benchmark | measured | floor | ratio | goal |\n|---|---|---|---|---|\n");
  for (const Result& r : results) {
    std::printf("| %s | %s: %.2f %s | %s: %.2f %s | %.3f | %g |\n", r.name.c_str(), r.measured.c_str(),
                r.measured_value, r.unit.c_str(), r.floor.c_str(), r.floor_value, r.unit.c_str(), r.ratio, r.goal);
  }
  // Not a goal: how much of start-up is the files' work and how much the
  // toolkit's own cost of showing the controls and their texts.
  const Result& share = process.startup_without_files;
  std::printf("| %s | %s: %.2f %s | %s: %.2f %s | %.3f | - |\n", share.name.c_str(), share.measured.c_str(),
              share.measured_value, share.unit.c_str(), share.floor.c_str(), share.floor_value, share.unit.c_str(),
              share.ratio);
  std::printf("\ndocuments: 10 MB = %zu bytes, 40 MB = %zu bytes\n", doc10.size(), doc40.size());
  fs::remove_all(work);
  return all_met ? 0 : 1;
}
