// The durable write, its recovery and the guarded read, as files.h lays out
// their protocol: the sequence of decisions, written once over system.h.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <new>
#include <random>
#include <thread>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/write_points.h"

namespace platform {
namespace {

using sys::Handle;
using sys::NativeString;
using sys::Target;

constexpr std::string_view kBackupMagic = "TARNWICK-BACKUP 2\n";
// Any file by our names that begins so is one of ours, whole or not.
constexpr std::string_view kOurMagic = "TARNWICK-BACKUP ";
constexpr std::uint64_t kLargestDocument = INT32_MAX;
constexpr std::uint64_t kLargestHeader = 64 * 1024;
// On the stack: a comparison allocates nothing, so that it cannot run out of
// memory after the point where a write has taken effect.
constexpr std::size_t kCompareChunk = 64 * 1024;
// A stamp whose change time lies this close to when it was taken may be
// shared by a later write on a file system with a coarse clock (FAT's is two
// seconds).
constexpr int kClockSlackSeconds = 3;

std::atomic<testing::WriteHook> write_hook{nullptr};
std::atomic<void*> write_hook_context{nullptr};

void reached(testing::WritePoint point) {
  if (const testing::WriteHook hook = write_hook.load()) hook(point, write_hook_context.load());
}

WriteResult failed(Step step, std::error_code error) { return {step, error}; }

bool is_missing(std::error_code error) { return failure_kind(error) == FailureKind::missing; }

FileId id_of(const FileStamp& stamp) { return {stamp.volume, stamp.index}; }

// ---- Names beside the file

NativeString temporary_prefix(const NativeString& name) { return sys::native(".") + name + sys::native(".tarnwick-"); }
NativeString backup_name(const NativeString& name) { return sys::native(".") + name + sys::native(".tarnwick-backup"); }

bool is_temporary(const NativeString& entry, const NativeString& prefix) {
  if (entry.size() != prefix.size() + 12 || entry.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](auto c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

NativeString temporary_name(const NativeString& name) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  NativeString out = temporary_prefix(name);
  std::uint64_t bits = generator();
  for (int i = 0; i < 12; ++i, bits >>= 4) out += static_cast<sys::NativeChar>("0123456789abcdef"[bits & 15]);
  return out;
}

// A hash that tells a whole copy from a torn or altered one; not a secret.
std::uint64_t hash_of(std::span<const std::string_view> pieces) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (std::string_view piece : pieces) {
    for (unsigned char c : piece) {
      h = (h ^ c) * 0x100000001B3ull;
      h ^= h >> 29;
    }
  }
  return h;
}

// The copy's name in the user's state folder: one for each file, the same in every run.
NativeString state_name(const NativeString& path) {
  const std::string utf8 = sys::utf8_of(path);
  const std::string_view pieces[] = {utf8};
  char name[32];
  std::snprintf(name, sizeof(name), "%016llx.backup", static_cast<unsigned long long>(hash_of(pieces)));
  return sys::native(name);
}

// ---- Comparing the open file with bytes held in memory

// The bytes of `pieces` from `offset`, copied into `out` as far as it goes.
class PieceCursor {
 public:
  explicit PieceCursor(std::span<const std::string_view> pieces) : pieces_(pieces) {}
  // Whether the next `bytes.size()` bytes are `bytes`.
  bool next_are(std::string_view bytes) {
    while (!bytes.empty()) {
      if (piece_ == pieces_.size()) return false;
      const std::string_view rest = pieces_[piece_].substr(at_);
      const std::size_t n = std::min(rest.size(), bytes.size());
      if (rest.substr(0, n) != bytes.substr(0, n)) return false;
      bytes.remove_prefix(n);
      at_ += n;
      if (at_ == pieces_[piece_].size()) ++piece_, at_ = 0;
    }
    return true;
  }

