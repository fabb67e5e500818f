// The file operations for POSIX systems: host paths become UTF-8 with "/".
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "textops/codepage.h"
#include "platform/files.h"
#include "platform/files_posix.h"

namespace platform {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Closes now and reports whether the close itself succeeded.
  std::error_code close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0 ? std::error_code{} : last_error();
  }

 private:
  int fd_;
};

// The host path as a native path: code page 936 decoded strictly (the second
// byte of a double-byte character can be 0x5C, so the separators are swapped
// only after decoding), backslashes turned into "/".
Result<std::string> native_path(std::string_view path) {
  if (path.empty()) return file_errc::bad_path;
  auto utf8 = textops::cp936_to_utf8(path);
  if (!utf8) return file_errc::bad_path;
  std::replace(utf8->begin(), utf8->end(), '\\', '/');
  return *std::move(utf8);
}

// The host form of a native path, for naming an entry to the user; the native
// form itself when it has none.
Text host_path(std::string_view native) {
  std::string slashed(native);
  std::replace(slashed.begin(), slashed.end(), '/', '\\');
  return textops::utf8_to_cp936(slashed).value_or(slashed);
}

// "dir" and "name" of "dir/name"; "/" as the directory of a name in the root.
std::pair<std::string, std::string> split_last(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<std::string> read_link(const std::string& path) {
  std::string target(256, '\0');
  while (true) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Follows a chain of symbolic links to the name that finally holds the file,
// which need not exist yet (a dangling link is written through, as open would).
Result<std::string> final_name(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    auto target = read_link(path);
    if (!target) return last_error();
    if (target->empty()) return std::error_code(ENOENT, std::generic_category());
    path = (*target)[0] == '/' ? *target : split_last(path).first + "/" + *target;
  }
  return std::error_code(ELOOP, std::generic_category());
}

FileStamp stamp_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Writes all of `pieces` from `offset` on, in as few calls as the system
// allows; pwritev may write less than asked, and the rest follows.
std::error_code write_all_at(int fd, std::span<const std::string_view> pieces, off_t offset) {
  std::vector<iovec> iov;
  for (std::string_view p : pieces) {
    if (!p.empty()) iov.push_back({const_cast<char*>(p.data()), p.size()});
  }
  std::size_t first = 0;
  while (first < iov.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(iov.size() - first, IOV_MAX));
    const ssize_t n = ::pwritev(fd, iov.data() + first, count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    if (n == 0) return std::error_code(EIO, std::generic_category());
    offset += n;
    auto left = static_cast<std::size_t>(n);
    while (first < iov.size() && left >= iov[first].iov_len) left -= iov[first++].iov_len;
    if (first < iov.size()) {
      iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + left;
      iov[first].iov_len -= left;
    }
  }
  return {};
}

// Asks for the large pages of the system for a large buffer about to be
// written whole: one fault for every 2 MiB instead of one for every 4 KiB.
// Only advice; where it is not taken, nothing changes.
void advise_huge_pages(char* begin, std::size_t size) {
  constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
  if (size < 4 * kHuge) return;
  const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kHuge - 1) & ~(kHuge - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Reads `size` bytes from offset 0; a file that is shorter by now gives what it
// holds. The bytes come through a small buffer that stays in the cache and are
// appended once to their place, which is never filled with zeros first: a
// large document is written to memory once, not twice.
Result<Bytes> read_all_at(int fd, std::size_t size) {
  constexpr std::size_t kChunk = 256 * 1024;
  Bytes buffer;
  buffer.reserve(size);
  advise_huge_pages(buffer.data(), size);
  const auto chunk = std::make_unique<char[]>(std::min(size, kChunk) + 1);
  while (buffer.size() < size) {
    const std::size_t want = std::min(size - buffer.size(), kChunk);
    const ssize_t n = ::pread(fd, chunk.get(), want, static_cast<off_t>(buffer.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    if (n == 0) break;
    buffer.append(chunk.get(), static_cast<std::size_t>(n));
  }
  return buffer;
}

// Calls `visit` with each entry of the directory open at `fd` (which stays
// open), "." and ".." included.
template <typename Visit>
std::error_code for_each_entry(int fd, Visit visit) {
  const int list_fd = ::dup(fd);
  if (list_fd < 0) return last_error();
  DIR* dir = ::fdopendir(list_fd);
  if (!dir) {
    const std::error_code error = last_error();
    ::close(list_fd);
    return error;
  }
  std::error_code error;
  while (true) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      if (errno != 0) error = last_error();
      break;
    }
    visit(*e);
  }
  ::closedir(dir);
  return error;
}

std::string temporary_prefix(const std::string& base) { return "." + base + ".tarnwick-"; }
std::string backup_beside(const std::string& base) { return "." + base + ".tarnwick-backup"; }

// Removes the temporary files that earlier writes of `base` left behind when
// they were killed before their rename. The caller holds the writers' lock, so
// no other copy of this program is writing one of them now.
void remove_stale_temporaries(int dir_fd, const std::string& base) {
  const std::string prefix = temporary_prefix(base);
  std::vector<std::string> stale;
  (void)for_each_entry(dir_fd, [&](const dirent& e) {
    const std::string_view name = e.d_name;
    if (name.size() == prefix.size() + 12 && name.starts_with(prefix)) stale.emplace_back(name);
  });
  for (const std::string& name : stale) ::unlinkat(dir_fd, name.c_str(), 0);
}

std::string temporary_name(const std::string& base) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static const char digits[] = "0123456789abcdef";
  std::string name = temporary_prefix(base);
  std::uint64_t bits = generator();
  for (int i = 0; i < 12; ++i, bits >>= 4) name += digits[bits & 15];
  return name;
}

// Creates a fresh temporary file beside the target; never opens an existing one.
// `mode` is the new file's mode before the umask.
Result<Fd> create_temporary(int dir_fd, const std::string& base, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = temporary_name(base);
    Fd fd(::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (fd.valid()) return fd;
    if (errno != EEXIST) break;
  }
  const std::error_code error = last_error();
  name.clear();
  return error;
}

std::vector<std::string> xattr_names(int fd) {
  std::vector<std::string> names;
  ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size <= 0) return names;
  std::string list(static_cast<std::size_t>(size), '\0');
  size = ::flistxattr(fd, list.data(), list.size());
  if (size <= 0) return names;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const std::string name(list.c_str() + at);
    at += name.size() + 1;
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// Gives the new file `fd` the owner, group, extended attributes (POSIX ACLs
// among them) and mode of the old file `old`. False when any of them cannot
// be kept; the caller then rewrites the old file in place instead.
bool keep_metadata(int fd, int old, const struct stat& st) {
  // The owner may be given away only by root; the group, to a group the
  // writer belongs to, whoever owns the file.
  if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  const std::vector<std::string> old_names = xattr_names(old);
  // The folder's default ACL may have given the new file attributes the old
  // one never had.
  for (const std::string& name : xattr_names(fd)) {
    if (std::find(old_names.begin(), old_names.end(), name) == old_names.end() && ::fremovexattr(fd, name.c_str()) != 0)
      return false;
  }
  for (const std::string& name : old_names) {
    const ssize_t size = ::fgetxattr(old, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    std::string value(static_cast<std::size_t>(size), '\0');
    if (::fgetxattr(old, name.c_str(), value.data(), value.size()) != size) return false;
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  if (::fchmod(fd, st.st_mode & 07777) != 0) return false;
  struct stat now;
  return ::fstat(fd, &now) == 0 && now.st_uid == st.st_uid && now.st_gid == st.st_gid &&
         (now.st_mode & 07777) == (st.st_mode & 07777);
}

// The file to write, located once: the folder that finally holds it (through
// any links) open as a descriptor, and its name there.
struct Target {
  Fd dir;
  std::string base;
  std::string native;  // dir + "/" + base, naming the file in a backup
};

Result<Target> locate(std::string_view path) {
  auto native = native_path(path);
  if (!native) return native.error();
  auto name = final_name(*native);
  if (!name) return name.error();
  auto [dir, base] = split_last(*name);
  if (base.empty()) return file_errc::bad_path;
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir_fd.valid()) return last_error();
  return Target{std::move(dir_fd), base, *name};
}

// Opens the existing file and takes the writers' lock on it, an advisory lock
// that only other copies of this program take: while it is held, no other
// copy checks or replaces the file. The lock belongs to the file, not the name,
// so after a wait the name must still name the locked file; a replaced file is
// opened again. ENOENT when the file does not exist.
Result<Fd> lock_existing(const Target& t, struct stat& st) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    Fd fd(::openat(t.dir.get(), t.base.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return last_error();
    if (::fstat(fd.get(), &st) != 0) return last_error();
    if (!S_ISREG(st.st_mode)) return file_errc::not_a_regular_file;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return last_error();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    struct stat now;
    if (::fstatat(t.dir.get(), t.base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(now, st)) return fd;
  }
  return file_errc::busy;
}

// Whether the open file still holds exactly `expected`.
Result<bool> holds(int fd, const struct stat& st, const ExpectedContent& expected) {
  if (expected.stamp && *expected.stamp == stamp_of(st)) return true;
  const std::uint64_t size = detail::size_of(expected.pieces);
  if (static_cast<std::uint64_t>(st.st_size) != size) return false;
  auto now = read_all_at(fd, static_cast<std::size_t>(size));
  if (!now) return now.error();
  return detail::same_bytes(*now, expected.pieces);
}

std::error_code sync_dir(int dir_fd) { return ::fsync(dir_fd) == 0 ? std::error_code{} : last_error(); }

// The user's own folder for the copies that an in-place rewrite makes when
// the file's folder takes none: $XDG_STATE_HOME/tarnwick/backups, or
// ~/.local/state/tarnwick/backups. Made (owner only) when `create` is set.
std::optional<std::string> state_folder(bool create) {
  std::string dir;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
    dir = state;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    dir = std::string(home) + "/.local/state";
  } else {
    return std::nullopt;
  }
  dir += "/tarnwick/backups";
  if (!create) return dir;
  for (std::size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
    if (::mkdir(dir.substr(0, end).c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (end == std::string::npos) break;
  }
  return dir;
}

// A durable copy of a file's old bytes, made before the file is rewritten in
// place and removed once the new bytes are durable.
class Backup {
 public:
  // Makes the copy beside the file, or else in the user's state folder.
  static Result<Backup> make(const Target& t, std::span<const std::string_view> old) {
    const std::string header = detail::backup_header(t.native, detail::size_of(old));
    std::vector<std::string_view> pieces{header};
    pieces.insert(pieces.end(), old.begin(), old.end());
    const std::string beside = backup_beside(t.base);
    std::error_code first = write_copy(t.dir.get(), beside, pieces);
    if (!first) return Backup(Fd(::dup(t.dir.get())), beside);
    if (auto dir = state_folder(true)) {
      Fd state(::open(dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      const std::string name = detail::backup_file_name(t.native);
      if (state.valid() && !write_copy(state.get(), name, pieces)) return Backup(std::move(state), name);
    }
    return first;
  }
  Backup(Backup&&) = default;
  // Removes the copy: the file holds durable bytes again.
  void discard() {
    if (!dir_.valid()) return;
    ::unlinkat(dir_.get(), name_.c_str(), 0);
    (void)sync_dir(dir_.get());
    dir_.reset();
  }

 private:
  Backup(Fd dir, std::string name) : dir_(std::move(dir)), name_(std::move(name)) {}

  static std::error_code write_copy(int dir_fd, const std::string& name, std::span<const std::string_view> pieces) {
    ::unlinkat(dir_fd, name.c_str(), 0);  // an earlier copy: the file was checked to hold its bytes by now
    Fd fd(::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) return last_error();
    std::error_code error = write_all_at(fd.get(), pieces, 0);
    if (!error && ::fsync(fd.get()) != 0) error = last_error();
    if (!error) error = fd.close();
    if (!error) error = sync_dir(dir_fd);
    if (error) ::unlinkat(dir_fd, name.c_str(), 0);
    return error;
  }

  Fd dir_;
  std::string name_;
};

// Rewrites the locked file in place, safe because a durable copy of its old
// bytes exists until the new ones are durable. A failure puts the old bytes
// back; if even that fails, the copy stays for file_recover.
std::error_code rewrite_in_place(const Target& t, const struct stat& st, std::span<const std::string_view> old,
                                 std::span<const std::string_view> pieces, FileStamp* written) {
  Fd fd(::openat(t.dir.get(), t.base.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return last_error();
  struct stat now;
  if (::fstat(fd.get(), &now) != 0) return last_error();
  if (!same_file(now, st)) return file_errc::changed;
  const std::uint64_t size = detail::size_of(pieces);
  // Claim the space first where the file grows, so a full disk is found
  // before a single old byte is overwritten. FALLOC_FL_KEEP_SIZE: the file
  // itself stays as it is until the copy of its old bytes exists.
  const auto old_size = static_cast<std::uint64_t>(st.st_size);
  if (size > old_size &&
      ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(old_size), static_cast<off_t>(size - old_size)) !=
          0 &&
      (errno == ENOSPC || errno == EDQUOT))
    return last_error();

  auto backup = Backup::make(t, old);
  if (!backup) return backup.error();
  std::error_code error = write_all_at(fd.get(), pieces, 0);
  if (!error && ::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) error = last_error();
  if (!error && ::fsync(fd.get()) != 0) error = last_error();
  if (error) {
    if (!write_all_at(fd.get(), old, 0) && ::ftruncate(fd.get(), static_cast<off_t>(detail::size_of(old))) == 0 &&
        ::fsync(fd.get()) == 0)
      backup->discard();
    return error;
  }
  if (written && ::fstat(fd.get(), &now) == 0) *written = stamp_of(now);
  backup->discard();
  return {};
}

// Writes the bytes to a new file beside the target and renames it over the
// target. `in_place` is set when this way cannot keep what the file has (its
// owner, group or attributes) or cannot make the new file at all; nothing has
// changed then.
std::error_code replace_by_rename(const Target& t, const struct stat* old, int old_fd,
                                  std::span<const std::string_view> pieces, FileStamp* written, bool& in_place) {
  const int dir = t.dir.get();
  std::string tmp;
  // A file that is new gets the mode a plain create would give it; a
  // replacement starts private and gets the old file's mode below.
  auto fd = create_temporary(dir, t.base, old ? 0600 : 0666, tmp);
  if (!fd) {
    in_place = old != nullptr;
    return fd.error();
  }
  auto fail = [&](std::error_code error) {
    ::unlinkat(dir, tmp.c_str(), 0);
    return error;
  };
  if (old && !keep_metadata(fd->get(), old_fd, *old)) {
    in_place = true;
    return fail({});
  }
  if (auto error = write_all_at(fd->get(), pieces, 0)) {
    // A full disk may still take the same bytes over the old ones.
    in_place = old != nullptr && (error.value() == ENOSPC || error.value() == EDQUOT);
    return fail(error);
  }
  if (::fsync(fd->get()) != 0) return fail(last_error());
  if (::renameat(dir, tmp.c_str(), dir, t.base.c_str()) != 0) return fail(last_error());
  struct stat st;
  if (written && ::fstat(fd->get(), &st) == 0) *written = stamp_of(st);
  (void)fd->close();
  // The new name must survive a power cut as well as the new bytes.
  return sync_dir(dir);
}

// Folders to empty, one entry per level of the walk.
struct Frame {
  std::string name;  // in the folder above
  dev_t dev;
  ino_t ino;
  std::vector<std::string> folders;  // still to empty
  std::size_t next = 0;
  bool keeps = false;  // something inside stays, so the folder stays too
};

// The mount a descriptor lies on: the mount ID where the kernel reports it
// (a bind mount of the same file system has a device number of its own only
// there), else the device number.
std::uint64_t mount_of(int fd) {
#ifdef STATX_MNT_ID
  struct statx sx;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID)) return sx.stx_mnt_id;
#endif
  struct stat st;
  return ::fstat(fd, &st) == 0 ? (static_cast<std::uint64_t>(st.st_dev) | (1ull << 63)) : 0;
}

class Remover {
 public:
  Remover(RemoveOutcome& out, std::string root, const RemoveProgress& progress, std::stop_token stop)
      : out_(out), root_(std::move(root)), progress_(progress), stop_(std::move(stop)) {}

  // Empties and removes the folder open at `fd`, named `name` in the folder
  // open at `parent`. The walk holds at most three descriptors: the folder it
  // is in, a child being opened, and a listing.
  void run(int parent, Fd fd, const std::string& name) {
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return leave(last_error());
    root_mount_ = mount_of(parent);
    if (mount_of(fd.get()) != root_mount_) return leave(file_errc::mount_point);
    frames_.push_back({name, st.st_dev, st.st_ino, {}, 0, false});
    empty_files(fd.get());
    while (true) {
      if (stop_.stop_requested()) return stop_here();
      Frame& f = frames_.back();
      if (f.next < f.folders.size()) {
        enter(fd, f.folders[f.next++]);
        continue;
      }
      if (frames_.size() == 1) break;
      // Back up to the folder above by its own ".." entry, never by a path,
      // and only to the folder that was opened on the way down.
      Fd up(::openat(fd.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      const Frame& above = frames_[frames_.size() - 2];
      if (!up.valid() || ::fstat(up.get(), &st) != 0 || st.st_dev != above.dev || st.st_ino != above.ino)
        return moved();
      fd = std::move(up);
      const Frame done = std::move(frames_.back());
      frames_.pop_back();
      if (done.keeps || !remove(fd.get(), done.name, AT_REMOVEDIR, done.name)) frames_.back().keeps = true;
    }
    fd.reset();
    if (!frames_.back().keeps && remove(parent, name, AT_REMOVEDIR, {})) out_.gone = true;
  }

  void leave(std::error_code why, std::string_view name = {}) {
    if (out_.left++ == 0) {
      out_.first_reason = why;
      out_.first_left = host_path(path_to(name));
    }
    if (!frames_.empty()) frames_.back().keeps = true;
  }

 private:
  std::string path_to(std::string_view name) const {
    std::string path = root_;
    for (std::size_t i = 1; i < frames_.size(); ++i) path += "/" + frames_[i].name;
    if (!name.empty()) path += "/" + std::string(name);
    return path;
  }

  // Removes one entry; `shown` names it in what stays (the root is named by
  // the empty text).
  bool remove(int dir, const std::string& name, int flags, std::string_view shown) {
    if (::unlinkat(dir, name.c_str(), flags) != 0) {
      leave(last_error(), shown);
      return false;
    }
    if (++out_.removed % detail::kProgressEvery == 0 && progress_) progress_(out_.removed);
    return true;
  }

  // Lists the folder open at `fd` and deletes every entry that is not a
  // folder; the folders are noted in the current frame, to be emptied next.
  void empty_files(int fd) {
    std::vector<std::pair<std::string, bool>> entries;
    if (auto error = for_each_entry(fd, [&](const dirent& e) {
          const std::string_view name = e.d_name;
          if (name == "." || name == "..") return;
          bool folder = e.d_type == DT_DIR;
          if (e.d_type == DT_UNKNOWN) {
            struct stat st;
            folder = ::fstatat(fd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
          }
          entries.emplace_back(name, folder);
        }))
      leave(error);
    Frame& f = frames_.back();
    for (auto& [name, folder] : entries) {
      if (name[0] == '.') {
        leave(file_errc::dot_name, name);
      } else if (folder) {
        f.folders.push_back(std::move(name));
      } else {
        // unlinkat without AT_REMOVEDIR never removes a folder and never
        // follows a link: a link goes as itself.
        remove(fd, name, 0, name);
      }
    }
  }

  // Opens the folder `name` inside the one open at `fd` and makes it the
  // current one. A folder swapped for a link or a file since the listing is
  // removed as such; one with another file system mounted on it stays whole.
  void enter(Fd& fd, const std::string& name) {
    Fd child(::openat(fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child.valid()) {
      if (errno == ELOOP || errno == ENOTDIR) {
        remove(fd.get(), name, 0, name);
      } else if (errno != ENOENT) {
        leave(last_error(), name);
      }
      return;
    }
    struct stat st;
    if (::fstat(child.get(), &st) != 0) return leave(last_error(), name);
    if (mount_of(child.get()) != root_mount_) return leave(file_errc::mount_point, name);
    frames_.push_back({name, st.st_dev, st.st_ino, {}, 0, false});
    fd = std::move(child);
    empty_files(fd.get());
  }

  void moved() {
    leave(file_errc::moved);
    frames_.clear();
  }

  void stop_here() {
    leave(std::make_error_code(std::errc::operation_canceled));
    frames_.clear();
  }

  RemoveOutcome& out_;
  std::string root_;
  const RemoveProgress& progress_;
  std::stop_token stop_;
  std::uint64_t root_mount_ = 0;
  std::vector<Frame> frames_;
};

std::string strip_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

Result<std::string> detail::backup_target(std::string_view path) {
  auto target = locate(path);
  if (!target) return target.error();
  return target->native;
}

std::error_code legacy_write(std::string_view path, std::span<const std::string_view> pieces,
                             const ExpectedContent* expected, FileStamp* written);
Result<bool> legacy_recover(std::string_view path);

// On POSIX systems the system's codes are errno values.
FailureKind detail::system_failure_kind(int value) { return errno_failure_kind(value); }

Text posix::host_directory_of(std::string_view native_path) {
  // A name holding a backslash has no host form: the backslash would become a
  // separator. Such a directory, like one code page 936 cannot spell, gives the
  // empty text so that no path is ever built from a wrong directory.
  if (native_path.empty() || native_path.find('\\') != std::string_view::npos) return {};
  std::string slashed(native_path);
  std::replace(slashed.begin(), slashed.end(), '/', '\\');
  auto host = textops::utf8_to_cp936(slashed);
  return host ? detail::directory_of(*host) : Text{};
}

Text program_directory() {
  static const Text directory = posix::host_directory_of(read_link("/proc/self/exe").value_or(""));
  return directory;
}

Result<Bytes> file_read_all(std::string_view path, FileStamp* stamp) {
  auto native = native_path(path);
  if (!native) return native.error();
  // O_NONBLOCK: a FIFO or a device in the file's place must not hang the
  // program before it is refused; it changes nothing for a regular file.
  Fd fd(::open(native->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return last_error();
  struct stat before;
  if (::fstat(fd.get(), &before) != 0) return last_error();
  if (!S_ISREG(before.st_mode)) return file_errc::not_a_regular_file;
  if (before.st_size > INT32_MAX) return file_errc::too_large;
  auto bytes = read_all_at(fd.get(), static_cast<std::size_t>(before.st_size));
  if (!bytes) return bytes.error();
  struct stat after;
  // A stamp is only worth keeping for the version that was read whole.
  if (stamp)
    *stamp = ::fstat(fd.get(), &after) == 0 && stamp_of(after) == stamp_of(before) ? stamp_of(after) : FileStamp{};
  return bytes;
}

std::error_code legacy_write(std::string_view path, std::span<const std::string_view> pieces,
                             const ExpectedContent* expected, FileStamp* written) {
  if (detail::size_of(pieces) > INT32_MAX) return file_errc::too_large;
  auto target = locate(path);
  if (!target) return target.error();
  struct stat st;
  auto locked = lock_existing(*target, st);
  const bool exists = locked.has_value();
  if (!exists && locked.error() != std::errc::no_such_file_or_directory) return locked.error();
  if (!exists && expected) return locked.error();
  // Rename needs only the folder's permission; a file the user may not write
  // stays unwritten, as a plain open for writing would have refused it.
  if (exists && ::faccessat(target->dir.get(), target->base.c_str(), W_OK, AT_EACCESS) != 0) return last_error();

  Bytes old_bytes;
  std::span<const std::string_view> old;
  std::string_view old_view;
  if (exists && expected) {
    auto same = holds(locked->get(), st, *expected);
    if (!same) return same.error();
    if (!*same) return file_errc::changed;
    old = expected->pieces;
  }
  remove_stale_temporaries(target->dir.get(), target->base);

  // A second name for the file is a hard link that a rename would break.
  bool in_place = exists && st.st_nlink > 1;
  std::error_code error;
  if (!in_place) {
    error = replace_by_rename(*target, exists ? &st : nullptr, exists ? locked->get() : -1, pieces, written, in_place);
    if (!in_place) return error;
  }
  if (!expected) {
    auto read = read_all_at(locked->get(), static_cast<std::size_t>(st.st_size));
    if (!read) return read.error();
    old_bytes = *std::move(read);
    old_view = old_bytes;
    old = std::span<const std::string_view>(&old_view, 1);
  }
  const std::error_code in_place_error = rewrite_in_place(*target, st, old, pieces, written);
  // Of two failures, the one of the ordinary way says best what the user can
  // change (a folder without permission, a full disk).
  return in_place_error && error ? error : in_place_error;
}

Result<bool> legacy_recover(std::string_view path) {
  // Without a folder to find it in there is no copy to put back.
  auto target = locate(path);
  if (!target) return false;

  struct Copy {
    Fd dir;
    std::string name;
    Bytes bytes;
  };
  std::vector<Copy> copies;
  auto look = [&](Fd dir, std::string name) -> std::error_code {
    if (!dir.valid()) return {};
    Fd fd(::openat(dir.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    auto bytes = read_all_at(fd.get(), static_cast<std::size_t>(st.st_size));
    if (!bytes) return bytes.error();
    copies.push_back({std::move(dir), std::move(name), *std::move(bytes)});
    return {};
  };
  if (auto error = look(Fd(::dup(target->dir.get())), backup_beside(target->base))) return error;
  if (auto dir = state_folder(false)) {
    if (auto error = look(Fd(::open(dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                          detail::backup_file_name(target->native)))
      return error;
  }
  if (copies.empty()) return false;

  struct stat st;
  auto locked = lock_existing(*target, st);
  if (!locked) return locked.error() == std::errc::no_such_file_or_directory ? Result<bool>(false) : locked.error();
  bool restored = false;
  for (Copy& copy : copies) {
    // A copy that is not whole was being made when the write was killed: the
    // file itself was not touched yet.
    if (auto old = detail::backup_content(copy.bytes, target->native)) {
      Fd w(::openat(target->dir.get(), target->base.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
      if (!w.valid()) return last_error();
      const std::string_view pieces[] = {*old};
      if (auto error = write_all_at(w.get(), pieces, 0)) return error;
      if (::ftruncate(w.get(), static_cast<off_t>(old->size())) != 0 || ::fsync(w.get()) != 0) return last_error();
      restored = true;
    }
    ::unlinkat(copy.dir.get(), copy.name.c_str(), 0);
    (void)sync_dir(copy.dir.get());
  }
  return restored;
}

Result<Text> host_folder_of_argument(std::string_view utf8) {
  const std::string name(utf8);
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (!resolved) return last_error();
  std::string full(resolved);
  std::free(resolved);
  struct stat st;
  if (::stat(full.c_str(), &st) != 0) return last_error();
  if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  // The folder is given as if a program lay in it.
  const Text host = posix::host_directory_of(full + "/x");
  if (host.empty()) return file_errc::bad_path;
  return host;
}

Result<TreeSize> directory_size(std::string_view path) {
  auto native = native_path(path);
  if (!native) return native.error();
  Fd root(::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root.valid()) {
    if (errno == ENOTDIR || errno == ELOOP) return std::make_error_code(std::errc::not_a_directory);
    return last_error();
  }
  const std::uint64_t mount = mount_of(root.get());
  TreeSize total;
  // Folders still to look at, by their path below the root: one descriptor
  // at a time, however wide or deep the tree. Only sizes are read, so a
  // folder swapped meanwhile can only make the count a little off.
  std::vector<std::string> pending{"."};
  while (!pending.empty()) {
    const std::string rel = std::move(pending.back());
    pending.pop_back();
    Fd dir(::openat(root.get(), rel.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid() || mount_of(dir.get()) != mount) continue;
    (void)for_each_entry(dir.get(), [&](const dirent& e) {
      const std::string_view name = e.d_name;
      if (name == "." || name == "..") return;
      struct stat st;
      if (::fstatat(dir.get(), e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
      if (S_ISREG(st.st_mode)) total.bytes += static_cast<std::uint64_t>(st.st_size);
      if (S_ISDIR(st.st_mode)) {
        ++total.folders;
        pending.push_back(rel + "/" + std::string(name));
      } else {
        ++total.files;
      }
    });
  }
  return total;
}

Result<bool> file_present(std::string_view path) {
  auto native = native_path(path);
  if (!native) return native.error();
  struct stat st;
  if (::lstat(native->c_str(), &st) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return last_error();
}

RemoveOutcome directory_remove(std::string_view path, const RemoveProgress& progress, std::stop_token stop) {
  RemoveOutcome out;
  auto fail = [&](std::error_code why) {
    out.first_reason = why;
    return out;
  };
  auto rest = detail::removable_path(path);
  if (!rest) return fail(file_errc::refused_path);
  auto native = native_path(*rest);
  if (!native) return fail(native.error());
  const std::string whole = strip_trailing_slashes(*native);
  const auto [parent, name] = split_last(whole);
  // "." and ".." would name the parent or the grandparent, not a directory inside.
  if (name.empty() || name == "." || name == ".." || name == "/") return fail(file_errc::refused_path);
  Fd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_fd.valid()) return fail(last_error());

  struct stat st;
  if (::fstatat(parent_fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail(last_error());
  out.existed = true;
  Remover remover(out, whole, progress, std::move(stop));
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (::fstatat(parent_fd.get(), name.c_str(), &target, 0) != 0 || !S_ISDIR(target.st_mode)) {
      remover.leave(std::make_error_code(std::errc::not_a_directory));
    } else if (::unlinkat(parent_fd.get(), name.c_str(), 0) == 0) {
      out.gone = true;
      out.removed = 1;
    } else {
      remover.leave(last_error());
    }
    return out;
  }
  if (!S_ISDIR(st.st_mode)) {
    remover.leave(std::make_error_code(std::errc::not_a_directory));
    return out;
  }
  Fd fd(::openat(parent_fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    remover.leave(last_error());
    return out;
  }
  remover.run(parent_fd.get(), std::move(fd), name);
  return out;
}

}  // namespace platform

namespace platform {

WriteResult file_write_all(std::string_view path, std::span<const std::string_view> pieces,
                           const ExpectedContent* expected, FileStamp* written, LockWait) {
  const std::error_code error = legacy_write(path, pieces, expected, written);
  return {error ? Step::write : Step::none, error};
}

Result<Recovery> file_recover(std::string_view path, LockWait) {
  auto restored = legacy_recover(path);
  if (!restored) return restored.error();
  return *restored ? Recovery::undone : Recovery::nothing;
}

Result<FileId> file_identity(std::string_view path, bool follow_link) {
  auto native = native_path(path);
  if (!native) return native.error();
  struct stat st;
  if ((follow_link ? ::stat(native->c_str(), &st) : ::lstat(native->c_str(), &st)) != 0) return last_error();
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

Result<std::vector<DirectoryEntry>> directory_list(std::string_view path) {
  auto native = native_path(path);
  if (!native) return native.error();
  Fd dir(::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return last_error();
  std::vector<DirectoryEntry> entries;
  const std::error_code error = for_each_entry(dir.get(), [&](const dirent& e) {
    const std::string_view name = e.d_name;
    if (name == "." || name == "..") return;
    auto host = textops::utf8_to_cp936(name);
    if (!host || host->find('\\') != std::string::npos) return;
    unsigned char type = e.d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(dir.get(), e.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    entries.push_back({*std::move(host), type == DT_DIR, type == DT_LNK});
  });
  if (error) return error;
  return entries;
}

Text display_path(std::string_view host_path) {
  auto utf8 = textops::cp936_to_utf8(host_path);
  if (!utf8) return Text(host_path);
  std::replace(utf8->begin(), utf8->end(), '\\', '/');
  return textops::utf8_to_cp936(*utf8).value_or(Text(host_path));
}

}  // namespace platform
