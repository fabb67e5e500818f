// Whole-file access for paths in the host's form: code page 936 text with
// backslash separators, built as program_directory() + "\relative\path". Each
// operation opens, uses and closes what it needs within the one call and
// returns why it failed, from the call that failed.
//
// The durable write
// =================
// file_write_all replaces the whole of a file that another program (the host
// terminal) and other copies of this program may also read and write. It
// promises three things: a crash or a kill at any moment leaves the old bytes
// or the new ones (or, after an in-place rewrite, a state the next start puts
// back); nothing that another program wrote since the caller last read the
// file is overwritten; the file keeps its mode, owner, group, extended
// attributes (ACLs among them) and hard links.
//
// The calling sequence, each step named by the Step a failure there reports:
//  1. open: the name is followed through links to the file that finally
//     holds the bytes (the link stays), and that file's folder is opened.
//  2. lock: the file is opened and the writers' lock taken, an advisory lock
//     that only copies of this program take (on Windows the file is held open
//     without write sharing as well, so that no program writes it until the
//     replace). Another copy that holds it is waited for, up to
//     LockWait::wait (then file_errc::busy), or until LockWait::stop is
//     requested (then operation_canceled, nothing changed): every call that
//     takes the lock waits so, reads and appends among them. The lock belongs
//     to the file, not its name: after the wait the name must still name the
//     locked file, or the new one is opened and locked instead. Windows'
//     replace (and Wine's) takes the name away for a moment, and may hold the
//     new file for a moment after it has the name: both are waited out the
//     same way, so that no copy finds the file missing or in use because
//     another one replaced it. A file counts as missing only when neither its
//     name nor another copy's new file beside it is there.
//  3. recover: under that lock, whatever a killed write left is put in order
//     as file_recover does (below).
//  4. compare: with `expected`, the file must hold exactly the expected bytes
//     (file_errc::changed, or ENOENT when it is gone). This first look may
//     trust equal stamps; the last one (below) never does.
//  5. The new bytes are written one of two ways:
//     a. create, write, flush: a new file beside the old one ("." + name +
//        ".tarnwick-" + 12 hex digits), given the old one's owner, group,
//        attributes and mode, written and flushed to the disk; then compare
//        again, byte for byte, right before replace: the new file is renamed
//        over the old, and the folder flushed, so that the new name survives a
//        power cut too.
//     b. rewrite, where (a) would lose the owner, group, an attribute or a hard
//        link, or cannot make the new file (no permission in the folder, a
//        full disk): first a backup of the write, beside the file ("." + name +
//        ".tarnwick-backup") or else in the user's state folder, written and
//        flushed. It records the file's name, the length and a hash of the
//        old bytes and of the new ones, and then both, so that a later start
//        can tell exactly what state the file is in. Then compare again, byte
//        for byte, and rewrite the file from its start, cut it to length and
//        flush it; only then does the backup go. A failure while rewriting
//        puts the old bytes back at once.
//  6. The lock is released.
//
// Recovery (file_recover, at the start of every read that the caller guards
// and of every write), under the writers' lock, held alone:
//  - temporaries that killed writes of the file, or of its companions (below),
//    left beside it are removed (no other copy is writing one: writers make
//    them under the lock);
//  - a backup is acted on only when it is whole (its hashes match what it
//    holds), names this file, and is no larger than a document can be; a
//    file by that name that is not one is left alone and ignored. Then:
//    * the file holds the new bytes: that write was done; the backup goes;
//    * the file holds the old bytes: nothing was written; the backup goes;
//    * the file holds a torn mix of the two (every byte the old or the new
//      one at its place, or a zero where the file was growing, and a length
//      between theirs): the old bytes are put back and flushed; then the
//      backup goes;
//    * anything else: another program has written the file since; it is
//      left exactly as it is, and the stale backup goes.
//  Recovery never writes anything but the old bytes of a torn write.
//
// Companions
// ==========
// A file that this program keeps beside another, named after it with
// ".tarnwick-" and a word of lower-case letters (the copy of the document
// "Market.xml.tarnwick-original", its log "Market.xml.tarnwick-log"), is that
// file's companion. Every write that makes a new file beside a companion
// (file_create_new, and file_write_all of it) first takes the writers' lock of
// the file it belongs with, shared, and holds it until that new file is
// renamed or removed; when that file is missing, there is no lock to take, and
// no recovery of it to keep out. So the file's recovery, which holds its lock
// alone, may remove what killed writes of its companions left, and never the
// new file of one under way. An append makes no new file beside one. Any
// other file this program writes (the start script, a log named elsewhere)
// has what its killed writes left removed by its own recovery, at its next
// guarded read or write. A companion's own recovery removes its temporaries
// under its own lock; a create of it that is under way then fails at the
// rename and says the file exists, which is true.
//
// Errors: every failure names its Step and keeps the system's reason.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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

