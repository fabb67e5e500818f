// The writers' lock of a file, as files.h lays it out: taken on the file the
// name names, waited for while another copy of this program holds it.
#include <algorithm>
#include <chrono>
#include <stop_token>
#include <thread>

#include "platform/durable.h"

namespace platform::durable {
namespace {

// Whether a missing file is only away for a moment: another copy's new file
// waits beside it to take its name, or has just taken it. A listing may show
// neither, when the rename happens while the folder is read (each name is
// read at another moment); that rename is over by the end of the listing, so
// the name is looked up again after it.
bool coming_back(const Target& target) {
  auto names = sys::names_in(target.folder);
  if (!names) return false;
  const NativeString prefix = temporary_prefix(target.name);
  if (std::any_of(names->begin(), names->end(),
                  [&](const NativeString& name) { return name == target.name || is_temporary(name, prefix); }))
    return true;
  return sys::identity_of_name(target).has_value();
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
    // What the file was before the lock was taken may have changed by then:
    // its size and times, not what it is (the handle's identity).
    auto stamp = sys::stamp_again(locked, info.stamp);
    if (!stamp) return Attempt::end(stamp.error());
    sys::FileInfo now = info;
    now.stamp = *stamp;
    return Attempt::end(Held{Handle(), std::move(locked), now, purpose});
  }
  auto held = sys::open_target(target, purpose);
  // Windows' replace of the file by the copy before this one may still hold
  // the new file open for writing, for a moment after it took the name.
  if (!held && failure_kind(held.error()) == FailureKind::in_use) return Attempt::wait(held.error());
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

// Sleeps for `time`, or until a stop is requested: false then. The stop is
// looked at every few milliseconds rather than waited on with a callback:
// mingw-w64's std::stop_callback can hang for good when its callback runs
// while the waiter leaves (and so can condition_variable_any's wait for a
// stop), and a look every few milliseconds costs nothing.
bool pause_unless_stopped(Clock::duration time, const std::stop_token& stop) {
  constexpr std::chrono::milliseconds kLook{5};
  for (const Clock::time_point end = Clock::now() + time; !stop.stop_requested();) {
    const Clock::time_point now = Clock::now();
    if (now >= end) return true;
    std::this_thread::sleep_for(std::min<Clock::duration>(kLook, end - now));
  }
  return false;
}

}  // namespace

// The lock belongs to the file, not the name: the name must still name the
// locked file, or the new one is locked. The lock is taken on a handle that
// lets others do anything, and kept apart from the handle a write holds the
// file with: the write can close that one for the replace while its lock
// stays, and a copy waiting for the lock holds nothing that would stand in the
// replace's way.
Result<Held> lock(const Target& target, sys::Purpose purpose, sys::LockMode mode, const LockWait& wait) {
  const Clock::time_point deadline = Clock::now() + wait.wait;
  const std::error_code canceled = std::make_error_code(std::errc::operation_canceled);
  std::chrono::milliseconds pause{1};
  for (bool waited = false;; waited = true) {
    Attempt attempt = try_lock_once(target, purpose, mode, deadline);
    if (attempt.outcome) return *std::move(attempt.outcome);
    if (wait.stop.stop_requested()) return canceled;
    if (attempt.at_once) continue;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return attempt.busy;
    if (!waited) detail::reached(WritePoint::waiting);
    if (!pause_unless_stopped(std::min<Clock::duration>(pause, deadline - now), wait.stop)) return canceled;
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

Result<std::optional<Held>> lock_main(const Target& target, const LockWait& wait) {
  const auto main = main_of(target.name);
  if (!main) return std::optional<Held>();
  auto beside = sys::beside(target, *main);
  if (!beside) return beside.error();
  auto held = lock(*beside, sys::Purpose::lock, sys::LockMode::shared, wait);
  if (!held && is_missing(held.error())) return std::optional<Held>();  // no recovery of it to keep out
  if (!held) return held.error();
  return std::optional<Held>(*std::move(held));
}

}  // namespace platform::durable

namespace platform {

Result<bool> file_present_or_replaced(std::string_view path) {
  auto present = file_present(path);
  if (!present || *present) return present;
  auto target = sys::locate(path);
  if (!target) return false;
  return durable::coming_back(*target);
}

}  // namespace platform
