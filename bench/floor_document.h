// What every floor does with a market document, the plain way and no more:
// the markets entry and the section markers found by a plain search (find),
// the list's codes in a flat hash set of where they stand, and each market's
// code and display name found in its section; no character rules, no letter
// case, no copies.
#pragma once

#if defined(__SSE2__) && !defined(_WIN32)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

inline constexpr std::string_view kEntry = "<entry name=\"markets\" type=\"STRING\">";
inline constexpr std::string_view kMarker = "<section name=";
inline constexpr std::string_view kNameStart = "\"STRING\">";
inline constexpr std::string_view kEntryEnd = "</entry>";

// The first `needle` in `text` at or after `from`. With SSE2, the plain
// two-byte filter: 32 places at a time that hold the needle's first byte and,
// at its last offset, its last byte, each then compared whole. It makes no
// table per call and knows nothing of the document; glibc's memmem makes one
// on every call, and its filter on the needle's last two bytes stops at
// every tag of this markup that ends in `">`. Elsewhere (the Windows floors)
// the standard library's Boyer-Moore-Horspool.
#if defined(__SSE2__) && !defined(_WIN32)
inline std::size_t find(std::string_view text, std::string_view needle, std::size_t from = 0) {
  if (from > text.size() || text.size() - from < needle.size()) return std::string_view::npos;
  if (needle.size() < 2) return text.find(needle, from);
  const std::size_t last = needle.size() - 1, end = text.size() - last;  // candidates lie in [from, end)
  const char* const base = text.data();
  const __m128i first_byte = _mm_set1_epi8(needle.front()), last_byte = _mm_set1_epi8(needle.back());
  const auto hits_at = [&](std::size_t at) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at + last));
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first_byte), _mm_cmpeq_epi8(tail, last_byte))));
  };
  std::size_t at = from;
  for (; end - at >= 32; at += 32) {
    for (std::uint32_t hits = hits_at(at) | hits_at(at + 16) << 16; hits != 0; hits &= hits - 1) {
      const std::size_t q = at + static_cast<std::size_t>(__builtin_ctz(hits));
      if (std::memcmp(base + q + 1, needle.data() + 1, last - 1) == 0) return q;
    }
  }
  for (; at < end; ++at) {
    if (base[at] == needle.front() && text.substr(at, needle.size()) == needle) return at;
  }
  return std::string_view::npos;
}
#else
inline std::size_t find(std::string_view text, std::string_view needle, std::size_t from = 0) {
  if (from > text.size()) return std::string_view::npos;
  const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                              std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
  return at == text.end() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
}
#endif

struct FloorDocument {
  struct Row {
    std::uint32_t name, name_size, code, code_size;
  };
  std::string_view text;
  std::size_t list_begin = 0, list_end = 0;  // the markets entry's content
  std::vector<Row> in_use, trimmed;
  std::vector<Row> hidden;  // trimmed, with a "-" in the name: the window lists them nowhere

  [[nodiscard]] std::string_view name(const Row& row) const { return text.substr(row.name, row.name_size); }
  [[nodiscard]] std::string_view code(const Row& row) const { return text.substr(row.code, row.code_size); }
  [[nodiscard]] std::string_view list() const { return text.substr(list_begin, list_end - list_begin); }
};

// The document with its markets entry found, nothing else.
inline FloorDocument find_entry(std::string_view text) {
  FloorDocument doc;
  doc.text = text;
  if (const std::size_t at = find(text, kEntry); at != std::string_view::npos) {
    doc.list_begin = at + kEntry.size();
    doc.list_end = find(text, kEntryEnd, doc.list_begin);
  }
  return doc;
}

// A market's code and display name in its section (from its marker to the
// next), as offsets into the document.
inline FloorDocument::Row row_of(std::string_view text, std::size_t at, std::size_t next) {
  const std::string_view section = text.substr(at, next - at);
  const std::size_t q1 = section.find('"');
  const std::size_t q2 = section.find('"', q1 + 1);
  const std::size_t n1 = find(section, kNameStart) + kNameStart.size();
  const std::size_t n2 = find(section, kEntryEnd, n1);
  return {static_cast<std::uint32_t>(at + n1), static_cast<std::uint32_t>(n2 - n1),
          static_cast<std::uint32_t>(at + q1 + 1), static_cast<std::uint32_t>(q2 - q1 - 1)};
}

