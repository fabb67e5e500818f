#include "hostcfg/market_document.h"

#include <algorithm>

#include "textops/text_scan.h"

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
    const bool starts = at == 0 || is_code_separator(list[at - 1]);
    const bool ends = end == list.size() || is_code_separator(list[end]);
    if (starts && ends) {
      if (!visit(at)) return;
      from = end;
    } else {
      from = at + textops::char_width(list, at);
    }
  }
}

bool has_separator(std::string_view code) { return std::any_of(code.begin(), code.end(), is_code_separator); }

// Piece 1 is the head of the document and piece 2 its first section, which
// is never a market of its own.
template <typename Visit>
void for_each_market(const Text& markets_list, const std::vector<std::string_view>& pieces, Visit visit) {
  const WholeCodes in_use(markets_list);
  for (std::size_t i = 2; i < pieces.size(); ++i) {
    const std::string_view code = textops::text_between_view(pieces[i], "\"", "\"");
    const std::string_view name = textops::text_between_view(pieces[i], kNameContentStart, kEntryEnd);
    visit(code, name, in_use.contains(code));
  }
}

MarketRows rows_of(const Text& markets_list, const std::vector<std::string_view>& pieces) {
  MarketRows rows;
  for_each_market(markets_list, pieces, [&](std::string_view code, std::string_view name, bool in_use) {
    if (in_use)
      rows.in_use.push_back(market_item(name, code));
    else if (textops::text_find(name, "-") <= 0)
      rows.trimmed.push_back(market_item(name, code));
  });
  return rows;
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

// A whole occurrence of a code without a separator is exactly one of the
// list's separated pieces: a piece begins after a separator byte, which ends a
// character whether it stands alone or is a second byte, so every piece begins
// at a character start.
WholeCodes::WholeCodes(std::string_view markets_list) : list_(markets_list) {
  std::size_t begin = 0;
  while (begin <= markets_list.size()) {
    std::size_t end = begin;
    while (end < markets_list.size() && !is_code_separator(markets_list[end])) ++end;
    if (end > begin) codes_.insert(markets_list.substr(begin, end - begin));
    begin = end + 1;
  }
}

bool WholeCodes::contains(std::string_view code) const {
  if (has_separator(code)) return is_whole_code_in(list_, code);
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

std::optional<std::pair<std::size_t, std::size_t>> markets_entry_content(std::string_view text) {
  const std::size_t open = textops::find_at_char_start(text, kMarketsEntry, 0, true);
  if (open == npos) return std::nullopt;
  // The tag ends in ">", a character of its own: the content begins at a
  // character start.
  const std::size_t begin = open + kMarketsEntry.size();
  const std::size_t close = textops::find_at_char_start(text, "<", begin, false);
  if (close == npos || textops::find_at_char_start(text.substr(close, kEntryEnd.size()), kEntryEnd, 0, true) != 0)
    return std::nullopt;
  return std::pair{begin, close};
}

Text with_markets_entry(std::string_view document, std::string_view new_list) {
  const auto content = markets_entry_content(document);
  if (!content) return Text(document);
  return textops::text_join(
      {document.substr(0, content->first), new_list, document.substr(content->second)});
}

LoadOutcome MarketConfig::load_markets() {
  const Text path = folder_.path(kMarketDocumentPath);
  auto recovered = textops::file_recover(path);
  if (!recovered) {
    if (recovered.error() == std::errc::no_such_file_or_directory) return Unusable{Unusable::Cause::absent, {}};
    return Unusable{Unusable::Cause::interrupted_write, recovered.error()};
  }
  textops::FileStamp stamp;
  auto bytes = textops::file_read_all(path, &stamp);
  if (!bytes) {
    if (bytes.error() == std::errc::no_such_file_or_directory || bytes.error() == textops::file_errc::bad_path)
      return Unusable{Unusable::Cause::absent, bytes.error()};
    bytes_.clear();
    text_size_ = 0;
    return Unusable{Unusable::Cause::reads_empty, bytes.error()};
  }
  bytes_ = *std::move(bytes);
  stamp_ = stamp;
  text_size_ = std::min(bytes_.find('\0'), bytes_.size());
  const std::string_view text = market_document();
  if (text.empty()) return Unusable{Unusable::Cause::reads_empty, {}};

  const auto pieces = textops::text_split_views(text, kSectionMarker);
  if (pieces.size() < 3) return Unusable{Unusable::Cause::too_few_sections, {}};
  markets_list_ = textops::text_between(text, kMarketsEntry, kEntryEnd);
  return rows_of(markets_list_, pieces);
}

std::vector<Market> MarketConfig::markets() const {
  std::vector<Market> out;
  const auto pieces = textops::text_split_views(market_document(), kSectionMarker);
  if (pieces.size() < 3) return out;
  for_each_market(markets_list_, pieces, [&](std::string_view code, std::string_view name, bool in_use) {
    out.push_back({Text(code), Text(name), in_use, !in_use && textops::text_find(name, "-") > 0});
  });
  return out;
}

StoreOutcome MarketConfig::store_markets_list(std::string_view new_list) {
  // The entry is found in the text before any zero byte, as the lists were;
  // the edit is made in the bytes, so whatever follows a zero byte stays.
  const auto content = markets_entry_content(market_document());
  if (!content) return {StoreOutcome::Status::no_markets_entry, {}, std::nullopt};
  const auto [begin, end] = *content;
  const std::string_view bytes = bytes_;
  const std::string_view pieces[] = {bytes.substr(0, begin), new_list, bytes.substr(end)};
  const textops::ExpectedContent expected{bytes_, stamp_};
  textops::FileStamp written;
  const std::error_code error =
      textops::file_write_all(folder_.path(kMarketDocumentPath), pieces, &expected, &written);
  if (error == textops::file_errc::changed || error == std::errc::no_such_file_or_directory ||
      error == textops::file_errc::not_a_regular_file)
    return {StoreOutcome::Status::changed, error, load_markets()};
  if (error) return {StoreOutcome::Status::write_failed, error, std::nullopt};
  // The tail moves only now that the disk holds the new document.
  bytes_.replace(begin, end - begin, new_list);
  text_size_ = text_size_ - (end - begin) + new_list.size();
  markets_list_ = Text(new_list);
  stamp_ = written;
  return {StoreOutcome::Status::written, {}, std::nullopt};
}

}  // namespace hostcfg
