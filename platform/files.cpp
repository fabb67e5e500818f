/*
 * Gives file failures one vocabulary and supplies the platform-neutral helpers for reading,
 * writing and backing up files. A file_errc becomes a std::error_code through the shared category,
 * and failure_kind later sorts it, or an errno or system error, into a broad FailureKind. The
 * guarded read relies on that sorting to decide whether a failed recovery should stop it. For
 * backups, backup_file_name picks the name, backup_header writes the target and length ahead of
 * the content, and backup_content accepts a copy only if both still match.
 */
#include "platform/files.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

namespace platform {
namespace {

class FileCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "tarnwick.file"; }
  // Values outside the listed enumerators drop out of the switch to the generic text, so any int
  // is accepted.
  std::string message(int value) const override {
    switch (static_cast<file_errc>(value)) {
      case file_errc::not_a_regular_file:
        return "not a regular file";
      case file_errc::too_large:
        return "file too large";
      case file_errc::bad_path:
        return "path cannot be spelled on this system";
      case file_errc::refused_path:
        return "path refused";
      case file_errc::changed:
        return "file changed by another program";
      case file_errc::mount_point:
        return "another file system is mounted there";
      case file_errc::resolves_elsewhere:
        return "name resolves to another place";
      case file_errc::moved:
        return "folder moved while it was being removed";
      case file_errc::busy:
        return "file being written by another copy of this program";
      case file_errc::dot_name:
        return "name begins with a dot";
      case file_errc::unsteady:
        return "file kept changing while it was read";
      case file_errc::in_use_folder:
        return "folder is the data folder of a market in use";
    }
    return "unknown file error";
  }
};

#ifdef EDQUOT
constexpr int kQuotaExceeded = EDQUOT;
#else
// With this fallback the quota test in errno_failure_kind merely repeats the ENOSPC test.
constexpr int kQuotaExceeded = ENOSPC;  // mingw's errno.h has no quotas
#endif

constexpr std::string_view kBackupMagic = "TARNWICK-BACKUP 1\n";

}  // namespace

// Error categories compare by address, so every code must refer to this single instance for the
// comparison in failure_kind to work.
const std::error_category& file_category() {
  static const FileCategory category;
  return category;
}

std::error_code make_error_code(file_errc e) { return {static_cast<int>(e), file_category()}; }

// The category is checked before the value because the same number means different things in
// different categories. A success code gives other, not a kind of its own.
FailureKind failure_kind(std::error_code error) {
  if (!error) return FailureKind::other;
  if (error.category() == file_category()) {
    switch (static_cast<file_errc>(error.value())) {
      case file_errc::busy:
      case file_errc::unsteady:
        return FailureKind::in_use;
      case file_errc::not_a_regular_file:
        return FailureKind::not_a_file;
      default:
        return FailureKind::other;
    }
  }
  if (error.category() == std::generic_category()) return detail::errno_failure_kind(error.value());
  if (error.category() == std::system_category()) return detail::system_failure_kind(error.value());
  return FailureKind::other;
}

WriteResult file_write_all(std::string_view path, std::string_view data) {
  const std::string_view pieces[] = {data};
  return file_write_all(path, pieces);
}

// Recovery runs before the read, so the bytes returned are those left after it. failed_step may be
// null and is written only on failure.
Result<GuardedRead> file_read_guarded(std::string_view path, LockWait wait, Step* failed_step) {
  auto recovered = file_recover(path, wait);
  // A missing file does not end the call here; the read below then decides the outcome, and if it
  // succeeds the recovery is reported as nothing.
  if (!recovered && failure_kind(recovered.error()) != FailureKind::missing) {
    if (failed_step) *failed_step = Step::recover;
    return recovered.error();
  }
  GuardedRead read;
  auto bytes = file_read_all(path, &read.stamp);
  if (!bytes) {
    if (failed_step) *failed_step = Step::open;
    return bytes.error();
  }
  read.bytes = *std::move(bytes);
  read.recovery = recovered ? *recovered : Recovery::nothing;
  return read;
}

