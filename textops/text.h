// Byte-text operations over the host terminal's double-byte code page (936).
//
// A Text is a byte string without zero bytes; a Bytes buffer is the raw
// content of a file and may hold zero bytes. Positions and lengths count bytes,
// position 1 is the first byte, and -1 means "absent". No operation fails: an
// argument that cannot be used gives an ordinary result (empty text, -1, no
// pieces).
//
// Character rule used by the scanning operations (text_find, text_replace,
// text_split): every byte 0x80-0xFF starts a two-byte character, whatever the
// value of the byte after it, except when it is the last byte of the text. A
// match is tried only where a character begins, counting from the scan's own
// start byte. So in "\xB0" "AA" the needle "A" is found at 3, not at 2.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace textops {

using Text = std::string;
using Bytes = std::string;
using TextList = std::vector<Text>;

// Number of bytes of `text`.
[[nodiscard]] std::int32_t text_length(std::string_view text);

// At most `length` bytes of `text` from position `start` on. Empty when
// `start` < 1, `start` > length of text, or `length` < 1; a length reaching
// past the end takes the bytes up to the end. Works on bytes: it may cut a
// two-byte character in two. text_mid("abc", 2, 5) == "bc".
[[nodiscard]] Text text_mid(std::string_view text, std::int32_t start, std::int32_t length);

// Position (from the first byte of the whole text) of the first occurrence of
// `needle` at a character start, scanning from `start` (absent or < 2 means
// position 1), or -1. An empty needle gives 1 when at least one byte lies at or
// after the start byte, else -1. `ignore_case` folds ASCII letters only.
// text_find("abcabc", "c", 4) == 6.
[[nodiscard]] std::int32_t text_find(std::string_view text, std::string_view needle,
                                     std::optional<std::int32_t> start = std::nullopt, bool ignore_case = false);

// `text` with occurrences of `old_text` replaced by `new_text` (empty when
// absent), in one pass from left to right from the start byte: once a
// substitution is made, the replaced text is not considered for any further
// substitutions, and occurrences never overlap. `count` absent or negative sets
// no limit, 0 replaces nothing. Note the flag's sense: `case_sensitive` false
// (the default) folds ASCII letters. text_replace("a    b", "  ", " ", {}, {},
// true) == "a  b".
[[nodiscard]] Text text_replace(std::string_view text, std::string_view old_text,
                                std::optional<std::string_view> new_text = std::nullopt,
                                std::optional<std::int32_t> start = std::nullopt,
                                std::optional<std::int32_t> count = std::nullopt, bool case_sensitive = false);

// Pieces of `text` between occurrences of `delimiter` ("," when absent),
// matched exactly at character starts. A leading delimiter gives an empty first
// piece, adjacent delimiters an empty piece between them, a trailing delimiter
// no empty last piece. The empty text, or a `max_pieces` <= 0, gives no pieces;
// an empty delimiter gives the whole text as one piece. With `max_pieces` set,
// nothing after the delimiter that completes that many pieces becomes a piece:
// text_split("a,b,c", ",", 2) == {"a", "b"}.
[[nodiscard]] TextList text_split(std::string_view text, std::optional<std::string_view> delimiter = std::nullopt,
                                  std::optional<std::int32_t> max_pieces = std::nullopt);

// `count` spaces (0x20); empty when `count` < 1.
[[nodiscard]] Text text_spaces(std::int32_t count);

// The same pieces as text_split, as views into `text` (which must outlive
// them): for callers that only look at the pieces of a large text.
[[nodiscard]] std::vector<std::string_view> text_split_views(std::string_view text,
                                                             std::optional<std::string_view> delimiter = std::nullopt,
                                                             std::optional<std::int32_t> max_pieces = std::nullopt);

// The texts one after the other.
[[nodiscard]] Text text_join(std::initializer_list<std::string_view> texts);

// -1, 0 or 1, comparing bytes as unsigned values; a proper prefix is smaller.
[[nodiscard]] int text_compare(std::string_view first, std::string_view second);

// The bytes between the first occurrence of `left` and the next occurrence of
// `right` after it, both found ignoring ASCII letter case. Empty when `left`
// is absent or no `right` follows it. text_between("x>>y<z", ">", "<") == ">y".
[[nodiscard]] Text text_between(std::string_view text, std::string_view left, std::string_view right);

// The same bytes as text_between, as a view into `text`.
[[nodiscard]] std::string_view text_between_view(std::string_view text, std::string_view left, std::string_view right);

// `text` with every lower-case letter in upper case, for comparing names the
// way a file system that ignores letter case compares them: the ASCII letters
// and the cased letters code page 936 holds in both cases, the full-width
// Latin letters, Greek, Cyrillic and the Roman numerals one to ten (each pair
// at a fixed distance in its row). Characters are taken under the double-byte
// rule above, so a second byte is never taken for an ASCII letter; every other
// byte stays. text_fold_case("sh\xA3\xE1") == "SH\xA3\xC1" (ａ becomes Ａ).
[[nodiscard]] Text text_fold_case(std::string_view text);

// Whether the two texts are equal once folded by text_fold_case.
[[nodiscard]] bool text_equal_ignoring_case(std::string_view first, std::string_view second);

// The bytes of `bytes` up to its first zero byte.
[[nodiscard]] Text bytes_to_text(std::string_view bytes);
// The same, reusing the buffer of a whole file read into memory (only for a
// Bytes rvalue, so a literal or an lvalue still takes the overload above).
[[nodiscard]] Text bytes_to_text_in_place(Bytes&& bytes);
template <typename B>
requires std::same_as<B, Bytes>
[[nodiscard]] Text bytes_to_text(B&& bytes) { return bytes_to_text_in_place(std::forward<B>(bytes)); }

// Exactly the bytes of `text`, with no terminator.
[[nodiscard]] Bytes text_to_bytes(std::string_view text);

// An ASCII letter in the other case; every other value (a byte of a
// double-byte character among them, or a UTF-16 unit) as it is.
template <typename Char>
[[nodiscard]] constexpr Char ascii_lower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}
template <typename Char>
[[nodiscard]] constexpr Char ascii_upper(Char c) {
  return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

// The width in bytes of the character that begins at offset `at` under the
// double-byte rule: 2 for a byte 0x80-0xFF that is not the last byte, else 1.
[[nodiscard]] constexpr std::size_t char_width(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size() ? 2 : 1;
}

}  // namespace textops