// The folder holding the running executable as UTF-8, whatever its name (for
// naming a folder that has no host form, and for starting a program beside
// this one); empty when it cannot be determined.
[[nodiscard]] std::string program_folder_utf8();
// The current folder as UTF-8, whatever its name; "." when it cannot be told.
[[nodiscard]] std::string current_folder_utf8();

// The host form of a folder named on the command line or picked in a dialog
// (UTF-8, absolute or relative to the working directory), as
// program_directory() gives its own: absolute, without a trailing separator.
// ENOENT or not_a_directory when it names no folder; file_errc::bad_path when
// its name has no host form (a character code page 936 cannot write).
[[nodiscard]] Result<Text> host_folder_of_argument(std::string_view utf8);

// A host path as this platform writes paths to its users: "/" separators on
// POSIX systems, the path itself (without any "\\?\" prefix) on Windows.
// Code page 936 text, like the path.
[[nodiscard]] Text display_path(std::string_view host_path);

// What the file system says of one version of a file: which file it is, its
// size and its change times. Unequal stamps mean the file changed; equal
// stamps do not prove it did not (a write within one tick of a coarse clock
// keeps them), so the last look before a write compares the bytes.
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The whole content of a regular file, read while other programs may keep it
// open for reading and writing (the widest sharing Windows allows); a file
// that changes while it is read is read again, a few times, and then refused
// (file_errc::unsteady) rather than returned torn. An empty file gives the
// empty buffer; a failure gives its reason: ENOENT for a missing file, EACCES,
// a sharing violation, a read error, file_errc::not_a_regular_file for
// anything but a regular file (a FIFO or a device is refused without ever
// blocking on it), file_errc::too_large over 2^31 - 1 bytes or more than the
// memory available, file_errc::bad_path for a path that names nothing here.
// `stamp`, when given, receives the stamp of the version read.
[[nodiscard]] Result<Bytes> file_read_all(std::string_view path, FileStamp* stamp = nullptr);

// Where a durable write or a recovery failed (see the protocol above).
enum class Step { none, open, lock, recover, compare, create, write, flush, replace, rewrite };

// How long to wait for another copy of this program that holds the writers'
// lock of a file, before a read or write that needs the lock gives up; and
// what ends the wait sooner. The lock is always tried once: a stop requested
// before or during the wait ends the call as soon as it finds the lock held
// (or the file's name away for a moment), with std::errc::operation_canceled
// and Step::lock, having changed nothing.
struct LockWait {
  LockWait() = default;
  explicit LockWait(std::chrono::milliseconds for_how_long, std::stop_token stopped_by = {})
      : wait(for_how_long), stop(std::move(stopped_by)) {}
  std::chrono::milliseconds wait{2000};
  std::stop_token stop{};
};

// What a killed write left behind, and what recovery made of it.
enum class Recovery {
  nothing,    // no backup of a write was there
  completed,  // the write had completed; its backup went
  untouched,  // the write had not begun on the file; its backup went
  undone,     // the write was torn: the old bytes are back
  stale,      // the file has been written by another program since; left as it is
};

// A read of a file that this program writes durably: under the writers' lock
// (shared with other readers), after recovery.
struct GuardedRead {
  Bytes bytes;
  FileStamp stamp;
  Recovery recovery = Recovery::nothing;
};

// file_read_all under the writers' lock, after the recovery described above.
// A reader that may not lock (no permission to open the file) reads without
// the lock when there is nothing to recover. The error of a recovery that is
// needed and fails is returned with Step::recover in `failed_step`.
[[nodiscard]] Result<GuardedRead> file_read_guarded(std::string_view path, LockWait wait = {},
                                                    Step* failed_step = nullptr);

