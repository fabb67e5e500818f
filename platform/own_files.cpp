// The files this program keeps of its own beside the ones it writes for the
// user: a new file written once (a copy), and a file of records appended to.
#include <new>

#include "platform/durable.h"

namespace platform::durable {
namespace {

// A file of this program's own (a record, a copy) is written at its very
// name: a link there, which anyone who may write the folder could plant, is
// refused rather than followed to wherever it leads. What a link put there
// afterwards meets is the creation or the open, neither of which follows one.
// The two looks are two moments: another copy that replaces the file between
// them (a record file cut to its newest records is replaced so) makes them
// differ once, where a link makes them differ every time.
std::error_code not_a_link(std::string_view path, const Target& target) {
  auto native = sys::native_path(path);
  if (!native) return native.error();
  constexpr int kLooks = 4;
  for (int look = 0; look < kLooks; ++look) {
    auto entry = sys::identity_of_entry(*native);
    if (!entry) return is_missing(entry.error()) ? std::error_code() : entry.error();
    auto named = sys::identity_of_name(target);
    if (named && *named == *entry) return {};
  }
  return make_error_code(file_errc::resolves_elsewhere);
}

// The file that a new file of this program's own takes its access from:
// `like` opened, or no file when it is not given or cannot be opened.
Handle reference_of(std::optional<std::string_view> like) {
  if (!like) return Handle();
  auto native = sys::native_path(*like);
  if (!native) return Handle();
  auto file = sys::open_to_read(*native);
  return file ? *std::move(file) : Handle();
}

WriteResult create_durably(std::string_view path, std::string_view data, std::optional<std::string_view> like,
                           const LockWait& wait) {
  auto target = sys::locate(path);
  if (!target) return failed(Step::open, target.error());
  if (auto error = not_a_link(path, *target)) return failed(Step::open, error);
  // Made under the lock of the file it is a companion of (files.h), whose
  // recovery then removes what a killed create left.
  const auto main = lock_main(*target, wait);
  if (!main) return failed(step_of_lock_failure(main.error()), main.error());
  const std::error_code exists = std::make_error_code(std::errc::file_exists);
  if (auto there = sys::identity_of_name(*target); there || !is_missing(there.error()))
    return failed(Step::open, there ? exists : there.error());
  const Handle reference = reference_of(like);
  const std::string_view pieces[] = {data};
  bool in_place = false;
  WriteResult result =
      by_rename(Job{*target, nullptr, pieces, nullptr, nullptr, like ? &reference : nullptr}, in_place);
  // The new name is given by a call that never replaces: a file that took the
  // name meanwhile stays, and is what the caller is told of.
  if (result.step == Step::replace && sys::identity_of_name(*target)) return failed(Step::replace, exists);
  return result;
}

// Makes the missing file of records, empty; another copy may make it first.
std::error_code make_empty(const Target& target, std::optional<std::string_view> like) {
  Handle reference = reference_of(like);
  auto made = like ? sys::create_own(target.folder, target.name, reference.valid() ? &reference : nullptr)
                   : sys::create_new(target.folder, target.name, false);
  if (!made && !sys::identity_of_name(target)) return made.error();
  return {};
}

// What goes before a record appended to a file of `size` bytes: a record cut
// short by a crash keeps its line, and the next one starts a line of its own.
// One byte is read, not the file.
Result<std::string_view> line_end_before(const Handle& file, std::uint64_t size) {
  if (size == 0) return std::string_view();
  char last = '\n';
  auto n = sys::read_at(file, size - 1, std::span<char>(&last, 1));
  if (!n) return n.error();
  return std::string_view(*n == 1 && last != '\n' ? "\n" : "");
}

Result<std::uint64_t> append(std::string_view path, std::string_view data, const LockWait& wait,
                             std::optional<std::string_view> like) {
  auto target = sys::locate(path);
  if (!target) return target.error();
  if (auto error = not_a_link(path, *target)) return error;
  // A missing file is made empty and then locked like any other.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto held = lock(*target, sys::Purpose::lock, sys::LockMode::exclusive, wait);
    if (!held) {
      if (!is_missing(held.error())) return held.error();
      if (auto error = make_empty(*target, like)) return error;
      continue;
    }
    auto writer = sys::writer_for(*target, held->file, sys::Purpose::lock);
    if (!writer) return writer.error();
    // The size as the lock found it: the one the lock's look gave was taken
    // before the lock, and another copy may have appended in between.
    auto info = sys::info_of(*writer);
    if (!info) return info.error();
    auto line_end = line_end_before(held->file, info->stamp.size);
    if (!line_end) return line_end.error();
    const std::string_view pieces[] = {*line_end, data};
    if (auto error = sys::write_at(*writer, info->stamp.size, pieces)) return error;
    return info->stamp.size + pieces[0].size() + data.size();
  }
  return make_error_code(file_errc::unsteady);
}

}  // namespace
}  // namespace platform::durable

namespace platform {

WriteResult file_create_new(std::string_view path, std::string_view data, std::optional<std::string_view> like,
                            LockWait wait) {
  try {
    return durable::create_durably(path, data, like, wait);
  } catch (const std::bad_alloc&) {
    return durable::failed(Step::write, std::make_error_code(std::errc::not_enough_memory));
  }
}

Result<std::uint64_t> file_append(std::string_view path, std::string_view data, LockWait wait,
                                  std::optional<std::string_view> like) {
  try {
    return durable::append(path, data, wait, like);
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

}  // namespace platform
