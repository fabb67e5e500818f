#include "textops/text.h"
#include "textops/text_scan.h"

#include <cstring>

namespace textops {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_lead(unsigned char byte) { return byte >= 0x80; }

unsigned char fold(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte | 0x20) : byte;
}

bool equal_bytes(const char* a, std::string_view b, bool ignore_case) {
  if (!ignore_case) return std::memcmp(a, b.data(), b.size()) == 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Whether offset `q` begins a character when the scan started at `boundary`,
// a known character start at or before `q`. The bytes right before `q` that are
// all 0x80-0xFF pair up as lead and second byte from the first of them (which
// begins a character: whatever precedes it is a byte below 0x80, and that ends
// a character whether it is a character of its own or a second byte), so `q`
// begins a character exactly when that run has even length.
bool is_char_start(std::string_view text, std::size_t boundary, std::size_t q) {
  std::size_t run_start = q;
  while (run_start > boundary && is_lead(static_cast<unsigned char>(text[run_start - 1]))) --run_start;
  return (q - run_start) % 2 == 0;
}

// First offset in [from, last] whose bytes could begin `needle`: the whole
// needle for the exact rule (string_view::find crosses text with memchr), the
// first byte in either letter case for the ignoring-case rule.
std::size_t next_candidate(std::string_view text, std::string_view needle, std::size_t from, std::size_t last,
                           bool ignore_case) {
  if (!ignore_case) return text.find(needle, from);
  const char* base = text.data();
  const unsigned char first = fold(static_cast<unsigned char>(needle[0]));
  if (first < 'a' || first > 'z') {
    const void* hit = std::memchr(base + from, first, last - from + 1);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : npos;
  }
  for (std::size_t i = from; i <= last; ++i) {
    if ((static_cast<unsigned char>(base[i]) | 0x20) == first) return i;
  }
  return npos;
}

// 0-based start byte of a scan from an optional 1-based start position.
std::size_t start_byte(std::optional<std::int32_t> start) {
  return (start && *start >= 2) ? static_cast<std::size_t>(*start - 1) : 0;
}

}  // namespace

std::size_t find_at_char_start(std::string_view text, std::string_view needle, std::size_t from, bool ignore_case) {
  const std::size_t n = text.size();
  const std::size_t k = needle.size();
  if (k == 0 || from > n || n - from < k) return npos;
  const std::size_t last = n - k;
  std::size_t boundary = from;
  std::size_t pos = from;
  while (pos <= last) {
    const std::size_t q = next_candidate(text, needle, pos, last, ignore_case);
    if (q == npos) return npos;
    if (!is_char_start(text, boundary, q)) {
      // q is the second byte of the character before it; q + 1 begins the next.
      boundary = pos = q + 1;
      continue;
    }
    if (equal_bytes(text.data() + q, needle, ignore_case)) return q;
    boundary = pos = q + char_width(text, q);
  }
  return npos;
}

std::int32_t text_length(std::string_view text) { return static_cast<std::int32_t>(text.size()); }

Text text_mid(std::string_view text, std::int32_t start, std::int32_t length) {
  const std::int64_t n = static_cast<std::int64_t>(text.size());
  if (start < 1 || start > n || length < 1) return {};
  const std::int64_t available = n - start + 1;
  const std::int64_t take = length < available ? length : available;
  return Text(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(take)));
}

std::int32_t text_find(std::string_view text, std::string_view needle, std::optional<std::int32_t> start,
                       bool ignore_case) {
  const std::size_t from = start_byte(start);
  if (from >= text.size()) return -1;
  if (needle.empty()) return 1;
  const std::size_t q = find_at_char_start(text, needle, from, ignore_case);
  return q == npos ? -1 : static_cast<std::int32_t>(q + 1);
}

