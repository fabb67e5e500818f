// The backup that guards an in-place rewrite: its format, and where it is made
// (beside the file, or else in the user's state folder).
#include <charconv>
#include <cstdio>

#include "platform/durable.h"

namespace platform::durable {
namespace {

constexpr std::string_view kBackupMagic = "TARNWICK-BACKUP 2\n";

std::string hex(std::uint64_t value) {
  char out[17];
  std::snprintf(out, sizeof(out), "%016llx", static_cast<unsigned long long>(value));
  return out;
}

// Reads one number and the byte after it, which must be `end`.
bool take_number(std::string_view& text, std::uint64_t& value, char end, int base = 10) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc{} || p == text.data() + text.size() || *p != end) return false;
  text.remove_prefix(static_cast<std::size_t>(p + 1 - text.data()));
  return true;
}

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

}  // namespace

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

NativeString state_name(const NativeString& path) {
  const std::string utf8 = sys::utf8_of(path);
  const std::string_view pieces[] = {utf8};
  char name[32];
  std::snprintf(name, sizeof(name), "%016llx.backup", static_cast<unsigned long long>(hash_of(pieces)));
  return sys::native(name);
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

void Backup::discard() {
  const sys::Folder* folder = state ? &*state : beside;
  if (!folder) return;
  (void)sys::remove_file(*folder, name);
  (void)sys::flush_folder(*folder);
  beside = nullptr;
  state.reset();
}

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

}  // namespace platform::durable