// `visit(code, name)` for each market in document order: every section but
// the first, which is the terminal's own.
template <typename Visit>
void for_each_section(std::string_view text, Visit visit) {
  std::size_t at = find(text, kMarker);
  if (at != std::string_view::npos) at = find(text, kMarker, at + 1);
  while (at != std::string_view::npos) {
    const std::size_t next = find(text, kMarker, at + 1);
    const FloorDocument::Row row = row_of(text, at, next == std::string_view::npos ? text.size() : next);
    visit(text.substr(row.code, row.code_size), text.substr(row.name, row.name_size));
    at = next;
  }
}

// The display name of the market `code`, found by its section's marker.
inline std::string_view name_of(std::string_view text, std::string_view code) {
  std::string marker(kMarker);
  marker.append("\"").append(code).append("\"");
  const std::size_t at = find(text, marker);
  if (at == std::string_view::npos) return {};
  const std::size_t next = find(text, kMarker, at + 1);
  const FloorDocument::Row row = row_of(text, at, next == std::string_view::npos ? text.size() : next);
  return text.substr(row.name, row.name_size);
}

// The codes of a list separated by single spaces, in a flat table of where
// each begins, with the high half of its hash: a probe that meets another
// code turns it down without reading the list (a power of two in size, at
// most half full).
class CodeSet {
 public:
  explicit CodeSet(std::string_view list) : list_(list) {
    std::size_t codes = 1;
    for (const char c : list) codes += c == ' ';
    std::size_t size = 16;
    while (size < 2 * codes) size *= 2;
    slots_.resize(size);
    for (std::size_t at = 0; at < list.size();) {
      std::size_t end = list.find(' ', at);
      if (end == std::string_view::npos) end = list.size();
      if (end > at) {
        const std::string_view code = list.substr(at, end - at);
        const std::size_t hash = std::hash<std::string_view>{}(code);
        slots_[index_of(code, hash)] = {static_cast<std::uint32_t>(at), tag_of(hash)};
      }
      at = end + 1;
    }
  }
  [[nodiscard]] bool contains(std::string_view code) const {
    if (code.empty()) return false;
    return slots_[index_of(code, std::hash<std::string_view>{}(code))].begin != kFree;
  }

 private:
  static constexpr std::uint32_t kFree = UINT32_MAX;
  struct Slot {
    std::uint32_t begin = kFree, tag = 0;
  };
  static std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(std::uint64_t{hash} >> 32); }
  // The slot that holds `code`, else the free one where it would go.
  [[nodiscard]] std::size_t index_of(std::string_view code, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tag_of(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.begin == kFree) return at;
      if (slot.tag != tag) continue;
      const std::string_view rest = list_.substr(slot.begin);
      if (rest.starts_with(code) && (rest.size() == code.size() || rest[code.size()] == ' ')) return at;
    }
  }
  std::string_view list_;
  std::vector<Slot> slots_;
};

// `visit(code, name, in_use)` for each market in document order; the rows
// of the two lists (and of the hidden markets).
template <typename Visit>
FloorDocument split_document(std::string_view text, Visit visit) {
  FloorDocument doc = find_entry(text);
  const CodeSet codes(doc.list());
  std::size_t at = find(text, kMarker);
  if (at != std::string_view::npos) at = find(text, kMarker, at + 1);
  while (at != std::string_view::npos) {
    const std::size_t next = find(text, kMarker, at + 1);
    const FloorDocument::Row row = row_of(text, at, next == std::string_view::npos ? text.size() : next);
    const bool in_use = codes.contains(doc.code(row));
    (in_use ? doc.in_use : doc.name(row).find('-') == std::string_view::npos ? doc.trimmed : doc.hidden).push_back(row);
    visit(doc.code(row), doc.name(row), in_use);
    at = next;
  }
  return doc;
}

inline FloorDocument split_document(std::string_view text) {
  return split_document(text, [](std::string_view, std::string_view, bool) {});
}

}  // namespace bench
