// Whole-file access for paths in the host's form: code page 936 text with
// backslash separators, built as program_directory() + "\relative\path". Each
// operation opens, uses and closes what it needs within the one call and
// returns why it failed, from the call that failed.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <stop_token>
#include <string_view>
#include <system_error>

#include "platform/result.h"
#include "textops/text.h"

namespace platform {

using textops::Bytes;
using textops::Text;

// The directory that holds the running executable, without a trailing
// backslash, determined on the first call and copied on every later one. The
// empty text when it cannot be determined or cannot be written in code page
// 936; callers must then open nothing (an empty path opens nothing).
[[nodiscard]] Text program_directory();

// What the file system says of one version of a file: which file it is, its
// size and its change times. Two equal stamps mean the content cannot have
// changed in between (the change time moves with every write and cannot be set
// back); unequal stamps mean nothing either way, so compare the bytes then.
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The whole content of a regular file. An empty file gives the empty buffer;
// a failure gives its reason: ENOENT for a missing file, EACCES, a read error,
// file_errc::not_a_regular_file for anything but a regular file (a FIFO or a
// device is refused without ever blocking on it), file_errc::too_large over
// 2^31 - 1 bytes, file_errc::bad_path for a path that names nothing here.
// `stamp`, when given, receives the stamp of the version read.
[[nodiscard]] Result<Bytes> file_read_all(std::string_view path, FileStamp* stamp = nullptr);

// The content the caller last saw in the file, for a write that must not
// overwrite what another program wrote meanwhile.
struct ExpectedContent {
  std::span<const std::string_view> pieces;  // the bytes, one piece after the other
  std::optional<FileStamp> stamp;            // when it still matches, the bytes need no comparing
};

// Replaces the whole file with the concatenation of `pieces`. A link is
// written through: the link stays and the file it names gets the bytes. The
// file keeps its mode, owner, group, extended attributes (ACLs among them) and
// hard links, and a failure at any point leaves it exactly as it was:
// - normally the bytes go to a new file beside it, flushed and renamed over it;
// - where that would lose the owner, group, an attribute or a hard link, or no
//   new file can be made beside it (no permission in the folder, a full disk),
//   the file is rewritten in place, after a durable copy of the old bytes is
//   made (beside it, or in the user's own state folder); the copy goes once the
//   new bytes are durable, and file_recover puts it back after a crash.
// With `expected`, nothing is written unless the file still holds exactly
// those bytes: file_errc::changed, or ENOENT when it is gone. Another copy of
// this program writing the same file is waited for, briefly (file_errc::busy).
// Errors: ENOENT for a missing folder (nothing is created), EACCES, ENOSPC,
// not_a_regular_file, and whatever the writing system call said. `written`,
// when given, receives the stamp of the new version.
[[nodiscard]] std::error_code file_write_all(std::string_view path, std::span<const std::string_view> pieces,
                                             const ExpectedContent* expected = nullptr, FileStamp* written = nullptr);
[[nodiscard]] std::error_code file_write_all(std::string_view path, std::string_view data);

// Completes what a write killed during an in-place rewrite left behind: when
// a durable copy of the file's old bytes exists, the file gets them back and
// the copy goes. True when a copy was put back; an error when one exists but
// could not be put back (it stays, for the next try).
[[nodiscard]] Result<bool> file_recover(std::string_view path);

// Whether an entry of that name exists, file or directory (a link counts as
// itself). An error only when the lookup itself failed for another reason.
[[nodiscard]] Result<bool> file_present(std::string_view path);

// What directory_remove did.
struct RemoveOutcome {
  bool existed = false;          // there was an entry of that name
  bool gone = false;             // the named directory (or link) is gone at the end
  std::uint64_t removed = 0;     // entries deleted, folders among them
  std::uint64_t left = 0;        // entries that stay (their folders are not counted again)
  Text first_left;               // host path of the first entry that stays
  std::error_code first_reason;  // and why it stays
};

// Called with the number of entries removed so far, every few thousand entries.
using RemoveProgress = std::function<void(std::uint64_t removed)>;

// Removes the directory and everything in it, except entries whose names begin
// with "." (which then keep the directory too). Leading spaces of the path are
// skipped; a bare drive ("C:" or "C:\"), "." and ".." are refused
// (file_errc::refused_path). Nothing outside the directory is ever touched:
// - links inside are removed as links, never descended; when the path itself
//   names a link to a directory, only the link goes;
// - a directory on which another file system is mounted stays with everything
//   in it (file_errc::mount_point);
// - folders are opened relative to the folder holding them and checked to be
//   the ones listed, so a folder swapped for a link or moved away meanwhile is
//   never followed.
// The walk holds a bounded number of descriptors and bounded stack however deep
// the tree. A path that names no directory removes nothing (not_a_directory,
// counted as one entry left). `stop` ends the walk early: what is removed stays
// removed, and the rest is left.
[[nodiscard]] RemoveOutcome directory_remove(std::string_view path, const RemoveProgress& progress = {},
                                             std::stop_token stop = {});

// What a failure means to the user, whatever the platform's code for it.
enum class FailureKind {
  in_use,      // another program holds the file (or another copy of this one writes it)
  denied,      // no permission, or a read-only file or medium
  disk_full,   // no space left, or over the user's quota
  missing,     // the file or a folder on its path does not exist
  not_a_file,  // something that is not a regular file stands in its place
  other,
};
[[nodiscard]] FailureKind failure_kind(std::error_code error);

// The host form of a folder named on the command line (UTF-8, absolute or
// relative to the working directory), as program_directory() gives its own:
// absolute, without a trailing separator. ENOENT or not_a_directory when it
// names no folder; file_errc::bad_path when its name has no host form.
[[nodiscard]] Result<Text> host_folder_of_argument(std::string_view utf8);

// The total size in bytes of the regular files in the directory and below
// it, not following links and not entering other mounted file systems
// (entries that cannot be looked at count nothing). ENOENT when there is no
// such directory, not_a_directory when the path names something else.
[[nodiscard]] Result<std::uint64_t> directory_size(std::string_view path);

// Shared by the backends.
namespace detail {
// Everything before the last backslash that is not the second byte of a
// double-byte character; the empty text when there is none.
[[nodiscard]] Text directory_of(std::string_view path);
// The path after its leading spaces, or nullopt for a path that directory_remove
// must refuse: empty, or a bare drive letter with colon and at most one backslash.
[[nodiscard]] std::optional<std::string_view> removable_path(std::string_view path);
// The length of pieces one after the other, and whether `bytes` are they.
[[nodiscard]] std::uint64_t size_of(std::span<const std::string_view> pieces);
[[nodiscard]] bool same_bytes(std::string_view bytes, std::span<const std::string_view> pieces);
// failure_kind of an errno value; the backends add the platform's own codes.
[[nodiscard]] FailureKind errno_failure_kind(int value);
[[nodiscard]] FailureKind system_failure_kind(int value);
// How often a removal reports its progress, in entries.
inline constexpr std::uint64_t kProgressEvery = 2048;
// The durable copy of the old bytes that an in-place rewrite makes: a header
// naming the file and the length, then the bytes. nullopt when `copy` is not a
// whole copy (a write killed while making it), which means the file itself was
// never touched.
[[nodiscard]] std::string backup_header(std::string_view native_target, std::uint64_t length);
[[nodiscard]] std::optional<std::string_view> backup_content(std::string_view copy, std::string_view native_target);
// The name that a copy of the old bytes of the file at `path` records, as the
// backend spells it (through any links).
[[nodiscard]] Result<std::string> backup_target(std::string_view path);
// The name, in the user's state folder, of the copy for `native_target`.
[[nodiscard]] std::string backup_file_name(std::string_view native_target);
}  // namespace detail

}  // namespace platform
