// The file operations that are neither the durable write nor a walk of a tree,
// written once over the system calls of system.h.
#include "platform/files.h"

#include <cerrno>
#include <new>

#include "platform/system.h"
#include "textops/codepage.h"

namespace platform {
namespace {

// Turns error codes into words and failure kinds, reads whole files, lists folders and does small
// work on paths and bytes, over the calls in sys. Codes are sorted by category: this program's own
// are answered here, generic ones by the errno helpers in detail, system ones by sys. A whole-file
// read goes through read_steadily, which repeats read_once on one open handle until the file held
// still. The durable write leans on failure_kind to choose its way, so a changed mapping changes
// what a write does.
class FileCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "tarnwick.file"; }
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
    // Reached by a value that is no enumerator, since an error_code can carry any int.
    return "unknown file error";
  }
};

#ifdef EDQUOT
constexpr int kQuotaExceeded = EDQUOT;
#else
constexpr int kQuotaExceeded = ENOSPC;  // mingw's errno.h has no quotas
#endif

// How often a file that changes under a read is read again before the read
// gives up on it.
constexpr int kReadAttempts = 5;
// The most asked of one read call: a file of 600 KiB takes at least three, of 256, 256 and 88 KiB.
constexpr std::size_t kReadChunk = 256 * 1024;

// One read of the whole file open as `file`, whose length `info` gives; the
// version read when the file did not change while it was read.
Result<Bytes> read_once(const sys::Handle& file, const sys::FileInfo& info, bool& steady) {
  if (!info.regular) return file_errc::not_a_regular_file;
  // The same limit as kLargestDocument, so a file that the durable write accepts is not too large
  // to read back. It also bounds the allocation below.
  if (info.stamp.size > INT32_MAX) return file_errc::too_large;
  Bytes buffer;
  try {
    buffer.resize(static_cast<std::size_t>(info.stamp.size));
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
  std::size_t got = 0;
  // The read may return fewer bytes than asked; the rest follows, and a file
  // that is shorter by now gives what it holds.
  while (got < buffer.size()) {
    const std::size_t want = std::min(buffer.size() - got, kReadChunk);
    auto n = sys::read_at(file, got, std::span<char>(buffer.data() + got, want));
    if (!n) return n.error();
    // The end came before the expected length; `got` stays short of it, so the read is not counted
    // as steady.
    if (*n == 0) break;
    got += *n;
  }
  // Cuts off the zeros that resize put where no byte was read: of 10 expected and 7 read, 7
  // remain.
  buffer.resize(got);
  auto after = sys::stamp_again(file, info.stamp);
  if (!after) return after.error();
  // Bytes that were still changing are returned too, so the caller must look at `steady` before
  // using them.
  steady = *after == info.stamp && got == info.stamp.size;
  return buffer;
}

}  // namespace

const std::error_category& file_category() {
  // Categories are equal only when they are the same object, so there must be just one. It is
  // built at the first call, which lets codes be made during static initialization.
  static const FileCategory category;
  return category;
}

std::error_code make_error_code(file_errc e) { return {static_cast<int>(e), file_category()}; }

Text describe(std::error_code error) {
  if (!error) return {};
  // These words are plain ASCII and need no conversion, unlike those of a foreign category below.
  if (error.category() == file_category()) return error.message();
  if (error.category() == std::generic_category()) return detail::errno_words(error.value());
  if (error.category() == std::system_category()) return sys::system_words(error.value());
  // Another library's category (streams, futures): its words, in English.
  return textops::utf8_to_cp936_for_display(error.message());
}

// Success also gives `other`, so the result does not tell whether there was an error.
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
  if (error.category() == std::system_category()) return sys::failure_kind_of_system(error.value());
  return FailureKind::other;
}

Text program_directory() {
  // Worked out once and kept for the whole run, even when it came out empty because the path has
  // no host form.
  static const Text directory = [] {
    auto host = sys::host_form(sys::own_program());
    return host ? detail::directory_of(*host) : Text{};
  }();
  return directory;
}

Result<Text> host_folder_of_argument(std::string_view utf8) {
  auto folder = sys::absolute_folder(utf8);
  if (!folder) return folder.error();
  // The folder is given as if a program lay in it.
  auto host = sys::host_form(sys::join(*folder, sys::native("x")));
  if (!host) return file_errc::bad_path;
  const Text directory = detail::directory_of(*host);
  // Empty when the only backslash stands first, as in \x.
  if (directory.empty()) return file_errc::bad_path;
  return directory;
}

Text display_path(std::string_view host_path) {
  auto native = sys::native_path(host_path);
  return native ? sys::shown(*native) : Text(host_path);
}

Result<Bytes> sys::read_steadily(const Handle& file, FileStamp* stamp, const FileInfo* now) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    // `now` spares a query on the first attempt only. Later ones ask afresh, as a file that has
    // changed would not match the old stamp again.
    auto info = attempt == 0 && now ? Result<FileInfo>(*now) : sys::info_of(file);
    if (!info) return info.error();
    bool steady = false;
    auto bytes = read_once(file, *info, steady);
    // Only an unsteady read is tried again; an error ends the attempts at once.
    if (!bytes) return bytes.error();
    if (steady) {
      // Set only together with the bytes it belongs to; after a failure the caller's stamp is
      // untouched.
      if (stamp) *stamp = info->stamp;
      return bytes;
    }
  }
  return file_errc::unsteady;
}

