// What the durable write promises, on every platform: a kill at any point of
// a write leaves the old or the new document; another program's write
// between any two points is never lost; twenty writers at once lose no
// update; and recovery acts only on what its backup proves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "platform/files.h"
#include "platform/write_points.h"
#include "support/child_process.h"
#include "support/host_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::WritePoint;
using testing_support::Child;
using testing_support::entries_of;
using testing_support::environment;
using testing_support::read_bytes;
using testing_support::write_bytes;

constexpr int kDied = 42;

struct Way {
  const char* name;
  bool in_place;                   // a hard link makes every write go in place
  std::vector<WritePoint> points;  // the points a write this way passes, in order
  WritePoint takes_effect;         // the first point at which the file holds the new bytes
};

const Way kWays[] = {
    {"rename",
     false,
     {WritePoint::locked, WritePoint::recovered, WritePoint::compared, WritePoint::created, WritePoint::written,
      WritePoint::flushed, WritePoint::compared_again, WritePoint::replaced, WritePoint::folder_flushed},
     WritePoint::replaced},
    {"in place",
     true,
     {WritePoint::locked, WritePoint::recovered, WritePoint::compared, WritePoint::backed_up,
      WritePoint::compared_again, WritePoint::rewritten, WritePoint::rewrite_flushed, WritePoint::backup_removed},
     WritePoint::rewritten},
};

bool before(const Way& way, WritePoint a, WritePoint b) {
  const auto at = [&](WritePoint p) { return std::find(way.points.begin(), way.points.end(), p) - way.points.begin(); };
  return at(a) < at(b);
}

// ---- The child: one write, told by its environment what to do at which point

struct Plan {
  WritePoint point;
  std::string action;  // die, theirs-in-place, theirs-by-rename, wait
  fs::path document, theirs, gate;
  bool theirs_written = false;
};

