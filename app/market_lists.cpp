#include "app/market_lists.h"

#include <limits>

namespace app {

std::int32_t MarketLists::count(ListBox list) const { return static_cast<std::int32_t>(at(list).rows.size()); }

std::string_view MarketLists::row(ListBox list, std::int32_t index) const {
  const auto& rows = at(list).rows;
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return {};
  return rows[static_cast<std::size_t>(index)];
}

void MarketLists::insert(ListBox list, std::int32_t index, textops::Text text) {
  if (observer_) observer_->rows_changing(list, {Change::Kind::insert, index});
  List& l = at(list);
  l.rows.insert(l.rows.begin() + index, std::move(text));
  if (l.selected >= index) ++l.selected;
  if (observer_) observer_->rows_changed(list, {Change::Kind::insert, index});
}

void MarketLists::erase(ListBox list, std::int32_t index) {
  if (observer_) observer_->rows_changing(list, {Change::Kind::remove, index});
  List& l = at(list);
  l.rows.erase(l.rows.begin() + index);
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

std::int32_t MarketLists::add(ListBox list, std::string_view text) {
  const std::int32_t index = count(list);
  if (index == std::numeric_limits<std::int32_t>::max()) return -1;
  insert(list, index, textops::Text(text));
  return index;
}

bool MarketLists::remove(ListBox list, std::int32_t index) {
  if (index < 0 || index >= count(list)) return false;
  erase(list, index);
  return true;
}

void MarketLists::clear(ListBox list) { assign(list, {}); }

void MarketLists::assign(ListBox list, std::vector<textops::Text> rows) {
  if (observer_) observer_->rows_changing(list, {Change::Kind::reset, 0});
  at(list) = List{std::move(rows), -1};
  if (observer_) observer_->rows_changed(list, {Change::Kind::reset, 0});
}

std::int32_t MarketLists::selected(ListBox list) const { return at(list).selected; }

void MarketLists::user_selected(ListBox list, std::int32_t row) {
  at(list).selected = row >= 0 && row < count(list) ? row : -1;
}

std::optional<MarketLists::Move> MarketLists::move(ListBox from, std::int32_t index) {
  const ListBox to = hostcfg::other_list(from);
  if (index < 0 || index >= count(from) || count(to) == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  const Move move{from, index, count(to), selected(to)};
  textops::Text text(row(from, index));
  erase(from, index);
  insert(to, move.to_index, std::move(text));
  set_selected(to, move.to_index);
  return move;
}

void MarketLists::undo(const Move& move) {
  const ListBox to = hostcfg::other_list(move.from);
  textops::Text text(row(to, move.to_index));
  erase(to, move.to_index);
  insert(move.from, move.from_index, std::move(text));
  set_selected(to, move.to_selected_before);
  set_selected(move.from, move.from_index);
}

}  // namespace app