Text text_replace(std::string_view text, std::string_view old_text, std::optional<std::string_view> new_text,
                  std::optional<std::int32_t> start, std::optional<std::int32_t> count, bool case_sensitive) {
  const std::size_t from = start_byte(start);
  if (text.empty() || old_text.empty() || from >= text.size() || (count && *count == 0)) return Text(text);
  const std::int64_t limit = (count && *count > 0) ? *count : -1;
  const std::string_view replacement = new_text.value_or(std::string_view{});

  Text out(text.substr(0, from));
  std::size_t pos = from;
  for (std::int64_t done = 0; limit < 0 || done < limit; ++done) {
    const std::size_t q = find_at_char_start(text, old_text, pos, !case_sensitive);
    if (q == npos) break;
    out.append(text, pos, q - pos);
    out.append(replacement);
    pos = q + old_text.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::vector<std::string_view> text_split_views(std::string_view text, std::optional<std::string_view> delimiter,
                                               std::optional<std::int32_t> max_pieces) {
  if (text.empty() || (max_pieces && *max_pieces <= 0)) return {};
  const std::string_view delim = delimiter.value_or(",");
  if (delim.empty()) return {text};
  std::vector<std::string_view> pieces;
  for_each_split_view(text, delim, [&](std::string_view piece) {
    pieces.push_back(piece);
    return !max_pieces || pieces.size() < static_cast<std::size_t>(*max_pieces);
  });
  return pieces;
}

TextList text_split(std::string_view text, std::optional<std::string_view> delimiter,
                    std::optional<std::int32_t> max_pieces) {
  const auto views = text_split_views(text, delimiter, max_pieces);
  return TextList(views.begin(), views.end());
}

Text text_spaces(std::int32_t count) { return count < 1 ? Text{} : Text(static_cast<std::size_t>(count), ' '); }

Text text_join(std::initializer_list<std::string_view> texts) {
  std::size_t total = 0;
  for (std::string_view t : texts) total += t.size();
  Text out;
  out.reserve(total);
  for (std::string_view t : texts) out.append(t);
  return out;
}

int text_compare(std::string_view first, std::string_view second) {
  const int c = first.compare(second);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string_view text_between_view(std::string_view text, std::string_view left, std::string_view right) {
  const std::int64_t found = text_find(text, left, std::nullopt, true);
  if (found <= 0) return {};
  const std::int64_t s = found + text_length(left);
  if (s > INT32_MAX) return {};
  const std::int64_t end = text_find(text, right, static_cast<std::int32_t>(s), true);
  const std::int64_t length = end - s;
  // text_mid of the text from s with that length: nothing for a length below
  // 1 or a start past the end, else at most the bytes up to the end.
  if (length < 1 || s > static_cast<std::int64_t>(text.size())) return {};
  return text.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(length));
}

Text text_between(std::string_view text, std::string_view left, std::string_view right) {
  return Text(text_between_view(text, left, right));
}

namespace {

// The upper-case second byte of a lower-case double-byte letter, or the byte
// itself: each row holds its lower-case letters at a fixed distance after the
// upper-case ones.
unsigned char upper_second(unsigned char lead, unsigned char second) {
  auto shifted = [&](unsigned char first_lower, unsigned char last_lower, int to_upper) {
    return second >= first_lower && second <= last_lower ? static_cast<unsigned char>(second + to_upper) : second;
  };
  switch (lead) {
    case 0xA2:
      return shifted(0xA1, 0xAA, 0x50);  // ⅰ-ⅹ A2A1-A2AA; Ⅰ-Ⅹ A2F1-A2FA
    case 0xA3:
      return shifted(0xE1, 0xFA, -0x20);  // ａ-ｚ A3E1-A3FA; Ａ-Ｚ A3C1-A3DA
    case 0xA6:
      return shifted(0xC1, 0xD8, -0x20);  // α-ω A6C1-A6D8; Α-Ω A6A1-A6B8
    case 0xA7:
      return shifted(0xD1, 0xF1, -0x30);  // а-я A7D1-A7F1; А-Я A7A1-A7C1
    default:
      return second;
  }
}

}  // namespace

Text text_fold_case(std::string_view text) {
  Text out(text);
  for (std::size_t i = 0; i < out.size(); i += char_width(out, i)) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte >= 'a' && byte <= 'z') {
      out[i] = static_cast<char>(byte - 'a' + 'A');
    } else if (char_width(out, i) == 2) {
      out[i + 1] = static_cast<char>(upper_second(byte, static_cast<unsigned char>(out[i + 1])));
    }
  }
  return out;
}

bool text_equal_ignoring_case(std::string_view first, std::string_view second) {
  return first.size() == second.size() && text_fold_case(first) == text_fold_case(second);
}

Text bytes_to_text(std::string_view bytes) {
  const void* zero = std::memchr(bytes.data(), 0, bytes.size());
  if (!zero) return Text(bytes);
  return Text(bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data())));
}

Text bytes_to_text_in_place(Bytes&& bytes) {
  const std::size_t zero = bytes.find('\0');
  if (zero != Bytes::npos) bytes.resize(zero);
  return std::move(bytes);
}

Bytes text_to_bytes(std::string_view text) { return Bytes(text); }

}  // namespace textops