// Another program's save: over the old bytes, in place.
bool save_in_place(const fs::path& file, const std::string& bytes) {
  std::FILE* f = std::fopen(file.string().c_str(), "r+b");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Another program's save: a new file renamed over the old one.
bool save_by_rename(const fs::path& file, const std::string& bytes) {
  const fs::path side = file.parent_path().parent_path() / "theirs.tmp";
  write_bytes(side, bytes);
  std::error_code error;
  fs::rename(side, file, error);
  if (!error) return true;
  fs::remove(side, error);
  return false;
}

void at_point(WritePoint point, void* context) {
  auto& plan = *static_cast<Plan*>(context);
  if (point != plan.point) return;
  if (plan.action == "die") testing_support::die_now(kDied);
  if (plan.action == "theirs-in-place") plan.theirs_written = save_in_place(plan.document, read_bytes(plan.theirs));
  if (plan.action == "theirs-by-rename") plan.theirs_written = save_by_rename(plan.document, read_bytes(plan.theirs));
  if (plan.action == "wait") {
    write_bytes(plan.gate / "reached", "");
    while (!fs::exists(plan.gate / "go")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string outcome_of(const WriteResult& result) {
  if (result.ok()) return "ok";
  if (result.error == file_errc::changed) return "changed";
  return "failed at step " + std::to_string(static_cast<int>(result.step)) + ": " + result.error.message();
}

TEST(DurableWriteChild, DISABLED_Writes) {
  Plan plan{static_cast<WritePoint>(std::stoi(environment("TW_POINT"))), environment("TW_ACTION"),
            environment("TW_DOCUMENT"), environment("TW_THEIRS"), environment("TW_GATE")};
  testing::set_write_hook(at_point, &plan);
  const std::string next = read_bytes(environment("TW_NEW"));
  const std::string old = read_bytes(environment("TW_OLD"));
  const std::string_view pieces[] = {next};
  const std::string_view seen[] = {old};
  const ExpectedContent expected{seen, std::nullopt};
  // A copy of the document is made new, beside it; anything else is written
  // over what was seen.
  const WriteResult result = environment("TW_HOW") == "create"
                                 ? file_create_new(environment("TW_PATH"), next, environment("TW_LIKE"))
                                 : file_write_all(environment("TW_PATH"), pieces, &expected);
  testing::set_write_hook(nullptr, nullptr);
  write_bytes(environment("TW_REPORT"), outcome_of(result) + (plan.theirs_written ? " theirs" : ""));
}

// Every writer adds its own line, again and again until it is on disk.
TEST(DurableWriteChild, DISABLED_Appends) {
  const std::string path = environment("TW_PATH");
  const std::string line = environment("TW_TOKEN") + "\n";
  const LockWait patient{std::chrono::seconds(60)};
  for (int attempt = 0; attempt < 10000; ++attempt) {
    auto read = file_read_guarded(path, patient);
    if (!read) continue;
    const std::string next = read->bytes + line;
    const std::string_view pieces[] = {next};
    const std::string_view seen[] = {read->bytes};
    const ExpectedContent expected{seen, read->stamp};
    const WriteResult result = file_write_all(path, pieces, &expected, nullptr, patient);
    if (result.ok()) return;
    if (result.error != file_errc::changed && result.error != file_errc::busy) {
      // The child's own output goes nowhere: the parent tells what it was.
      write_bytes(environment("TW_REPORT"), outcome_of(result));
      FAIL() << outcome_of(result);
    }
  }
  write_bytes(environment("TW_REPORT"), "never written");
  FAIL() << "never written";
}

// Writes the document again and again, one of two versions each time, until
// the file TW_STOP appears.
TEST(DurableWriteChild, DISABLED_Rewrites) {
  const std::string path = environment("TW_PATH");
  const std::string versions[] = {environment("TW_OLD_BYTES"), environment("TW_NEW_BYTES")};
  const LockWait patient{std::chrono::seconds(60)};
  for (unsigned i = 0; !fs::exists(environment("TW_STOP")); ++i) {
    const std::string_view pieces[] = {versions[i % 2]};
    const WriteResult result = file_write_all(path, pieces, nullptr, nullptr, patient);
    if (!result.ok()) {
      write_bytes(environment("TW_REPORT"), outcome_of(result));
      FAIL() << outcome_of(result);
    }
  }
}

class DurableWriteTest : public testing_support::TempDirTest {
 protected:
  fs::path document() const { return root_ / "host/Market.xml"; }
  Text path() const { return at("host\\Market.xml"); }

  // A fresh document holding `bytes`, with a second name when `way` writes in place.
  void lay_out(const Way& way, const std::string& bytes) {
    fs::remove_all(root_ / "host");
    fs::remove(root_ / "Market.link");
    put("host/Market.xml", bytes);
    if (way.in_place) fs::create_hard_link(document(), root_ / "Market.link");
  }

  // What the child DurableWriteChild.DISABLED_Writes does: writes `host_path`
  // (from kOld to kNew, or `how` "create": makes it new, holding kNew, like
  // the document) and does `action` at `point`.
  testing_support::Environment plan(WritePoint point, const std::string& action, const Text& host_path = {},
                                    const std::string& how = "write") {
    write_bytes(root_ / "new", kNew);
    write_bytes(root_ / "old", kOld);
    write_bytes(root_ / "theirs", kTheirs);
    return {{"TW_PATH", host_path.empty() ? path() : host_path},
            {"TW_HOW", how},
            {"TW_LIKE", path()},
            {"TW_POINT", std::to_string(static_cast<int>(point))},
            {"TW_ACTION", action},
            {"TW_DOCUMENT", document().string()},
            {"TW_NEW", (root_ / "new").string()},
            {"TW_OLD", (root_ / "old").string()},
            {"TW_THEIRS", (root_ / "theirs").string()},
            {"TW_GATE", (root_ / "gate").string()},
            {"TW_REPORT", (root_ / "report").string()}};
  }

  // Another copy of this program, stopped at `point` of its write (as plan()
  // says) until go() lets it on; null when it never got there.
  std::unique_ptr<Child> writer_stopped_at(WritePoint point, const Text& host_path = {},
                                           const std::string& how = "write") {
    fs::create_directories(root_ / "gate");
    auto writer = std::make_unique<Child>("DurableWriteChild.DISABLED_Writes", plan(point, "wait", host_path, how));
    if (!writer->started() || !appears(root_ / "gate/reached")) return nullptr;
    return writer;
  }
  void go() { write_bytes(root_ / "gate/go", ""); }

  // Whether the file appears, looked for until it does (or for a minute, for
  // a test that fails instead of hanging).
  static bool appears(const fs::path& file) {
    for (int i = 0; i < 60000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return fs::exists(file);
  }

  // Nothing of the write's own is left: no temporary, no backup, here or in
  // the state folder.
  void expect_clean() {
    EXPECT_EQ(entries_of(root_ / "host"), std::vector<std::string>{"Market.xml"});
    if (fs::exists(state_ / "tarnwick/backups")) {
      EXPECT_EQ(entries_of(state_ / "tarnwick/backups"), std::vector<std::string>{});
    }
  }

  // The same length as the old document, as a same-length save within one
  // tick of a coarse clock would be.
  const std::string kOld = "<config><entry name=\"markets\" type=\"STRING\">SH SZ HK</entry></config>";
  const std::string kNew = "<config><entry name=\"markets\" type=\"STRING\">SH HK</entry></config>";
  const std::string kTheirs = "<config><entry name=\"markets\" type=\"STRING\">SH SZ HQ</entry></config>";
};

TEST_F(DurableWriteTest, AKillAtAnyPointLeavesTheOldOrTheNewDocument) {
  for (const Way& way : kWays) {
    for (const WritePoint point : way.points) {
      SCOPED_TRACE(std::string(way.name) + " killed at point " + std::to_string(static_cast<int>(point)));
      lay_out(way, kOld);
      ASSERT_EQ(testing_support::run_child("DurableWriteChild.DISABLED_Writes", plan(point, "die")), kDied)
          << "the write never reached this point";
      // The next start: what it reads is what stands on disk, and nothing is left over.
      auto read = file_read_guarded(path());
      ASSERT_TRUE(read.has_value()) << read.error().message();
      const std::string& want = before(way, point, way.takes_effect) ? kOld : kNew;
      EXPECT_EQ(read->bytes, want);
      EXPECT_EQ(read_bytes(document()), want);
      if (way.in_place) {
        EXPECT_EQ(read_bytes(root_ / "Market.link"), want) << "the second name shares the file";
      }
      expect_clean();
    }
  }
}

// The files this program writes beside the document and elsewhere, each with
// the write that makes a new file beside it: the points that write passes.
struct OwnFile {
  const char* what;
  std::string file;  // below the test's folder
  std::string how;   // as plan() takes it
  std::vector<WritePoint> points;
};

const std::vector<WritePoint> kNewFilePoints = {WritePoint::created,  WritePoint::written,
                                                WritePoint::flushed,  WritePoint::compared_again,
                                                WritePoint::replaced, WritePoint::folder_flushed};
const std::vector<WritePoint> kRenamePoints = kWays[0].points;

const OwnFile kOwnFiles[] = {
    {"the document", "host/Market.xml", "write", kRenamePoints},
    {"the original copy", "host/Market.xml.tarnwick-original", "create", kNewFilePoints},
    {"the log, shortened", "host/Market.xml.tarnwick-log", "write", kRenamePoints},
    {"the start script", "script/dzhmain.ds", "write", kRenamePoints},
};

// A start after a write killed anywhere finds none of the write's new files:
// each file's guarded read removes its own, and the document's those of its
// copy and its log.
TEST_F(DurableWriteTest, AStartRemovesWhatAKilledWriteOfAnyOwnFileLeft) {
  for (const OwnFile& own : kOwnFiles) {
    for (const WritePoint point : own.points) {
      SCOPED_TRACE(std::string(own.what) + " killed at point " + std::to_string(static_cast<int>(point)));
      fs::remove_all(root_ / "host");
      fs::remove_all(root_ / "script");
      put("host/Market.xml", kOld);
      put("script/dzhmain.ds", kOld);
      if (own.how == "write") put(own.file, kOld);
      fs::path relative = own.file;
      const Text host_path = at(relative.make_preferred().string());
      ASSERT_EQ(testing_support::run_child("DurableWriteChild.DISABLED_Writes", plan(point, "die", host_path, own.how)),
                kDied)
          << "the write never reached this point";
      ASSERT_TRUE(file_read_guarded(path()).has_value());
      ASSERT_TRUE(file_read_guarded(at("script\\dzhmain.ds")).has_value());
      std::vector<std::string> host{"Market.xml"}, script{"dzhmain.ds"};
      const bool made = own.how == "write" || !before(kWays[0], point, WritePoint::replaced);
      std::vector<std::string>& folder = own.file.starts_with("script/") ? script : host;
      const std::string name = fs::path(own.file).filename().string();
      if (made && name != folder.front()) folder.push_back(name);
      std::sort(host.begin(), host.end());
      EXPECT_EQ(entries_of(root_ / "host"), host);
      EXPECT_EQ(entries_of(root_ / "script"), script);
      if (made) {
        const std::string bytes = read_bytes(root_ / own.file);
        EXPECT_TRUE(bytes == kOld || bytes == kNew) << "neither version: " << bytes;
      }
    }
  }
}

// What another copy is writing at that moment is its own, not a killed
// write's: a start waits for it rather than take its new file away.
TEST_F(DurableWriteTest, AStartLeavesTheNewFileOfAWriteUnderWayAlone) {
  for (const OwnFile& own : kOwnFiles) {
    SCOPED_TRACE(own.what);
    fs::remove_all(root_ / "host");
    fs::remove_all(root_ / "script");
    fs::remove_all(root_ / "gate");
    put("host/Market.xml", kOld);
    put("script/dzhmain.ds", kOld);
    if (own.how == "write") put(own.file, kOld);
    fs::path relative = own.file;
    const Text host_path = at(relative.make_preferred().string());
    const std::unique_ptr<Child> writer = writer_stopped_at(WritePoint::written, host_path, own.how);
    ASSERT_NE(writer, nullptr);
    const fs::path folder = (root_ / own.file).parent_path();
    const std::vector<std::string> during = entries_of(folder);
    const Text reads = own.file.starts_with("script/") ? at("script\\dzhmain.ds") : path();
    auto impatient = file_read_guarded(reads, LockWait{std::chrono::milliseconds(100)});
    EXPECT_TRUE(impatient || impatient.error() == file_errc::busy) << impatient.error().message();
    EXPECT_EQ(entries_of(folder), during) << "the new file of the write under way was taken away";
    auto patient =
        std::async(std::launch::async, [&] { return file_read_guarded(reads, LockWait{std::chrono::minutes(1)}); });
    go();
    EXPECT_EQ(writer->wait(), 0);
    EXPECT_EQ(read_bytes(root_ / "report"), "ok");
    EXPECT_TRUE(patient.get().has_value());
    EXPECT_EQ(read_bytes(root_ / own.file), kNew);
    EXPECT_EQ(entries_of(folder).size(), during.size() - (own.how == "create" ? 0 : 1)) << "only the file itself";
  }
}

TEST_F(DurableWriteTest, AnotherProgramsSaveBetweenAnyTwoPointsIsNeverLost) {
  for (const Way& way : kWays) {
    for (const char* save : {"theirs-in-place", "theirs-by-rename"}) {
      for (const WritePoint point : way.points) {
        SCOPED_TRACE(std::string(way.name) + ", " + save + " at point " + std::to_string(static_cast<int>(point)));
        // Between the last comparison and the rename or the rewrite, no
        // POSIX call can keep another program out: a rename over this one's
        // name, or a rewrite in place, lands in the moment between two system
        // calls. Windows holds the file against other writers up to there.
        const bool unguarded_moment =
            point == WritePoint::compared_again && (way.in_place || std::string_view(save) == "theirs-by-rename");
        if (unguarded_moment && testing_support::kOthersWriteHeldFiles) continue;
        lay_out(way, kOld);
        ASSERT_EQ(testing_support::run_child("DurableWriteChild.DISABLED_Writes", plan(point, save)), 0);
        const std::string report = read_bytes(root_ / "report");
        const bool theirs_written = report.ends_with(" theirs");
        const std::string outcome = report.substr(0, report.find(' '));
        if (theirs_written) {
          EXPECT_EQ(read_bytes(document()), kTheirs) << "their save was overwritten";
          if (before(way, point, way.takes_effect)) {
            EXPECT_EQ(outcome, "changed") << "a failure passed for success";
          }
        } else {
          EXPECT_EQ(outcome, "ok");
          EXPECT_EQ(read_bytes(document()), kNew);
        }
        ASSERT_TRUE(file_read_guarded(path()).has_value());
        expect_clean();
      }
    }
  }
}

TEST_F(DurableWriteTest, TwentyWritersAtOnceLoseNoUpdate) {
  constexpr int kWriters = 20;
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    lay_out(way, "start\n");
    std::vector<std::unique_ptr<Child>> writers;
    for (int i = 0; i < kWriters; ++i) {
      writers.push_back(std::make_unique<Child>(
          "DurableWriteChild.DISABLED_Appends",
          testing_support::Environment{{"TW_PATH", path()},
                                       {"TW_TOKEN", "writer " + std::to_string(i)},
                                       {"TW_REPORT", (root_ / ("report" + std::to_string(i))).string()}}));
      ASSERT_TRUE(writers.back()->started());
    }
    for (int i = 0; i < kWriters; ++i) {
      const fs::path report = root_ / ("report" + std::to_string(i));
      EXPECT_EQ(writers[i]->wait(), 0) << "writer " << i << ": "
                                       << (fs::exists(report) ? read_bytes(report) : std::string("no report"));
      fs::remove(report);
    }
    const std::string content = read_bytes(document());
    EXPECT_TRUE(content.starts_with("start\n"));
    for (int i = 0; i < kWriters; ++i) {
      const std::string line = "\nwriter " + std::to_string(i) + "\n";
      EXPECT_NE(content.find(line), std::string::npos) << line << " was lost";
    }
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), kWriters + 1);
    expect_clean();
  }
}

// A second copy that loads the document while others replace it: on Windows
// (and Wine) a replace takes the name away for a moment, which a read must
// wait out rather than tell the user there is no document.
TEST_F(DurableWriteTest, AReadWhileOtherCopiesReplaceTheFileNeverFindsItMissing) {
  constexpr int kWriters = 4, kReads = 500;
  lay_out(kWays[0], kOld);
  std::vector<std::unique_ptr<Child>> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.push_back(std::make_unique<Child>(
        "DurableWriteChild.DISABLED_Rewrites",
        testing_support::Environment{{"TW_PATH", path()},
                                     {"TW_OLD_BYTES", kOld},
                                     {"TW_NEW_BYTES", kNew},
                                     {"TW_STOP", (root_ / "stop").string()},
                                     {"TW_REPORT", (root_ / ("report" + std::to_string(i))).string()}}));
    ASSERT_TRUE(writers.back()->started());
  }
  std::map<std::string, int> failures;
  int torn = 0;
  for (int i = 0; i < kReads; ++i) {
    auto read = file_read_guarded(path(), LockWait{std::chrono::seconds(60)});
    if (!read) {
      ++failures[read.error().message()];
    } else if (read->bytes != kOld && read->bytes != kNew) {
      ++torn;
    }
  }
  write_bytes(root_ / "stop", "");
  for (int i = 0; i < kWriters; ++i) {
    const fs::path report = root_ / ("report" + std::to_string(i));
    EXPECT_EQ(writers[i]->wait(), 0) << "writer " << i << ": "
                                     << (fs::exists(report) ? read_bytes(report) : std::string("no report"));
  }
  EXPECT_EQ(failures, (std::map<std::string, int>{})) << "reads that failed, by their reason";
  EXPECT_EQ(torn, 0) << "reads that were neither document";
}

TEST_F(DurableWriteTest, ARecoveryWaitsForTheWriterItWouldUndo) {
  // A writer in the middle of an in-place rewrite: its backup is on disk and
  // it holds the lock. A start meanwhile must neither read the backup nor put
  // it back over the write that is about to finish.
  const Way& in_place = kWays[1];
  lay_out(in_place, kOld);
  const std::unique_ptr<Child> writer = writer_stopped_at(WritePoint::backed_up);
  ASSERT_NE(writer, nullptr);

  auto impatient = file_read_guarded(path(), LockWait{std::chrono::milliseconds(100)});
  ASSERT_FALSE(impatient.has_value());
  EXPECT_EQ(impatient.error(), file_errc::busy);
  EXPECT_EQ(file_recover(path(), LockWait{std::chrono::milliseconds(100)}).error(), file_errc::busy);
  EXPECT_EQ(read_bytes(document()), kOld);
  EXPECT_TRUE(fs::exists(root_ / "host/.Market.xml.tarnwick-backup")) << "the writer's backup was taken away";

  auto patient =
      std::async(std::launch::async, [&] { return file_read_guarded(path(), LockWait{std::chrono::seconds(60)}); });
  go();
  EXPECT_EQ(writer->wait(), 0);
  EXPECT_EQ(read_bytes(root_ / "report"), "ok");
  auto read = patient.get();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->bytes, kNew);
  EXPECT_EQ(read_bytes(document()), kNew);
  expect_clean();
}

