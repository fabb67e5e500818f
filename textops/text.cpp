#include "textops/text.h"
#include "textops/text_scan.h"

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textops {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_lead(unsigned char byte) { return byte >= 0x80; }

unsigned char fold(unsigned char byte) { return ascii_lower(byte); }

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

// How often a byte turns up in the documents these operations scan, from 0
// for the rarest: XML markup that repeats a few words in every section, ASCII
// names and codes, Chinese text in code page 936. A scan looks for the
// needle's least frequent bytes, not its first, so that a needle beginning
// with "<" does not stop at every tag. Only the order matters, and only for
// speed.
constexpr std::array<unsigned char, 256> kFrequency = [] {
  std::array<unsigned char, 256> f{};
  const auto set = [&](std::string_view bytes, unsigned char frequency) {
    for (const char c : bytes) f[static_cast<unsigned char>(c)] = frequency;
  };
  for (int b = 0x21; b < 0x7F; ++b) f[b] = 40;  // punctuation
  set(".,:;-_()'", 100);
  set("0123456789", 150);
  set("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 60);
  // Lower-case letters as often as in English words, but those of the
  // markup's own words, with its signs, as often as the spaces between them.
  const std::string_view by_frequency = "etaoinsrhldcumfpgwybvkxjqz";
  for (std::size_t i = 0; i < by_frequency.size(); ++i)
    f[static_cast<unsigned char>(by_frequency[i])] = static_cast<unsigned char>(230 - 6 * i);
  set("<section name=\"\"></section><entry name=\"\" type=\"STRING\" type=\"INT\"></entry>", 240);
  for (int b = 0x80; b <= 0xFF; ++b) f[b] = b >= 0xA1 && b <= 0xFE ? 170 : 110;  // the bytes of Chinese text
  set("\t\r\n", 200);
  f[' '] = 255;
  return f;
}();

// Below this, a byte is rare enough to look for alone: fewer of them than of
// the bytes of Chinese text.
constexpr int kRare = 170;

bool is_letter(unsigned char byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }

using Probe = Needle::Probe;

// A letter whose case is ignored folds with 0x20, which makes lower and upper
// case alike and no other byte equal to them; every other byte is compared as
// it is.
Probe probe_at(std::string_view needle, std::size_t offset, bool ignore_case) {
  const auto byte = static_cast<unsigned char>(needle[offset]);
  const unsigned char fold = ignore_case && is_letter(byte) ? 0x20 : 0;
  return {offset, fold, static_cast<unsigned char>(byte | fold)};
}

// How often the probe's bytes turn up: a letter counts with its other case.
int frequency_of(const Probe& probe) {
  return probe.fold ? kFrequency[probe.want] + kFrequency[probe.want & ~0x20] : kFrequency[probe.want];
}

// The first q in [from, last] where the text holds both probes' bytes at
// their offsets from q, or npos; as every offset is below the needle's size,
// q + offset stays inside the text for any q up to last.
std::size_t next_pair(const char* base, std::size_t from, std::size_t last, Probe a, Probe b) {
  std::size_t q = from;
#if defined(__SSE2__)
  const __m128i fold_a = _mm_set1_epi8(static_cast<char>(a.fold));
  const __m128i want_a = _mm_set1_epi8(static_cast<char>(a.want));
  const __m128i fold_b = _mm_set1_epi8(static_cast<char>(b.fold));
  const __m128i want_b = _mm_set1_epi8(static_cast<char>(b.want));
  const auto hits = [&](std::size_t at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at + a.offset));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at + b.offset));
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(x, fold_a), want_a),
                         _mm_cmpeq_epi8(_mm_or_si128(y, fold_b), want_b));
  };
  for (; q <= last && last - q >= 31; q += 32) {
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(hits(q))) |
                      static_cast<std::uint32_t>(_mm_movemask_epi8(hits(q + 16))) << 16;
    if (mask) return q + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; q <= last; ++q) {
    if (a.matches(static_cast<unsigned char>(base[q + a.offset])) &&
        b.matches(static_cast<unsigned char>(base[q + b.offset])))
      return q;
  }
  return npos;
}

// The first q in [from, last] where the text holds the probe's byte at its
// offset from q: memchr for a byte compared as it is, else 64 bytes at a time.
std::size_t next_single(const char* base, std::size_t from, std::size_t last, Probe a) {
  const char* at = base + from + a.offset;
  const char* const end = base + last + a.offset + 1;
  if (!a.fold) {
    const void* hit = std::memchr(at, a.want, static_cast<std::size_t>(end - at));
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) - a.offset : npos;
  }
#if defined(__SSE2__)
  const __m128i fold = _mm_set1_epi8(static_cast<char>(a.fold));
  const __m128i want = _mm_set1_epi8(static_cast<char>(a.want));
  const auto hits = [&](const char* p) {
    return _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), fold), want);
  };
  for (; end - at >= 64; at += 64) {
    const __m128i w = hits(at), x = hits(at + 16), y = hits(at + 32), z = hits(at + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(w, x), _mm_or_si128(y, z))) == 0) continue;
    const std::uint64_t mask =
        static_cast<std::uint64_t>(_mm_movemask_epi8(w)) | static_cast<std::uint64_t>(_mm_movemask_epi8(x)) << 16 |
        static_cast<std::uint64_t>(_mm_movemask_epi8(y)) << 32 | static_cast<std::uint64_t>(_mm_movemask_epi8(z)) << 48;
    return static_cast<std::size_t>(at - base) + static_cast<std::size_t>(__builtin_ctzll(mask)) - a.offset;
  }
