// The per-character fallback of the display conversions, shared by the UTF-8
// and the UTF-16 forms.
#pragma once

#include <string_view>

#include "textops/text.h"

namespace textops::detail {

// `convert` of the whole text, or else of each character in turn (under the
// double-byte rule), with `replacement` for each character that does not
// convert.
template <typename Out, typename Convert>
Out convert_for_display(std::string_view cp936, Convert convert, const Out& replacement) {
  if (auto whole = convert(cp936)) return *std::move(whole);
  Out out;
  for (std::size_t i = 0; i < cp936.size();) {
    const std::size_t width = char_width(cp936, i);
    out += convert(cp936.substr(i, width)).value_or(replacement);
    i += width;
  }
  return out;
}

}  // namespace textops::detail
