// The system calls that the file layer's algorithms need, and nothing more:
// the durable write's files (durable.h), remove_tree.cpp and processes.cpp are
// written once over these, and system_posix.cpp or system_win32.cpp (chosen
// by CMake) supplies them. Every failure is the error_code of the call that
// failed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace platform::sys {

// Paths and names as the system spells them: UTF-8 bytes on POSIX systems,
// UTF-16 on Windows.
#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
using NativeString = std::basic_string<NativeChar>;
using NativeView = std::basic_string_view<NativeChar>;

// ASCII text as a native string.
[[nodiscard]] NativeString native(std::string_view ascii);
// The native form of a host path (code page 936, backslashes), absolute.
[[nodiscard]] Result<NativeString> native_path(std::string_view host_path);
// The host form of a native name or path; nullopt when it has none.
[[nodiscard]] std::optional<Text> host_form(NativeView native);
// A native name or path as a user reads it, in code page 936 (a character
// code page 936 has no form for shows as <U+XXXX>), in the platform's own
// path form.
[[nodiscard]] Text shown(NativeView native);
// The native name as UTF-8 (what a backup records of the file it guards).
[[nodiscard]] std::string utf8_of(NativeView native);
// `folder` + the separator + `name`.
[[nodiscard]] NativeString join(NativeView folder, NativeView name);
// Everything before the last separator, and what follows it.
[[nodiscard]] std::pair<NativeString, NativeString> split_last(NativeView path);

