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

}  // namespace textops
