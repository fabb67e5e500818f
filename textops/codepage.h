// Conversions between the host's code page 936 and UTF-8, named explicitly so
// that the result never depends on the system locale or ANSI code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace textops {

// Strict conversions: any sequence that is not valid in the source encoding,
// or has no mapping in the target, gives nullopt; nothing is guessed. The empty
// text converts to the empty text.
[[nodiscard]] std::optional<std::string> cp936_to_utf8(std::string_view cp936);
[[nodiscard]] std::optional<std::string> utf8_to_cp936(std::string_view utf8);

// Whether `text` is UTF-8 as the standard allows it: no overlong form, no
// surrogate, nothing past U+10FFFF, no sequence cut short.
[[nodiscard]] bool valid_utf8(std::string_view text);

// For display only: like cp936_to_utf8, but each character that cannot be
// converted (a byte 0x80-0xFF with the byte after it, under the double-byte
// rule) shows as U+FFFD instead of failing the whole text.
[[nodiscard]] std::string cp936_to_utf8_for_display(std::string_view cp936);

// For naming in a message a UTF-8 text that may not convert: like
// utf8_to_cp936, but each character that code page 936 cannot write shows as
// <U+XXXX>, and each byte that begins no UTF-8 character as <0xHH>:
// "SH\xF0\x9F\x98\x80" gives "SH<U+1F600>".
[[nodiscard]] std::string utf8_to_cp936_for_display(std::string_view utf8);

}  // namespace textops