// An open file or folder: a descriptor or a HANDLE, closed when it goes.
class Handle {
 public:
  using Raw = std::intptr_t;
  static constexpr Raw kNone = -1;
  Handle() = default;
  explicit Handle(Raw raw) : raw_(raw) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : raw_(other.raw_) { other.raw_ = kNone; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      raw_ = other.raw_;
      other.raw_ = kNone;
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  [[nodiscard]] Raw get() const { return raw_; }
  [[nodiscard]] bool valid() const { return raw_ != kNone; }
  void reset();
  // Closes now and says whether the close itself succeeded.
  std::error_code close();

 private:
  Raw raw_ = kNone;
};

// A folder held open, with its path: the POSIX calls work relative to the
// descriptor, the Windows ones by the path (the folder's final path, as the
// system resolves it), the held handle keeping the folder from being renamed
// or replaced meanwhile.
struct Folder {
  Handle handle;
  NativeString path;
};

// What is known of an open file.
struct FileInfo {
  FileStamp stamp;  // its identity, size and times
  std::uint64_t links = 1;
  bool regular = false;
  bool folder = false;
  bool read_only = false;  // marked so (Windows' attribute)
};
[[nodiscard]] Result<FileInfo> info_of(const Handle& file);
// The stamp of a file held open since `before` was taken of it: its size and
// times now, and its identity, which an open handle cannot change (under Wine
// asking it again costs a round trip to the mount manager).
[[nodiscard]] Result<FileStamp> stamp_again(const Handle& file, const FileStamp& before);
// The whole content of the open regular file, read again (a few times) when it
// changes under the read; file_errc::unsteady when it does not settle. `now`,
// when given, is what info_of gave of the file a moment ago (nothing was done
// to it since), for the first read. Written once, over read_at (files.cpp).
[[nodiscard]] Result<Bytes> read_steadily(const Handle& file, FileStamp* stamp, const FileInfo* now = nullptr);

// ---- Whole files

// Opens an existing regular file by path for reading, while other programs
// may go on reading and writing it. Never blocks on a FIFO or a device.
[[nodiscard]] Result<Handle> open_to_read(NativeView path);
// Reads up to `into.size()` bytes from `offset`; 0 at the end of the file.
[[nodiscard]] Result<std::size_t> read_at(const Handle& file, std::uint64_t offset, std::span<char> into);
// How many read_at calls on one open file go on side by side to any gain:
// Windows makes the reads of a handle opened for synchronous use wait for
// each other.
#ifdef _WIN32
inline constexpr unsigned kReadsSideBySide = 1;
#else
inline constexpr unsigned kReadsSideBySide = 4;
#endif
// Writes all of `pieces` one after the other from `offset`.
[[nodiscard]] std::error_code write_at(const Handle& file, std::uint64_t offset,
                                       std::span<const std::string_view> pieces);
[[nodiscard]] std::error_code set_size(const Handle& file, std::uint64_t size);
// To the disk, past every cache.
[[nodiscard]] std::error_code flush(const Handle& file);
// The names of a folder's entries, to the disk (no-op where the system keeps
// them with the entries' own flush).
[[nodiscard]] std::error_code flush_folder(const Folder& folder);
// Claims the room for a file growing from `from` to `to` bytes without
// changing its content or size, so that a full disk is found before a byte is
// overwritten. Only a certain lack of room is an error.
[[nodiscard]] std::error_code reserve(const Handle& file, std::uint64_t from, std::uint64_t to);

// ---- The durable write's file

// The file a host path finally names: links followed to their target (which
// need not exist yet), its folder held.
struct Target {
  Folder folder;
  NativeString name;  // in the folder
  NativeString path;  // the folder's path, the separator and the name
};
[[nodiscard]] Result<Target> locate(std::string_view host_path);
// The target `name` in the same folder as `target`, the folder held anew
// (not looked up again by its path where the system allows).
[[nodiscard]] Result<Target> beside(const Target& target, NativeView name);

enum class Purpose {
  lock,  // for the writers' lock: others may go on reading and writing
  hold,  // for a write: others may read, and on Windows nobody may write until it is closed
};
// Opens the existing file of `target` as itself (a link at its name is not
// followed). not_a_regular_file for anything else standing there.
[[nodiscard]] Result<Handle> open_target(const Target& target, Purpose purpose);
// A handle that writes the file held as `held`, opened for `purpose`
// (checked to be that file).
[[nodiscard]] Result<Handle> writer_for(const Target& target, const Handle& held, Purpose purpose);
// The identity of what the target's name names now (not following a link).
[[nodiscard]] Result<FileId> identity_of_name(const Target& target);

enum class LockMode { shared, exclusive };
// Takes the writers' lock of the open file without waiting: false when
// another copy of this program holds it in a mode that excludes `mode`.
[[nodiscard]] Result<bool> try_lock(const Handle& file, LockMode mode);

// Whether this user may replace the file: a file they could not open for
// writing is not replaced behind its back by a rename either.
[[nodiscard]] std::error_code check_writable(const Target& target, const FileInfo& info);

// Creates a new file `name` in `folder`, never opening an existing one;
// `owner_only`: readable by its owner only (until keep_metadata).
[[nodiscard]] Result<Handle> create_new(const Folder& folder, NativeView name, bool owner_only);
// Creates a new file `name` in `folder` as create_new does, for a file of this
// program's own that belongs with `like` (null: with none): it takes as much
// of `like`'s owner, group and mode (POSIX: the access ACL too) or access
// list (Windows) as this user may give it, and is never more open than
// `like` at any moment; without `like`, POSIX gives it to its owner alone. An
// error (and no file) when it could not be kept from being more open.
[[nodiscard]] Result<Handle> create_own(const Folder& folder, NativeView name, const Handle* like);
// Gives the new file `fresh` the owner, group, extended attributes and mode of
// `old`. An error when any of them cannot be kept: the caller then rewrites
// the old file in place instead.
[[nodiscard]] std::error_code keep_metadata(const Handle& fresh, const Handle& old, const FileInfo& old_info);
// Renames `temporary` (in the target's folder, open as `fresh`) over the
// target. On Windows both handles are closed first: the system cannot replace
// an open file, nor with an open one.
[[nodiscard]] std::error_code replace(const Target& target, NativeView temporary, Handle& fresh, Handle& held);
// Renames `temporary` (open as `fresh`, closed first on Windows) to the
// target's name, which must not exist.
[[nodiscard]] std::error_code rename_new(const Target& target, NativeView temporary, Handle& fresh);
[[nodiscard]] std::error_code remove_file(const Folder& folder, NativeView name);
// The names of the entries of a folder, "." and ".." left out.
[[nodiscard]] Result<std::vector<NativeString>> names_in(const Folder& folder);
// Opens the regular file `name` in `folder` for reading, as itself.
[[nodiscard]] Result<Handle> open_in(const Folder& folder, NativeView name);
// The user's own folder for backups that the file's folder cannot take
// ($XDG_STATE_HOME/tarnwick/backups, %LOCALAPPDATA%\Tarnwick\backups), made
// (owner only) when `create` is set.
[[nodiscard]] Result<Folder> state_folder(bool create);
// The time now, in the units of FileStamp's times.
[[nodiscard]] std::int64_t now();
// FileStamp time units per second.
[[nodiscard]] std::int64_t stamp_ticks_per_second();

// ---- Folders, for the purge and sizes

// One entry of a folder, as its listing gives it.
struct Child {
  NativeString name;
  bool folder = false;  // a folder, not a link to one
  bool link = false;
  std::optional<std::uint64_t> size;  // when the listing gives it
};
[[nodiscard]] Result<std::vector<Child>> children_of(const Folder& folder);

// The file systems mounted on the machine, as far as this process can tell
// them apart (under Wine, the Unix mounts that Windows calls shows as plain
// folders); loaded once for a walk.
class Mounts {
 public:
  Mounts();
  ~Mounts();
  Mounts(const Mounts&) = delete;
  Mounts& operator=(const Mounts&) = delete;
  // The file system the folder lies on: equal for two folders on one.
  [[nodiscard]] std::uint64_t of(const Folder& folder, const FileId& id) const;

