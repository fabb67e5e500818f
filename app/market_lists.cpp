/*
 * Holds the rows of both lists as places in one document buffer and turns an index into text only
 * when asked. Rows change through insert, erase and reset, which call the observer before and
 * after, while set_selected reports a selection the program makes. A move is an erase, an insert
 * and a selection, and the record it returns feeds select_in_place_of and undo. That record holds
 * bare indexes, so it fits only while the rows stand as the move left them.
 */
#include "app/market_lists.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "messages/messages.h"

namespace app {

std::int32_t MarketLists::count(ListBox list) const { return static_cast<std::int32_t>(at(list).rows.size()); }

textops::Text MarketLists::row(ListBox list, std::int32_t index) const {
  const auto& rows = at(list).rows;
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return {};
  const hostcfg::RowRef& ref = rows[static_cast<std::size_t>(index)].ref;
  if (ref.name == Row::kOwned) return owned_[ref.code];
  return document_.text(ref);
}

std::optional<std::string_view> MarketLists::code(ListBox list, std::int32_t index) const {
  const auto& rows = at(list).rows;
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return std::nullopt;
  const hostcfg::RowRef& ref = rows[static_cast<std::size_t>(index)].ref;
  if (ref.name == Row::kOwned || !document_.document) return std::nullopt;
  // The view points into the document's buffer, which assign replaces: use it before then or copy
  // it.
  return std::string_view(*document_.document).substr(ref.code, ref.code_size);
}

void MarketLists::insert(ListBox list, std::int32_t index, Row row) {
  if (observer_) observer_->rows_changing(list, {Change::Kind::insert, index});
  List& l = at(list);
  l.rows.insert(l.rows.begin() + index, row);
  // With row 2 selected, an insert at 2 makes it 3; -1 is below every index and stays none.
  if (l.selected >= index) ++l.selected;
  if (observer_) observer_->rows_changed(list, {Change::Kind::insert, index});
}

void MarketLists::erase(ListBox list, std::int32_t index) {
  if (observer_) observer_->rows_changing(list, {Change::Kind::remove, index});
  List& l = at(list);
  l.rows.erase(l.rows.begin() + index);
  // Settled before rows_changed, where the Qt window reads the selection back to show it. With row
  // 3 selected, erasing row 1 leaves 2.
  if (l.selected == index)
    l.selected = -1;
  else if (l.selected > index)
    --l.selected;
  if (observer_) observer_->rows_changed(list, {Change::Kind::remove, index});
}

void MarketLists::set_selected(ListBox list, std::int32_t row) {
  at(list).selected = row;
  if (observer_) observer_->selection_set(list, row);
}

#ifdef TARNWICK_TEST_SEAMS
std::int32_t MarketLists::add(ListBox list, std::string_view text) {
  const std::int32_t index = count(list);
  if (index == std::numeric_limits<std::int32_t>::max() || owned_.size() >= Row::kOwned) return -1;
  owned_.emplace_back(text);
  // The text is in owned_ before the row appears, as the observer may ask for it at once.
  insert(list, index, Row{{Row::kOwned, 0, static_cast<std::uint32_t>(owned_.size() - 1), 0}});
  return index;
}
#endif

bool MarketLists::remove(ListBox list, std::int32_t index) {
  if (index < 0 || index >= count(list)) return false;
  erase(list, index);
  return true;
}

void MarketLists::reset(ListBox list, std::vector<Row> rows) {
  if (observer_) observer_->rows_changing(list, {Change::Kind::reset, 0});
  at(list) = List{std::move(rows), -1};
  if (observer_) observer_->rows_changed(list, {Change::Kind::reset, 0});
}

void MarketLists::clear(ListBox list) { reset(list, {}); }

void MarketLists::assign(const hostcfg::MarketRows* rows) {
  auto refs = [&](const std::vector<hostcfg::RowRef>* from) {
    std::vector<Row> out;
    if (!from) return out;
    out.reserve(from->size());
    for (const hostcfg::RowRef& ref : *from) out.push_back(Row{ref});
    return out;
  };
  // Rows added as text belong to neither document: they go with the rows.
  owned_.clear();
  document_.document = rows ? rows->document : nullptr;
  hidden_ = refs(rows ? &rows->hidden : nullptr);
  std::vector<Row> trimmed = refs(rows ? &rows->trimmed : nullptr);
  // Hidden rows stand either in the trimmed list or in hidden_, so they are emptied from here once
  // appended.
  if (hidden_shown_) {
    trimmed.insert(trimmed.end(), hidden_.begin(), hidden_.end());
    hidden_.clear();
  }
  reset(kInUseList, refs(rows ? &rows->in_use : nullptr));
  reset(kTrimmedList, std::move(trimmed));
}

void MarketLists::show_hidden(bool shown) {
  if (shown == hidden_shown_) return;
  hidden_shown_ = shown;
  if (shown) {
    for (const Row& row : std::exchange(hidden_, {})) insert(kTrimmedList, count(kTrimmedList), row);
    return;
  }
  std::vector<Row> aside;
  // Walks from the end so that an erase shifts only rows already looked at.
  for (std::int32_t i = count(kTrimmedList) - 1; i >= 0; --i) {
    if (!marked(kTrimmedList, i)) continue;
    aside.push_back(at(kTrimmedList).rows[static_cast<std::size_t>(i)]);
    erase(kTrimmedList, i);
  }
  // The walk gathered the rows last first: marked rows 1 and 4 came as 4, 1 and are kept as 1, 4,
  // the order in which they are shown again.
  hidden_.assign(aside.rbegin(), aside.rend());
}

bool MarketLists::marked(ListBox list, std::int32_t index) const {
  if (list != kTrimmedList || index < 0 || index >= count(list)) return false;
  const hostcfg::RowRef& ref = at(list).rows[static_cast<std::size_t>(index)].ref;
  if (ref.name == Row::kOwned || !document_.document) return false;
  return hostcfg::hidden_name(std::string_view(*document_.document).substr(ref.name, ref.name_size));
}

textops::Text MarketLists::shown(ListBox list, std::int32_t index) const {
  if (!marked(list, index)) return row(list, index);
  return textops::text_join({messages::hidden_mark(), row(list, index)});
}

std::int32_t MarketLists::selected(ListBox list) const { return at(list).selected; }

void MarketLists::user_selected(ListBox list, std::int32_t row) {
  // Doesn't call the observer, since the view already shows this selection.
  at(list).selected = row >= 0 && row < count(list) ? row : -1;
}

std::optional<MarketLists::Move> MarketLists::move(ListBox from, std::int32_t index) {
  const ListBox to = other_list(from);
  if (index < 0 || index >= count(from) || count(to) == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  // Taken before anything changes: the other list's count is the index the row will get at its
  // end.
  const Move move{from, index, count(to), selected(to)};
  const Row row = at(from).rows[static_cast<std::size_t>(index)];
  erase(from, index);
  insert(to, move.to_index, row);
  set_selected(to, move.to_index);
  return move;
}

void MarketLists::select_in_place_of(const Move& move) {
  const std::int32_t rows = count(move.from);
  // Runs after the erase: if row 4 of 5 left, 4 rows remain and min(4, 3) selects row 3.
  set_selected(move.from, rows == 0 ? -1 : std::min(move.from_index, rows - 1));
}

void MarketLists::undo(const Move& move) {
  const ListBox to = other_list(move.from);
  const Row row = at(to).rows[static_cast<std::size_t>(move.to_index)];
  erase(to, move.to_index);
  insert(move.from, move.from_index, row);
  // The row had been appended, so taking it out shifts no other row and the earlier selection's
  // index still fits.
  set_selected(to, move.to_index >= 0 ? move.to_selected_before : -1);
  set_selected(move.from, move.from_index);
}

}  // namespace app
