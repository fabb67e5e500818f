// The durable write of a whole file, as files.h lays it out: by a new file
// renamed over the old one, or else in place behind a backup; and the check
// of what such a write would meet.
#include <array>
#include <atomic>
#include <new>
#include <optional>
#include <random>
#include <thread>

#include "platform/durable.h"

namespace platform::durable {
namespace {

// A stamp whose change time lies this close to when it was taken may be
// shared by a later write on a file system with a coarse clock (FAT's is two
// seconds).
constexpr int kClockSlackSeconds = 3;

using detail::reached;

// The bytes of `pieces` one after the other, from `offset` on, compared a
// run at a time.
class PieceCursor {
 public:
  PieceCursor(std::span<const std::string_view> pieces, std::uint64_t offset) : pieces_(pieces) {
    while (piece_ < pieces_.size() && offset >= pieces_[piece_].size()) offset -= pieces_[piece_++].size();
    at_ = static_cast<std::size_t>(offset);
  }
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
  reached(WritePoint::backed_up);
  if (WriteResult again = compare_again(job); !again.ok()) {
    backup->discard();
    return again;
  }
  reached(WritePoint::compared_again);
  std::error_code error = sys::write_at(*writer, 0, job.pieces);
  if (!error) error = sys::set_size(*writer, new_size);
  if (!error) reached(WritePoint::rewritten);
  const Step step = error ? Step::rewrite : Step::flush;
  if (!error) error = sys::flush(*writer);
  if (error) {
    if (!sys::write_at(*writer, 0, old_bytes) && !sys::set_size(*writer, detail::size_of(old_bytes)) &&
        !sys::flush(*writer))
      backup->discard();
    return failed(step, error);
  }
  reached(WritePoint::rewrite_flushed);
  note_written(job, *writer);
  backup->discard();
  reached(WritePoint::backup_removed);
  return {};
}

// Before a byte of the existing file is written: it may be written, what a
// killed write left is put right, and it still holds what the caller saw.
WriteResult ready_to_write(const Target& target, Held& held, const ExpectedContent* expected) {
  if (auto error = sys::check_writable(target, held.info)) return failed(Step::open, error);
  auto recovered = recover_locked(target, held);
  if (!recovered) return failed(Step::recover, recovered.error());
  if (*recovered == Recovery::undone) {
    if (auto info = sys::info_of(held.file)) held.info = *info;
  }
  reached(WritePoint::recovered);
  if (expected) {
    auto same = holds_at_first_look(held.file, held.info.stamp, *expected);
    if (!same) return failed(Step::compare, same.error());
    if (!*same) return failed(Step::compare, make_error_code(file_errc::changed));
  }
  reached(WritePoint::compared);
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
  // A companion's new file is made under its file's lock too (files.h).
  const auto main = lock_main(*target, wait);
  if (!main) return failed(step_of_lock_failure(main.error()), main.error());
  auto held = lock(*target, sys::Purpose::hold, sys::LockMode::exclusive, wait);
  if (!held) {
    const std::error_code error = held.error();
    if (!is_missing(error)) return failed(step_of_lock_failure(error), error);
    if (expected) return failed(Step::open, error);  // a vanished file is not made again
  }
  reached(WritePoint::locked);
  if (held) {
    if (WriteResult ready = ready_to_write(*target, *held, expected); !ready.ok()) return ready;
  }
  return write_either_way(Job{*target, held ? &*held : nullptr, pieces, expected, written});
}

WriteResult check_write(std::string_view path, LockWait wait) {
  auto target = sys::locate(path);
  if (!target) return failed(Step::open, target.error());
  auto held = lock(*target, sys::Purpose::hold, sys::LockMode::exclusive, wait);
  if (!held) {
    if (is_missing(held.error())) return {};
    return failed(step_of_lock_failure(held.error()), held.error());
  }
  if (auto error = sys::check_writable(*target, held->info)) return failed(Step::open, error);
  return {};
}

}  // namespace

NativeString temporary_prefix(const NativeString& name) { return sys::native(".") + name + sys::native(".tarnwick-"); }
NativeString backup_name(const NativeString& name) { return sys::native(".") + name + sys::native(".tarnwick-backup"); }

bool is_temporary(const NativeString& entry, const NativeString& prefix) {
  if (entry.size() != prefix.size() + 12 || entry.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](auto c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {

constexpr std::string_view kOurs = ".tarnwick-";

bool is_word(sys::NativeView text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](auto c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

std::optional<NativeString> main_of(const NativeString& name) {
  const NativeString ours = sys::native(kOurs);
  const std::size_t at = name.rfind(ours);
  if (at == NativeString::npos || at == 0 || !is_word(sys::NativeView(name).substr(at + ours.size())))
    return std::nullopt;
  return name.substr(0, at);
}

bool is_companion_temporary(const NativeString& entry, const NativeString& name) {
  // "." + name + ".tarnwick-" + word + ".tarnwick-" + 12 hex digits
  const NativeString ours = sys::native(kOurs);
  const NativeString start = sys::native(".") + name + ours;
  if (entry.size() <= start.size() + ours.size() + 12 || entry.compare(0, start.size(), start) != 0) return false;
  const std::size_t word_end = entry.size() - 12 - ours.size();
  const NativeString companion = entry.substr(1, word_end - 1);
  return is_word(sys::NativeView(entry).substr(start.size(), word_end - start.size())) &&
         is_temporary(entry, temporary_prefix(companion));
}

NativeString temporary_name(const NativeString& name) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  NativeString out = temporary_prefix(name);
  std::uint64_t bits = generator();
  for (int i = 0; i < 12; ++i, bits >>= 4) out += static_cast<sys::NativeChar>("0123456789abcdef"[bits & 15]);
  return out;
}

namespace {

// A file this large is compared in ranges side by side, each by a thread of
// its own: the comparison is bound by copying the file's bytes, and a write
// of a large document compares them three times.
constexpr std::uint64_t kSplitCompareFrom = 16 * 1024 * 1024;

// Which range was the first in the file to find the file not as expected:
// a range after it stops, as a single comparison from the start would never
// have reached it.
using FirstUnequal = std::atomic<unsigned>;

// Whether the file's bytes from `from` to `to` are those of `pieces` there.
// The last range reads past `to` as far as a chunk goes: a file longer by now
// is not as expected.
Result<bool> range_holds(const Handle& file, std::span<const std::string_view> pieces, std::uint64_t from,
                         std::uint64_t to, bool last, unsigned range, const FirstUnequal* first_unequal) {
  char chunk[kCompareChunk];
  PieceCursor expected(pieces, from);
  for (std::uint64_t at = from; at < to;) {
    if (first_unequal && first_unequal->load(std::memory_order_relaxed) < range) return true;  // not asked any more
    const std::size_t want =
        last ? kCompareChunk : static_cast<std::size_t>(std::min<std::uint64_t>(to - at, kCompareChunk));
    auto n = sys::read_at(file, at, std::span<char>(chunk, want));
    if (!n) return n.error();
    if (*n == 0) return false;  // shorter by now
    if (!expected.next_are(std::string_view(chunk, *n))) return false;
    at += *n;
  }
  return true;
}

// The file compared with `pieces` (of `size` bytes in all) in `Ranges`
// ranges, each range's finding kept.
template <unsigned Ranges>
class RangeComparison {
 public:
  RangeComparison(const Handle& file, std::span<const std::string_view> pieces, std::uint64_t size)
      : file_(file),
        pieces_(pieces),
        size_(size),
        per_((size / Ranges + kCompareChunk - 1) / kCompareChunk * kCompareChunk) {}

  void compare(unsigned range) {
    const bool last = range + 1 == Ranges;
    const std::uint64_t from = std::min(size_, per_ * range);
    const std::uint64_t to = last ? size_ : std::min(size_, from + per_);
    const Result<bool> holds = range_holds(file_, pieces_, from, to, last, range, &first_unequal_);
    if (!holds || !*holds) {
      unsigned first = first_unequal_.load();
      while (range < first && !first_unequal_.compare_exchange_weak(first, range)) continue;
    }
    found_[range] = holds;
  }
  // What a comparison from the start finds: the finding of the first range
  // that found the file not as expected.
  [[nodiscard]] Result<bool> finding() const {
    for (const auto& holds : found_) {
      if (holds && (!*holds || !**holds)) return *holds;
    }
    return true;
  }

 private:
  const Handle& file_;
  std::span<const std::string_view> pieces_;
  std::uint64_t size_, per_;
  std::array<std::optional<Result<bool>>, Ranges> found_;
  FirstUnequal first_unequal_{Ranges};
};

// Every range of `comparison` compared, all but the first in threads of
// their own where they can be had.
template <unsigned Ranges>
void compare_side_by_side(RangeComparison<Ranges>& comparison) {
  std::array<std::optional<std::thread>, Ranges> helpers;
  for (unsigned range = 1; range < Ranges; ++range) {
    try {
      helpers[range].emplace([&comparison, range] { comparison.compare(range); });
    } catch (const std::exception&) {
      // No thread to be had (nor the memory for one): the range is compared
      // here, after the first. A comparison never fails for want of memory.
    }
  }
  comparison.compare(0);
  for (unsigned range = 1; range < Ranges; ++range) {
    if (helpers[range]) {
      helpers[range]->join();
    } else {
      comparison.compare(range);
    }
  }
}

// The file compared with `pieces`, a large one in `Ranges` ranges side by
// side; where the system gains nothing by reading one file side by side, in
// one run from its start.
template <unsigned Ranges>
Result<bool> holds_in_ranges(const Handle& file, std::span<const std::string_view> pieces, std::uint64_t size) {
  if constexpr (Ranges > 1) {
    if (size >= kSplitCompareFrom) {
      RangeComparison<Ranges> comparison(file, pieces, size);
      compare_side_by_side(comparison);
      return comparison.finding();
    }
  }
  return range_holds(file, pieces, 0, size, true, 0, nullptr);
}

}  // namespace

Result<bool> holds_bytes(const Handle& file, std::span<const std::string_view> pieces) {
  auto info = sys::info_of(file);
  if (!info) return info.error();
  if (info->stamp.size != detail::size_of(pieces)) return false;
  return holds_in_ranges<sys::kReadsSideBySide>(file, pieces, info->stamp.size);
}

Result<Handle> create_for(const Job& job, const NativeString& name) {
  // A plain new file gets the mode a plain create would give it.
  if (!job.like) return sys::create_new(job.target.folder, name, false);
  return sys::create_own(job.target.folder, name, job.like->valid() ? job.like : nullptr);
}

WriteResult by_rename(const Job& job, bool& in_place) {
  const Target& t = job.target;
  const NativeString temporary = temporary_name(t.name);
  // A replacement starts private and gets the old file's mode.
  auto fresh = job.held ? sys::create_new(t.folder, temporary, true) : create_for(job, temporary);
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
  reached(WritePoint::created);
  if (auto error = sys::write_at(*fresh, 0, job.pieces)) {
    // A full disk may still take the bytes over the old ones.
    in_place = job.held != nullptr && failure_kind(error) == FailureKind::disk_full;
    return discard(failed(Step::write, error));
  }
  reached(WritePoint::written);
  if (auto error = sys::flush(*fresh)) return discard(failed(Step::flush, error));
  reached(WritePoint::flushed);
  if (WriteResult again = compare_again(job); !again.ok()) return discard(again);
  reached(WritePoint::compared_again);
  const std::error_code error =
      job.held ? sys::replace(t, temporary, *fresh, job.held->file) : sys::rename_new(t, temporary, *fresh);
  if (error) return discard(failed(Step::replace, error));
  reached(WritePoint::replaced);
  // The new bytes stand under the name now. Were the folder's flush to fail,
  // the name might not survive a power cut, but what a user sees is the new
  // file: it counts as written.
  (void)sys::flush_folder(t.folder);
  reached(WritePoint::folder_flushed);
  if (WriteResult theirs = give_back_theirs(job); !theirs.ok()) return theirs;
  note_written(job, *fresh);
  return {};
}

}  // namespace platform::durable

namespace platform {

WriteResult file_write_check(std::string_view path, LockWait wait) {
  try {
    return durable::check_write(path, wait);
  } catch (const std::bad_alloc&) {
    return durable::failed(Step::open, std::make_error_code(std::errc::not_enough_memory));
  }
}

// Nothing in the write below allocates once it has taken effect: memory that
// runs out before is told as such, with nothing changed.
WriteResult file_write_all(std::string_view path, std::span<const std::string_view> pieces,
                           const ExpectedContent* expected, FileStamp* written, LockWait wait) {
  try {
    return durable::write_durably(path, pieces, expected, written, wait);
  } catch (const std::bad_alloc&) {
    return durable::failed(Step::write, std::make_error_code(std::errc::not_enough_memory));
  }
}

}  // namespace platform