// What a call that needs the writers' lock came to.
struct LockedCall {
  std::error_code error;
  std::optional<Step> step;  // where the call tells one
};

// Tells, once, that a call of this process began to wait for the lock.
struct WaitSeen {
  std::promise<void> seen;
  std::atomic<bool> told{false};
  static void hook(WritePoint point, void* context) {
    auto& self = *static_cast<WaitSeen*>(context);
    if (point == WritePoint::waiting && !self.told.exchange(true)) self.seen.set_value();
  }
};

// Every call that waits for the lock while another copy holds it: the write,
// the write of what was seen, the guarded read, recovery, the write check, the
// append and the create of a copy beside it (under the document's lock).
std::vector<std::pair<std::string, std::function<LockedCall(const LockWait&)>>> calls_that_wait(const Text& path) {
  return {
      {"write",
       [=](const LockWait& wait) {
         const std::string_view pieces[] = {"mine"};
         const WriteResult r = file_write_all(path, pieces, nullptr, nullptr, wait);
         return LockedCall{r.error, r.step};
       }},
      {"write of what was seen",
       [=](const LockWait& wait) {
         const std::string_view pieces[] = {"mine"};
         const std::string_view seen[] = {"anything"};
         const ExpectedContent expected{seen, std::nullopt};
         const WriteResult r = file_write_all(path, pieces, &expected, nullptr, wait);
         return LockedCall{r.error, r.step};
       }},
      {"guarded read",
       [=](const LockWait& wait) {
         Step step = Step::none;
         auto read = file_read_guarded(path, wait, &step);
         return LockedCall{read.error(), step};
       }},
      {"recovery",
       [=](const LockWait& wait) {
         return LockedCall{file_recover(path, wait).error(), std::nullopt};
       }},
      {"write check",
       [=](const LockWait& wait) {
         const WriteResult r = file_write_check(path, wait);
         return LockedCall{r.error, r.step};
       }},
      {"append",
       [=](const LockWait& wait) {
         return LockedCall{file_append(path, "record\n", wait).error(), std::nullopt};
       }},
      {"create of a copy",
       [=](const LockWait& wait) {
         const WriteResult r =
             file_create_new(textops::text_join({path, ".tarnwick-original"}), "copy", std::nullopt, wait);
         return LockedCall{r.error, r.step};
       }},
  };
}

