// Failure and link behaviour of the POSIX file backend.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "support/host_fixture.h"
#include "textops/files.h"
#include "textops/files_posix.h"

namespace textops {
namespace {

using testing_support::entries_of;
using testing_support::read_bytes;
namespace fs = std::filesystem;

using PosixFilesTest = testing_support::TempDirTest;

TEST(HostDirectoryOf, RefusesNamesWithoutAHostForm) {
  struct {
    std::string native, want;
  } cases[] = {
      {"/opt/host/tarnwick", "\\opt\\host"},
      {"/opt/\xE6\xAD\xA3/tarnwick", "\\opt\\\xD5\xFD"},
      {"/opt/\xE4\xB9\x97/tarnwick", "\\opt\\\x81\x5C"},  // trail byte 0x5C stays in the name
      {"/opt/a\\b/tarnwick", ""},
      {"/opt/\xF0\x9F\x98\x80/tarnwick", ""},  // no code page 936 form
      {"/opt/\xFF/tarnwick", ""},              // not even UTF-8
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.native);
    EXPECT_EQ(posix::host_directory_of(c.native), c.want);
  }
}

TEST_F(PosixFilesTest, WritePastTheFileSizeLimitKeepsTheOldBytes) {
  const std::string old(100, 'o');
  put("Market.xml", old);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(file_write_all(at("Market.xml"), std::string(5000, 'n')) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
  EXPECT_EQ(read_bytes(root_ / "Market.xml"), old);
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"Market.xml"}));
}

TEST_F(PosixFilesTest, WriteThroughALinkKeepsTheLink) {
  put("real/Market.xml", "old");
  fs::create_directories(root_ / "cfg");
  fs::create_symlink("../real/Market.xml", root_ / "cfg/Market.xml");
  EXPECT_TRUE(file_write_all(at("cfg\\Market.xml"), "new"));
  EXPECT_TRUE(fs::is_symlink(root_ / "cfg/Market.xml"));
  EXPECT_EQ(read_bytes(root_ / "real/Market.xml"), "new");
  EXPECT_EQ(entries_of(root_ / "real"), (std::vector<std::string>{"Market.xml"}));
}

TEST_F(PosixFilesTest, WriteKeepsPermissionBits) {
  put("f", "old");
  ASSERT_EQ(chmod((root_ / "f").c_str(), 0640), 0);
  EXPECT_TRUE(file_write_all(at("f"), "new"));
  struct stat st;
  ASSERT_EQ(stat((root_ / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(PosixFilesTest, WriteRefusesAFileThatMayNotBeWritten) {
  // The folder lets anyone create and rename files, so only the file's own
  // permission can refuse the write. Root may write any file: then the write
  // runs in a child that has given up root.
  put("f", "old");
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  ASSERT_EQ(chmod((root_ / "f").c_str(), 0444), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(file_write_all(at("f"), "new") ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_bytes(root_ / "f"), "old");
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"f"}));
}

TEST_F(PosixFilesTest, RemoveNeverFollowsLinks) {
  put("outside/precious.dat", "p");
  put("outside/sub/also.dat", "a");
  put("DATA/SH/a.dat", "a");
  fs::create_directories(root_ / "DATA/SH/day");
  fs::create_directory_symlink(root_ / "outside", root_ / "DATA/SH/day/escape");
  fs::create_symlink(root_ / "outside/precious.dat", root_ / "DATA/SH/file-link");
  EXPECT_TRUE(directory_remove(at("DATA\\SH")));
  EXPECT_FALSE(fs::exists(root_ / "DATA/SH"));
  EXPECT_EQ(read_bytes(root_ / "outside/precious.dat"), "p");
  EXPECT_EQ(read_bytes(root_ / "outside/sub/also.dat"), "a");
}

TEST_F(PosixFilesTest, RemoveOfALinkedFolderRemovesOnlyTheLink) {
  put("outside/precious.dat", "p");
  fs::create_directories(root_ / "DATA");
  fs::create_directory_symlink(root_ / "outside", root_ / "DATA/SH");
  EXPECT_TRUE(directory_remove(at("DATA\\SH")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "DATA/SH")));
  EXPECT_EQ(read_bytes(root_ / "outside/precious.dat"), "p");
}

TEST_F(PosixFilesTest, RemoveRefusesDotAndDotDotNames) {
  put("DATA/SH/a.dat", "a");
  EXPECT_FALSE(directory_remove(at("DATA\\SH\\..")));
  EXPECT_FALSE(directory_remove(at("DATA\\.")));
  EXPECT_EQ(read_bytes(root_ / "DATA/SH/a.dat"), "a");
}

int temporaries_in(const fs::path& dir) {
  int n = 0;
  for (const auto& name : entries_of(dir)) n += name.rfind(".Market.xml.tarnwick-", 0) == 0;
  return n;
}

TEST_F(PosixFilesTest, KilledWritesLeaveTheOldOrTheNewDocument) {
  // Two large documents that differ everywhere, so any torn or partial file
  // equals neither.
  const std::string a(6 << 20, 'a');
  const std::string b = std::string((6 << 20) + 4096, 'b');
  put("Market.xml", a);
  const Text path = at("Market.xml");
  std::mt19937 random(20261222);
  int interrupted = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (unsigned i = 0;; ++i) (void)!file_write_all(path, i % 2 ? a : b);
    }
    usleep(1000 + random() % 40000);
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string on_disk = read_bytes(root_ / "Market.xml");
    EXPECT_TRUE(on_disk == a || on_disk == b) << "torn document of " << on_disk.size() << " bytes";
    const int left = temporaries_in(root_);
    EXPECT_LE(left, 1);
    interrupted += left;
  }
  // The kills must have caught writes in flight, or nothing was shown.
  EXPECT_GT(interrupted, 0);
  EXPECT_TRUE(file_write_all(path, a));
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"Market.xml"}));
}

TEST_F(PosixFilesTest, PurgeNeverFollowsALinkSwappedInDuringTheWalk) {
  put("sentinel/keep.dat", "k");
  put("sentinel/inner/keep.dat", "k");
  const fs::path data = root_ / "DATA/SH";
  std::atomic<bool> stop{false};
  // Keeps swapping DATA/SH/sub, a real folder with files, with a link to the
  // sentinel folder outside, atomically and again and again.
  std::thread swapper([&] {
    std::error_code ec;
    while (!stop) {
      fs::create_directories(data / "sub/deeper", ec);
      testing_support::write_bytes(data / "sub/deeper/x.dat", "x");
      fs::create_directory_symlink(root_ / "sentinel", data / "link", ec);
      renameat2(AT_FDCWD, (data / "sub").c_str(), AT_FDCWD, (data / "link").c_str(), RENAME_EXCHANGE);
      std::this_thread::yield();
      renameat2(AT_FDCWD, (data / "sub").c_str(), AT_FDCWD, (data / "link").c_str(), RENAME_EXCHANGE);
    }
  });
  // DATA/SH/a is the swapper's to leave alone: every purge that really walks
  // the tree deletes it, whether or not the folder itself goes in the end.
  int walked = 0;
  for (int round = 0; round < 400; ++round) {
    testing_support::write_bytes(data / "a/b/c.dat", "c");
    (void)directory_remove(at("DATA\\SH"));
    walked += !fs::exists(data / "a/b/c.dat");
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(read_bytes(root_ / "sentinel/keep.dat"), "k");
  EXPECT_EQ(read_bytes(root_ / "sentinel/inner/keep.dat"), "k");
  EXPECT_EQ(walked, 400);
}

}  // namespace
}  // namespace textops
