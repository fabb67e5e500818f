#include "textops/codepage.h"
#include "textops/codepage_display.h"

#include <cstdint>
#include <cstdio>

namespace textops {

std::string cp936_to_utf8_for_display(std::string_view cp936) {
  return detail::convert_for_display<std::string>(
      cp936, [](std::string_view text) { return cp936_to_utf8(text); }, std::string("\xEF\xBF\xBD"));
}

namespace {

// The length of the UTF-8 sequence that `lead` begins, 0 for a byte that
// begins none.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the sequence `bytes`, of its lead's length, is one UTF-8 allows:
// continuation bytes after the lead, and none of the forms the lead's
// ranges leave out (overlong, surrogate, past U+10FFFF).
bool valid_sequence(std::string_view bytes) {
  for (std::size_t k = 1; k < bytes.size(); ++k) {
    if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80) return false;
  }
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes.size() > 1 ? bytes[1] : 0);
  return !((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
           (lead == 0xF4 && second >= 0x90));
}

}  // namespace

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_length(static_cast<unsigned char>(text[i]));
    if (length == 0 || i + length > text.size() || !valid_sequence(text.substr(i, length))) return false;
    i += length;
  }
  return true;
}

std::string utf8_to_cp936_for_display(std::string_view utf8) {
  std::string out;
  char shown[16];
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    std::size_t length = utf8_length(lead);
    if (at + length > utf8.size()) length = 0;
    for (std::size_t k = 1; k < length; ++k) {
      // Zeroing length also ends this loop. Only the lead byte is then printed, and the bytes
      // after it are examined afresh: E4 B8 41 gives <0xE4><0xB8>A.
      if ((static_cast<unsigned char>(utf8[at + k]) & 0xC0) != 0x80) length = 0;
    }
    if (length == 0) {
      std::snprintf(shown, sizeof(shown), "<0x%02X>", lead);
      out += shown;
      ++at;
      continue;
    }
    const std::string_view character = utf8.substr(at, length);
    if (const auto converted = utf8_to_cp936(character)) {
      out += *converted;
    } else {
      // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. F0
      // 9F 98 80 starts at 0 and grows through 0x1F and 0x7D8 to 0x1F600.
      std::uint32_t code = lead & (0x7Fu >> length);
      for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
      std::snprintf(shown, sizeof(shown), "<U+%04X>", static_cast<unsigned>(code));
      out += shown;
    }
    at += length;
  }
  return out;
}

}  // namespace textops