TEST_F(DurableWriteTest, AStopEndsEveryWaitForTheLockAndChangesNothing) {
  lay_out(kWays[0], kOld);
  const std::unique_ptr<Child> writer = writer_stopped_at(WritePoint::locked);
  ASSERT_NE(writer, nullptr);
  for (const auto& [what, call] : calls_that_wait(path())) {
    SCOPED_TRACE(what);
    WaitSeen waiting;
    testing::set_write_hook(WaitSeen::hook, &waiting);
    std::stop_source stop;
    auto called = std::async(std::launch::async, call, LockWait{std::chrono::minutes(10), stop.get_token()});
    const bool waited = waiting.seen.get_future().wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    stop.request_stop();
    const bool ended = called.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    testing::set_write_hook(nullptr, nullptr);
    if (!ended) go();  // lets the call through rather than hang the test
    ASSERT_TRUE(ended) << "the stop did not end the wait";
    EXPECT_TRUE(waited) << "the call never waited";
    const LockedCall result = called.get();
    EXPECT_EQ(result.error, std::make_error_code(std::errc::operation_canceled));
    if (result.step) {
      EXPECT_EQ(*result.step, Step::lock);
    }
    EXPECT_EQ(read_bytes(document()), kOld);
    EXPECT_EQ(entries_of(root_ / "host"), std::vector<std::string>{"Market.xml"});
  }
  go();
  EXPECT_EQ(writer->wait(), 0);
  EXPECT_EQ(read_bytes(root_ / "report"), "ok") << "the other copy's write went on as if nothing happened";
  EXPECT_EQ(read_bytes(document()), kNew);
}