 private:
  std::vector<FileId> points_;  // folders that Windows shows plainly although a file system is mounted there
};

// A folder inside another, opened as itself.
struct OpenedFolder {
  Folder folder;
  FileId id;
};
// The folder `name` in `parent`. ENOTDIR or ELOOP (generic category) when
// something else stands there now, a link included; resolves_elsewhere when
// the system would take the name somewhere else.
[[nodiscard]] Result<OpenedFolder> open_child_folder(const Folder& parent, NativeView name);
// The folder above `current`, found without its path being looked up again
// where the system allows, and checked to be `expected`: file_errc::moved when
// it is not.
[[nodiscard]] Result<OpenedFolder> open_parent(const Folder& current, const FileId& expected);
// What stands at `name` in `parent`, not following a link: a folder, a link
// to a folder, or something else; ENOENT when nothing.
enum class Kind { folder, link_to_folder, other };
[[nodiscard]] Result<Kind> kind_of(const Folder& parent, NativeView name);
// Deletes the entry `name` of `parent` that is not a folder (a link as
// itself, never what it names); gives the bytes it took when it was a
// regular file. EISDIR or ERROR_DIRECTORY... when a folder stands there now.
[[nodiscard]] Result<std::uint64_t> delete_child(const Folder& parent, const Child& child);
// Removes the emptied folder `child`, named `name` in `parent`.
[[nodiscard]] std::error_code remove_child_folder(const Folder& parent, OpenedFolder& child, NativeView name);
// What delete_child and remove_child_folder would meet now, asked without
// deleting or changing anything and without opening anything for writing:
// the error each would fail with, or (may_delete) the bytes the entry takes.
// Only what the system can tell beforehand: that the folder may be written
// and the entry deleted, not a change another program makes meanwhile.
[[nodiscard]] Result<std::uint64_t> may_delete(const Folder& parent, const Child& child);
[[nodiscard]] std::error_code may_remove_folder(const Folder& parent, OpenedFolder& child, NativeView name);
// The size of a regular file among the entries of `parent` (0 for anything else).
[[nodiscard]] std::uint64_t size_of_child(const Folder& parent, const Child& child);
// Opens the folder that holds `path` and gives the last component's name.
[[nodiscard]] Result<std::pair<Folder, NativeString>> open_holder(NativeView path);
// Opens a folder by its path (links on the way followed).
[[nodiscard]] Result<Folder> open_folder(NativeView path);

// ---- Names

// Whether an entry of that name exists (a link counts as itself).
[[nodiscard]] Result<bool> exists(NativeView path);
// The absolute path of a folder named by the user (UTF-8, absolute or
// relative to the working folder); ENOTDIR for anything but a folder.
[[nodiscard]] Result<NativeString> absolute_folder(std::string_view utf8);
// The identity of the object a path names: through links, or of the entry itself.
[[nodiscard]] Result<FileId> identity_of(NativeView path);
[[nodiscard]] Result<FileId> identity_of_entry(NativeView path);
// What a value of the platform's own error category means to the user.
[[nodiscard]] FailureKind failure_kind_of_system(int value);
// The system's own words for a value of the platform's error category, and
// the C library's for an errno value, as code page 936 text without a line
// end; empty where the system has none (it calls the code unknown).
[[nodiscard]] Text system_words(int value);
[[nodiscard]] Text c_library_words(int value);

// ---- Processes, for the running-terminal check

// The executable files of the running processes, this one's aside, each as the
// absolute native path the system gives for it (for a Wine process seen from
// Linux, the program it runs, mapped to its Unix path).
[[nodiscard]] std::vector<NativeString> running_programs();
// This process's own executable file.
[[nodiscard]] NativeString own_program();
// The name of the user this process runs as, and of the machine; empty when
// the system does not tell.
[[nodiscard]] NativeString user_name();
[[nodiscard]] NativeString machine_name();

}  // namespace platform::sys