Result<Bytes> file_read_all(std::string_view path, FileStamp* stamp) {
  auto native = sys::native_path(path);
  if (!native) return native.error();
  auto file = sys::open_to_read(*native);
  if (!file) return file.error();
  return sys::read_steadily(*file, stamp);
}

WriteResult file_write_all(std::string_view path, std::string_view data) {
  const std::string_view pieces[] = {data};
  return file_write_all(path, pieces);
}

Result<bool> file_present(std::string_view path) {
  auto native = sys::native_path(path);
  if (!native) return native.error();
  return sys::exists(*native);
}

Result<FileId> file_identity(std::string_view path, bool follow_link) {
  auto native = sys::native_path(path);
  if (!native) return native.error();
  return follow_link ? sys::identity_of(*native) : sys::identity_of_entry(*native);
}

Result<std::vector<DirectoryEntry>> directory_list(std::string_view path) {
  auto native = sys::native_path(path);
  if (!native) return native.error();
  auto folder = sys::open_folder(*native);
  if (!folder) return folder.error();
  auto children = sys::children_of(*folder);
  if (!children) return children.error();
  std::vector<DirectoryEntry> entries;
  entries.reserve(children->size());
  for (sys::Child& child : *children) {
    // A name without a host form is left out without an error, so the list can be shorter than the
    // folder.
    if (auto name = sys::host_form(child.name)) entries.push_back({*std::move(name), child.folder, child.link});
  }
  return entries;
}

namespace detail {

std::uint64_t size_of(std::span<const std::string_view> pieces) {
  // Summed in 64 bits, so that where size_t is 32 bits a huge total does not wrap round and slip
  // under the size limit of a write.
  std::uint64_t n = 0;
  for (std::string_view p : pieces) n += p.size();
  return n;
}

bool same_bytes(std::string_view bytes, std::span<const std::string_view> pieces) {
  // Equal lengths also keep the loop within `bytes`: remove_prefix must not go past the end.
  if (bytes.size() != size_of(pieces)) return false;
  for (std::string_view p : pieces) {
    if (bytes.substr(0, p.size()) != p) return false;
    bytes.remove_prefix(p.size());
  }
  return true;
}

// Tests rather than a switch, because kQuotaExceeded may equal ENOSPC and two equal case labels do
// not compile.
FailureKind errno_failure_kind(int value) {
  if (value == EBUSY || value == ETXTBSY) return FailureKind::in_use;
  if (value == EACCES || value == EPERM) return FailureKind::denied;
  if (value == EROFS) return FailureKind::read_only;
  // After a failed write of the temporary, by_rename takes disk_full as leave to try in place.
  if (value == ENOSPC || value == kQuotaExceeded) return FailureKind::disk_full;
  // write_durably makes a new file on `missing` when no content is expected, so only codes that
  // mean the name is not there belong here.
  if (value == ENOENT || value == ENOTDIR) return FailureKind::missing;
  if (value == EISDIR) return FailureKind::not_a_file;
  if (value == ENOMEM) return FailureKind::no_memory;
  return FailureKind::other;
}

Text errno_words(int value) {
  Text words = sys::c_library_words(value);
  if (!words.empty()) return words;
  // The codes this program reports that a C library may not know (Windows'
  // knows only the oldest ones), in the words glibc has for them.
  struct Known {
    std::errc code;
    std::string_view words;
  };
  static constexpr Known kOwn[] = {
      {std::errc::operation_canceled, "Operation canceled"},
      {std::errc::state_not_recoverable, "State not recoverable"},
      {std::errc::too_many_symbolic_link_levels, "Too many levels of symbolic links"},
      {std::errc::not_supported, "Operation not supported"},
      {std::errc::value_too_large, "Value too large for defined data type"},
  };
  for (const Known& known : kOwn) {
    // The std::errc enumerators have the values of the errno macros, so the two compare as
    // numbers.
    if (static_cast<int>(known.code) == value) return Text(known.words);
  }
  return textops::text_join({"C library error ", std::to_string(value)});
}

Text directory_of(std::string_view path) {
  std::size_t last = std::string_view::npos;
  // Steps by whole characters, because the second byte of a double-byte character can equal a
  // backslash. C:\a\b.txt gives C:\a; a path without a backslash gives empty text.
  for (std::size_t i = 0; i < path.size(); i += textops::char_width(path, i)) {
    if (path[i] == '\\') last = i;
  }
  return last == std::string_view::npos ? Text{} : Text(path.substr(0, last));
}

// Gives the path without its leading spaces, as a view into the caller's text, or nullopt for a
// blank path or a bare drive: "  D:\" is refused, while "  D:\a" gives "D:\a".
std::optional<std::string_view> removable_path(std::string_view path) {
  const std::size_t first = path.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  path.remove_prefix(first);
  // A drive letter is one byte wide, so a wider first character is not taken for one.
  const bool one_byte_first = textops::char_width(path, 0) == 1;
  if (one_byte_first && path.size() >= 2 && path[1] == ':' && (path.size() == 2 || path.substr(2) == "\\"))
    return std::nullopt;
  return path;
}

}  // namespace detail

}  // namespace platform