// The lock is always tried: a stop that came before the call ends only a wait.
TEST_F(DurableWriteTest, AStopRequestedBeforehandEndsOnlyAWait) {
  lay_out(kWays[0], kOld);
  std::stop_source stop;
  stop.request_stop();
  const LockWait stopped{std::chrono::minutes(10), stop.get_token()};
  const std::string_view mine[] = {"mine"};
  {
    const std::unique_ptr<Child> writer = writer_stopped_at(WritePoint::locked);
    ASSERT_NE(writer, nullptr);
    const WriteResult held = file_write_all(path(), mine, nullptr, nullptr, stopped);
    EXPECT_EQ(held, std::make_error_code(std::errc::operation_canceled));
    EXPECT_EQ(held.step, Step::lock);
    EXPECT_EQ(read_bytes(document()), kOld);
    go();
    EXPECT_EQ(writer->wait(), 0);
  }
  EXPECT_EQ(file_write_all(path(), mine, nullptr, nullptr, stopped), testing_support::kNoError);
  EXPECT_EQ(read_bytes(document()), "mine");
  EXPECT_EQ(file_read_guarded(path(), stopped).value().bytes, "mine");
}

TEST_F(DurableWriteTest, ABackupLeftByAFinishedWriteNeverUndoesALaterSave) {
  // Killed once the new bytes were on disk, before its backup went; then the
  // terminal saves. The next start keeps the terminal's save.
  const Way& in_place = kWays[1];
  lay_out(in_place, kOld);
  ASSERT_EQ(testing_support::run_child("DurableWriteChild.DISABLED_Writes", plan(WritePoint::rewrite_flushed, "die")),
            kDied);
  ASSERT_TRUE(save_in_place(document(), kTheirs));
  auto read = file_read_guarded(path());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->recovery, Recovery::stale);
  EXPECT_EQ(read->bytes, kTheirs);
  EXPECT_EQ(read_bytes(document()), kTheirs);
  expect_clean();
}

