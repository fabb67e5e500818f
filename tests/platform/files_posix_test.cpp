// Failure, link, mount and crash behaviour of the POSIX file backend.
#include <fcntl.h>
#include <grp.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "platform/files.h"
#include "platform/system.h"
#include "support/host_fixture.h"
#include "textops/codepage.h"

namespace platform {
namespace {

using namespace std::string_literals;
using testing_support::entries_of;
using testing_support::kNoError;
using testing_support::read_bytes;
namespace fs = std::filesystem;

using PosixFilesTest = testing_support::TempDirTest;

// Runs `body` in a child process and gives its exit status (-1 when it did
// not exit normally).
int in_child(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Becomes `uid` with primary group `gid` and the supplementary `groups`; only
// root can, so the caller skips otherwise.
bool become(uid_t uid, gid_t gid, std::vector<gid_t> groups) {
  return setgroups(groups.size(), groups.data()) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

struct stat stat_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st;
}

// Watches `path` for the inotify events of `mask`; `wait` gives true once one
// came for a name beginning with `prefix` in the folder `path` (or, with no
// prefix, for `path` itself), false when none came in half a minute.
class InotifyWatch {
 public:
  InotifyWatch(const fs::path& path, std::uint32_t mask, std::string prefix = "") : prefix_(std::move(prefix)) {
    fd_ = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(fd_, path.c_str(), mask);
  }
  ~InotifyWatch() { close(fd_); }
  InotifyWatch(const InotifyWatch&) = delete;
  InotifyWatch& operator=(const InotifyWatch&) = delete;
  bool wait() {
    alignas(inotify_event) char buffer[4096];
    while (true) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 30000) != 1) return false;  // never came: the test fails instead of hanging
      const ssize_t n = read(fd_, buffer, sizeof(buffer));
      if (n <= 0) return false;
      for (char* at = buffer; at < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        if (std::string_view(e->len ? e->name : "").starts_with(prefix_)) return true;
        at += sizeof(inotify_event) + e->len;
      }
    }
  }

 private:
  int fd_;
  std::string prefix_;
};

// Dates the file's last change a day back: another date than any the clock
// gives now, however coarse its tick.
void date_back(const fs::path& file) {
  const struct stat st = stat_of(file);
  const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 86400, st.st_mtim.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

std::string xattr_of(const fs::path& p, const char* name) {
  char value[256];
  const ssize_t n = getxattr(p.c_str(), name, value, sizeof(value));
  return n < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(n));
}

TEST(HostForm, RefusesNamesWithoutOne) {
  struct {
    std::string native;
    std::optional<std::string> want;
  } cases[] = {
      {"/opt/host/tarnwick", "\\opt\\host\\tarnwick"},
      {"/opt/\xE6\xAD\xA3", "\\opt\\\xD5\xFD"},
      {"/opt/\xE4\xB9\x97", "\\opt\\\x81\x5C"},  // trail byte 0x5C stays in the name
      {"/opt/a\\b", std::nullopt},               // the backslash would turn into a separator
      {"/opt/\xF0\x9F\x98\x80", std::nullopt},   // no code page 936 form
      {"/opt/\xFF", std::nullopt},               // not even UTF-8
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.native);
    EXPECT_EQ(sys::host_form(c.native), c.want);
  }
}

// The C library's words come in the locale's language and characters: a
// window started in a Chinese desktop reads them in Chinese, in code page 936.
TEST(Describe, GivesTheLocalesWordsInCodePage936) {
  EXPECT_EQ(describe({EACCES, std::system_category()}), "Permission denied") << "the system's codes are errno's";
  const std::string was = setlocale(LC_ALL, nullptr);
  if (!setlocale(LC_ALL, "zh_CN.UTF-8")) GTEST_SKIP() << "no zh_CN.UTF-8 locale here (locale-gen makes it)";
  const std::string library = std::generic_category().message(EACCES);
  const Text words = describe(std::make_error_code(std::errc::permission_denied));
  setlocale(LC_ALL, was.c_str());
  if (library == "Permission denied") GTEST_SKIP() << "the C library has no Chinese words here (libc-l10n)";
  EXPECT_EQ(textops::cp936_to_utf8(words), library);
}

TEST_F(PosixFilesTest, WritePastTheFileSizeLimitKeepsTheOldBytes) {
  const std::string old(100, 'o');
  put("Market.xml", old);
  const int status = in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    return file_write_all(at("Market.xml"), std::string(5000, 'n')).ok() ? 1 : 0;
  });
  EXPECT_EQ(status, 0) << "the write reported success";
  EXPECT_EQ(read_bytes(root_ / "Market.xml"), old);
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"Market.xml"}));
}