 private:
  std::span<const std::string_view> pieces_;
  std::size_t piece_ = 0, at_ = 0;
};

// Whether the open file holds exactly `pieces`, compared byte for byte, a
// chunk at a time: nothing of the size of the file is copied.
Result<bool> holds_bytes(const Handle& file, std::span<const std::string_view> pieces) {
  auto info = sys::info_of(file);
  if (!info) return info.error();
  if (info->stamp.size != detail::size_of(pieces)) return false;
  char chunk[kCompareChunk];
  PieceCursor expected(pieces);
  for (std::uint64_t at = 0; at < info->stamp.size;) {
    auto n = sys::read_at(file, at, chunk);
    if (!n) return n.error();
    if (*n == 0) return false;  // shorter by now
    if (!expected.next_are(std::string_view(chunk, *n))) return false;
    at += *n;
  }
  return true;
}

// Whether equal stamps may stand for equal bytes: only when no write could
// have come within the same tick of the file system's clock as the one that
// set them.
bool stamp_proves(const FileStamp& stamp) {
  const std::int64_t slack = kClockSlackSeconds * sys::stamp_ticks_per_second();
  const std::int64_t now = sys::now();
  return now - stamp.changed > slack && now - stamp.modified > slack;
}

// The first look: equal stamps that prove nothing changed are trusted; the
// bytes decide otherwise.
Result<bool> holds_at_first_look(const Handle& file, const FileStamp& now, const ExpectedContent& expected) {
  if (expected.stamp && *expected.stamp == now && stamp_proves(now)) return true;
  return holds_bytes(file, expected.pieces);
}

Result<Bytes> whole(const Handle& file) { return sys::read_steadily(file, nullptr); }

// ---- The writers' lock

struct Held {
  Handle lock;  // holds the writers' lock; kept open until the write is over
  Handle file;  // the file as the purpose needs it (the lock's own handle for a read)
  sys::FileInfo info;
  sys::Purpose purpose;
};

// Whether a missing file is only away for a moment: another copy's new file
// waits beside it to take its name, or has just taken it.
bool coming_back(const Target& target) {
  auto names = sys::names_in(target.folder);
  if (!names) return false;
  const NativeString prefix = temporary_prefix(target.name);
  return std::any_of(names->begin(), names->end(),
                     [&](const NativeString& name) { return name == target.name || is_temporary(name, prefix); });
}

using Clock = std::chrono::steady_clock;

// Whether an open that failed for `kind` is worth waiting over: a program
// that holds the file without sharing it may let it go soon; and Windows'
// replace of a file, another copy's among them, takes the name away for a
// moment (longer on a busy machine) before the new file has it, while that
// copy's new file waits beside it. The lock's own wait bounds both.
bool worth_waiting(FailureKind kind, const Target& target) {
  return kind == FailureKind::in_use || (kind == FailureKind::missing && coming_back(target));
}

// What one try at the lock came to: the end of the wait (the file held, or
// why not), or else whether to try again at once, and what a wait that runs
// out reports.
struct Attempt {
  std::optional<Result<Held>> outcome;
  bool at_once = false;
  std::error_code busy = make_error_code(file_errc::busy);