TEST_F(DurableWriteTest, RecoveryActsOnlyOnWhatItsBackupProves) {
  const std::string old = kOld;
  const std::string next = kNew;  // shorter
  fs::create_directories(root_ / "host");
  fs::create_directories(root_ / "other");
  const std::string backup = testing::backup_bytes(at("host\\Market.xml"), old, next).value();
  std::string altered = backup;
  altered[altered.size() - next.size() - 3] ^= 1;  // a byte of the old bytes
  // A torn write: the first bytes new, the rest still old.
  const std::string torn = next.substr(0, 50) + old.substr(50);
  struct {
    const char* what;
    std::string file;
    std::string copy;  // beside the file; empty: nothing there
    Recovery recovery;
    std::string after;
    bool copy_stays;
  } cases[] = {
      {"the write had completed", next, backup, Recovery::completed, next, false},
      {"the write had not begun", old, backup, Recovery::untouched, old, false},
      {"torn: the old bytes come back", torn, backup, Recovery::undone, old, false},
      {"another program wrote since: left as it is", kTheirs, backup, Recovery::stale, kTheirs, false},
      {"a backup cut short", torn, backup.substr(0, backup.size() - 1), Recovery::nothing, torn, false},
      {"a backup whose bytes were altered", torn, altered, Recovery::nothing, torn, false},
      {"killed before the backup's first byte", torn, "", Recovery::nothing, torn, false},
      {"a backup of another file", torn, testing::backup_bytes(at("other\\Market.xml"), old, next).value(),
       Recovery::nothing, torn, false},
      {"a file of that name that is not ours", torn, "notes of the user", Recovery::nothing, torn, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "host");
    put("host/Market.xml", c.file);
    put("host/.Market.xml.tarnwick-backup", c.copy);
    auto recovered = file_recover(path());
    ASSERT_TRUE(recovered.has_value()) << recovered.error().message();
    EXPECT_EQ(*recovered, c.recovery);
    EXPECT_EQ(read_bytes(document()), c.after);
    EXPECT_EQ(fs::exists(root_ / "host/.Market.xml.tarnwick-backup"), c.copy_stays);
  }
}

