// Recovery from killed writes, and the read that a caller guards with it, as
// files.h lays them out.
#include <new>

#include "platform/durable.h"

namespace platform::durable {
namespace {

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

// Whether `entry` is a new file that a write of the file, or of one of its
// companions, makes beside it.
bool made_by_a_write(const Target& target, const NativeString& prefix, const NativeString& entry) {
  return is_temporary(entry, prefix) || is_companion_temporary(entry, target.name);
}

// Removes the temporary files that killed writes of the file and of its
// companions left beside it. The caller holds the file's writers' lock alone,
// so no other copy is writing one of them: the companions' are made under
// that lock too.
void remove_stale_temporaries(const Target& target, const std::vector<NativeString>& names) {
  const NativeString prefix = temporary_prefix(target.name);
  for (const NativeString& name : names) {
    if (made_by_a_write(target, prefix, name)) (void)sys::remove_file(target.folder, name);
  }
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
      return fail(step_of_lock_failure(held.error()), held.error());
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
  // The lock's look at the file was made right after the lock was taken,
  // and nothing was done to the file since (a recovery writes through
  // another handle, and then the file is looked at again).
  auto bytes = sys::read_steadily(held->file, &read.stamp, leftovers ? nullptr : &held->info);
  if (!bytes) return fail(Step::open, bytes.error());
  read.bytes = *std::move(bytes);
  return read;
}

}  // namespace

bool may_need_recovery(const Target& target, const std::vector<NativeString>& names) {
  const NativeString prefix = temporary_prefix(target.name);
  const NativeString backup = backup_name(target.name);
  for (const NativeString& name : names) {
    if (name == backup || made_by_a_write(target, prefix, name)) return true;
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

}  // namespace platform::durable

namespace platform {

Result<Recovery> file_recover(std::string_view path, LockWait wait) {
  try {
    return durable::recover(path, wait);
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

Result<GuardedRead> file_read_guarded(std::string_view path, LockWait wait, Step* failed_step) {
  try {
    return durable::read_guarded(path, wait, failed_step);
  } catch (const std::bad_alloc&) {
    if (failed_step) *failed_step = Step::open;
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

}  // namespace platform
