#include "textops/codepage.h"
#include "textops/codepage_display.h"

namespace textops {

std::string cp936_to_utf8_for_display(std::string_view cp936) {
  return detail::convert_for_display<std::string>(
      cp936, [](std::string_view text) { return cp936_to_utf8(text); }, std::string("\xEF\xBF\xBD"));
}

}  // namespace textops