TEST_F(PosixFilesTest, WriteThroughALinkKeepsTheLink) {
  put("real/Market.xml", "old");
  fs::create_directories(root_ / "cfg");
  fs::create_symlink("../real/Market.xml", root_ / "cfg/Market.xml");
  EXPECT_EQ(file_write_all(at("cfg\\Market.xml"), "new"), kNoError);
  EXPECT_TRUE(fs::is_symlink(root_ / "cfg/Market.xml"));
  EXPECT_EQ(read_bytes(root_ / "real/Market.xml"), "new");
  EXPECT_EQ(entries_of(root_ / "real"), (std::vector<std::string>{"Market.xml"}));
}

// A record or a copy of this program's own goes to its very name: a link
// planted there, dangling or not, leads nowhere, and what it names stays.
TEST_F(PosixFilesTest, OwnFilesNeverFollowALink) {
  put("precious", "keep");
  fs::create_symlink(root_ / "precious", root_ / "log");
  fs::create_symlink(root_ / "made-elsewhere", root_ / "copy");
  EXPECT_EQ(file_append(at("log"), "record\n").error(), file_errc::resolves_elsewhere);
  EXPECT_EQ(file_create_new(at("copy"), "bytes"), file_errc::resolves_elsewhere);
  EXPECT_EQ(read_bytes(root_ / "precious"), "keep");
  EXPECT_FALSE(fs::exists(root_ / "made-elsewhere"));
  EXPECT_TRUE(fs::is_symlink(root_ / "log") && fs::is_symlink(root_ / "copy"));
}

TEST_F(PosixFilesTest, WriteKeepsPermissionBits) {
  put("f", "old");
  ASSERT_EQ(chmod((root_ / "f").c_str(), 0640), 0);
  EXPECT_EQ(file_write_all(at("f"), "new"), kNoError);
  EXPECT_EQ(stat_of(root_ / "f").st_mode & 07777, 0640u);
}

TEST_F(PosixFilesTest, WriteRefusesAFileThatMayNotBeWritten) {
  // The folder lets anyone create and rename files, so only the file's own
  // permission can refuse the write. Root may write any file: then the write
  // runs in a child that has given up root.
  put("f", "old");
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  ASSERT_EQ(chmod((root_ / "f").c_str(), 0444), 0);
  const int status = in_child([&] {
    if (geteuid() == 0 && !become(65534, 65534, {})) return 2;
    return failure_kind(file_write_all(at("f"), "new").error) == FailureKind::denied ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_bytes(root_ / "f"), "old");
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"f"}));
}

