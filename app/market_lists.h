// The rows of the two lists and their selections, held once for both front
// ends, which only show them. A row gives back exactly the bytes it was given.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/layout.h"
#include "hostcfg/market_document.h"
#include "textops/text.h"

namespace app {

class MarketLists {
 public:
  struct Change {
    enum class Kind { reset, insert, remove };
    Kind kind;
    std::int32_t row;  // for insert and remove
  };

  // The front end's view of the lists.
  class Observer {
   public:
    virtual ~Observer() = default;
    // Around every change of the rows of `list`: while `rows_changing` runs the
    // old rows still stand, while `rows_changed` runs the new ones do.
    virtual void rows_changing(ListBox list, Change change) = 0;
    virtual void rows_changed(ListBox list, Change change) = 0;
    // The selection changed by anything but the user's own click: show it
    // (-1: none), the selected row scrolled into view.
    virtual void selection_set(ListBox list, std::int32_t row) = 0;
  };

  void set_observer(Observer* observer) { observer_ = observer; }

  [[nodiscard]] std::int32_t count(ListBox list) const;
  // The row's bytes; the empty text for an index out of range.
  [[nodiscard]] textops::Text row(ListBox list, std::int32_t index) const;
  // The code of the row's market as the document gives it (its section's
  // name); nullopt for an index out of range or a row added as text, which
  // names no market.
  [[nodiscard]] std::optional<std::string_view> code(ListBox list, std::int32_t index) const;
#ifdef TARNWICK_TEST_SEAMS
  // Appends a row of text, which names no market (the selection stays); its
  // index, or -1 when the list holds as many rows as an index can count. The
  // rows of a window come from its document (assign).
  std::int32_t add(ListBox list, std::string_view text);
#endif
  // Removes a row. Removing the selected row leaves none selected; a selection
  // below it moves up with its row. False for an index out of range.
  bool remove(ListBox list, std::int32_t index);
  void clear(ListBox list);
  // Replaces the rows of both lists at once with those of a document, with
  // none selected; `rows` null leaves both lists empty. The document's hidden
  // markets are kept aside, or listed last in the trimmed list while hidden
  // ones are shown.
  void assign(const hostcfg::MarketRows* rows);

  // Whether the trimmed list lists the markets a start lists nowhere (not in
  // use, their names holding "-"): off until asked for. Shown, they come last
  // in the trimmed list; hidden again, every row of it whose name holds "-"
  // goes aside, as a start would leave it out.
  void show_hidden(bool shown);
  [[nodiscard]] bool hidden_shown() const { return hidden_shown_; }
  // Whether row `index` of `list` is of a market a start lists nowhere: a
  // trimmed one whose name holds "-".
  [[nodiscard]] bool marked(ListBox list, std::int32_t index) const;
  // The row as the list shows it: a marked row with the mark before it (the
  // row itself keeps its bytes); the empty text for an index out of range.
  [[nodiscard]] textops::Text shown(ListBox list, std::int32_t index) const;

  [[nodiscard]] std::int32_t selected(ListBox list) const;
  // The user selected `row` (-1: none); the view shows it already.
  void user_selected(ListBox list, std::int32_t row);

  // A row's way to the other list, kept so that it can be taken back.
  struct Move {
    ListBox from;
    std::int32_t from_index;
    std::int32_t to_index;
    std::int32_t to_selected_before;
  };
  // Moves row `index` of `from` (the selected one) to the end of the other
  // list and selects it there. nullopt, changing nothing, for an index out of
  // range or a full list.
  std::optional<Move> move(ListBox from, std::int32_t index);
  // Selects, in the list a row left by `move`, the row that took its place:
  // the next one, else the new last one, else none.
  void select_in_place_of(const Move& move);
  // Puts a moved row back at its own place, both selections as before.
  void undo(const Move& move);

 private:
  // A row is a place in the document (16 bytes, however many rows a large
  // document has) or, for a row added as text, an index into owned_.
  struct Row {
    hostcfg::RowRef ref;
    static constexpr std::uint32_t kOwned = 0xFFFFFFFF;
  };
  struct List {
    std::vector<Row> rows;
    std::int32_t selected = -1;
  };
  List& at(ListBox list) { return lists_[list == kInUseList ? 0 : 1]; }
  const List& at(ListBox list) const { return lists_[list == kInUseList ? 0 : 1]; }
  void insert(ListBox list, std::int32_t index, Row row);
  void erase(ListBox list, std::int32_t index);
  void set_selected(ListBox list, std::int32_t row);
  void reset(ListBox list, std::vector<Row> rows);

  std::array<List, 2> lists_;
  std::vector<Row> hidden_;  // the hidden markets' rows, while they are not shown
  bool hidden_shown_ = false;
  hostcfg::MarketRows document_;  // only its buffer: what the rows point into
  std::vector<textops::Text> owned_;
  Observer* observer_ = nullptr;
};

}  // namespace app
