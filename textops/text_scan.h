// The one scan behind text_find, text_replace and text_split, for code that
// needs a match offset without building a result (the configuration logic's
// whole-code scans).
#pragma once

#include <cstddef>
#include <string_view>

namespace textops {

// The 0-based offset of the first occurrence of `needle` (non-empty) at a
// character start at or after `from`, where `from` is itself taken as a
// character start; npos when there is none.
[[nodiscard]] std::size_t find_at_char_start(std::string_view text, std::string_view needle, std::size_t from,
                                             bool ignore_case);

// Calls `visit` with each piece text_split_views gives for `delimiter`
// (non-empty), in order, without collecting them; `visit` returns whether to
// go on.
template <typename Visit>
void for_each_split_view(std::string_view text, std::string_view delimiter, Visit visit) {
  if (text.empty()) return;
  std::size_t piece_start = 0;
  while (true) {
    const std::size_t q = find_at_char_start(text, delimiter, piece_start, false);
    if (q == std::string_view::npos) break;
    if (!visit(text.substr(piece_start, q - piece_start))) return;
    piece_start = q + delimiter.size();
  }
  if (piece_start < text.size()) visit(text.substr(piece_start));
}

}  // namespace textops
