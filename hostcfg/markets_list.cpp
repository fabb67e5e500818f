#include "hostcfg/markets_list.h"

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
  const textops::Needle needle(code, false);
  std::size_t from = 0;
  while (true) {
    const std::size_t at = needle.find_in(list, from);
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

bool is_whole_code_in(std::string_view list, std::string_view code) {
  bool found = false;
  for_each_whole_code(list, code, [&](std::size_t) {
    found = true;
    return false;
  });
  return found;
}

bool has_separator(std::string_view code) { return std::any_of(code.begin(), code.end(), is_code_separator); }

std::uint64_t hash_of(std::string_view code) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char byte : code) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  return hash;
}

}  // namespace

bool MarketsList::contains(std::string_view code) const { return is_whole_code_in(text_, code); }

void MarketsList::set(Text text) {
  owned_ = std::make_shared<Text>(std::move(text));
  text_ = *owned_;
}

Text& MarketsList::own() {
  if (!owned_ || owned_.use_count() > 1) set(Text(text_));
  return *owned_;
}

void MarketsList::remove(std::string_view code) {
  Text out;
  std::size_t kept = 0;
  for_each_whole_code(text_, code, [&](std::size_t at) {
    if (out.empty()) out.reserve(text_.size());
    out.append(text_, kept, at - kept);
    kept = at + code.size();
    return true;
  });
  if (kept == 0) return;
  out.append(text_.substr(kept));
  set(std::move(out));
}

void MarketsList::append(std::string_view code) {
  if (!owned_ || owned_.use_count() > 1) {
    Text text;
    text.reserve(text_.size() + 1 + code.size());
    set(std::move(text.append(text_)));
  }
  owned_->append(" ").append(code);
  text_ = *owned_;
}

// The clean-up is one pass each, in place (the list only shrinks): a run of
// n spaces keeps n/2 rounded up, and only one space goes at either end. (This
// tool once took the ends off by putting the list between ">" and "<" and
// taking out "> " and " <": that also took a space out after every ">" in a
// code, cut the list at a "<", and emptied a list whose last byte begins a
// character.)
void MarketsList::tidy() {
  Text& text = own();
  std::replace_if(text.begin(), text.end(), is_code_separator, ' ');
  // Two spaces at a character start become one, left to right, as
  // text_replace(text, "  ", " ") gives them: a space is a character of its
  // own, so the byte after a pair begins one too.
  std::size_t kept = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == ' ' && at + 1 < text.size() && text[at + 1] == ' ') {
      text[kept++] = ' ';
      at += 2;
      continue;
    }
    for (std::size_t end = at + textops::char_width(text, at); at < end;) text[kept++] = text[at++];
  }
  text.resize(kept);
  std::size_t last = 0;
  for (std::size_t at = 0; at < text.size(); at += textops::char_width(text, at)) last = at;
  if (!text.empty() && last == text.size() - 1 && text.back() == ' ') text.pop_back();
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  text_ = text;
}

// A whole occurrence of a code without a separator is exactly one of the
// list's separated pieces: a piece begins after a separator byte, which ends a
// character whether it stands alone or is a second byte, so every piece begins
// at a character start.
WholeCodes::WholeCodes(std::string_view markets_list) : list_(markets_list) {
  std::size_t pieces = 0;
  for_each_separated_piece(markets_list, [&](std::string_view) { ++pieces; });
  std::size_t size = 16;
  while (size < 2 * pieces) size *= 2;
  slots_.resize(size);
  for_each_separated_piece(markets_list, [&](std::string_view code) {
    const std::uint64_t hash = hash_of(code);
    slots_[index_for(code, hash)] =
        Slot{static_cast<std::uint32_t>(code.data() - markets_list.data()), static_cast<std::uint32_t>(hash >> 32)};
  });
}

// The slot that holds `code`, else the free slot where it would go.
std::size_t WholeCodes::index_for(std::string_view code, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot slot = slots_[at];
    if (slot.begin == kFree) return at;
    if (slot.tag != tag) continue;
    const std::string_view rest = list_.substr(slot.begin);
    if (rest.substr(0, code.size()) == code && (rest.size() == code.size() || is_code_separator(rest[code.size()])))
      return at;
  }
}

bool WholeCodes::contains(std::string_view code) const {
  if (code.empty()) return false;
  if (has_separator(code)) return is_whole_code_in(list_, code);
  return slots_[index_for(code, hash_of(code))].begin != kFree;
}

}  // namespace hostcfg
