/*
 * Examines host paths purely as bytes, without touching the file system.
 */
#include "textops/files.h"

namespace textops::detail {

Text directory_of(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size();) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (byte == '\\') last = i;
    // Steps over both bytes of a double-byte character, so a second byte of 0x5C is not taken for
    // a separator.
    i += (byte >= 0x80 && i + 1 < path.size()) ? 2 : 1;
  }
  return last == std::string_view::npos ? Text{} : Text(path.substr(0, last));
}

std::optional<std::string_view> removable_path(std::string_view path) {
  const std::size_t first = path.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  path.remove_prefix(first);
  const bool one_byte_first = static_cast<unsigned char>(path[0]) < 0x80;
  // "  C:\" is refused once its spaces are gone, while "C:\a" passes.
  if (one_byte_first && path.size() >= 2 && path[1] == ':' && (path.size() == 2 || path.substr(2) == "\\"))
    return std::nullopt;
  return path;
}

}  // namespace textops::detail
