#include "textops/codepage.h"

namespace textops {

std::string cp936_to_utf8_for_display(std::string_view cp936) {
  if (auto whole = cp936_to_utf8(cp936)) return *std::move(whole);
  std::string out;
  for (std::size_t i = 0; i < cp936.size();) {
    const bool two = static_cast<unsigned char>(cp936[i]) >= 0x80 && i + 1 < cp936.size();
    const std::size_t width = two ? 2 : 1;
    if (auto one = cp936_to_utf8(cp936.substr(i, width)))
      out += *one;
    else
      out += "\xEF\xBF\xBD";
    i += width;
  }
  return out;
}

}  // namespace textops
