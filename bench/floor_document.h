// What every floor does with a market document, the plain way: the markets
// entry found with string_view::find, its codes in a hash set, the document
// split at its section markers, and each market's code and display name
// found in its section; no character rules, no letter case, no copies.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace bench {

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

// `visit(code, name, in_use)` for each market in document order.
template <typename Visit>
FloorDocument split_document(std::string_view text, Visit visit) {
  constexpr std::string_view entry = "<entry name=\"markets\" type=\"STRING\">";
  constexpr std::string_view marker = "<section name=";
  constexpr std::string_view name_start = "\"STRING\">";
  constexpr std::string_view entry_end = "</entry>";
  FloorDocument doc;
  doc.text = text;
  if (const std::size_t at = text.find(entry); at != text.npos) {
    doc.list_begin = at + entry.size();
    doc.list_end = text.find(entry_end, doc.list_begin);
  }
  std::unordered_set<std::string_view> codes;
  const std::string_view list = doc.list();
  codes.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), ' ')) + 1);
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find(' ', at);
    if (end == list.npos) end = list.size();
    if (end > at) codes.insert(list.substr(at, end - at));
    at = end + 1;
  }
  // The first section is the terminal's own; every one after it is a market.
  std::size_t at = text.find(marker);
  if (at != text.npos) at = text.find(marker, at + 1);
  while (at != text.npos) {
    const std::size_t next = text.find(marker, at + 1);
    const std::string_view section = text.substr(at, next == text.npos ? text.npos : next - at);
    const std::size_t q1 = section.find('"');
    const std::size_t q2 = section.find('"', q1 + 1);
    const std::size_t n1 = section.find(name_start) + name_start.size();
    const std::size_t n2 = section.find(entry_end, n1);
    const auto offset = static_cast<std::uint32_t>(at);
    const FloorDocument::Row row{static_cast<std::uint32_t>(offset + n1), static_cast<std::uint32_t>(n2 - n1),
                                 static_cast<std::uint32_t>(offset + q1 + 1), static_cast<std::uint32_t>(q2 - q1 - 1)};
    const bool in_use = codes.count(doc.code(row)) != 0;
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