namespace detail {

std::uint64_t size_of(std::span<const std::string_view> pieces) {
  std::uint64_t n = 0;
  for (std::string_view p : pieces) n += p.size();
  return n;
}

bool same_bytes(std::string_view bytes, std::span<const std::string_view> pieces) {
  // Equal totals mean that once every piece has matched, no bytes are left over.
  if (bytes.size() != size_of(pieces)) return false;
  for (std::string_view p : pieces) {
    if (bytes.substr(0, p.size()) != p) return false;
    bytes.remove_prefix(p.size());
  }
  return true;
}

FailureKind errno_failure_kind(int value) {
  if (value == EBUSY || value == ETXTBSY) return FailureKind::in_use;
  if (value == EACCES || value == EPERM || value == EROFS) return FailureKind::denied;
  if (value == ENOSPC || value == kQuotaExceeded) return FailureKind::disk_full;
  if (value == ENOENT || value == ENOTDIR) return FailureKind::missing;
  if (value == EISDIR) return FailureKind::not_a_file;
  return FailureKind::other;
}

// Steps by whole characters, since in some multibyte encodings a trailing byte can equal a
// backslash. "a\b\c" gives "a\b"; a path with no separator gives empty text.
Text directory_of(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); i += textops::char_width(path, i)) {
    if (path[i] == '\\') last = i;
  }
  return last == std::string_view::npos ? Text{} : Text(path.substr(0, last));
}

// Strips leading spaces, then refuses blank paths and bare drive roots: "  C:\" and "C:" give
// nullopt, while " C:\x" gives "C:\x". The result is a view into the caller's path.
std::optional<std::string_view> removable_path(std::string_view path) {
  const std::size_t first = path.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  path.remove_prefix(first);
  const bool one_byte_first = textops::char_width(path, 0) == 1;
  if (one_byte_first && path.size() >= 2 && path[1] == ':' && (path.size() == 2 || path.substr(2) == "\\"))
    return std::nullopt;
  return path;
}

// For the target "a/b" and length 5, the magic line is followed by "3 5", a newline, "a/b" and a
// newline; the content comes straight after. backup_content parses this exact layout, so the two
// must change together.
std::string backup_header(std::string_view native_target, std::uint64_t length) {
  std::string header(kBackupMagic);
  header += std::to_string(native_target.size()) + " " + std::to_string(length) + "\n";
  header += native_target;
  header += '\n';
  return header;
}

// Returns a view into copy, so the caller must keep that buffer alive.
std::optional<std::string_view> backup_content(std::string_view copy, std::string_view native_target) {
  if (!copy.starts_with(kBackupMagic)) return std::nullopt;
  copy.remove_prefix(kBackupMagic.size());
  std::uint64_t name_length = 0, length = 0;
  auto [p, ec] = std::from_chars(copy.data(), copy.data() + copy.size(), name_length);
  // The end check must come before *p, because digits may run to the last byte.
  if (ec != std::errc{} || p == copy.data() + copy.size() || *p != ' ') return std::nullopt;
  auto [q, ec2] = std::from_chars(p + 1, copy.data() + copy.size(), length);
  if (ec2 != std::errc{} || q == copy.data() + copy.size() || *q != '\n') return std::nullopt;
  copy.remove_prefix(static_cast<std::size_t>(q + 1 - copy.data()));
  // Comparing the stored name rejects a backup of another target, even one whose hash gave the
  // same file name.
  if (name_length != native_target.size() || copy.substr(0, native_target.size()) != native_target) return std::nullopt;
  copy.remove_prefix(native_target.size());
  if (copy.empty() || copy[0] != '\n') return std::nullopt;
  copy.remove_prefix(1);
  // An exact match rejects both a truncated copy and one with extra bytes at the end.
  if (copy.size() != length) return std::nullopt;
  return copy;
}

std::string backup_file_name(std::string_view native_target) {
  // FNV-1a: a stable name for each file, the same in every run.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // The unsigned char keeps bytes above 0x7F from being sign-extended, and the multiplication
  // wraps modulo 2^64.
  for (unsigned char c : native_target) hash = (hash ^ c) * 0x100000001b3ull;
  char name[32];
  std::snprintf(name, sizeof(name), "%016llx.backup", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace detail

}  // namespace platform