// Puts in order what killed writes of the file left (see Recovery above), under
// the writers' lock. ENOENT when the file does not exist (and there is nothing
// a recovery could do).
[[nodiscard]] Result<Recovery> file_recover(std::string_view path, LockWait wait = {});

// The content the caller last saw in the file, for a write that must not
// overwrite what another program wrote meanwhile.
struct ExpectedContent {
  std::span<const std::string_view> pieces;  // the bytes, one piece after the other
  std::optional<FileStamp> stamp;            // the stamp they were read or written with
};

struct WriteResult {
  Step step = Step::none;  // the step that failed; none when the write succeeded
  std::error_code error;   // and why; empty when the write succeeded
  [[nodiscard]] bool ok() const { return !error; }
  // Whether the write failed for that reason (at whatever step).
  friend bool operator==(const WriteResult& result, std::error_code error) { return result.error == error; }
};

// Replaces the whole file with the concatenation of `pieces`, by the protocol
// above. With `expected`, nothing is written unless the file still holds
// exactly those bytes. Errors: ENOENT for a missing folder (nothing is
// created), EACCES (a read-only file is never replaced), ENOSPC,
// not_a_regular_file, changed, busy, and whatever the failing system call
// said. `written`, when given, receives the stamp of the new version.
[[nodiscard]] WriteResult file_write_all(std::string_view path, std::span<const std::string_view> pieces,
                                         const ExpectedContent* expected = nullptr, FileStamp* written = nullptr,
                                         LockWait wait = {});
[[nodiscard]] WriteResult file_write_all(std::string_view path, std::string_view data);

// Writes a file that must not exist yet, durably: a new file beside it,
// written and flushed, then given the name, which never replaces a file that
// stands there by then (std::errc::file_exists, and nothing is changed). A
// link at the name is never followed (file_errc::resolves_elsewhere).
// `like`, when given, is the host path of the file this one belongs with (the
// document that a copy is of): the new file takes its owner, group and mode,
// its access ACL among them (POSIX), or its access list (Windows), as far as
// this user may give them, and is never more open than it: a user who may
// not give the file away keeps it, with the group where they may give that,
// and without the group's permissions where not. When `like` cannot be
// opened, the new file is its owner's alone (POSIX). Without `like`, the new
// file is made as a plain create makes one.
// A companion (see Recovery above) is made under its file's writers' lock,
// held shared: waited for as LockWait says.
[[nodiscard]] WriteResult file_create_new(std::string_view path, std::string_view data,
                                          std::optional<std::string_view> like = std::nullopt, LockWait wait = {});

// What file_write_all would need of the file, tried without writing a byte:
// its folder there, the writers' lock obtainable within `wait` (busy), the
// file openable for writing as a write holds it (a sharing violation, EACCES,
// a read-only attribute or medium). A file that does not exist passes when its
// folder does: the write would make it.
[[nodiscard]] WriteResult file_write_check(std::string_view path, LockWait wait = {});

// Appends `data` at the end of a file made for records (a log), creating it
// when it is missing, under the writers' lock, so that the records of copies
// of this program running at once never overlap and a file_write_all of the
// same file (to shorten it) never loses one. Not flushed to the disk: a crash
// may lose the last records, or leave the last one cut; `data` then begins
// a line of its own (a "\n" is written first when the file's last byte is
// not one). A link at the name is
// never followed (file_errc::resolves_elsewhere). Gives the file's size after
// the append. A file it makes takes what it may of `like`'s access, as
// file_create_new's does.
[[nodiscard]] Result<std::uint64_t> file_append(std::string_view path, std::string_view data, LockWait wait = {},
                                                std::optional<std::string_view> like = std::nullopt);

// Whether an entry of that name exists, file or directory (a link counts as
// itself). An error only when the lookup itself failed for another reason
// (EACCES on a folder of the path, among others).
[[nodiscard]] Result<bool> file_present(std::string_view path);
// The same, but a file that another copy of this program is replacing at
// this moment (Windows' replace takes the name away for a moment, while the
// new file waits beside it) counts as present.
[[nodiscard]] Result<bool> file_present_or_replaced(std::string_view path);

// Which file or folder a name stands for: the same two numbers for every name
// of one object (links, other letter case on a file system that ignores it,
// bind mounts), different ones for different objects.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};
// `follow_link`: the identity of what a link names rather than of the link.
[[nodiscard]] Result<FileId> file_identity(std::string_view path, bool follow_link = true);

