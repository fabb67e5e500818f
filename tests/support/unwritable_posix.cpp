// Unwritable on POSIX: the immutable flag (which holds for root too), or the
// permission bits where the flag may not be set.
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/unwritable.h"

namespace testing_support {
namespace {

bool set_immutable(const std::filesystem::path& file, bool on) {
  // A read-only open is enough for the flag ioctls, and once the file is immutable a write open
  // would fail, so the destructor could not clear the flag.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // The file's other flags are kept; if they could not be read, the set below is skipped.
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

}  // namespace

Unwritable::Unwritable(std::filesystem::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  if (!set_immutable(file_, true)) chmod(file_.c_str(), 0444);
}

Unwritable::~Unwritable() {
  if (file_.empty()) return;
  // The flag goes first: while it is set, chmod fails for root too.
  set_immutable(file_, false);
  chmod(file_.c_str(), 0644);
}

std::error_code unwritable_error() { return std::make_error_code(std::errc::permission_denied); }

namespace {

constexpr std::uint32_t kReadPastModes = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool caps(bool set, __user_cap_data_struct (&data)[2]) {
  // Version 3 takes two 32-bit data blocks, and pid 0 means the calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

Unreadable::Unreadable(std::filesystem::path file) : file_(std::move(file)) {
  chmod(file_.c_str(), 0);
  __user_cap_data_struct data[2]{};
  if (!caps(false, data)) return;
  // Keeps just the bits that were in effect, so without them saved_ stays 0 and the destructor
  // restores nothing.
  saved_ = data[0].effective & kReadPastModes;
  data[0].effective &= ~kReadPastModes;
  caps(true, data);
}

Unreadable::~Unreadable() {
  __user_cap_data_struct data[2]{};
  if (saved_ && caps(false, data)) {
    // The permitted set was left alone, which is why the bits may be raised again.
    data[0].effective |= static_cast<std::uint32_t>(saved_);
    caps(true, data);
  }
  chmod(file_.c_str(), 0644);
}

namespace {

// Whether this process runs in a chroot: going back to a mount namespace
// (setns) also takes the thread to that namespace's root, out of the chroot,
// where every path of the test names another file.
bool in_a_chroot() {
  struct stat own {};
  struct stat first {};
  return stat("/", &own) != 0 || stat("/proc/1/root", &first) != 0 || own.st_dev != first.st_dev ||
         own.st_ino != first.st_ino;
}

}  // namespace

ReadOnlyMedium::ReadOnlyMedium(const std::filesystem::path& file) : place_(file.parent_path()) {
  if (in_a_chroot()) {
    why_not_ = "a read-only mount of this thread's own cannot be made and undone inside a chroot";
    return;
  }
  undo_ = open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
  // The mount is this thread's alone: nothing else on the machine sees the
  // folder read-only, and nothing is left mounted if the test dies.
  const bool done = undo_ >= 0 && unshare(CLONE_NEWNS) == 0 &&
                    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount(place_.c_str(), place_.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                    mount(nullptr, place_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  if (!done)
    why_not_ = std::string("a read-only mount needs root in a namespace of its own (") + std::strerror(errno) + ")";
}

ReadOnlyMedium::~ReadOnlyMedium() {
  if (made()) umount2(place_.c_str(), MNT_DETACH);
  // Back to the namespace the thread came from; a thread started meanwhile
  // that shares this one's view keeps it (the same mounts, less none).
  if (undo_ >= 0) {
    setns(static_cast<int>(undo_), CLONE_NEWNS);
    close(static_cast<int>(undo_));
  }
}

}  // namespace testing_support
