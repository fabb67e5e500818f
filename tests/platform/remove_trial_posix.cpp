// The rows of the trial's table that only a POSIX system makes: permissions
// that hold for another user (both walks then run as nobody, through
// setpriv), the kernel's immutable and append-only marks, mounts. Each says
// why it is skipped where it needs root and the test runs without.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/remove_trial.h"
#include "support/child_process.h"
#include "support/file_bytes.h"

namespace platform::trial {
namespace {

using testing_support::read_bytes;
using testing_support::write_bytes;

constexpr uid_t kNobody = 65534;

bool root() { return geteuid() == 0; }

std::string setpriv_path() {
  for (const char* dir : {"/usr/bin", "/bin"}) {
    std::string path = std::string(dir) + "/setpriv";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// The trial or the purge of `path`, run by this test program started again
// as nobody through setpriv; the outcome comes back in a file.
RemoveOutcome as_nobody(bool trial, const Text& path) {
  const fs::path out = fs::temp_directory_path() / ("tarnwick-trial-" + std::to_string(getpid()) + ".out");
  write_bytes(out, "");
  chmod(out.c_str(), 0666);
  const std::vector<std::string> launcher{setpriv_path(), "--reuid=" + std::to_string(kNobody),
                                          "--regid=" + std::to_string(kNobody), "--clear-groups", "--"};
  const int status = testing_support::run_child("RemoveTrialChild.DISABLED_RunsAsTold",
                                                {{"TARNWICK_TRIAL_WAY", trial ? "trial" : "purge"},
                                                 {"TARNWICK_TRIAL_PATH", path},
                                                 {"TARNWICK_TRIAL_OUT", out.string()}},
                                                launcher);
  EXPECT_EQ(status, 0) << "the run as nobody failed";
  const std::string text = read_bytes(out);
  fs::remove(out);
  return outcome_of_text(text);
}

// The run of the walks in a process of a user for whom permissions hold:
// nobody, given the data folder, when this test runs as root; else this
// user, who is one already.
Made for_another_user(const fs::path& folder) {
  if (!root()) return {};
  Made made;
  if (setpriv_path().empty()) {
    made.skip = "setpriv (util-linux) is needed to run the walks as another user";
    return made;
  }
  chmod(folder.c_str(), 0755);
  for (const auto& entry : fs::recursive_directory_iterator(folder / "DATA"))
    lchown(entry.path().c_str(), kNobody, kNobody);
  lchown((folder / "DATA").c_str(), kNobody, kNobody);
  made.run = as_nobody;
  return made;
}

// Sets or clears an inode flag, as chattr +i or +a does; why not, when it
// cannot.
std::string set_flag(const fs::path& path, int flag, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  int flags = 0;
  std::string why;
  if (fd < 0 || ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    why = std::strerror(errno);
  } else {
    flags = on ? flags | flag : flags & ~flag;
    if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) why = std::strerror(errno);
  }
  if (fd >= 0) close(fd);
  return why;
}

// `path` marked with `flag` for the rest of the test.
Made marked(const fs::path& path, int flag) {
  Made made;
  if (!root()) {
    made.skip = "needs root to mark an entry immutable or append-only";
  } else if (const std::string why = set_flag(path, flag, true); !why.empty()) {
    made.skip = "this file system takes no such mark: " + why;
  } else {
    made.undo = [path, flag] { set_flag(path, flag, false); };
  }
  return made;
}

std::error_code errno_code(int value) { return {value, std::generic_category()}; }

Made not_writable_subfolder(const fs::path& f) {
  write_bytes(f / "DATA/SH/a.dat", "a");
  write_bytes(f / "DATA/SH/locked/kept.dat", "k");
  write_bytes(f / "DATA/SH/free/b.dat", "bb");
  fs::create_directories(f / "DATA/SH/locked/empty");
  Made made = for_another_user(f);
  const fs::path locked = f / "DATA/SH/locked";
  chmod(locked.c_str(), 0555);
  made.undo = [locked] { chmod(locked.c_str(), 0755); };
  return made;
}

// Everything inside may go, but not the data folder itself.
Made holder_not_writable(const fs::path& f) {
  write_bytes(f / "DATA/SH/a.dat", "a");
  write_bytes(f / "DATA/SH/day/1.dat", "d");
  Made made = for_another_user(f);
  const fs::path data = f / "DATA";
  chmod(data.c_str(), 0555);
  made.undo = [data] { chmod(data.c_str(), 0755); };
  return made;
}

Made unlistable_subfolder(const fs::path& f) {
  write_bytes(f / "DATA/SH/a.dat", "a");
  write_bytes(f / "DATA/SH/blind/kept.dat", "k");
  Made made = for_another_user(f);
  const fs::path blind = f / "DATA/SH/blind";
  chmod(blind.c_str(), 0);
  made.undo = [blind] { chmod(blind.c_str(), 0755); };
  return made;
}

// A shared folder (anyone may write it, and it is marked sticky) of another
// owner, with that owner's file: nobody may delete it.
Made sticky_folder_of_another_owner(const fs::path& f) {
  write_bytes(f / "DATA/SH/a.dat", "a");
  write_bytes(f / "DATA/SH/shared/theirs.dat", "t");
  if (!root()) return skipping("needs root to give the folder and its file another owner");
  Made made = for_another_user(f);
  lchown((f / "DATA/SH/shared").c_str(), 0, 0);
  lchown((f / "DATA/SH/shared/theirs.dat").c_str(), 0, 0);
  chmod((f / "DATA/SH/shared").c_str(), 01777);
  chmod((f / "DATA/SH/shared/theirs.dat").c_str(), 0666);
  return made;
}

Made immutable_file(const fs::path& f) {
  write_bytes(f / "DATA/SH/a.dat", "a");
  write_bytes(f / "DATA/SH/day/frozen.dat", "f");
  write_bytes(f / "DATA/SH/day/b.dat", "b");
  return marked(f / "DATA/SH/day/frozen.dat", FS_IMMUTABLE_FL);
}

Made append_only_subfolder(const fs::path& f) {
  write_bytes(f / "DATA/SH/a.dat", "a");
  write_bytes(f / "DATA/SH/log/today.log", "t");
  return marked(f / "DATA/SH/log", FS_APPEND_FL);
}

// A tmpfs and a bind mount of a folder outside, inside the data folder.
Made inner_mount_points(const fs::path& f) {
  write_bytes(f / "outside/precious.dat", "p");
  write_bytes(f / "DATA/SH/day/1.dat", "d");
  fs::create_directories(f / "DATA/SH/day/memory");
  fs::create_directories(f / "DATA/SH/bound");
  if (!root()) return skipping("needs root to mount");
  const fs::path memory = f / "DATA/SH/day/memory", bound = f / "DATA/SH/bound";
  if (mount("tarnwick", memory.c_str(), "tmpfs", 0, "size=1m") != 0)
    return skipping(std::string("mounting is not allowed here: ") + std::strerror(errno));
  Made made;
  made.undo = [memory, bound] {
    umount2(bound.c_str(), MNT_DETACH);
    umount2(memory.c_str(), MNT_DETACH);
  };
  write_bytes(memory / "kept.dat", "m");
  if (mount((f / "outside").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0)
    made.skip = std::string("bind mounts are not allowed here: ") + std::strerror(errno);
  return made;
}

// A file of the data folder with another file bind-mounted on it, which no
// deletion may take away.
Made file_mounted_over(const fs::path& f) {
  write_bytes(f / "outside/precious.dat", "p");
  write_bytes(f / "DATA/SH/a.dat", "a");
  write_bytes(f / "DATA/SH/day/covered.dat", "c");
  if (!root()) return skipping("needs root to mount");
  const fs::path covered = f / "DATA/SH/day/covered.dat";
  if (mount((f / "outside/precious.dat").c_str(), covered.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return skipping(std::string("bind mounts are not allowed here: ") + std::strerror(errno));
  Made made;
  made.undo = [covered] { umount2(covered.c_str(), MNT_DETACH); };
  return made;
}

// The whole tree on a file system mounted read-only.
Made read_only_mount(const fs::path& f) {
  const fs::path disk = f / "ro";
  fs::create_directories(disk);
  if (!root()) return skipping("needs root to mount");
  if (mount("tarnwick", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
    return skipping(std::string("mounting is not allowed here: ") + std::strerror(errno));
  Made made;
  made.relative = "ro\\DATA\\SH";
  made.undo = [disk] { umount2(disk.c_str(), MNT_DETACH); };
  write_bytes(disk / "DATA/SH/a.dat", "a");
  write_bytes(disk / "DATA/SH/day/1.dat", "d");
  if (mount("tarnwick", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    made.skip = std::string("a read-only remount is not allowed here: ") + std::strerror(errno);
  return made;
}

}  // namespace

std::vector<Fixture> platform_fixtures() {
  return {
      {"SubfolderNotWritableForAnotherUser", not_writable_subfolder, false, errno_code(EACCES)},
      {"HolderNotWritableForAnotherUser", holder_not_writable, false, errno_code(EACCES)},
      {"SubfolderNotListableForAnotherUser", unlistable_subfolder, false, errno_code(EACCES)},
      {"StickyFolderOfAnotherOwner", sticky_folder_of_another_owner, false, errno_code(EPERM)},
      {"ImmutableFile", immutable_file, false, errno_code(EPERM)},
      {"AppendOnlySubfolder", append_only_subfolder, false, errno_code(EPERM)},
      {"InnerMountPoints", inner_mount_points, false, make_error_code(file_errc::mount_point)},
      {"FileMountedOver", file_mounted_over, false, errno_code(EBUSY)},
      {"ReadOnlyMount", read_only_mount, false, errno_code(EROFS)},
  };
}

// The other side of as_nobody.
TEST(RemoveTrialChild, DISABLED_RunsAsTold) {
  const char* way = std::getenv("TARNWICK_TRIAL_WAY");
  const char* path = std::getenv("TARNWICK_TRIAL_PATH");
  const char* out = std::getenv("TARNWICK_TRIAL_OUT");
  ASSERT_TRUE(way && path && out);
  const RemoveOutcome outcome =
      std::string_view(way) == "trial" ? directory_remove_trial(path) : directory_remove(path);
  std::ofstream(out, std::ios::trunc) << outcome_text(outcome);
}

}  // namespace platform::trial