  static Attempt end(Result<Held> outcome) { return {std::move(outcome)}; }
  static Attempt wait(std::error_code busy) { return {std::nullopt, false, busy}; }
  static Attempt again_now() { return {std::nullopt, true}; }
};

// The lock is on `locked`, which `info` describes; it counts only while the
// name still names that file. A file replaced meanwhile is tried again at
// once, as long as the wait lasts.
Attempt hold_named(const Target& target, Handle locked, const sys::FileInfo& info, sys::Purpose purpose,
                   Clock::time_point deadline) {
  auto named = sys::identity_of_name(target);
  if (!named && !is_missing(named.error())) return Attempt::end(named.error());
  if (!named || *named != id_of(info.stamp)) {
    // Replaced while waiting: lock the file it names now.
    return Clock::now() < deadline ? Attempt::again_now() : Attempt::wait(make_error_code(file_errc::busy));
  }
  if (purpose == sys::Purpose::lock) {
    // What the file was before the lock was taken may have changed by then.
    auto now = sys::info_of(locked);
    if (!now) return Attempt::end(now.error());
    return Attempt::end(Held{Handle(), std::move(locked), *now, purpose});
  }
  auto held = sys::open_target(target, purpose);
  if (!held) return Attempt::end(held.error());
  auto held_info = sys::info_of(*held);
  if (!held_info) return Attempt::end(held_info.error());
  if (id_of(held_info->stamp) != id_of(info.stamp)) return Attempt::again_now();  // replaced just now
  return Attempt::end(Held{std::move(locked), *std::move(held), *held_info, purpose});
}

Attempt try_lock_once(const Target& target, sys::Purpose purpose, sys::LockMode mode, Clock::time_point deadline) {
  auto file = sys::open_target(target, sys::Purpose::lock);
  if (!file) {
    if (!worth_waiting(failure_kind(file.error()), target)) return Attempt::end(file.error());
    return Attempt::wait(file.error());
  }
  auto info = sys::info_of(*file);
  if (!info) return Attempt::end(info.error());
  if (!info->regular) return Attempt::end(file_errc::not_a_regular_file);
  auto taken = sys::try_lock(*file, mode);
  if (!taken) return Attempt::end(taken.error());
  if (!*taken) return Attempt::wait(make_error_code(file_errc::busy));
  return hold_named(target, *std::move(file), *info, purpose, deadline);
}

// Opens the existing file and takes the writers' lock, waiting for another
// copy of this program that holds it. The lock belongs to the file, not the
// name: the name must still name the locked file, or the new one is locked.
// The lock is taken on a handle that lets others do anything, and kept apart
// from the handle a write holds the file with: the write can close that one
// for the replace while its lock stays, and a copy waiting for the lock holds
// nothing that would stand in the replace's way.
Result<Held> lock(const Target& target, sys::Purpose purpose, sys::LockMode mode, LockWait wait) {
  const Clock::time_point deadline = Clock::now() + wait.wait;
  std::chrono::milliseconds pause{1};
  while (true) {
    Attempt attempt = try_lock_once(target, purpose, mode, deadline);
    if (attempt.outcome) return *std::move(attempt.outcome);
    if (attempt.at_once) continue;
    if (Clock::now() >= deadline) return attempt.busy;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

// ---- The backup of an in-place rewrite

struct BackupRecord {
  std::string_view old_bytes;
  std::string_view new_bytes;
};

std::string hex(std::uint64_t value) {
  char out[17];
  std::snprintf(out, sizeof(out), "%016llx", static_cast<unsigned long long>(value));
  return out;
}

std::string backup_header(const NativeString& path, std::span<const std::string_view> old_bytes,
                          std::span<const std::string_view> new_bytes) {
  const std::string name = sys::utf8_of(path);
  std::string header(kBackupMagic);
  header += std::to_string(name.size()) + " " + std::to_string(detail::size_of(old_bytes)) + " " +
            hex(hash_of(old_bytes)) + " " + std::to_string(detail::size_of(new_bytes)) + " " + hex(hash_of(new_bytes)) +
            "\n";
  header += name;
  header += '\n';
  return header;
}

// Reads one number and the byte after it, which must be `end`.
bool take_number(std::string_view& text, std::uint64_t& value, char end, int base = 10) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc{} || p == text.data() + text.size() || *p != end) return false;
  text.remove_prefix(static_cast<std::size_t>(p + 1 - text.data()));
  return true;
}

// What a whole backup of a write of `path` records; nullopt for anything else
// (a copy cut short, a copy of another file, a file that is not one).
std::optional<BackupRecord> parse_backup(std::string_view copy, const NativeString& path) {
  if (!copy.starts_with(kBackupMagic)) return std::nullopt;
  copy.remove_prefix(kBackupMagic.size());
  std::uint64_t name_size = 0, old_size = 0, old_hash = 0, new_size = 0, new_hash = 0;
  if (!take_number(copy, name_size, ' ') || !take_number(copy, old_size, ' ') ||
      !take_number(copy, old_hash, ' ', 16) || !take_number(copy, new_size, ' ') ||
      !take_number(copy, new_hash, '\n', 16))
    return std::nullopt;
  const std::string name = sys::utf8_of(path);
  if (name_size != name.size() || !copy.starts_with(name) || copy.size() < name.size() + 1 || copy[name.size()] != '\n')
    return std::nullopt;
  copy.remove_prefix(name.size() + 1);
  if (old_size > kLargestDocument || new_size > kLargestDocument || copy.size() != old_size + new_size)
    return std::nullopt;
  const BackupRecord record{copy.substr(0, old_size), copy.substr(old_size)};
  const std::string_view old_piece[] = {record.old_bytes};
  const std::string_view new_piece[] = {record.new_bytes};
  if (hash_of(old_piece) != old_hash || hash_of(new_piece) != new_hash) return std::nullopt;
  return record;
}

// A backup on the disk, where it was made.
struct Backup {
  const sys::Folder* beside = nullptr;  // the file's own folder
  std::optional<sys::Folder> state;     // else the user's state folder, held
  NativeString name;

