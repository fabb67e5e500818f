#include "hostcfg/market_document.h"

#include <algorithm>

#include "textops/codepage.h"
#include "textops/files.h"

namespace hostcfg {
namespace {

using textops::Text;

constexpr std::size_t npos = std::string_view::npos;

// Offsets of the whole occurrences of `code` in `list`, left to right and not
// overlapping, found at character starts like every other scan of a text;
// `visit` returns whether to go on.
template <typename Visit>
void for_each_whole_code(std::string_view list, std::string_view code, Visit visit) {
  if (code.empty()) return;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = textops::find_at_char_start(list, code, from, false);
    if (at == npos) return;
    const std::size_t end = at + code.size();
    const bool starts = at == 0 || list[at - 1] == ' ';
    const bool ends = end == list.size() || list[end] == ' ';
    if (starts && ends) {
      if (!visit(at)) return;
      from = end;
    } else {
      from = at + ((static_cast<unsigned char>(list[at]) >= 0x80 && at + 1 < list.size()) ? 2 : 1);
    }
  }
}

bool is_device_name(std::string_view name) {
  // Windows resolves these to devices in any folder, with or without an
  // extension and with trailing spaces before it.
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '0' &&
         stem[3] <= '9';
}

}  // namespace

Text market_item(std::string_view display_name, std::string_view code) {
  Text item;
  item.reserve(display_name.size() + kItemGap + code.size());
  item.append(display_name).append(static_cast<std::size_t>(kItemGap), ' ').append(code);
  return item;
}

bool is_whole_code_in(std::string_view markets_list, std::string_view code) {
  bool found = false;
  for_each_whole_code(markets_list, code, [&](std::size_t) {
    found = true;
    return false;
  });
  return found;
}

// A whole occurrence of a code without a space is exactly one of the list's
// space-separated pieces: a piece begins after a space byte, which ends a
// character whether it stands alone or is a second byte, so every piece begins
// at a character start.
WholeCodes::WholeCodes(std::string_view markets_list) : list_(markets_list) {
  std::size_t begin = 0;
  while (begin <= markets_list.size()) {
    const std::size_t end = std::min(markets_list.find(' ', begin), markets_list.size());
    if (end > begin) codes_.insert(markets_list.substr(begin, end - begin));
    begin = end + 1;
  }
}

bool WholeCodes::contains(std::string_view code) const {
  if (code.find(' ') != npos) return is_whole_code_in(list_, code);
  return codes_.count(code) != 0;
}

Text remove_whole_code(std::string_view markets_list, std::string_view code) {
  Text out;
  std::size_t kept = 0;
  for_each_whole_code(markets_list, code, [&](std::size_t at) {
    out.append(markets_list, kept, at - kept);
    kept = at + code.size();
    return true;
  });
  out.append(markets_list.substr(kept));
  return out;
}

void replace_markets_entry(Text& document, std::string_view new_list) {
  const std::int32_t open = textops::text_find(document, kMarketsEntry, std::nullopt, true);
  if (open <= 0) return;
  const std::int32_t content = open + textops::text_length(kMarketsEntry);
  const std::int32_t close = textops::text_find(document, kEntryEnd, content, true);
  if (close <= 0) return;
  const std::size_t begin = static_cast<std::size_t>(content - 1);
  document.replace(begin, static_cast<std::size_t>(close - content), new_list);
}

Text with_markets_entry(std::string_view document, std::string_view new_list) {
  Text edited(document);
  replace_markets_entry(edited, new_list);
  return edited;
}

bool is_safe_data_folder_name(std::string_view code) {
  // Judged on the decoded name, where every byte below 0x80 is a character of
  // its own: the second byte of a double-byte character is no separator.
  const auto name = textops::cp936_to_utf8(code);
  if (!name || name->empty()) return false;
  const char first = name->front();
  const char last = name->back();
  // A leading dot covers "." and ".."; Windows drops trailing dots and spaces,
  // so "SH." and "SH " would name DATA\SH and "." or " " DATA itself.
  if (first == '.' || first == ' ' || last == '.' || last == ' ') return false;
  for (unsigned char c : *name) {
    if (c < 0x20) return false;
    if (std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != npos) return false;
  }
  return !is_device_name(*name);
}

std::optional<MarketLists> MarketConfig::load_markets() {
  const Text path = folder_.path(kMarketDocumentPath);
  if (!textops::file_present(path)) return std::nullopt;
  market_document_ = textops::bytes_to_text(textops::file_read_all(path));
  if (textops::text_compare(market_document_, "") == 0) return std::nullopt;

  const auto pieces = textops::text_split_views(market_document_, kSectionMarker);
  if (pieces.size() < 3) return std::nullopt;
  markets_list_ = textops::text_between(market_document_, kMarketsEntry, kEntryEnd);
  const WholeCodes in_use(markets_list_);

  MarketLists lists;
  // Piece 1 is the head of the document and piece 2 its first section, which
  // is never a market of its own.
  for (std::size_t i = 2; i < pieces.size(); ++i) {
    const std::string_view code = textops::text_between_view(pieces[i], "\"", "\"");
    const std::string_view name = textops::text_between_view(pieces[i], kNameEntryEnd, kEntryEnd);
    if (in_use.contains(code))
      lists.in_use.push_back(market_item(name, code));
    else if (textops::text_find(name, "-") <= 0)
      lists.trimmed.push_back(market_item(name, code));
  }
  return lists;
}

}  // namespace hostcfg