TEST_F(DurableWriteTest, ATornFileThatGrewMayShowZerosWhereItGrew) {
  const std::string old = "short old document";
  const std::string next = "a much longer new document than the old one";
  std::string torn = next.substr(0, 5) + old.substr(5);
  torn.resize(next.size() - 4, '\0');  // grown, the new bytes not all there yet
  put("host/Market.xml", torn);
  put("host/.Market.xml.tarnwick-backup", testing::backup_bytes(path(), old, next).value());
  EXPECT_EQ(file_recover(path()).value(), Recovery::undone);
  EXPECT_EQ(read_bytes(document()), old);
}

TEST_F(DurableWriteTest, AHugeStrayFileBesideTheDocumentStopsNothing) {
  put("host/Market.xml", kOld);
  // More than any backup of a document can be, in no room on the disk.
  ASSERT_TRUE(testing_support::make_sparse(root_ / "host/.Market.xml.tarnwick-backup", 8ull << 30));
  auto read = file_read_guarded(path());
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(read->bytes, kOld);
  EXPECT_EQ(read->recovery, Recovery::nothing);
  EXPECT_EQ(fs::file_size(root_ / "host/.Market.xml.tarnwick-backup"), 8ull << 30) << "not ours to remove";
  fs::remove(root_ / "host/.Market.xml.tarnwick-backup");
}

TEST_F(DurableWriteTest, TemporariesOfKilledWritesGoAtTheNextStart) {
  put("host/Market.xml", kOld);
  put("host/.Market.xml.tarnwick-0123456789ab", "half a write");
  put("host/.Market.xml.tarnwick-notours", "kept");
  put("host/.Other.xml.tarnwick-0123456789ab", "another file's");
  ASSERT_TRUE(file_read_guarded(path()).has_value());
  EXPECT_EQ(entries_of(root_ / "host"), (std::vector<std::string>{".Market.xml.tarnwick-notours",
                                                                  ".Other.xml.tarnwick-0123456789ab", "Market.xml"}));
}

}  // namespace
}  // namespace platform
