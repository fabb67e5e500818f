// The file layer's system calls on POSIX systems (Linux): host paths become
// UTF-8 with "/", folders are held as descriptors and everything below them is
// reached relative to one.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/system.h"
#include "textops/codepage.h"

namespace platform::sys {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }
std::error_code error_of(int value) { return {value, std::generic_category()}; }
int fd(const Handle& h) { return static_cast<int>(h.get()); }

FileStamp stamp_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
}

FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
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
    if (target->empty()) return error_of(ENOENT);
    path = (*target)[0] == '/' ? *target : split_last(path).first + "/" + *target;
  }
  return error_of(ELOOP);
}

Result<Folder> open_folder_at(int at, const std::string& name, const std::string& path, bool follow) {
  Handle h(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
  if (!h.valid()) return last_error();
  return Folder{std::move(h), path};
}

// Calls `visit` with each entry of the folder open at `dir_fd` (which stays
// open), "." and ".." left out.
template <typename Visit>
std::error_code for_each_entry(int dir_fd, Visit visit) {
  const int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") visit(*e);
  }
  ::closedir(dir);
  return error;
}

std::vector<std::string> xattr_names(int file) {
  std::vector<std::string> names;
  ssize_t size = ::flistxattr(file, nullptr, 0);
  if (size <= 0) return names;
  std::string list(static_cast<std::size_t>(size), '\0');
  size = ::flistxattr(file, list.data(), list.size());
  if (size <= 0) return names;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const std::string name(list.c_str() + at);
    at += name.size() + 1;
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace

void Handle::reset() {
  if (valid()) ::close(fd(*this));
  raw_ = kNone;
}

std::error_code Handle::close() {
  const int f = static_cast<int>(std::exchange(raw_, kNone));
  return f < 0 || ::close(f) == 0 ? std::error_code{} : last_error();
}

NativeString native(std::string_view ascii) { return NativeString(ascii); }

std::string utf8_of(NativeView native) { return std::string(native); }

Result<NativeString> native_path(std::string_view host_path) {
  if (host_path.empty()) return file_errc::bad_path;
  // The second byte of a double-byte character can be 0x5C: the separators
  // are swapped only after decoding.
  auto utf8 = textops::cp936_to_utf8(host_path);
  if (!utf8) return file_errc::bad_path;
  std::replace(utf8->begin(), utf8->end(), '\\', '/');
  return *std::move(utf8);
}

std::optional<Text> host_form(NativeView native) {
  // A name holding a backslash has no host form: the backslash would turn
  // into a separator.
  if (native.find('\\') != NativeView::npos) return std::nullopt;
  std::string slashed(native);
  std::replace(slashed.begin(), slashed.end(), '/', '\\');
  return textops::utf8_to_cp936(slashed);
}

Text shown(NativeView native) { return textops::utf8_to_cp936_for_display(native); }

NativeString join(NativeView folder, NativeView name) {
  NativeString path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::pair<NativeString, NativeString> split_last(NativeView path) {
  const std::size_t slash = path.rfind('/');
  if (slash == NativeView::npos) return {".", NativeString(path)};
  return {slash == 0 ? "/" : NativeString(path.substr(0, slash)), NativeString(path.substr(slash + 1))};
}

Result<FileInfo> info_of(const Handle& file) {
  struct stat st;
  if (::fstat(fd(file), &st) != 0) return last_error();
  return FileInfo{stamp_of(st), static_cast<std::uint64_t>(st.st_nlink), S_ISREG(st.st_mode), S_ISDIR(st.st_mode),
                  false};
}

Result<FileStamp> stamp_again(const Handle& file, const FileStamp&) {
  struct stat st;
  if (::fstat(fd(file), &st) != 0) return last_error();
  return stamp_of(st);
}

Result<Handle> open_to_read(NativeView path) {
  // O_NONBLOCK: a FIFO or a device in the file's place must not hang the
  // program before it is refused; it changes nothing for a regular file.
  Handle h(::open(NativeString(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!h.valid()) return last_error();
  return h;
}

Result<std::size_t> read_at(const Handle& file, std::uint64_t offset, std::span<char> into) {
  while (true) {
    const ssize_t n = ::pread(fd(file), into.data(), into.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return last_error();
  }
}

std::error_code write_at(const Handle& file, std::uint64_t offset, std::span<const std::string_view> pieces) {
  // A few pieces at a time, on the stack: a write allocates nothing, so that
  // putting old bytes back after a failure cannot run out of memory.
  constexpr std::size_t kBatch = 16;
  while (pieces.size() > kBatch) {
    if (auto error = write_at(file, offset, pieces.first(kBatch))) return error;
    offset += detail::size_of(pieces.first(kBatch));
    pieces = pieces.subspan(kBatch);
  }
  iovec iov[kBatch];
  std::size_t used = 0;
  for (std::string_view p : pieces) {
    if (!p.empty()) iov[used++] = {const_cast<char*>(p.data()), p.size()};
  }
  std::size_t first = 0;
  // pwritev may write less than asked; the rest follows.
  while (first < used) {
    const int count = static_cast<int>(used - first);
    const ssize_t n = ::pwritev(fd(file), iov + first, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    if (n == 0) return error_of(EIO);
    offset += static_cast<std::uint64_t>(n);
    auto left = static_cast<std::size_t>(n);
    while (first < used && left >= iov[first].iov_len) left -= iov[first++].iov_len;
    if (first < used) {
      iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + left;
      iov[first].iov_len -= left;
    }
  }
  return {};
}

std::error_code set_size(const Handle& file, std::uint64_t size) {
  return ::ftruncate(fd(file), static_cast<off_t>(size)) == 0 ? std::error_code{} : last_error();
}

std::error_code flush(const Handle& file) { return ::fsync(fd(file)) == 0 ? std::error_code{} : last_error(); }

std::error_code flush_folder(const Folder& folder) { return flush(folder.handle); }

std::error_code reserve(const Handle& file, std::uint64_t from, std::uint64_t to) {
  if (to <= from) return {};
  // FALLOC_FL_KEEP_SIZE: the file stays as it is; only its room is claimed.
  if (::fallocate(fd(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(to - from)) == 0)
    return {};
  return errno == ENOSPC || errno == EDQUOT ? last_error() : std::error_code{};
}

Result<Target> locate(std::string_view host_path) {
  auto path = native_path(host_path);
  if (!path) return path.error();
  auto name = final_name(*path);
  if (!name) return name.error();
  auto [dir, base] = split_last(*name);
  if (base.empty() || base == "." || base == "..") return file_errc::bad_path;
  Handle folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return last_error();
  return Target{{std::move(folder), dir}, base, *name};
}

Result<Target> beside(const Target& target, NativeView name) {
  Handle folder(::openat(fd(target.folder.handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return last_error();
  return Target{{std::move(folder), target.folder.path}, NativeString(name), join(target.folder.path, name)};
}

Result<Handle> open_target(const Target& target, Purpose) {
  Handle h(::openat(fd(target.folder.handle), target.name.c_str(),
                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (!h.valid()) return errno == ELOOP ? Result<Handle>(file_errc::not_a_regular_file) : last_error();
  return h;
}

Result<Handle> writer_for(const Target& target, const Handle& held, Purpose) {
  Handle h(::openat(fd(target.folder.handle), target.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (!h.valid()) return last_error();
  struct stat a, b;
  if (::fstat(fd(h), &a) != 0 || ::fstat(fd(held), &b) != 0) return last_error();
  if (id_of(a) != id_of(b)) return file_errc::changed;
  return h;
}

Result<FileId> identity_of_name(const Target& target) {
  struct stat st;
  if (::fstatat(fd(target.folder.handle), target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
  return id_of(st);
}

Result<bool> try_lock(const Handle& file, LockMode mode) {
  // An advisory lock, which only copies of this program take: readers of the
  // file are never hindered by it.
  if (::flock(fd(file), (mode == LockMode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK || errno == EINTR) return false;
  return last_error();
}

std::error_code check_writable(const Target& target, const FileInfo&) {
  // A rename needs only the folder's permission; a file the user may not write
  // stays unwritten, as a plain open for writing would have refused it.
  if (::faccessat(fd(target.folder.handle), target.name.c_str(), W_OK, AT_EACCESS) == 0) return {};
  return last_error();
}

Result<Handle> create_new(const Folder& folder, NativeView name, bool owner_only) {
  Handle h(::openat(fd(folder.handle), NativeString(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    owner_only ? 0600 : 0666));
  if (!h.valid()) return last_error();
  return h;
}

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

std::optional<std::string> access_acl_of(int file) {
  const ssize_t size = ::fgetxattr(file, kAccessAcl, nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::string value(static_cast<std::size_t>(size), '\0');
  if (::fgetxattr(file, kAccessAcl, value.data(), value.size()) != size) return std::nullopt;
  return value;
}

// Gives the new file, its creator's alone so far, what this user may give it
// of `like`'s access; an error only when it may be left more open than that.
std::error_code take_access(int fresh, int like) {
  struct stat st;
  if (::fstat(like, &st) != 0) return {};  // stays its creator's alone
  // Only root may give the file away; anyone may give it a group they are in.
  const bool owner = ::fchown(fresh, st.st_uid, st.st_gid) == 0;
  const bool group = owner || ::fchown(fresh, static_cast<uid_t>(-1), st.st_gid) == 0;
  // The folder's default ACL may have given it entries that `like` has not.
  if (::fremovexattr(fresh, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) return last_error();
  // Its ACL's group entries speak of its group: they are taken with the group.
  if (group) {
    if (const auto acl = access_acl_of(like); acl && ::fsetxattr(fresh, kAccessAcl, acl->data(), acl->size(), 0) == 0)
      return {};
  }
  // What `like`'s group may do is not given to another group.
  (void)!::fchmod(fresh, st.st_mode & (group ? 0777 : 0707));
  return {};
}

}  // namespace

Result<Handle> create_own(const Folder& folder, NativeView name, const Handle* like) {
  auto file = create_new(folder, name, true);
  if (!file || !like) return file;
  if (auto error = take_access(fd(*file), fd(*like))) {
    file->reset();
    (void)::unlinkat(fd(folder.handle), NativeString(name).c_str(), 0);
    return error;
  }
  return file;
}

std::error_code keep_metadata(const Handle& fresh, const Handle& old, const FileInfo&) {
  struct stat st;
  if (::fstat(fd(old), &st) != 0) return last_error();
  // The owner may be given away only by root; the group, to a group the
  // writer belongs to, whoever owns the file.
  if (::fchown(fd(fresh), st.st_uid, st.st_gid) != 0) (void)!::fchown(fd(fresh), static_cast<uid_t>(-1), st.st_gid);
  const std::vector<std::string> old_names = xattr_names(fd(old));
  // The folder's default ACL may have given the new file attributes the old
  // one never had.
  for (const std::string& name : xattr_names(fd(fresh))) {
    if (std::find(old_names.begin(), old_names.end(), name) == old_names.end() &&
        ::fremovexattr(fd(fresh), name.c_str()) != 0)
      return last_error();
  }
  for (const std::string& name : old_names) {
    const ssize_t size = ::fgetxattr(fd(old), name.c_str(), nullptr, 0);
    if (size < 0) return last_error();
    std::string value(static_cast<std::size_t>(size), '\0');
    if (::fgetxattr(fd(old), name.c_str(), value.data(), value.size()) != size) return last_error();
    if (::fsetxattr(fd(fresh), name.c_str(), value.data(), value.size(), 0) != 0) return last_error();
  }
  if (::fchmod(fd(fresh), st.st_mode & 07777) != 0) return last_error();
  struct stat now;
  if (::fstat(fd(fresh), &now) != 0) return last_error();
  if (now.st_uid != st.st_uid || now.st_gid != st.st_gid || (now.st_mode & 07777) != (st.st_mode & 07777))
    return error_of(EPERM);
  return {};
}

std::error_code replace(const Target& target, NativeView temporary, Handle&, Handle&) {
  const int dir = fd(target.folder.handle);
  if (::renameat(dir, NativeString(temporary).c_str(), dir, target.name.c_str()) == 0) return {};
  return last_error();
}

std::error_code rename_new(const Target& target, NativeView temporary, Handle&) {
  // A link, unlike a rename, never replaces a name that exists by now.
  const int dir = fd(target.folder.handle);
  if (::linkat(dir, NativeString(temporary).c_str(), dir, target.name.c_str(), 0) != 0) return last_error();
  ::unlinkat(dir, NativeString(temporary).c_str(), 0);
  return {};
}

std::error_code remove_file(const Folder& folder, NativeView name) {
  return ::unlinkat(fd(folder.handle), NativeString(name).c_str(), 0) == 0 ? std::error_code{} : last_error();
}

Result<std::vector<NativeString>> names_in(const Folder& folder) {
  std::vector<NativeString> names;
  if (auto error = for_each_entry(fd(folder.handle), [&](const dirent& e) { names.emplace_back(e.d_name); }))
    return error;
  return names;
}

Result<Handle> open_in(const Folder& folder, NativeView name) {
  Handle h(::openat(fd(folder.handle), NativeString(name).c_str(),
                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (!h.valid()) return last_error();
  return h;
}

Result<Folder> state_folder(bool create) {
  std::string dir;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
    dir = state;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    dir = std::string(home) + "/.local/state";
  } else {
    return error_of(ENOENT);
  }
  dir += "/tarnwick/backups";
  if (create) {
    for (std::size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
      if (::mkdir(dir.substr(0, end).c_str(), 0700) != 0 && errno != EEXIST) return last_error();
      if (end == std::string::npos) break;
    }
  }
  return open_folder_at(AT_FDCWD, dir, dir, true);
}

std::int64_t now() {
  timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

std::int64_t stamp_ticks_per_second() { return 1'000'000'000LL; }

Result<std::vector<Child>> children_of(const Folder& folder) {
  std::vector<Child> children;
  const int dir = fd(folder.handle);
  if (auto error = for_each_entry(dir, [&](const dirent& e) {
        unsigned char type = e.d_type;
        if (type == DT_UNKNOWN) {
          struct stat st;
          if (::fstatat(dir, e.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        children.push_back({e.d_name, type == DT_DIR, type == DT_LNK, std::nullopt});
      }))
    return error;
  return children;
}

Mounts::Mounts() = default;
Mounts::~Mounts() = default;

std::uint64_t Mounts::of(const Folder& folder, const FileId& id) const {
  // The mount ID where the kernel reports it (a bind mount of the same file
  // system has a number of its own only there), else the device.
#ifdef STATX_MNT_ID
  struct statx sx;
  if (::statx(fd(folder.handle), "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID))
    return sx.stx_mnt_id;
#else
  (void)folder;
#endif
  return id.volume | (1ull << 63);
}

Result<OpenedFolder> open_child_folder(const Folder& parent, NativeView name) {
  const NativeString child(name);
  Handle h(::openat(fd(parent.handle), child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!h.valid()) {
    // O_NOFOLLOW makes a link fail with ELOOP, O_DIRECTORY anything else with
    // ENOTDIR: both mean something other than a folder stands there now.
    if (errno == ELOOP) return error_of(ENOTDIR);
    return last_error();
  }
  struct stat st;
  if (::fstat(fd(h), &st) != 0) return last_error();
  return OpenedFolder{{std::move(h), join(parent.path, name)}, id_of(st)};
}

Result<OpenedFolder> open_parent(const Folder& current, const FileId& expected) {
  // By the folder's own ".." entry, never by a path, and only to the folder
  // that was opened on the way down.
  Handle h(::openat(fd(current.handle), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (!h.valid() || ::fstat(fd(h), &st) != 0 || id_of(st) != expected) return file_errc::moved;
  return OpenedFolder{{std::move(h), split_last(current.path).first}, id_of(st)};
}

Result<Kind> kind_of(const Folder& parent, NativeView name) {
  const NativeString child(name);
  struct stat st;
  if (::fstatat(fd(parent.handle), child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
  if (S_ISDIR(st.st_mode)) return Kind::folder;
  if (!S_ISLNK(st.st_mode)) return Kind::other;
  struct stat target;
  return ::fstatat(fd(parent.handle), child.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode) ? Kind::link_to_folder
                                                                                                 : Kind::other;
}

Result<std::uint64_t> delete_child(const Folder& parent, const Child& child) {
  const int dir = fd(parent.handle);
  struct stat st;
  const bool regular =
      !child.link && ::fstatat(dir, child.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  // unlinkat without AT_REMOVEDIR never removes a folder and never follows a
  // link: a link goes as itself.
  if (::unlinkat(dir, child.name.c_str(), 0) != 0) return last_error();
  return regular ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::error_code remove_child_folder(const Folder& parent, OpenedFolder&, NativeView name) {
  if (::unlinkat(fd(parent.handle), NativeString(name).c_str(), AT_REMOVEDIR) == 0) return {};
  return last_error();
}

std::uint64_t size_of_child(const Folder& parent, const Child& child) {
  struct stat st;
  if (child.link || ::fstatat(fd(parent.handle), child.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode))
    return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

Result<std::pair<Folder, NativeString>> open_holder(NativeView path) {
  NativeString whole(path);
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  auto [dir, name] = split_last(whole);
  auto folder = open_folder_at(AT_FDCWD, dir, dir, true);
  if (!folder) return folder.error();
  return std::pair{*std::move(folder), name};
}

Result<Folder> open_folder(NativeView path) {
  const NativeString p(path);
  return open_folder_at(AT_FDCWD, p, p, true);
}

Result<bool> exists(NativeView path) {
  struct stat st;
  if (::lstat(NativeString(path).c_str(), &st) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return last_error();
}

Result<NativeString> absolute_folder(std::string_view utf8) {
  if (utf8.empty()) return error_of(ENOENT);
  char* resolved = ::realpath(std::string(utf8).c_str(), nullptr);
  if (!resolved) return last_error();
  std::string full(resolved);
  std::free(resolved);
  struct stat st;
  if (::stat(full.c_str(), &st) != 0) return last_error();
  if (!S_ISDIR(st.st_mode)) return error_of(ENOTDIR);
  return full;
}

Result<FileId> identity_of(NativeView path) {
  struct stat st;
  if (::stat(NativeString(path).c_str(), &st) != 0) return last_error();
  return id_of(st);
}

Result<FileId> identity_of_entry(NativeView path) {
  struct stat st;
  if (::lstat(NativeString(path).c_str(), &st) != 0) return last_error();
  return id_of(st);
}

NativeString own_program() { return read_link("/proc/self/exe").value_or(""); }

FailureKind failure_kind_of_system(int value) { return detail::errno_failure_kind(value); }

namespace {

constexpr unsigned kStatxWanted = STATX_TYPE | STATX_MODE | STATX_UID | STATX_SIZE;

// The kernel's marks that forbid deleting an inode, root's deletions too (and,
// on a folder, deleting anything in it); the file's own flags where the file
// system does not report them through statx. `name` "." for the folder open
// as `at` itself.
struct Marks {
  bool immutable = false;
  bool append_only = false;
};
Marks marks_of(int at, const char* name, const struct statx& sx) {
  constexpr std::uint64_t kBoth = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  if ((sx.stx_attributes_mask & kBoth) == kBoth)
    return {(sx.stx_attributes & STATX_ATTR_IMMUTABLE) != 0, (sx.stx_attributes & STATX_ATTR_APPEND) != 0};
  // Opened to read its flags only, and only a regular file or a folder: an
  // open of a device or a FIFO may itself do something.
  if (!S_ISREG(sx.stx_mode) && !S_ISDIR(sx.stx_mode)) return {};
  Handle h(::openat(at, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  int flags = 0;
  if (!h.valid() || ::ioctl(fd(h), FS_IOC_GETFLAGS, &flags) != 0) return {};
  return {(flags & FS_IMMUTABLE_FL) != 0, (flags & FS_APPEND_FL) != 0};
}

bool has_capability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[capability / 32].effective & (1u << (capability % 32))) != 0;
}

// In a folder marked sticky, only the owner of the entry or of the folder,
// or a process that may act for any owner, deletes the entry.
bool sticky_refuses(const struct statx& folder, const struct statx& entry) {
  if ((folder.stx_mode & S_ISVTX) == 0) return false;
  const uid_t user = ::geteuid();
  return user != entry.stx_uid && user != folder.stx_uid && !has_capability(CAP_FOWNER);
}

// What unlinkat(dir, name, AT_REMOVEDIR when `folder`) would fail with, in the
// order the kernel checks: a read-only mount, the name's lookup, the folder's
// write and search permission (EPERM when it is immutable), the folder
// append-only, the sticky rule or the entry immutable or append-only, what
// stands there, and whatever is mounted on it. Gives what stands there when
// nothing refuses.
Result<struct statx> unlink_check(int dir, const char* name, bool folder) {
  struct statvfs volume;
  if (::fstatvfs(dir, &volume) == 0 && (volume.f_flag & ST_RDONLY)) return error_of(EROFS);
  struct statx entry;
  if (::statx(dir, name, AT_SYMLINK_NOFOLLOW, kStatxWanted, &entry) != 0) return last_error();
  if (::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) return last_error();
  struct statx holder;
  if (::statx(dir, "", AT_EMPTY_PATH, kStatxWanted, &holder) != 0) return last_error();
  if (marks_of(dir, ".", holder).append_only) return error_of(EPERM);
  const Marks own = marks_of(dir, name, entry);
  if (sticky_refuses(holder, entry) || own.immutable || own.append_only) return error_of(EPERM);
  const bool is_folder = S_ISDIR(entry.stx_mode);
  if (folder && !is_folder) return error_of(ENOTDIR);
  if (!folder && is_folder) return error_of(EISDIR);
  if (entry.stx_attributes & STATX_ATTR_MOUNT_ROOT) return error_of(EBUSY);
  return entry;
}

}  // namespace

Result<std::uint64_t> may_delete(const Folder& parent, const Child& child) {
  auto entry = unlink_check(fd(parent.handle), child.name.c_str(), false);
  if (!entry) return entry.error();
  return !child.link && S_ISREG(entry->stx_mode) ? static_cast<std::uint64_t>(entry->stx_size) : 0;
}

std::error_code may_remove_folder(const Folder& parent, OpenedFolder&, NativeView name) {
  return unlink_check(fd(parent.handle), NativeString(name).c_str(), true).error();
}

Text c_library_words(int value) {
  // In the C locale the library names every code it knows and says "Unknown
  // error" of the others.
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string_view plain = c_locale ? ::strerror_l(value, c_locale) : "";
  if (plain.empty() || plain.starts_with("Unknown error")) return {};
  // The words of the locale the program runs in (a window started in a
  // Chinese desktop says them in Chinese), where they come as UTF-8.
  const std::string words = std::generic_category().message(value);
  if (std::string_view(::nl_langinfo(CODESET)) == "UTF-8") return textops::utf8_to_cp936_for_display(words);
  return Text(plain);
}

Text system_words(int value) { return detail::errno_words(value); }

}  // namespace platform::sys
