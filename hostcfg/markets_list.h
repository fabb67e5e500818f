// The content of the market document's markets entry: the codes of the
// markets the terminal loads, separated by spaces (and, in a hand-edited file,
// by tabs and line ends). Held as its bytes, and edited so that every move
// gives exactly the bytes this tool has always written.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "textops/text.h"

namespace hostcfg {

// Whether `byte` separates the codes of a markets list: the space, and the
// tab and line ends of a hand-edited file.
[[nodiscard]] constexpr bool is_code_separator(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// Calls `visit` with each non-empty run of bytes between separators of
// `list`, in order.
template <typename Visit>
void for_each_separated_piece(std::string_view list, Visit visit) {
  std::size_t begin = 0;
  while (begin <= list.size()) {
    std::size_t end = begin;
    while (end < list.size() && !is_code_separator(list[end])) ++end;
    if (end > begin) visit(list.substr(begin, end - begin));
    begin = end + 1;
  }
}

class MarketsList {
 public:
  MarketsList() = default;
  // Copies share the bytes (a move is a copy too, and leaves its source as
  // it was).
  MarketsList(const MarketsList&) = default;
  MarketsList& operator=(const MarketsList&) = default;
  // A list of its own with the bytes of `text`.
  explicit MarketsList(std::string_view text) { set(textops::Text(text)); }
  // A list of its own that takes the buffer of `text`.
  [[nodiscard]] static MarketsList taking(textops::Text&& text) {
    MarketsList list;
    list.set(std::move(text));
    return list;
  }
  // A list over bytes held elsewhere, as read, until it is first changed:
  // `bytes` must outlive the list and every copy of it. A document's list
  // costs nothing until a move changes it.
  [[nodiscard]] static MarketsList viewing(std::string_view bytes) {
    MarketsList list;
    list.text_ = bytes;
    return list;
  }

  [[nodiscard]] std::string_view text() const { return text_; }

  // Whether `code` stands in the list as a whole code: the start of the list
  // or a separator right before it, the end or a separator right after it,
  // found at a character start. The empty code never does: "BC" is not in
  // "AB ABC". A code holding a separator is looked for as it is ("A B" stands
  // in "A B C").
  [[nodiscard]] bool contains(std::string_view code) const;

  // Each separated piece of the list, in order, as a view into it (the codes
  // of a list whose codes hold no separator); `visit` takes a string_view.
  template <typename Visit>
  void for_each_code(Visit visit) const {
    for_each_separated_piece(text_, visit);
  }

  friend bool operator==(const MarketsList& a, const MarketsList& b) { return a.text_ == b.text_; }

 private:
  void set(textops::Text text);

  // Copies share the bytes: a list of a million codes is copied at no cost
  // into a plan of moves.
  std::shared_ptr<textops::Text> owned_;  // null: the bytes are viewed
  std::string_view text_;                 // in *owned_, or in the bytes viewed
};

// What a run of moves makes of a markets list, made as the window makes them,
// one after another:
//  - a trim takes every whole occurrence of its code out (the separators
//    around each stay: "A X X B" without X is "A   B"), then tidies the list;
//  - a restore appends a space and its code, whether or not the list is empty
//    ("" gives " A"), then tidies the list;
//  - the tidy is what this tool has always written: every tab and line end
//    becomes a space, then one pass halves each run of spaces (n spaces keep
//    n/2, rounded up), then one space goes at either end: "  A  " gives "A",
//    "A    B" gives "A  B". A separator that is the second byte of a
//    character (under textops' double-byte rule) stays, as a space, with the
//    code it ends; codes holding "<" or ">", and a list that ends in the first
//    byte of a character, keep their bytes.
// Which moves a request makes, for `codes` (each once, none empty or holding a
// separator):
//  - trim: each code of `codes` in the list, in their order;
//  - restore: each code of `codes` not in it, in their order;
//  - ensure: every code of the list that `codes` does not name, in the order
//    they first stand there, then each code of `codes` not in it.
// Planned at once, whatever the number of moves: the list is read twice and
// the new one written once, and the bytes are those of the moves one after
// another (a run of spaces that several moves merge is halved as often as
// the moves after each merge would halve it).
enum class ListMove { trim, restore, ensure };
struct ListMoves {
  MarketsList list;  // after the moves; the list itself (sharing its bytes) when there are none
  // The codes moved, in the order made: views into the list as given or into `codes`.
  std::vector<std::string_view> trimmed;
  std::vector<std::string_view> restored;
};
[[nodiscard]] ListMoves plan_list_moves(const MarketsList& list, ListMove move, std::span<const textops::Text> codes);

// The whole codes of a markets list, for many membership questions: answers
// as MarketsList::contains does, in constant time for codes without a
// separator. The codes sit in one compact open-addressed table, so that a
// question about a list of a hundred thousand codes costs a memory access or
// two, not a walk through scattered nodes. Holds a view of the list, which
// must outlive it.
class WholeCodes {
 public:
  explicit WholeCodes(std::string_view markets_list);
  [[nodiscard]] bool contains(std::string_view code) const;

 private:
  // A code of the list by where it begins there (it runs to the next
  // separator; a list comes from a document of at most 2 GiB), with the high
  // half of its hash.
  struct Slot {
    std::uint32_t begin = kFree;
    std::uint32_t tag = 0;
  };
  static constexpr std::uint32_t kFree = UINT32_MAX;
  [[nodiscard]] std::size_t index_for(std::string_view code, std::uint64_t hash) const;
  std::string_view list_;
  std::vector<Slot> slots_;  // a power of two in size, at most half full
};

}  // namespace hostcfg