// One entry of a folder: its name in host form, and what it is (not looking
// through links).
struct DirectoryEntry {
  Text name;
  bool folder = false;
  bool link = false;
};
// The entries of a folder, "." and ".." left out, in the order the system
// gives them; an entry whose name has no host form is left out. ENOENT,
// not_a_directory, EACCES.
[[nodiscard]] Result<std::vector<DirectoryEntry>> directory_list(std::string_view path);

// What directory_remove did.
struct RemoveOutcome {
  bool existed = false;          // there was an entry of that name
  bool gone = false;             // the named directory (or link) is gone at the end
  std::uint64_t removed = 0;     // entries deleted, folders among them
  std::uint64_t folders = 0;     // of those, folders (the named one included)
  std::uint64_t left = 0;        // entries that stay (their folders are not counted again)
  std::uint64_t bytes = 0;       // the sizes of the regular files deleted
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
// counted as one entry left); a missing one gives existed false and its
// reason (ENOENT, or EACCES when its folder cannot be searched, which is a
// failure, not an absence). `stop` ends the walk early: what is removed stays
// removed, and the rest is left.
[[nodiscard]] RemoveOutcome directory_remove(std::string_view path, const RemoveProgress& progress = {},
                                             std::stop_token stop = {});

// What directory_remove(path) would do now, found by the same walk with
// nothing removed or changed: the same decisions, the same counts (removed,
// folders, bytes, gone, existed) and every entry it would leave, the first
// named with the reason the purge would give. `stop` as directory_remove.
// Each entry is asked of the system as the purge's deletion would meet it
// (the folder's permissions and marks, the entry's flags, on Windows its
// access list, sharing and read-only attribute), nothing opened for writing.
// What the system cannot tell beforehand stays untold: an entry that another
// program changes or opens between the trial and the purge, or one that is
// open elsewhere with delete sharing (Windows deletes it only when that
// program lets go, so its folder would then stay).
[[nodiscard]] RemoveOutcome directory_remove_trial(std::string_view path, std::stop_token stop = {});

// How much lies in a directory and below it, not following links and not
// entering other mounted file systems. A folder that cannot be opened or
// listed (no permission, held by another program) counts nothing of what it
// holds and is counted as unreadable: the size is then only a floor.
struct TreeSize {
  std::uint64_t bytes = 0;       // of the regular files
  std::uint64_t files = 0;       // entries that are not folders, links among them
  std::uint64_t folders = 0;     // below it, itself not counted
  std::uint64_t unreadable = 0;  // folders (itself among them) whose entries could not be read
  [[nodiscard]] bool partial() const { return unreadable > 0; }
};
// ENOENT when there is no such directory, not_a_directory when the path names
// something else; operation_canceled when `stop` ended the walk early (what it
// had counted is no size of the tree).
[[nodiscard]] Result<TreeSize> directory_size(std::string_view path, const std::stop_token& stop = {});

// What a failure means to the user, whatever the platform's code for it.
enum class FailureKind {
  in_use,      // another program holds the file (or another copy of this one writes it)
  denied,      // no permission
  read_only,   // a read-only file (its attribute) or medium
  disk_full,   // no space left, or over the user's quota
  missing,     // the file or a folder on its path does not exist
  not_a_file,  // something that is not a regular file stands in its place
  no_memory,   // not enough memory
  other,
};
// Checks the category of `error` before its value.
[[nodiscard]] FailureKind failure_kind(std::error_code error);

// What `error` says, in words a user can read, as code page 936 text on one
// line: for a code of the platform's own category, the system's own text (on
// Windows in the user's display language, what code page 936 cannot write
// shown as "?"), else ours, naming the code ("Windows error 12345"); for a C
// library (generic) code, the C library's words (in the locale's language on
// Linux), else ours ("C library error 140"); for file_errc, its own words.
// Never "Unknown error". The empty text for no error.
[[nodiscard]] Text describe(std::error_code error);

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
// failure_kind of an errno value, on every platform.
[[nodiscard]] FailureKind errno_failure_kind(int value);
// describe of an errno value, on every platform.
[[nodiscard]] Text errno_words(int value);
// How often a removal reports its progress, in entries.
inline constexpr std::uint64_t kProgressEvery = 2048;
}  // namespace detail

}  // namespace platform
