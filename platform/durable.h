// What the parts of the durable write share, inside the file layer only: the
// names it gives beside a file, the comparison of an open file with bytes in
// memory, the writers' lock, the backup of an in-place rewrite, recovery and
// the write by rename (files.h documents the protocol they make up together).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/write_points.h"

namespace platform::durable {

using sys::Handle;
using sys::NativeString;
using sys::Target;

inline constexpr std::uint64_t kLargestDocument = INT32_MAX;
// On the stack: a comparison cannot run out of memory after the point where
// a write has taken effect (a large file's ranges are compared by threads
// when they can be had, else one after another by the caller).
inline constexpr std::size_t kCompareChunk = 64 * 1024;

inline WriteResult failed(Step step, std::error_code error) { return {step, error}; }

inline bool is_missing(std::error_code error) { return failure_kind(error) == FailureKind::missing; }

inline FileId id_of(const FileStamp& stamp) { return {stamp.volume, stamp.index}; }

// ---- Names beside the file (durable_write.cpp)

[[nodiscard]] NativeString temporary_prefix(const NativeString& name);
[[nodiscard]] NativeString backup_name(const NativeString& name);
// Whether `entry` is the prefix and 12 lower-case hex digits: a temporary
// that a write of the file makes beside it.
[[nodiscard]] bool is_temporary(const NativeString& entry, const NativeString& prefix);
[[nodiscard]] NativeString temporary_name(const NativeString& name);
// The name of the file that `name` is a companion of (files.h): `name`
// without its ".tarnwick-" and word; nullopt for a name that is none.
[[nodiscard]] std::optional<NativeString> main_of(const NativeString& name);
// Whether `entry` is a temporary of a companion of the file `name`.
[[nodiscard]] bool is_companion_temporary(const NativeString& entry, const NativeString& name);

// ---- Comparing the open file with bytes held in memory (durable_write.cpp)

// Whether the open file holds exactly `pieces`, compared byte for byte, a
// chunk at a time: nothing of the size of the file is copied. A large file is
// compared in a few ranges side by side, with the finding a comparison from
// its start would give.
[[nodiscard]] Result<bool> holds_bytes(const Handle& file, std::span<const std::string_view> pieces);
[[nodiscard]] inline Result<Bytes> whole(const Handle& file) { return sys::read_steadily(file, nullptr); }

// ---- The writers' lock (writers_lock.cpp)

struct Held {
  Handle lock;  // holds the writers' lock; kept open until the write is over
  Handle file;  // the file as the purpose needs it (the lock's own handle for a read)
  sys::FileInfo info;
  sys::Purpose purpose;
};

// Opens the existing file and takes the writers' lock, waiting for another
// copy of this program that holds it, as files.h describes.
[[nodiscard]] Result<Held> lock(const Target& target, sys::Purpose purpose, sys::LockMode mode, const LockWait& wait);
// The writers' lock of the file that `target` is a companion of, shared:
// held while a write of the companion makes a new file beside it. Nothing to
// hold when `target` is no companion, or its file is missing.
[[nodiscard]] Result<std::optional<Held>> lock_main(const Target& target, const LockWait& wait);
// The step a failure to take the lock is told at: the lock, for a wait that
// ran out or was stopped; else the open.
[[nodiscard]] inline Step step_of_lock_failure(std::error_code error) {
  return error == file_errc::busy || error == std::errc::operation_canceled ? Step::lock : Step::open;
}

// ---- The backup of an in-place rewrite (backup_journal.cpp)

// Any file by our names that begins so is one of ours, whole or not.
inline constexpr std::string_view kOurMagic = "TARNWICK-BACKUP ";
inline constexpr std::uint64_t kLargestHeader = 64 * 1024;

// A hash that tells a whole copy from a torn or altered one; not a secret.
[[nodiscard]] std::uint64_t hash_of(std::span<const std::string_view> pieces);
// The backup's name in the user's state folder: one for each file, the same in every run.
[[nodiscard]] NativeString state_name(const NativeString& path);

struct BackupRecord {
  std::string_view old_bytes;
  std::string_view new_bytes;
};

// What a backup begins with: the format's magic, the lengths and hashes, the
// name of the file it guards.
[[nodiscard]] std::string backup_header(const NativeString& path, std::span<const std::string_view> old_bytes,
                                        std::span<const std::string_view> new_bytes);
// What a whole backup of a write of `path` records; nullopt for anything else
// (a copy cut short, a copy of another file, a file that is not one).
[[nodiscard]] std::optional<BackupRecord> parse_backup(std::string_view copy, const NativeString& path);

// A backup on the disk, where it was made.
struct Backup {
  const sys::Folder* beside = nullptr;  // the file's own folder
  std::optional<sys::Folder> state;     // else the user's state folder, held
  NativeString name;

  void discard();
};

// Makes the durable backup beside the file, or else in the user's state folder
// (a folder that takes no new file, a name that a file not of ours holds).
[[nodiscard]] Result<Backup> make_backup(const Target& target, std::span<const std::string_view> old_bytes,
                                         std::span<const std::string_view> new_bytes);

// ---- Recovery (recovery.cpp)

// Whether a killed write may have left something beside the file or in the
// state folder: looked at without the lock, only to know whether to take it.
[[nodiscard]] bool may_need_recovery(const Target& target, const std::vector<NativeString>& names);
// Puts in order what killed writes left, under the writers' lock the caller holds.
[[nodiscard]] Result<Recovery> recover_locked(const Target& target, const Held& held);

// ---- The write (durable_write.cpp)

struct Job {
  const Target& target;
  Held* held;  // null when the file does not exist yet
  std::span<const std::string_view> pieces;
  const ExpectedContent* expected;
  FileStamp* written;
  // A new file of this program's own: the file it takes its access from
  // (sys::create_own; not valid when that could not be opened). Null for a
  // plain new file.
  const Handle* like = nullptr;
};

// Makes the new file `name` of a job that has no file yet.
[[nodiscard]] Result<Handle> create_for(const Job& job, const NativeString& name);

// The new bytes go to a new file beside the old one, which is renamed over it.
// `in_place` is set when this way cannot keep what the file has, or cannot
// make the new file; nothing has changed then.
[[nodiscard]] WriteResult by_rename(const Job& job, bool& in_place);

}  // namespace platform::durable