#endif
  for (; at < end; ++at) {
    if (a.matches(static_cast<unsigned char>(*at))) return static_cast<std::size_t>(at - base) - a.offset;
  }
  return npos;
}

// 0-based start byte of a scan from an optional 1-based start position.
std::size_t start_byte(std::optional<std::int32_t> start) {
  return (start && *start >= 2) ? static_cast<std::size_t>(*start - 1) : 0;
}

}  // namespace

Needle::Needle(std::string_view bytes, bool ignore_case) : bytes_(bytes), ignore_case_(ignore_case) {
  if (bytes.empty()) return;
  // The rarest byte, and the next rarest (the last of equals, away from the
  // first); a needle of one byte has only the one.
  rarest_ = next_ = probe_at(bytes, 0, ignore_case);
  bool next_set = false;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const Probe p = probe_at(bytes, i, ignore_case);
    if (frequency_of(p) < frequency_of(rarest_)) {
      next_ = rarest_;
      rarest_ = p;
      next_set = true;
    } else if (!next_set || frequency_of(p) <= frequency_of(next_)) {
      next_ = p;
      next_set = true;
    }
  }
  paired_ = next_set && frequency_of(rarest_) >= kRare;
}

namespace {

// Needle::find_in with candidates from `next_candidate`. Only a match is
// asked whether it begins a character: the walk back that tells stops at the
// first byte below 0x80, or at `boundary`, which a match at a second byte
// moves on.
template <typename NextCandidate>
std::size_t find_from_candidates(std::string_view text, std::string_view needle, bool ignore_case, Probe check,
                                 std::size_t from, NextCandidate next_candidate) {
  const std::size_t last = text.size() - needle.size();
  const char* base = text.data();
  std::size_t boundary = from;
  std::size_t pos = from;
  while (pos <= last) {
    const std::size_t q = next_candidate(pos, last);
    if (q == npos) return npos;
    // The second rarest byte first: it turns most candidates down in line.
    if (!check.matches(static_cast<unsigned char>(base[q + check.offset])) ||
        !equal_bytes(base + q, needle, ignore_case)) {
      pos = q + 1;
      continue;
    }
    if (is_char_start(text, boundary, q)) return q;
    // q is the second byte of the character before it; q + 1 begins the next.
    boundary = pos = q + 1;
  }
  return npos;
}

}  // namespace

std::size_t Needle::find_in(std::string_view text, std::size_t from) const {
  const std::size_t n = text.size();
  const std::size_t k = bytes_.size();
  if (k == 0 || from > n || n - from < k) return npos;
  const char* base = text.data();
  // Candidates come from the needle's rarest byte, or from its two rarest
  // together where the rarest alone is common. Where the rarest is the
  // first byte of a needle compared as it is, the standard library's search
  // is that very search, with the compare in line.
  if (!paired_ && !ignore_case_ && rarest_.offset == 0) {
    return find_from_candidates(text, bytes_, false, rarest_, from,
                                [&](std::size_t pos, std::size_t) { return text.find(bytes_, pos); });
  }
  if (paired_) {
    return find_from_candidates(text, bytes_, ignore_case_, next_, from, [&](std::size_t pos, std::size_t last) {
      return next_pair(base, pos, last, rarest_, next_);
    });
  }
  return find_from_candidates(text, bytes_, ignore_case_, next_, from,
                              [&](std::size_t pos, std::size_t last) { return next_single(base, pos, last, rarest_); });
}

std::size_t find_at_char_start(std::string_view text, std::string_view needle, std::size_t from, bool ignore_case) {
  return Needle(needle, ignore_case).find_in(text, from);
}

std::string_view between_view(std::string_view text, const Needle& left, const Needle& right) {
  const std::size_t open = left.find_in(text, 0);
  if (open == npos) return {};
  // The right needle is looked for from the byte after the left one, taken as
  // a character start; positions past what a 32-bit position can name find
  // nothing, as text_find counts in those.
  const std::size_t begin = open + left.bytes().size();
  if (begin + 1 > INT32_MAX || begin >= text.size()) return {};
  const std::size_t close = right.find_in(text, begin);
  if (close == npos || close == begin) return {};
  return text.substr(begin, close - begin);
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

  const Needle needle(old_text, !case_sensitive);
  Text out(text.substr(0, from));
  std::size_t pos = from;
  for (std::int64_t done = 0; limit < 0 || done < limit; ++done) {
    const std::size_t q = needle.find_in(text, pos);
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
  if (!left.empty() && !right.empty()) return between_view(text, Needle(left, true), Needle(right, true));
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
    if (char_width(out, i) == 1) {
      out[i] = ascii_upper(out[i]);
    } else {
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