  void discard() {
    const sys::Folder* folder = state ? &*state : beside;
    if (!folder) return;
    (void)sys::remove_file(*folder, name);
    (void)sys::flush_folder(*folder);
    beside = nullptr;
    state.reset();
  }
};

std::error_code write_copy(const sys::Folder& folder, const NativeString& name,
                           std::span<const std::string_view> pieces) {
  auto file = sys::create_new(folder, name, true);
  if (!file) return file.error();
  std::error_code error = sys::write_at(*file, 0, pieces);
  if (!error) error = sys::flush(*file);
  if (!error) error = file->close();
  if (!error) error = sys::flush_folder(folder);
  if (error) {
    file->reset();
    (void)sys::remove_file(folder, name);
  }
  return error;
}

// Makes the durable backup beside the file, or else in the user's state folder
// (a folder that takes no new file, a name that a file not of ours holds).
Result<Backup> make_backup(const Target& target, std::span<const std::string_view> old_bytes,
                           std::span<const std::string_view> new_bytes) {
  const std::string header = backup_header(target.path, old_bytes, new_bytes);
  std::vector<std::string_view> pieces{header};
  pieces.insert(pieces.end(), old_bytes.begin(), old_bytes.end());
  pieces.insert(pieces.end(), new_bytes.begin(), new_bytes.end());
  Backup backup;
  backup.name = backup_name(target.name);
  const std::error_code beside = write_copy(target.folder, backup.name, pieces);
  if (!beside) {
    backup.beside = &target.folder;
    return backup;
  }
  auto state = sys::state_folder(true);
  if (!state) return beside;
  backup.name = state_name(target.path);
  if (write_copy(*state, backup.name, pieces)) return beside;
  backup.state = *std::move(state);
  return backup;
}

// ---- Recovery

// Whether the file is a torn mix of `old_bytes` and `new_bytes`: a length
// between theirs, and every byte the old or the new one at its place, or a
// zero where the file was growing.
Result<bool> torn_between(const Handle& file, std::string_view old_bytes, std::string_view new_bytes) {
  auto info = sys::info_of(file);
  if (!info) return info.error();
  const std::uint64_t size = info->stamp.size;
  if (size < std::min(old_bytes.size(), new_bytes.size()) || size > std::max(old_bytes.size(), new_bytes.size()))
    return false;
  char chunk[kCompareChunk];
  for (std::uint64_t at = 0; at < size;) {
    auto n = sys::read_at(file, at, chunk);
    if (!n) return n.error();
    if (*n == 0) return false;
    for (std::size_t i = 0; i < *n; ++i, ++at) {
      const char c = chunk[i];
      const bool was_old = at < old_bytes.size() && old_bytes[at] == c;
      const bool is_new = at < new_bytes.size() && new_bytes[at] == c;
      const bool hole = at >= old_bytes.size() && c == '\0';
      if (!was_old && !is_new && !hole) return false;
    }
  }
  return true;
}

// Puts the old bytes back into the held file, and flushes them.
std::error_code put_back(const Target& target, const Held& held, std::string_view old_bytes) {
  // A file that may not be written is not written by a recovery either.
  if (auto error = sys::check_writable(target, held.info)) return error;
  auto writer = sys::writer_for(target, held.file, held.purpose);
  if (!writer) return writer.error();
  const std::string_view pieces[] = {old_bytes};
  if (auto error = sys::write_at(*writer, 0, pieces)) return error;
  if (auto error = sys::set_size(*writer, old_bytes.size())) return error;
  return sys::flush(*writer);
}

// What the file says of the write that `record` guards.
Result<Recovery> judge(const Target& target, const Held& held, const BackupRecord& record) {
  const std::string_view new_piece[] = {record.new_bytes};
  const std::string_view old_piece[] = {record.old_bytes};
  auto done = holds_bytes(held.file, new_piece);
  if (!done) return done.error();
  if (*done) return Recovery::completed;
  auto untouched = holds_bytes(held.file, old_piece);
  if (!untouched) return untouched.error();
  if (*untouched) return Recovery::untouched;
  auto torn = torn_between(held.file, record.old_bytes, record.new_bytes);
  if (!torn) return torn.error();
  if (!*torn) return Recovery::stale;
  if (auto error = put_back(target, held, record.old_bytes)) return error;
  return Recovery::undone;
}

// The order in which outcomes matter to the caller, least first.
int weight(Recovery r) {
  switch (r) {
    case Recovery::nothing:
      return 0;
    case Recovery::untouched:
      return 1;
    case Recovery::completed:
      return 2;
    case Recovery::stale:
      return 3;
    case Recovery::undone:
      return 4;
  }
  return 0;
}

// Looks at one place a backup may be, and acts on what it finds there.
Result<Recovery> recover_from(const Target& target, const Held& held, const sys::Folder& folder,
                              const NativeString& name) {
  auto copy = sys::open_in(folder, name);
  if (!copy) return Recovery::nothing;  // none there, or not ours to look at
  auto info = sys::info_of(*copy);
  // Bounded by what a backup of a document can be: a larger file, or
  // anything but a file, is not ours, and is left as it is.
  if (!info || !info->regular || info->stamp.size > kLargestHeader + 2 * kLargestDocument) return Recovery::nothing;
  auto bytes = whole(*copy);
  if (!bytes) return Recovery::nothing;
  copy->reset();
  const auto record = parse_backup(*bytes, target.path);
  if (!record) {
    // Ours but not whole (cut short anywhere, even before its first byte):
    // the write was killed while making it, before the file itself was
    // touched. Anything else by that name is left alone.
    const std::string_view found = *bytes;
    const bool ours = found.starts_with(kOurMagic) || kOurMagic.starts_with(found);
    if (ours) (void)sys::remove_file(folder, name);
    return Recovery::nothing;
  }
  auto outcome = judge(target, held, *record);
  if (!outcome) return outcome.error();  // the backup stays, for the next try
  (void)sys::remove_file(folder, name);
  (void)sys::flush_folder(folder);
  return *outcome;
}

// Removes the temporary files that killed writes left beside the file. The
// caller holds the writers' lock, so no other copy is writing one of them.
void remove_stale_temporaries(const Target& target, const std::vector<NativeString>& names) {
  const NativeString prefix = temporary_prefix(target.name);
  for (const NativeString& name : names) {
    if (is_temporary(name, prefix)) (void)sys::remove_file(target.folder, name);
  }
}

// Whether a killed write may have left something beside the file or in the
// state folder: looked at without the lock, only to know whether to take it.
bool may_need_recovery(const Target& target, const std::vector<NativeString>& names) {
  const NativeString prefix = temporary_prefix(target.name);
  const NativeString backup = backup_name(target.name);
  for (const NativeString& name : names) {
    if (name == backup || is_temporary(name, prefix)) return true;
  }
  auto state = sys::state_folder(false);
  return state && sys::open_in(*state, state_name(target.path)).has_value();
}

Result<Recovery> recover_locked(const Target& target, const Held& held) {
  if (auto names = sys::names_in(target.folder)) remove_stale_temporaries(target, *names);
  auto beside = recover_from(target, held, target.folder, backup_name(target.name));
  if (!beside) return beside.error();
  Recovery result = *beside;
  if (auto state = sys::state_folder(false)) {
    auto there = recover_from(target, held, *state, state_name(target.path));
    if (!there) return there.error();
    if (weight(*there) > weight(result)) result = *there;
  }
  return result;
}

// ---- The two ways of writing

struct Job {
  const Target& target;
  Held* held;  // null when the file does not exist yet
  std::span<const std::string_view> pieces;
  const ExpectedContent* expected;
  FileStamp* written;
};

// The last look before the file is replaced: its name must still name the
// file held (another program may have saved by a rename of its own), and the
// bytes are compared, always.
WriteResult compare_again(const Job& job) {
  if (!job.held || !job.expected) return {};
  auto named = sys::identity_of_name(job.target);
  if (!named) return failed(Step::compare, named.error());
  if (*named != id_of(job.held->info.stamp)) return failed(Step::compare, make_error_code(file_errc::changed));
  auto same = holds_bytes(job.held->file, job.expected->pieces);
  if (!same) return failed(Step::compare, same.error());
  if (!*same) return failed(Step::compare, make_error_code(file_errc::changed));
  return {};
}

void note_written(const Job& job, const Handle& file) {
  if (!job.written) return;
  if (file.valid()) {
    if (auto info = sys::info_of(file)) *job.written = info->stamp;
    return;
  }
  if (auto now = sys::open_target(job.target, sys::Purpose::lock)) {
    if (auto info = sys::info_of(*now)) *job.written = info->stamp;
  }
}

WriteResult by_rename(const Job& job, bool& in_place);

// Where another program wrote the old file after the last look (the moment
// between that look and the replace, which no system call closes on POSIX
// systems), its bytes are given back their name: its write, not this one,
// is the last.
WriteResult give_back_theirs(const Job& job) {
  if (!job.held || !job.held->file.valid() || !job.expected) return {};
  auto same = holds_bytes(job.held->file, job.expected->pieces);
  if (!same || *same) return {};
  try {
    auto theirs = whole(job.held->file);
    if (theirs) {
      const std::string_view pieces[] = {*theirs};
      bool in_place = false;
      (void)by_rename(Job{job.target, job.held, pieces, nullptr, nullptr}, in_place);
    }
  } catch (const std::bad_alloc&) {
    // Their bytes could not be given back; the write is still told as not
    // done, which is the truth as far as the user's move goes.
  }
  return failed(Step::replace, make_error_code(file_errc::changed));
}

// The new bytes go to a new file beside the old one, which is renamed over it.
// `in_place` is set when this way cannot keep what the file has, or cannot
// make the new file; nothing has changed then.
WriteResult by_rename(const Job& job, bool& in_place) {
  const Target& t = job.target;
  const NativeString temporary = temporary_name(t.name);
  // A file that is new gets the mode a plain create would give it; a
  // replacement starts private and gets the old file's mode.
  auto fresh = sys::create_new(t.folder, temporary, job.held != nullptr);
  if (!fresh) {
    in_place = job.held != nullptr;
    return failed(Step::create, fresh.error());
  }
  auto discard = [&](WriteResult result) {
    fresh->reset();
    (void)sys::remove_file(t.folder, temporary);
    return result;
  };
  if (job.held) {
    if (auto error = sys::keep_metadata(*fresh, job.held->file, job.held->info)) {
      in_place = true;
      return discard(failed(Step::create, error));
    }
  }
  reached(testing::WritePoint::created);
  if (auto error = sys::write_at(*fresh, 0, job.pieces)) {
    // A full disk may still take the bytes over the old ones.
    in_place = job.held != nullptr && failure_kind(error) == FailureKind::disk_full;
    return discard(failed(Step::write, error));
  }
  reached(testing::WritePoint::written);
  if (auto error = sys::flush(*fresh)) return discard(failed(Step::flush, error));
  reached(testing::WritePoint::flushed);
  if (WriteResult again = compare_again(job); !again.ok()) return discard(again);
  reached(testing::WritePoint::compared_again);
  const std::error_code error =
      job.held ? sys::replace(t, temporary, *fresh, job.held->file) : sys::rename_new(t, temporary, *fresh);
  if (error) return discard(failed(Step::replace, error));
  reached(testing::WritePoint::replaced);
  // The new bytes stand under the name now. Were the folder's flush to fail,
  // the name might not survive a power cut, but what a user sees is the new
  // file: it counts as written.
  (void)sys::flush_folder(t.folder);
  reached(testing::WritePoint::folder_flushed);
  if (WriteResult theirs = give_back_theirs(job); !theirs.ok()) return theirs;
  note_written(job, *fresh);
  return {};
}

// Rewrites the held file in place, behind a durable backup of the write. A
// failure puts the old bytes back at once; where even that fails, the backup
// stays for the next recovery.
WriteResult rewrite_in_place(const Job& job) {
  const Target& t = job.target;
  Held& held = *job.held;
  auto writer = sys::writer_for(t, held.file, held.purpose);
  if (!writer) return failed(Step::rewrite, writer.error());
  const std::uint64_t old_size = held.info.stamp.size;
  const std::uint64_t new_size = detail::size_of(job.pieces);
  // A full disk is found before a single old byte is overwritten.
  if (auto error = sys::reserve(*writer, old_size, new_size)) return failed(Step::rewrite, error);

  Bytes read;
  std::string_view read_view;
  std::span<const std::string_view> old_bytes;
  if (job.expected) {
    old_bytes = job.expected->pieces;  // compared with the file below, before a byte is written
  } else {
    auto bytes = whole(held.file);
    if (!bytes) return failed(Step::rewrite, bytes.error());
    read = *std::move(bytes);
    read_view = read;
    old_bytes = std::span<const std::string_view>(&read_view, 1);
  }
  auto backup = make_backup(t, old_bytes, job.pieces);
  if (!backup) return failed(Step::create, backup.error());
  reached(testing::WritePoint::backed_up);
  if (WriteResult again = compare_again(job); !again.ok()) {
    backup->discard();
    return again;
  }
  reached(testing::WritePoint::compared_again);
  std::error_code error = sys::write_at(*writer, 0, job.pieces);
  if (!error) error = sys::set_size(*writer, new_size);
  if (!error) reached(testing::WritePoint::rewritten);
  const Step step = error ? Step::rewrite : Step::flush;
  if (!error) error = sys::flush(*writer);
  if (error) {
    if (!sys::write_at(*writer, 0, old_bytes) && !sys::set_size(*writer, detail::size_of(old_bytes)) &&
        !sys::flush(*writer))
      backup->discard();
    return failed(step, error);
  }
  reached(testing::WritePoint::rewrite_flushed);
  note_written(job, *writer);
  backup->discard();
  reached(testing::WritePoint::backup_removed);
  return {};
}

}  // namespace

void testing::set_write_hook(WriteHook hook, void* context) {
  write_hook_context.store(context);
  write_hook.store(hook);
}

Result<std::string> testing::backup_bytes(std::string_view host_path, std::string_view old_bytes,
                                          std::string_view new_bytes) {
  auto target = sys::locate(host_path);
  if (!target) return target.error();
  const std::string_view old_piece[] = {old_bytes};
  const std::string_view new_piece[] = {new_bytes};
  std::string bytes = backup_header(target->path, old_piece, new_piece);
  bytes.append(old_bytes).append(new_bytes);
  return bytes;
}

namespace {

// Before a byte of the existing file is written: it may be written, what a
// killed write left is put right, and it still holds what the caller saw.
WriteResult ready_to_write(const Target& target, Held& held, const ExpectedContent* expected) {
  if (auto error = sys::check_writable(target, held.info)) return failed(Step::open, error);
  auto recovered = recover_locked(target, held);
  if (!recovered) return failed(Step::recover, recovered.error());
  if (*recovered == Recovery::undone) {
    if (auto info = sys::info_of(held.file)) held.info = *info;
  }
  reached(testing::WritePoint::recovered);
  if (expected) {
    auto same = holds_at_first_look(held.file, held.info.stamp, *expected);
    if (!same) return failed(Step::compare, same.error());
    if (!*same) return failed(Step::compare, make_error_code(file_errc::changed));
  }
  reached(testing::WritePoint::compared);
  return {};
}

// By a rename where that keeps what the file has, else in place.
WriteResult write_either_way(const Job& job) {
  // A second name for the file is a hard link that a rename would break.
  bool in_place = job.held && job.held->info.links > 1;
  WriteResult first;
  if (!in_place) {
    first = by_rename(job, in_place);
    if (!in_place) return first;
  }
  const WriteResult second = rewrite_in_place(job);
  // Of two failures, the one of the ordinary way says best what the user can
  // change (a folder without permission, a full disk).
  return !second.ok() && !first.ok() ? first : second;
}

WriteResult write_durably(std::string_view path, std::span<const std::string_view> pieces,
                          const ExpectedContent* expected, FileStamp* written, LockWait wait) {
  if (detail::size_of(pieces) > kLargestDocument) return failed(Step::write, make_error_code(file_errc::too_large));
  auto target = sys::locate(path);
  if (!target) return failed(Step::open, target.error());
  auto held = lock(*target, sys::Purpose::hold, sys::LockMode::exclusive, wait);
  if (!held) {
    const std::error_code error = held.error();
    if (!is_missing(error)) return failed(error == file_errc::busy ? Step::lock : Step::open, error);
    if (expected) return failed(Step::open, error);  // a vanished file is not made again
  }
  reached(testing::WritePoint::locked);
  if (held) {
    if (WriteResult ready = ready_to_write(*target, *held, expected); !ready.ok()) return ready;
  }
  return write_either_way(Job{*target, held ? &*held : nullptr, pieces, expected, written});
}

Result<Recovery> recover(std::string_view path, LockWait wait) {
  auto target = sys::locate(path);
  if (!target) return target.error();
  auto held = lock(*target, sys::Purpose::lock, sys::LockMode::exclusive, wait);
  if (!held) return held.error();
  return recover_locked(*target, *held);
}

Result<GuardedRead> read_guarded(std::string_view path, LockWait wait, Step* failed_step) {
  auto fail = [&](Step step, std::error_code error) -> Result<GuardedRead> {
    if (failed_step) *failed_step = step;
    return error;
  };
  auto target = sys::locate(path);
  if (!target) return fail(Step::open, target.error());
  auto names = sys::names_in(target->folder);
  const bool leftovers = names && may_need_recovery(*target, *names);
  auto held = lock(*target, sys::Purpose::lock, leftovers ? sys::LockMode::exclusive : sys::LockMode::shared, wait);
  GuardedRead read;
  if (!held) {
    // A reader that may not take the lock still reads, when nothing waits
    // for recovery.
    if (leftovers || failure_kind(held.error()) != FailureKind::denied)
      return fail(held.error() == file_errc::busy ? Step::lock : Step::open, held.error());
    auto bytes = file_read_all(path, &read.stamp);
    if (!bytes) return fail(Step::open, bytes.error());
    read.bytes = *std::move(bytes);
    return read;
  }
  if (leftovers) {
    auto recovered = recover_locked(*target, *held);
    if (!recovered) return fail(Step::recover, recovered.error());
    read.recovery = *recovered;
  }
  auto bytes = sys::read_steadily(held->file, &read.stamp);
  if (!bytes) return fail(Step::open, bytes.error());
  read.bytes = *std::move(bytes);
  return read;
}

// A file of this program's own (a record, a copy) is written at its very
// name: a link there, which anyone who may write the folder could plant, is
// refused rather than followed to wherever it leads. What a link put there
// afterwards meets is the creation or the open, neither of which follows one.
std::error_code not_a_link(std::string_view path, const Target& target) {
  auto native = sys::native_path(path);
  if (!native) return native.error();
  auto entry = sys::identity_of_entry(*native);
  if (!entry) return is_missing(entry.error()) ? std::error_code() : entry.error();
  auto named = sys::identity_of_name(target);
  if (named && *named == *entry) return {};
  return make_error_code(file_errc::resolves_elsewhere);
}

WriteResult create_durably(std::string_view path, std::string_view data) {
  auto target = sys::locate(path);
  if (!target) return failed(Step::open, target.error());
  if (auto error = not_a_link(path, *target)) return failed(Step::open, error);
  const std::error_code exists = std::make_error_code(std::errc::file_exists);
  if (auto there = sys::identity_of_name(*target); there || !is_missing(there.error()))
    return failed(Step::open, there ? exists : there.error());
  const std::string_view pieces[] = {data};
  bool in_place = false;
  WriteResult result = by_rename(Job{*target, nullptr, pieces, nullptr, nullptr}, in_place);
  // The new name is given by a call that never replaces: a file that took the
  // name meanwhile stays, and is what the caller is told of.
  if (result.step == Step::replace && sys::identity_of_name(*target)) return failed(Step::replace, exists);
  return result;
}

WriteResult check_write(std::string_view path, LockWait wait) {
  auto target = sys::locate(path);
  if (!target) return failed(Step::open, target.error());
  auto held = lock(*target, sys::Purpose::hold, sys::LockMode::exclusive, wait);
  if (!held) {
    if (is_missing(held.error())) return {};
    return failed(held.error() == file_errc::busy ? Step::lock : Step::open, held.error());
  }
  if (auto error = sys::check_writable(*target, held->info)) return failed(Step::open, error);
  return {};
}

Result<std::uint64_t> append(std::string_view path, std::string_view data, LockWait wait) {
  auto target = sys::locate(path);
  if (!target) return target.error();
  if (auto error = not_a_link(path, *target)) return error;
  // A missing file is made empty and then locked like any other; another copy
  // may make it first.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto held = lock(*target, sys::Purpose::lock, sys::LockMode::exclusive, wait);
    if (!held) {
      if (!is_missing(held.error())) return held.error();
      auto made = sys::create_new(target->folder, target->name, false);
      if (!made && !sys::identity_of_name(*target)) return made.error();
      continue;
    }
    auto writer = sys::writer_for(*target, held->file, sys::Purpose::lock);
    if (!writer) return writer.error();
    // The size as the lock found it: the one the lock's look gave was taken
    // before the lock, and another copy may have appended in between.
    auto info = sys::info_of(*writer);
    if (!info) return info.error();
    const std::string_view pieces[] = {data};
    if (auto error = sys::write_at(*writer, info->stamp.size, pieces)) return error;
    return info->stamp.size + data.size();
  }
  return make_error_code(file_errc::unsteady);
}

}  // namespace

