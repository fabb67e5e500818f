// The file operations for POSIX systems: host paths become UTF-8 with "/".
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/files_posix.h"

namespace textops {
namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Closes now and reports whether the close itself succeeded.
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The host path as a native path: code page 936 decoded strictly (the second
// byte of a double-byte character can be 0x5C, so the separators are swapped
// only after decoding), backslashes turned into "/". nullopt when the path is
// empty or not valid code page 936 text.
std::optional<std::string> native_path(std::string_view path) {
  if (path.empty()) return std::nullopt;
  auto utf8 = cp936_to_utf8(path);
  if (!utf8) return std::nullopt;
  for (char& c : *utf8) {
    if (c == '\\') c = '/';
  }
  return utf8;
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
std::optional<std::string> final_name(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    auto target = read_link(path);
    if (!target || target->empty()) return std::nullopt;
    path = (*target)[0] == '/' ? *target : split_last(path).first + "/" + *target;
  }
  return std::nullopt;
}

bool write_fully(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Calls `visit` with each entry of the directory open at `fd` (which stays
// open), "." and ".." included.
template <typename Visit>
void for_each_entry(int fd, Visit visit) {
  const int list_fd = ::dup(fd);
  if (list_fd < 0) return;
  DIR* dir = ::fdopendir(list_fd);
  if (!dir) {
    ::close(list_fd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) visit(*e);
  ::closedir(dir);
}

std::string temporary_prefix(const std::string& base) { return "." + base + ".tarnwick-"; }

// Removes the temporary files that earlier writes of `base` left behind when
// they were killed before their rename. A write still in progress in another
// process loses its temporary file too, and then fails safely at its rename.
void remove_stale_temporaries(int dir_fd, const std::string& base) {
  const std::string prefix = temporary_prefix(base);
  std::vector<std::string> stale;
  for_each_entry(dir_fd, [&](const dirent& e) {
    const std::string_view name = e.d_name;
    if (name.size() == prefix.size() + 12 && name.substr(0, prefix.size()) == prefix) stale.emplace_back(name);
  });
  for (const std::string& name : stale) ::unlinkat(dir_fd, name.c_str(), 0);
}

std::string temporary_name(const std::string& base) {
  static std::mt19937_64 generator{std::random_device{}()};
  static const char digits[] = "0123456789abcdef";
  std::string name = temporary_prefix(base);
  std::uint64_t bits = generator();
  for (int i = 0; i < 12; ++i, bits >>= 4) name += digits[bits & 15];
  return name;
}

// Creates a fresh temporary file beside the target; never opens an existing one.
Fd create_temporary(int dir_fd, const std::string& base, std::string& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = temporary_name(base);
    Fd fd(::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.valid() || errno != EEXIST) return fd;
  }
  return Fd();
}

// Writes `data` into the temporary file `tmp` (created in `dir_fd`) and renames
// it over `base`; the caller removes `tmp` when this fails.
bool replace_with(int dir_fd, const std::string& base, const struct stat* old, std::string_view data,
                  std::string& tmp) {
  Fd fd = create_temporary(dir_fd, base, tmp);
  if (!fd.valid()) return false;
  if (old) {
    // Keep what the host terminal's installer set on the file; an owner we may
    // not give away (not running as root) keeps ours, which is what a plain
    // rewrite by this user would have left too.
    if (::fchmod(fd.get(), old->st_mode & 07777) != 0) return false;
    (void)!::fchown(fd.get(), old->st_uid, old->st_gid);
  }
  if (!write_fully(fd.get(), data) || ::fsync(fd.get()) != 0 || !fd.close()) return false;
  return ::renameat(dir_fd, tmp.c_str(), dir_fd, base.c_str()) == 0;
}

struct Entry {
  std::string name;
  bool is_directory;
};

// Lists the directory open at `fd`, leaving out names that begin with ".".
std::vector<Entry> list_entries(int fd) {
  std::vector<Entry> entries;
  for_each_entry(fd, [&](const dirent& e) {
    if (e.d_name[0] == '.') return;
    bool is_directory = e.d_type == DT_DIR;
    if (e.d_type == DT_UNKNOWN) {
      struct stat st;
      is_directory = ::fstatat(fd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({e.d_name, is_directory});
  });
  return entries;
}

// Deletes what it can inside the directory open at `fd`. Every directory is
// opened relative to its parent's descriptor with O_NOFOLLOW, never by a joined
// path, so a directory swapped for a link during the walk is removed as a link
// instead of being followed; unlinkat without AT_REMOVEDIR never removes a
// directory and never follows a link.
void empty_directory(int fd) {
  for (const Entry& entry : list_entries(fd)) {
    const char* name = entry.name.c_str();
    if (!entry.is_directory) {
      ::unlinkat(fd, name, 0);
      continue;
    }
    Fd sub(::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub.valid()) {
      if (errno == ELOOP || errno == ENOTDIR) ::unlinkat(fd, name, 0);
      continue;
    }
    empty_directory(sub.get());
    sub.reset();
    ::unlinkat(fd, name, AT_REMOVEDIR);
  }
}

std::string strip_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

Text posix::host_directory_of(std::string_view native_path) {
  // A name holding a backslash has no host form: the backslash would become a
  // separator. Such a directory, like one code page 936 cannot spell, gives the
  // empty text so that no path is ever built from a wrong directory.
  if (native_path.empty() || native_path.find('\\') != std::string_view::npos) return {};
  std::string slashed(native_path);
  for (char& c : slashed) {
    if (c == '/') c = '\\';
  }
  auto host = utf8_to_cp936(slashed);
  return host ? detail::directory_of(*host) : Text{};
}

Text program_directory() {
  static const Text directory = posix::host_directory_of(read_link("/proc/self/exe").value_or(""));
  return directory;
}

Bytes file_read_all(std::string_view path) {
  auto native = native_path(path);
  if (!native) return {};
  Fd fd(::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (st.st_size <= 0 || st.st_size > INT32_MAX) return {};
  Bytes buffer(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd.get(), buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;  // the file shrank meanwhile: keep what arrived
    got += static_cast<std::size_t>(n);
  }
  buffer.resize(got);
  return buffer;
}

bool file_write_all(std::string_view path, std::string_view data) {
  auto native = native_path(path);
  if (!native) return false;
  auto target = final_name(*native);
  if (!target) return false;
  const auto [dir, base] = split_last(*target);
  if (base.empty()) return false;
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir_fd.valid()) return false;

  struct stat old;
  const bool exists = ::fstatat(dir_fd.get(), base.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(old.st_mode)) return false;
  // Rename needs only the directory's permission; a file we may not write
  // stays unwritten, as a plain open for writing would have refused it.
  if (exists && ::faccessat(dir_fd.get(), base.c_str(), W_OK, AT_EACCESS) != 0) return false;

  remove_stale_temporaries(dir_fd.get(), base);
  std::string tmp;
  if (!replace_with(dir_fd.get(), base, exists ? &old : nullptr, data, tmp)) {
    if (!tmp.empty()) ::unlinkat(dir_fd.get(), tmp.c_str(), 0);
    return false;
  }
  // The new name must survive a power cut as well as the new bytes.
  ::fsync(dir_fd.get());
  return true;
}

bool file_present(std::string_view path) {
  auto native = native_path(path);
  struct stat st;
  return native && ::lstat(native->c_str(), &st) == 0;
}

bool directory_remove(std::string_view path) {
  auto rest = detail::removable_path(path);
  if (!rest) return false;
  auto native = native_path(*rest);
  if (!native) return false;
  const auto [parent, name] = split_last(strip_trailing_slashes(*native));
  // "." and ".." would name the parent or the grandparent, not a directory inside.
  if (name.empty() || name == "." || name == ".." || name == "/") return false;
  Fd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_fd.valid()) return false;

  struct stat st;
  if (::fstatat(parent_fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    const bool to_directory = ::fstatat(parent_fd.get(), name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
    return to_directory && ::unlinkat(parent_fd.get(), name.c_str(), 0) == 0;
  }
  if (!S_ISDIR(st.st_mode)) return false;
  Fd fd(::openat(parent_fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return false;
  empty_directory(fd.get());
  fd.reset();
  return ::unlinkat(parent_fd.get(), name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace textops
