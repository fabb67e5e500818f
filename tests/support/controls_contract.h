// What the lists (app::MarketLists) and every front end's check boxes must do,
// checked the same way with the in-memory host and both windows: the list
// rules (append without sorting, removal and the selection, out-of-range
// indexes, rows that keep their exact bytes) and the check boxes. Where a view
// shows the lists, it must show the rows and the selection the lists report.
// Framework-neutral: it gives back the broken rules, for GoogleTest and QTest
// alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/market_lists.h"
#include "app/window_host.h"
#include "textops/codepage.h"

namespace testing_support {

struct ContractSubject {
  app::MarketLists& lists;
  app::WindowHost& host;  // its check boxes
  // A user's click on a row, which selects it.
  std::function<void(app::ListBox, int)> click_row;
  // The rows the view shows (UTF-8) and the row it shows selected (-1: none);
  // empty functions for an implementation without a view.
  std::function<std::vector<std::string>(app::ListBox)> shown_rows;
  std::function<int(app::ListBox)> shown_selection;
};

inline std::vector<std::string> controls_contract_failures(ContractSubject& s) {
  using app::ListBox;
  std::vector<std::string> failures;
  auto& lists = s.lists;
  auto& boxes = s.host;
  auto expect = [&](bool holds, const std::string& rule) {
    if (!holds) failures.push_back(rule);
  };
  // The rows each list must hold by now, kept alongside.
  std::vector<std::string> model[2];
  auto rows_of = [&](ListBox list) -> std::vector<std::string>& { return model[list == ListBox::列表框1 ? 0 : 1]; };
  auto view_matches = [&](const std::string& after) {
    for (ListBox list : {ListBox::列表框1, ListBox::列表框2}) {
      const std::string which = list == ListBox::列表框1 ? " (列表框1)" : " (列表框2)";
      const auto& want = rows_of(list);
      bool same = true;
      for (std::size_t i = 0; i < want.size(); ++i) same = same && lists.row(list, static_cast<int>(i)) == want[i];
      expect(same && lists.row(list, static_cast<int>(want.size())).empty(),
             "the lists hold their rows after " + after + which);
      if (s.shown_rows) {
        std::vector<std::string> shown;
        for (const auto& row : want) shown.push_back(textops::cp936_to_utf8_for_display(row));
        expect(s.shown_rows(list) == shown, "the view shows the rows after " + after + which);
      }
      if (s.shown_selection)
        expect(s.shown_selection(list) == lists.selected(list), "the view shows the selection after " + after + which);
    }
  };
  auto add = [&](ListBox list, const std::string& text) {
    rows_of(list).push_back(text);
    return lists.add(list, text);
  };
  auto remove = [&](ListBox list, int index) {
    const bool removed = lists.remove(list, index);
    if (removed) rows_of(list).erase(rows_of(list).begin() + index);
    return removed;
  };

  const ListBox a = ListBox::列表框1;
  const ListBox b = ListBox::列表框2;
  lists.clear(a);
  lists.clear(b);
  expect(lists.selected(a) == -1 && lists.selected(b) == -1, "an empty list has no selection");
  expect(lists.row(a, 0).empty() && lists.row(a, -1).empty(), "no row of an empty list has text");
  expect(!lists.remove(a, 0) && !lists.remove(a, -1), "removing from an empty list fails");

  const std::string gbk = textops::utf8_to_cp936("正在使用市场").value();
  const std::string rows[] = {"B", "A", "A", "", gbk, "\xFF\xFF bad \xB0", "\x80"};
  for (int i = 0; i < 7; ++i) expect(add(a, rows[i]) == i, "an added row is appended, its index returned");
  for (int i = 0; i < 7; ++i) expect(lists.row(a, i) == rows[i], "a row gives back its exact bytes");
  expect(lists.row(a, 7).empty(), "the index equal to the row count has no text");
  expect(lists.row(a, -1).empty(), "a negative index has no text");
  expect(lists.selected(a) == -1, "adding rows selects none");
  view_matches("adding rows");

  s.click_row(a, 4);
  expect(lists.selected(a) == 4, "a click selects its row");
  add(b, "x");
  add(a, "y");
  expect(lists.selected(a) == 4 && lists.selected(b) == -1, "adding rows changes neither selection");
  view_matches("a click and more rows");

  expect(!remove(a, -1) && !remove(a, 8), "an index out of range removes nothing");
  expect(remove(a, 0), "a row in range is removed");
  expect(lists.row(a, 0) == "A", "the rows behind a removed one move up");
  expect(lists.selected(a) == 3, "the selection stays on its row when a row above it goes");
  expect(remove(a, 6), "the last row is removed");
  expect(lists.selected(a) == 3, "the selection stays when a row below it goes");
  view_matches("removing unselected rows");
  expect(remove(a, 3), "the selected row is removed");
  expect(lists.selected(a) == -1, "removing the selected row leaves none selected");
  view_matches("removing the selected row");

  lists.clear(a);
  rows_of(a).clear();
  expect(lists.row(a, 0).empty() && lists.selected(a) == -1, "clearing leaves no rows and no selection");
  expect(lists.row(b, 0) == "x", "clearing one list leaves the other");
  view_matches("clearing");

  for (app::CheckBox box : {app::CheckBox::选择框1, app::CheckBox::选择框2}) {
    boxes.set_checked(box, false);
    expect(!boxes.is_checked(box), "set_checked(false) shows unchecked");
    boxes.set_checked(box, true);
    expect(boxes.is_checked(box), "set_checked(true) shows checked");
  }
  lists.clear(b);
  return failures;
}

}  // namespace testing_support
