#include "hostcfg/market_moves.h"

#include <algorithm>

#include "textops/codepage.h"

namespace hostcfg {
namespace {

using textops::Text;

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

std::optional<std::string_view> code_of_row(std::string_view row) {
  const auto pieces = textops::text_split_views(row, textops::text_spaces(kItemGap));
  if (pieces.size() != 2) return std::nullopt;
  return pieces[1];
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
    if (std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return !is_device_name(*name);
}

MoveOutcome trim(MarketConfig& config, std::string_view code) {
  MarketsList list = config.markets_list();
  list.remove(code);
  list.tidy();
  MoveOutcome outcome{config.store_markets_list(list), {}};
  if (is_safe_data_folder_name(code)) outcome.data_folder = config.folder().path(textops::text_join({kDataPath, code}));
  return outcome;
}

MoveOutcome restore(MarketConfig& config, std::string_view code) {
  MarketsList list = config.markets_list();
  list.append(code);
  list.tidy();
  return {config.store_markets_list(list), {}};
}

}  // namespace hostcfg