TEST_F(PosixFilesTest, ReadAndWriteRefuseAFifoWithoutBlocking) {
  ASSERT_EQ(mkfifo((root_ / "Market.xml").c_str(), 0666), 0);
  // In a child with an alarm: a read that blocks on the FIFO fails the test
  // instead of hanging it.
  const int status = in_child([&] {
    alarm(5);
    if (file_read_all(at("Market.xml")).error() != file_errc::not_a_regular_file) return 1;
    if (file_write_all(at("Market.xml"), "x") != file_errc::not_a_regular_file) return 2;
    const std::string_view x[] = {"x"};
    const ExpectedContent expected{x, std::nullopt};
    const std::string_view pieces[] = {"y"};
    if (file_write_all(at("Market.xml"), pieces, &expected) != file_errc::not_a_regular_file) return 3;
    return file_recover(at("Market.xml")).error() != file_errc::not_a_regular_file ? 4 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::is_fifo(root_ / "Market.xml"));
}

TEST_F(PosixFilesTest, GuardedWriteWritesOnlyOverWhatWasSeen) {
  put("Market.xml", "seen");
  FileStamp stamp;
  ASSERT_EQ(file_read_all(at("Market.xml"), &stamp).value(), "seen");
  const std::string_view pieces[] = {"mine"};
  struct {
    const char* what;
    std::function<void()> meanwhile;
    std::error_code want;
    std::string after;
  } cases[] = {
      {"nothing changed", [] {}, kNoError, "mine"},
      {"rewritten with the same bytes and a new date",
       [&] {
         testing_support::write_bytes(root_ / "Market.xml", "seen");
         date_back(root_ / "Market.xml");
       },
       kNoError, "mine"},
      {"another program wrote other bytes", [&] { testing_support::write_bytes(root_ / "Market.xml", "theirs"); },
       file_errc::changed, "theirs"},
      {"the same length, other bytes", [&] { testing_support::write_bytes(root_ / "Market.xml", "SEEN"); },
       file_errc::changed, "SEEN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::write_bytes(root_ / "Market.xml", "seen");
    FileStamp seen;
    ASSERT_TRUE(file_read_all(at("Market.xml"), &seen).has_value());
    c.meanwhile();
    const std::string_view seen_bytes[] = {"se", "en"};
    const ExpectedContent expected{seen_bytes, seen};
    FileStamp written;
    EXPECT_EQ(file_write_all(at("Market.xml"), pieces, &expected, &written), c.want);
    EXPECT_EQ(read_bytes(root_ / "Market.xml"), c.after);
    if (!c.want) {
      FileStamp now;
      ASSERT_TRUE(file_read_all(at("Market.xml"), &now).has_value());
      EXPECT_EQ(written, now) << "the stamp of the new version is what a read finds";
    }
  }
  fs::remove(root_ / "Market.xml");
  const std::string_view seen_bytes[] = {"seen"};
  const ExpectedContent expected{seen_bytes, std::nullopt};
  EXPECT_EQ(failure_kind(file_write_all(at("Market.xml"), pieces, &expected).error), FailureKind::missing);
  EXPECT_FALSE(fs::exists(root_ / "Market.xml")) << "a vanished file is not created again";
  EXPECT_EQ(entries_of(root_), std::vector<std::string>{});
}

TEST_F(PosixFilesTest, AWriterWaitsForAnotherCopyOfThisProgram) {
  // Another copy holds the writers' lock while it checks and replaces the
  // file; this write waits for it and then finds the file it left.
  put("Market.xml", "seen");
  FileStamp seen;
  ASSERT_TRUE(file_read_all(at("Market.xml"), &seen).has_value());
  const int held = open((root_ / "Market.xml").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The writer opens the file, finds it locked and lets it go again: from
  // then on it waits.
  InotifyWatch refused(root_ / "Market.xml", IN_CLOSE);
  bool waited = false;
  std::thread other([&] {
    waited = refused.wait();
    testing_support::write_bytes(root_ / "next", "theirs");
    rename((root_ / "next").c_str(), (root_ / "Market.xml").c_str());
    close(held);
  });
  const std::string_view seen_bytes[] = {"seen"};
  const ExpectedContent expected{seen_bytes, seen};
  const std::string_view pieces[] = {"mine"};
  EXPECT_EQ(file_write_all(at("Market.xml"), pieces, &expected), file_errc::changed);
  other.join();
  EXPECT_TRUE(waited) << "the writer never tried the locked file";
  EXPECT_EQ(read_bytes(root_ / "Market.xml"), "theirs");
}

// What a rewrite must keep of the file, for each reason a plain rename would
// lose it: then the file is rewritten in place.
TEST_F(PosixFilesTest, WriteKeepsOwnerGroupAttributesAndLinks) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  struct {
    const char* what;
    std::function<void(const fs::path&)> prepare;  // as root
    uid_t writer_uid;                              // 0: root writes
    std::vector<gid_t> writer_groups;
    std::function<void(const fs::path&)> check;
  } cases[] = {
      {"another user's file in a shared group keeps owner and group",
       [](const fs::path& f) {
         ASSERT_EQ(chown(f.c_str(), 2000, 3000), 0);
         ASSERT_EQ(chmod(f.c_str(), 0664), 0);
       },
       1000,
       {3000},
       [](const fs::path& f) {
         EXPECT_EQ(stat_of(f).st_uid, 2000u);
         EXPECT_EQ(stat_of(f).st_gid, 3000u);
         EXPECT_EQ(stat_of(f).st_mode & 07777, 0664u);
       }},
      {"root keeps a foreign owner and group by rename",
       [](const fs::path& f) { ASSERT_EQ(chown(f.c_str(), 2000, 3000), 0); },
       0,
       {},
       [](const fs::path& f) {
         EXPECT_EQ(stat_of(f).st_uid, 2000u);
         EXPECT_EQ(stat_of(f).st_gid, 3000u);
       }},
      {"extended attributes and the ACL stay",
       [](const fs::path& f) {
         ASSERT_EQ(setxattr(f.c_str(), "user.origin", "terminal", 8, 0), 0);
         // u::rw- g::r-- u:2000:rw- m::rw- o::r--, as setfacl -m u:2000:rw writes it.
         // A header, then one entry of tag, permissions and id a line.
         // clang-format off
         const unsigned char acl[] = {2, 0, 0, 0,
                                      1, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,
                                      2, 0, 6, 0, 0xd0, 7, 0, 0,
                                      4, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,
                                      0x10, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,
                                      0x20, 0, 4, 0, 0xff, 0xff, 0xff, 0xff};
         // clang-format on
         ASSERT_EQ(setxattr(f.c_str(), "system.posix_acl_access", acl, sizeof(acl), 0), 0);
       },
       0,
       {},
       [](const fs::path& f) {
         EXPECT_EQ(xattr_of(f, "user.origin"), "terminal");
         EXPECT_EQ(xattr_of(f, "system.posix_acl_access").size(), 44u);
       }},
      {"a hard link keeps sharing the file",
       [](const fs::path& f) { fs::create_hard_link(f, f.parent_path() / "Market.bak"); },
       0,
       {},
       [](const fs::path& f) {
         EXPECT_EQ(read_bytes(f.parent_path() / "Market.bak"), "new bytes");
         EXPECT_EQ(stat_of(f).st_ino, stat_of(f.parent_path() / "Market.bak").st_ino);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "cfg");
    put("cfg/Market.xml", "old bytes!");
    ASSERT_EQ(chmod((root_ / "cfg").c_str(), 0777), 0);
    const fs::path file = root_ / "cfg/Market.xml";
    c.prepare(file);
    const int status = in_child([&] {
      if (c.writer_uid != 0 && !become(c.writer_uid, c.writer_groups.empty() ? 0 : c.writer_groups[0], c.writer_groups))
        return 2;
      return file_write_all(at("cfg\\Market.xml"), "new bytes").ok() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(file), "new bytes");
    c.check(file);
    std::vector<std::string> names = entries_of(root_ / "cfg");
    std::erase(names, "Market.bak");
    EXPECT_EQ(names, std::vector<std::string>{"Market.xml"}) << "no temporary file or copy stays";
  }
}

// The copy and the log beside a document are made by whoever makes a change:
// they take the document's owner, group and mode, as far as that user may
// give them, and are never more open than it.
TEST_F(PosixFilesTest, OwnFilesTakeTheDocumentsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users and to write as them";
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  struct {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;  // the document's
    uid_t writer;
    std::vector<gid_t> writer_groups;  // the first is the primary one
    uid_t want_owner;
    gid_t want_group;
    mode_t want_mode;
  } cases[] = {
      {"a private document's files stay private", 0, 0, 0600, 0, {0}, 0, 0, 0600},
      {"root's change in a user's folder leaves the user's files", 1000, 1000, 0640, 0, {0}, 1000, 1000, 0640},
      {"a user who shares the group gives it", 2000, 3000, 0664, 1000, {1000, 3000}, 1000, 3000, 0664},
      {"a user outside the group keeps the group's rights from their own",
       2000,
       3000,
       0664,
       1000,
       {1000},
       1000,
       1000,
       0604},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "cfg");
    put("cfg/Market.xml", "document");
    ASSERT_EQ(chmod((root_ / "cfg").c_str(), 0777), 0);
    ASSERT_EQ(chown((root_ / "cfg/Market.xml").c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod((root_ / "cfg/Market.xml").c_str(), c.mode), 0);
    const int status = in_child([&] {
      umask(022);
      if (c.writer != 0 && !become(c.writer, c.writer_groups[0], c.writer_groups)) return 2;
      const Text document = at("cfg\\Market.xml");
      if (!file_create_new(at("cfg\\Market.xml.copy"), "document", document).ok()) return 3;
      return file_append(at("cfg\\Market.xml.log"), "record\n", {}, document).has_value() ? 0 : 4;
    });
    ASSERT_EQ(status, 0);
    for (const char* own : {"cfg/Market.xml.copy", "cfg/Market.xml.log"}) {
      SCOPED_TRACE(own);
      const struct stat st = stat_of(root_ / own);
      EXPECT_EQ(st.st_uid, c.want_owner);
      EXPECT_EQ(st.st_gid, c.want_group);
      EXPECT_EQ(st.st_mode & 07777, c.want_mode);
    }
  }
  // The user whose folder root changed first records their own changes after.
  const int status = in_child([&] {
    if (!become(1000, 1000, {1000})) return 2;
    return file_append(at("cfg\\Market.xml.log"), "theirs\n").has_value() ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_bytes(root_ / "cfg/Market.xml.log"), "record\ntheirs\n");
}

// u::rw- u:2000:rw- g::r-- m::rw- o::---, as setfacl writes it, for a file
// (access) or a folder's default for new files.
std::string acl_for_user_2000() {
  // A header, then one entry of tag, permissions and id a line.
  // clang-format off
  const unsigned char acl[] = {2, 0, 0, 0,
                               1, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,
                               2, 0, 6, 0, 0xd0, 7, 0, 0,
                               4, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,
                               0x10, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,
                               0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  // clang-format on
  return std::string(reinterpret_cast<const char*>(acl), sizeof(acl));
}

// An ACL is access too: the document's is taken, and one that the folder
// would give every new file is not, when the document has none.
TEST_F(PosixFilesTest, OwnFilesTakeTheDocumentsAclAndNoneOfTheFolders) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  const std::string acl = acl_for_user_2000();
  put("cfg/Market.xml", "document");
  ASSERT_EQ(chmod((root_ / "cfg/Market.xml").c_str(), 0640), 0);
  if (setxattr((root_ / "cfg/Market.xml").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "this file system keeps no ACLs";
  ASSERT_EQ(file_create_new(at("cfg\\copy"), "document", at("cfg\\Market.xml")), kNoError);
  EXPECT_EQ(xattr_of(root_ / "cfg/copy", "system.posix_acl_access"), acl) << "the document's ACL";
  EXPECT_EQ(stat_of(root_ / "cfg/copy").st_mode & 07777, stat_of(root_ / "cfg/Market.xml").st_mode & 07777);

  ASSERT_EQ(removexattr((root_ / "cfg/Market.xml").c_str(), "system.posix_acl_access"), 0);
  ASSERT_EQ(chmod((root_ / "cfg/Market.xml").c_str(), 0640), 0);
  ASSERT_EQ(setxattr((root_ / "cfg").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
  ASSERT_EQ(file_create_new(at("cfg\\copy2"), "document", at("cfg\\Market.xml")), kNoError);
  ASSERT_EQ(file_append(at("cfg\\log"), "record\n", {}, at("cfg\\Market.xml")).error(), kNoError);
  for (const char* own : {"cfg/copy2", "cfg/log"}) {
    SCOPED_TRACE(own);
    EXPECT_EQ(xattr_of(root_ / own, "system.posix_acl_access"), "<none>") << "user 2000 may not read the document";
    EXPECT_EQ(stat_of(root_ / own).st_mode & 07777, 0640u);
  }
}

// A folder that takes no new file, or a disk without room: the file is
// rewritten in place, with the durable copy of its old bytes in the user's
// state folder; when no copy can be made anywhere, nothing is written.
TEST_F(PosixFilesTest, WriteInPlaceWhenNoFileCanBeMadeBesideIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to write as another user and to mount a small file system";
  const fs::path state = root_ / "state";
  fs::create_directories(state);
  ASSERT_EQ(chown(state.c_str(), 1000, 1000), 0);
  put("cfg/Market.xml", "old bytes");
  ASSERT_EQ(chown((root_ / "cfg/Market.xml").c_str(), 1000, 1000), 0);
  ASSERT_EQ(chmod((root_ / "cfg").c_str(), 0555), 0);  // nobody but root may make files there
  struct {
    const char* what;
    std::string state_home;
    std::string data;
    FailureKind fails;  // FailureKind::other: it succeeds
  } cases[] = {
      {"the copy goes to the state folder", state.string(), "new", FailureKind::other},
      {"no state folder either: nothing written", "/proc/no-such", "newer", FailureKind::denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = read_bytes(root_ / "cfg/Market.xml");
    const int status = in_child([&] {
      setenv("XDG_STATE_HOME", c.state_home.c_str(), 1);
      if (!become(1000, 1000, {})) return 2;
      const std::error_code error = file_write_all(at("cfg\\Market.xml"), c.data).error;
      if (c.fails == FailureKind::other) return error ? 1 : 0;
      return failure_kind(error) == c.fails ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(root_ / "cfg/Market.xml"), c.fails == FailureKind::other ? c.data : before);
    EXPECT_EQ(entries_of(root_ / "cfg"), std::vector<std::string>{"Market.xml"});
  }
  EXPECT_EQ(entries_of(state / "tarnwick/backups"), std::vector<std::string>{}) << "the copy went once it was done";
}

TEST_F(PosixFilesTest, WriteOnAFullDiskShrinksInPlaceAndNeverGrows) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  const fs::path disk = root_ / "disk";
  fs::create_directories(disk);
  if (mount("tarnwick", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "mounting is not allowed here";
  const fs::path state = root_ / "state";  // on another file system, with room
  const std::string old(16 * 1024, 'o');
  testing_support::write_bytes(disk / "Market.xml", old);
  // The rest of the disk, to its last block.
  testing_support::write_bytes(disk / "filler", std::string(48 * 1024, 'f'));
  while (true) {
    const int fd = open((disk / "more").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const bool wrote = write(fd, "x", 1) == 1;
    close(fd);
    if (!wrote) break;
  }
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  const std::string larger(24 * 1024, 'L');
  EXPECT_EQ(failure_kind(file_write_all(at("disk\\Market.xml"), larger).error), FailureKind::disk_full);
  EXPECT_EQ(read_bytes(disk / "Market.xml"), old);
  const std::string smaller(8 * 1024, 's');
  EXPECT_EQ(file_write_all(at("disk\\Market.xml"), smaller), kNoError);
  EXPECT_EQ(read_bytes(disk / "Market.xml"), smaller);
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(entries_of(disk), (std::vector<std::string>{"Market.xml", "filler", "more"}));
  umount2(disk.c_str(), MNT_DETACH);
}

TEST_F(PosixFilesTest, RemoveNeverFollowsLinks) {
  put("outside/precious.dat", "p");
  put("outside/sub/also.dat", "a");
  put("DATA/SH/a.dat", "a");
  fs::create_directories(root_ / "DATA/SH/day");
  fs::create_directory_symlink(root_ / "outside", root_ / "DATA/SH/day/escape");
  fs::create_symlink(root_ / "outside/precious.dat", root_ / "DATA/SH/file-link");
  EXPECT_TRUE(directory_remove(at("DATA\\SH")).gone);
  EXPECT_FALSE(fs::exists(root_ / "DATA/SH"));
  EXPECT_EQ(read_bytes(root_ / "outside/precious.dat"), "p");
  EXPECT_EQ(read_bytes(root_ / "outside/sub/also.dat"), "a");
}

TEST_F(PosixFilesTest, RemoveOfALinkedFolderRemovesOnlyTheLink) {
  put("outside/precious.dat", "p");
  put("outside.txt", "t");
  fs::create_directories(root_ / "DATA");
  fs::create_directory_symlink(root_ / "outside", root_ / "DATA/SH");
  fs::create_symlink(root_ / "outside.txt", root_ / "DATA/SZ");
  EXPECT_TRUE(directory_remove(at("DATA\\SH")).gone);
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "DATA/SH")));
  EXPECT_EQ(read_bytes(root_ / "outside/precious.dat"), "p");
  const RemoveOutcome file_link = directory_remove(at("DATA\\SZ"));
  EXPECT_FALSE(file_link.gone);
  EXPECT_EQ(file_link.first_reason, std::make_error_code(std::errc::not_a_directory));
  EXPECT_TRUE(fs::is_symlink(root_ / "DATA/SZ"));
}

TEST_F(PosixFilesTest, RemoveRefusesDotAndDotDotNames) {
  put("DATA/SH/a.dat", "a");
  EXPECT_EQ(directory_remove(at("DATA\\SH\\..")).first_reason, file_errc::refused_path);
  EXPECT_EQ(directory_remove(at("DATA\\.")).first_reason, file_errc::refused_path);
  EXPECT_EQ(read_bytes(root_ / "DATA/SH/a.dat"), "a");
}

TEST_F(PosixFilesTest, RemoveReportsEntriesThatStay) {
  // Run as another user, for whom permissions hold (root ignores them).
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the folders to another user";
  put("DATA/SH/gone.dat", "g");
  put("DATA/SH/locked/kept.dat", "k");
  put("DATA/SH/blind/kept.dat", "k");
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  for (const char* dir : {"DATA", "DATA/SH", "DATA/SH/locked", "DATA/SH/blind"}) {
    ASSERT_EQ(chown((root_ / dir).c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(chown((root_ / "DATA/SH/gone.dat").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((root_ / "DATA/SH/locked").c_str(), 0555), 0);  // its file may not be deleted
  ASSERT_EQ(chmod((root_ / "DATA/SH/blind").c_str(), 0), 0);      // not even listed
  const int status = in_child([&] {
    if (geteuid() == 0 && !become(65534, 65534, {})) return 2;
    const RemoveOutcome out = directory_remove(at("DATA\\SH"));
    if (out.gone || out.left != 2 || out.removed != 1) return 3;
    return failure_kind(out.first_reason) == FailureKind::denied ? 0 : 4;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(root_ / "DATA/SH/gone.dat"));
  EXPECT_TRUE(fs::exists(root_ / "DATA/SH/locked/kept.dat"));
  chmod((root_ / "DATA/SH/blind").c_str(), 0755);
  EXPECT_TRUE(fs::exists(root_ / "DATA/SH/blind/kept.dat"));
}

// Another file system mounted anywhere inside a data folder keeps all of its
// content: a bind mount of a folder outside, and a tmpfs.
TEST_F(PosixFilesTest, RemoveNeverEntersAnotherMount) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  put("outside/precious.dat", "p");
  put("DATA/SH/day/1.dat", "d");
  put("DATA/SZ/quotes.dat", "q");
  fs::create_directories(root_ / "DATA/SH/bound");
  fs::create_directories(root_ / "DATA/SH/day/memory");
  if (mount((root_ / "outside").c_str(), (root_ / "DATA/SH/bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "mounting is not allowed here";
  ASSERT_EQ(mount("tarnwick", (root_ / "DATA/SH/day/memory").c_str(), "tmpfs", 0, "size=1m"), 0);
  testing_support::write_bytes(root_ / "DATA/SH/day/memory/kept.dat", "m");
  // DATA/SZ is itself a mount point: nothing in it is touched.
  ASSERT_EQ(mount((root_ / "DATA/SZ").c_str(), (root_ / "DATA/SZ").c_str(), nullptr, MS_BIND, nullptr), 0);

  const RemoveOutcome sh = directory_remove(at("DATA\\SH"));
  const RemoveOutcome sz = directory_remove(at("DATA\\SZ"));
  EXPECT_EQ(read_bytes(root_ / "DATA/SH/bound/precious.dat"), "p");
  EXPECT_EQ(read_bytes(root_ / "DATA/SH/day/memory/kept.dat"), "m");
  EXPECT_FALSE(fs::exists(root_ / "DATA/SH/day/1.dat"));
  EXPECT_FALSE(sh.gone);
  EXPECT_EQ(sh.left, 2u);
  EXPECT_EQ(sh.first_reason, file_errc::mount_point);
  EXPECT_EQ(read_bytes(root_ / "DATA/SZ/quotes.dat"), "q");
  EXPECT_EQ(sz.first_reason, file_errc::mount_point);
  for (const char* point : {"DATA/SH/bound", "DATA/SH/day/memory", "DATA/SZ"})
    umount2((root_ / point).c_str(), MNT_DETACH);
  EXPECT_EQ(read_bytes(root_ / "outside/precious.dat"), "p");
}

// 100,000 levels, removed completely with a 256 KiB stack and at most 64
// descriptors open: the walk needs neither per level.
TEST_F(PosixFilesTest, RemoveTakesADeepTreeWithBoundedStackAndDescriptors) {
  const int levels = 100000;
  {
    int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(mkdirat(fd, "DATA", 0755), 0);
    for (int i = 0; i <= levels; ++i) {
      const char* name = i == 0 ? "DATA" : "d";
      if (i > 0) {
        ASSERT_EQ(mkdirat(fd, name, 0755), 0);
      }
      const int next = openat(fd, name, O_RDONLY | O_DIRECTORY);
      ASSERT_GE(next, 0);
      if (i % 100 == 0) close(openat(next, "f.dat", O_WRONLY | O_CREAT, 0644));
      close(fd);
      fd = next;
    }
    close(fd);
  }
  const int status = in_child([&] {
    const rlimit files{64, 64};
    setrlimit(RLIMIT_NOFILE, &files);
    RemoveOutcome out;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    auto run = [](void* p) -> void* {
      auto* args = static_cast<std::pair<RemoveOutcome*, Text>*>(p);
      *args->first = directory_remove(args->second);
      return nullptr;
    };
    std::pair<RemoveOutcome*, Text> args{&out, textops::text_join({host_root_, "\\DATA\\d"})};
    if (pthread_create(&thread, &attr, run, &args) != 0) return 2;
    pthread_join(thread, nullptr);
    return out.gone && out.left == 0 && out.removed == static_cast<std::uint64_t>(levels) + levels / 100 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(entries_of(root_ / "DATA"), std::vector<std::string>{"f.dat"});
}

int files_starting(const fs::path& dir, std::string_view prefix) {
  int n = 0;
  for (const auto& name : entries_of(dir)) n += name.starts_with(prefix);
  return n;
}

// A writer of large documents killed in the middle of writes, again and again:
// the file is always exactly the old or the new document. Each kill is aimed
// at a write in flight: the writer is stopped as soon as its temporary file
// (or, on the in-place way, its copy of the old bytes) appears, and that round
// counts only when the file still stands when the writer is stopped.
TEST_F(PosixFilesTest, KilledWritesLeaveTheOldOrTheNewDocument) {
  const std::string a(6 << 20, 'a');
  const std::string b = std::string((6 << 20) + 4096, 'b');
  struct {
    const char* what;
    bool in_place;  // a hard link makes every write go in place
    std::string artifact;
  } ways[] = {
      {"rename", false, ".Market.xml.tarnwick-"},
      {"in place", true, ".Market.xml.tarnwick-backup"},
  };
  std::mt19937 random(20261222);
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    fs::remove_all(root_ / "host");
    put("host/Market.xml", a);
    if (way.in_place) fs::create_hard_link(root_ / "host/Market.xml", root_ / "Market.link");
    const Text path = at("host\\Market.xml");
    int interrupted = 0;
    for (int round = 0; round < 30; ++round) {
      SCOPED_TRACE(round);
      InotifyWatch watch(root_ / "host", IN_CREATE, way.artifact);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (unsigned i = 0;; ++i) (void)file_write_all(path, i % 2 ? a : b);
      }
      ASSERT_TRUE(watch.wait());
      // Somewhere in the write: right away, or a little later.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
      kill(child, SIGSTOP);
      interrupted += files_starting(root_ / "host", way.artifact) > 0;
      kill(child, SIGKILL);
      ASSERT_EQ(waitpid(child, nullptr, 0), child);
      ASSERT_TRUE(file_recover(path).has_value());
      const std::string on_disk = read_bytes(root_ / "host/Market.xml");
      EXPECT_TRUE(on_disk == a || on_disk == b) << "torn document of " << on_disk.size() << " bytes";
      EXPECT_LE(files_starting(root_ / "host", ".Market.xml.tarnwick-"), way.in_place ? 0 : 1);
    }
    EXPECT_GT(interrupted, 0);
    EXPECT_EQ(file_write_all(path, a), kNoError);
    EXPECT_EQ(entries_of(root_ / "host"), std::vector<std::string>{"Market.xml"});
    fs::remove(root_ / "Market.link");
  }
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

TEST_F(PosixFilesTest, APurgeThatCannotLookIntoDataIsAFailureNotAnAbsence) {
  // Permissions hold for another user only: the walk runs as nobody.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the folders to another user";
  put("DATA/SH/a.dat", "a");
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  struct {
    const char* what;
    mode_t data_mode;
  } cases[] = {
      {"DATA may not be searched", 0600},
      {"DATA may not be read or searched", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod((root_ / "DATA").c_str(), c.data_mode), 0);
    const int status = in_child([&] {
      if (!become(65534, 65534, {})) return 2;
      const RemoveOutcome out = directory_remove(at("DATA\\SH"));
      if (out.gone || out.removed != 0) return 3;
      // There may be a folder there: it counts as one that stays, for its reason.
      if (!out.existed || out.left != 1) return 4;
      return failure_kind(out.first_reason) == FailureKind::denied ? 0 : 5;
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(chmod((root_ / "DATA").c_str(), 0755), 0);
    EXPECT_EQ(read_bytes(root_ / "DATA/SH/a.dat"), "a");
  }
}

// On a file system whose clock counts whole seconds (ext2 with small inodes),
// another program's same-length save within the second of this program's own
// write keeps every stamp: only the bytes tell, and the next write compares them.
TEST_F(PosixFilesTest, ASaveWithinOneTickOfACoarseClockIsNeverOverwritten) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system image";
  const fs::path image = root_ / "coarse.img";
  const fs::path disk = root_ / "coarse";
  fs::create_directories(disk);
  {
    std::FILE* f = std::fopen(image.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    fs::resize_file(image, 8 << 20);
  }
  const std::string make = "mkfs.ext2 -q -F -I 128 " + image.string() + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "mkfs.ext2 (e2fsprogs) is not installed";
  const std::string attach = "mount -o loop " + image.string() + " " + disk.string() + " >/dev/null 2>&1";
  if (std::system(attach.c_str()) != 0) GTEST_SKIP() << "loop mounts are not allowed here";
  const Text path = at("coarse\\Market.xml");
  int tried = 0, same_stamps = 0;
  for (; tried < 20 && same_stamps < 3; ++tried) {
    testing_support::write_bytes(disk / "Market.xml", "<doc>SH SZ</doc>");
    FileStamp seen;
    ASSERT_TRUE(file_read_all(path, &seen).has_value());
    const std::string_view mine[] = {"<doc>SH HK</doc>"};
    const std::string_view seen_bytes[] = {"<doc>SH SZ</doc>"};
    const ExpectedContent expected{seen_bytes, seen};
    FileStamp written;
    ASSERT_EQ(file_write_all(path, mine, &expected, &written), kNoError);
    // The terminal saves over it, in place, as many programs do.
    {
      std::FILE* f = std::fopen((disk / "Market.xml").c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      std::fwrite("<doc>XX YY</doc>", 1, 16, f);
      std::fclose(f);
    }
    FileStamp now;
    ASSERT_TRUE(file_read_all(path, &now).has_value());
    if (now == written) ++same_stamps;  // within the same second: nothing but the bytes differ
    const std::string_view next[] = {"<doc>SH QQ</doc>"};
    const std::string_view last_written[] = {"<doc>SH HK</doc>"};
    const ExpectedContent after_mine{last_written, written};
    EXPECT_EQ(file_write_all(path, next, &after_mine), file_errc::changed);
    EXPECT_EQ(read_bytes(disk / "Market.xml"), "<doc>XX YY</doc>");
  }
  umount2(disk.c_str(), MNT_DETACH);
  EXPECT_GT(same_stamps, 0) << "the clock never kept a stamp in " << tried << " tries";
}

}  // namespace
}  // namespace platform