WriteResult file_create_new(std::string_view path, std::string_view data) {
  try {
    return create_durably(path, data);
  } catch (const std::bad_alloc&) {
    return failed(Step::write, std::make_error_code(std::errc::not_enough_memory));
  }
}

WriteResult file_write_check(std::string_view path, LockWait wait) {
  try {
    return check_write(path, wait);
  } catch (const std::bad_alloc&) {
    return failed(Step::open, std::make_error_code(std::errc::not_enough_memory));
  }
}

Result<std::uint64_t> file_append(std::string_view path, std::string_view data, LockWait wait) {
  try {
    return append(path, data, wait);
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

// Nothing in the three below allocates once a write has taken effect: memory
// that runs out before is told as such, with nothing changed.
WriteResult file_write_all(std::string_view path, std::span<const std::string_view> pieces,
                           const ExpectedContent* expected, FileStamp* written, LockWait wait) {
  try {
    return write_durably(path, pieces, expected, written, wait);
  } catch (const std::bad_alloc&) {
    return failed(Step::write, std::make_error_code(std::errc::not_enough_memory));
  }
}

Result<Recovery> file_recover(std::string_view path, LockWait wait) {
  try {
    return recover(path, wait);
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

Result<GuardedRead> file_read_guarded(std::string_view path, LockWait wait, Step* failed_step) {
  try {
    return read_guarded(path, wait, failed_step);
  } catch (const std::bad_alloc&) {
    if (failed_step) *failed_step = Step::open;
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

}  // namespace platform
