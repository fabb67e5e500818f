// Unwritable on POSIX: the immutable flag (which holds for root too), or the
// permission bits where the flag may not be set.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/unwritable.h"

namespace testing_support {
namespace {

bool set_immutable(const std::filesystem::path& file, bool on) {
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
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
  set_immutable(file_, false);
  chmod(file_.c_str(), 0644);
}

std::error_code unwritable_error() { return std::make_error_code(std::errc::permission_denied); }

}  // namespace testing_support
