// What every implementation of the control operations must do, checked the
// same way over the in-memory fake and both windows: the list rules (append
// without sorting, removal and the selection, out-of-range indexes, rows that
// keep their exact bytes) and the check boxes. Where the implementation shows
// the lists, its view must show the rows and the selection the operations
// report. Framework-neutral: it gives back the broken rules, for GoogleTest
// and QTest alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/window_controls.h"
#include "textops/codepage.h"

namespace testing_support {

struct ContractSubject {
  app::WindowControls& controls;
  // A user's click on a row, which selects it.
  std::function<void(hostcfg::ListBox, int)> click_row;
  // The rows the view shows (UTF-8) and the row it shows selected (-1: none);
  // empty functions for an implementation without a view.
  std::function<std::vector<std::string>(hostcfg::ListBox)> shown_rows;
  std::function<int(hostcfg::ListBox)> shown_selection;
};

inline std::vector<std::string> controls_contract_failures(ContractSubject& s) {
  using hostcfg::ListBox;
  std::vector<std::string> failures;
  auto& c = s.controls;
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
      for (std::size_t i = 0; i < want.size(); ++i) same = same && c.list_item_text(list, static_cast<int>(i)) == want[i];
      expect(same && c.list_item_text(list, static_cast<int>(want.size())).empty(), "the lists hold their rows after " + after + which);
      if (s.shown_rows) {
        std::vector<std::string> shown;
        for (const auto& row : want) shown.push_back(textops::cp936_to_utf8_for_display(row));
        expect(s.shown_rows(list) == shown, "the view shows the rows after " + after + which);
      }
      if (s.shown_selection)
        expect(s.shown_selection(list) == c.selected_index(list), "the view shows the selection after " + after + which);
    }
  };
  auto add = [&](ListBox list, const std::string& text) {
    rows_of(list).push_back(text);
    return c.list_add_item(list, text);
  };
  auto remove = [&](ListBox list, int index) {
    const bool removed = c.list_remove_item(list, index);
    if (removed) rows_of(list).erase(rows_of(list).begin() + index);
    return removed;
  };

  const ListBox a = ListBox::列表框1;
  const ListBox b = ListBox::列表框2;
  c.list_clear(a);
  c.list_clear(b);
  expect(c.selected_index(a) == -1 && c.selected_index(b) == -1, "an empty list has no selection");
  expect(c.list_item_text(a, 0).empty() && c.list_item_text(a, -1).empty(), "no row of an empty list has text");
  expect(!c.list_remove_item(a, 0) && !c.list_remove_item(a, -1), "removing from an empty list fails");

  const std::string gbk = textops::utf8_to_cp936("正在使用市场").value();
  const std::string rows[] = {"B", "A", "A", "", gbk, "\xFF\xFF bad \xB0", "\x80"};
  for (int i = 0; i < 7; ++i) expect(add(a, rows[i]) == i, "an added row is appended, its index returned");
  for (int i = 0; i < 7; ++i) expect(c.list_item_text(a, i) == rows[i], "a row gives back its exact bytes");
  expect(c.list_item_text(a, 7).empty(), "the index equal to the row count has no text");
  expect(c.list_item_text(a, -1).empty(), "a negative index has no text");
  expect(c.selected_index(a) == -1, "adding rows selects none");
  view_matches("adding rows");

  s.click_row(a, 4);
  expect(c.selected_index(a) == 4, "a click selects its row");
  add(b, "x");
  add(a, "y");
  expect(c.selected_index(a) == 4 && c.selected_index(b) == -1, "adding rows changes neither selection");
  view_matches("a click and more rows");

  expect(!remove(a, -1) && !remove(a, 8), "an index out of range removes nothing");
  expect(remove(a, 0), "a row in range is removed");
  expect(c.list_item_text(a, 0) == "A", "the rows behind a removed one move up");
  expect(c.selected_index(a) == 3, "the selection stays on its row when a row above it goes");
  expect(remove(a, 6), "the last row is removed");
  expect(c.selected_index(a) == 3, "the selection stays when a row below it goes");
  view_matches("removing unselected rows");
  expect(remove(a, 3), "the selected row is removed");
  expect(c.selected_index(a) == -1, "removing the selected row leaves none selected");
  view_matches("removing the selected row");

  c.list_clear(a);
  rows_of(a).clear();
  expect(c.list_item_text(a, 0).empty() && c.selected_index(a) == -1, "clearing leaves no rows and no selection");
  expect(c.list_item_text(b, 0) == "x", "clearing one list leaves the other");
  view_matches("clearing");

  for (hostcfg::CheckBox box : {hostcfg::CheckBox::选择框1, hostcfg::CheckBox::选择框2}) {
    c.set_checked(box, false);
    expect(!c.is_checked(box), "set_checked(false) shows unchecked");
    c.set_checked(box, true);
    expect(c.is_checked(box), "set_checked(true) shows checked");
  }
  c.list_clear(b);
  return failures;
}

}  // namespace testing_support
