// A plain model of the byte-text operations, written straight from their rules
// with byte-by-byte loops, to hold the real implementation against.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace reference {

inline bool high(unsigned char c) { return c >= 0x80; }

// Size of the character at p: two bytes for 0x80-0xFF unless it is the last byte.
inline std::size_t step(const std::string& t, std::size_t p) { return high(t[p]) && p + 1 < t.size() ? 2 : 1; }

// The caller makes sure that n.size() bytes remain at p, as nothing is checked here. Folding
// touches A-Z byte by byte, even in the second byte of a two-byte character, so 0x81 0x41 equals
// 0x81 0x61 when fold is set.
inline bool same(const std::string& t, std::size_t p, const std::string& n, bool fold) {
  for (std::size_t i = 0; i < n.size(); ++i) {
    unsigned char a = t[p + i], b = n[i];
    if (fold) {
      if (a >= 'A' && a <= 'Z') a = a - 'A' + 'a';
      if (b >= 'A' && b <= 'Z') b = b - 'A' + 'a';
    }
    if (a != b) return false;
  }
  return true;
}

// Turns a position counted from 1 into an offset: 5 gives 4, while an absent start and anything
// below 2 give 0. The result may lie past the end of the text, which callers have to check.
inline std::size_t start_byte(std::optional<int> start) { return start && *start >= 2 ? *start - 1 : 0; }

inline std::string mid(const std::string& t, int start, int length) {
  std::string out;
  if (start < 1 || start > static_cast<int>(t.size()) || length < 1) return out;
  // Counts bytes, not characters, and stops at the end of the text: mid("abcdef", 3, 2) takes
  // offsets 2 and 3, "cd".
  for (int i = start - 1; i < static_cast<int>(t.size()) && i < start - 1 + length; ++i) out += t[i];
  return out;
}

inline int find(const std::string& t, const std::string& n, std::optional<int> start, bool fold) {
  const std::size_t s = start_byte(start);
  const std::size_t r = s < t.size() ? t.size() - s : 0;
  // An empty needle gives 1 whatever the start, as long as any text remains from there.
  if (n.empty()) return r > 0 ? 1 : -1;
  // Moving by whole characters keeps a needle from matching the second byte of one: in 0x81 0x41
  // 0x41, "A" is found at position 3, not 2.
  for (std::size_t p = s; p < t.size() && t.size() - p >= n.size(); p += step(t, p)) {
    if (same(t, p, n, fold)) return static_cast<int>(p + 1);
  }
  return -1;
}

inline std::string replace(const std::string& t, const std::string& old, const std::string& with,
                           std::optional<int> start, std::optional<int> count, bool case_sensitive) {
  const std::size_t s = start_byte(start);
  if (t.empty() || old.empty() || s >= t.size() || (count && *count == 0)) return t;
  // A negative count means no limit, the same as an absent one; zero has already returned the text
  // as it was.
  const bool limited = count && *count > 0;
  int done = 0;
  std::string out = t.substr(0, s);
  std::size_t p = s;
  while (p < t.size() && t.size() - p >= old.size()) {
    if (same(t, p, old, !case_sensitive)) {
      out += with;
      // The scan goes on behind the match, so text put in by `with` is never searched again.
      p += old.size();
      if (limited && ++done == *count) break;
    } else {
      const std::size_t w = step(t, p);
      out += t.substr(p, w);
      p += w;
    }
  }
  // Copies what the loop left: everything after the last allowed replacement, or a tail too short
  // to hold `old`.
  out += t.substr(p);
  return out;
}

inline std::vector<std::string> split(const std::string& t, const std::string& d, std::optional<int> max) {
  std::vector<std::string> pieces;
  if (t.empty() || (max && *max <= 0)) return pieces;
  if (d.empty()) return {t};
  std::size_t begin = 0, p = 0;
  while (p < t.size() && t.size() - p >= d.size()) {
    if (same(t, p, d, false)) {
      pieces.push_back(t.substr(begin, p - begin));
      p += d.size();
      begin = p;
      // Reaching the maximum drops the rest of the text: "a,b,c" split at "," with a maximum of 2
      // gives "a" and "b".
      if (max && static_cast<int>(pieces.size()) == *max) return pieces;
    } else {
      p += step(t, p);
    }
  }
  // A delimiter at the very end adds no empty piece, though one at the start or two in a row do:
  // ",a," gives "" and "a".
  if (begin < t.size()) pieces.push_back(t.substr(begin));
  return pieces;
}

inline std::string between(const std::string& t, const std::string& left, const std::string& right) {
  const int found = find(t, left, std::nullopt, true);
  if (found <= 0) return {};
  const int s = found + static_cast<int>(left.size());
  // In "x[ab]" with "[" and "]", found is 2, s is 3 and the right marker is at 5, so two bytes are
  // taken. Without a right marker find gives -1, the length is negative and mid returns nothing.
  return mid(t, s, find(t, right, s, true) - s);
}

}  // namespace reference
