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
#include <string_view>
#include <utility>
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

namespace detail {

// The rules, checked in order on one subject, with the rows each list must
// hold by now kept alongside.
class ContractCheck {
 public:
  explicit ContractCheck(ContractSubject& s) : s_(s), lists_(s.lists) {}

  std::vector<std::string> run() && {
    empty_lists();
    adding();
    clicking();
    removing();
    clearing();
    check_boxes();
    return std::move(failures_);
  }

 private:
  static constexpr app::ListBox a = app::ListBox::列表框1;
  static constexpr app::ListBox b = app::ListBox::列表框2;

  void expect(bool holds, std::string_view rule) {
    if (!holds) failures_.emplace_back(rule);
  }
  std::vector<std::string>& rows_of(app::ListBox list) { return model_[list == a ? 0 : 1]; }
  int add(app::ListBox list, const std::string& text) {
    rows_of(list).push_back(text);
    return lists_.add(list, text);
  }
  bool remove(app::ListBox list, int index) {
    const bool removed = lists_.remove(list, index);
    if (removed) rows_of(list).erase(rows_of(list).begin() + index);
    return removed;
  }

  // Both lists, and the view where there is one, against the rows kept.
  void view_matches(const std::string& after) {
    view_matches(a, after + " (列表框1)");
    view_matches(b, after + " (列表框2)");
  }
  void view_matches(app::ListBox list, const std::string& after) {
    const auto& want = rows_of(list);
    bool same = true;
    for (std::size_t i = 0; i < want.size(); ++i) same = same && lists_.row(list, static_cast<int>(i)) == want[i];
    expect(same && lists_.row(list, static_cast<int>(want.size())).empty(),
           std::string("the lists hold their rows after ").append(after));
    if (s_.shown_rows) {
      std::vector<std::string> shown;
      shown.reserve(want.size());
      for (const auto& row : want) shown.push_back(textops::cp936_to_utf8_for_display(row));
      expect(s_.shown_rows(list) == shown, std::string("the view shows the rows after ").append(after));
    }
    if (s_.shown_selection)
      expect(s_.shown_selection(list) == lists_.selected(list),
             std::string("the view shows the selection after ").append(after));
  }

  void empty_lists() {
    lists_.clear(a);
    lists_.clear(b);
    expect(lists_.selected(a) == -1 && lists_.selected(b) == -1, "an empty list has no selection");
    expect(lists_.row(a, 0).empty() && lists_.row(a, -1).empty(), "no row of an empty list has text");
    expect(!lists_.remove(a, 0) && !lists_.remove(a, -1), "removing from an empty list fails");
  }

  void adding() {
    const std::string gbk = textops::utf8_to_cp936("正在使用市场").value();
    const std::string rows[] = {"B", "A", "A", "", gbk, "\xFF\xFF bad \xB0", "\x80"};
    for (int i = 0; i < 7; ++i) expect(add(a, rows[i]) == i, "an added row is appended, its index returned");
    for (int i = 0; i < 7; ++i) expect(lists_.row(a, i) == rows[i], "a row gives back its exact bytes");
    expect(lists_.row(a, 7).empty(), "the index equal to the row count has no text");
    expect(lists_.row(a, -1).empty(), "a negative index has no text");
    expect(lists_.selected(a) == -1, "adding rows selects none");
    view_matches("adding rows");
  }

  void clicking() {
    s_.click_row(a, 4);
    expect(lists_.selected(a) == 4, "a click selects its row");
    add(b, "x");
    add(a, "y");
    expect(lists_.selected(a) == 4 && lists_.selected(b) == -1, "adding rows changes neither selection");
    view_matches("a click and more rows");
  }

  void removing() {
    expect(!remove(a, -1) && !remove(a, 8), "an index out of range removes nothing");
    expect(remove(a, 0), "a row in range is removed");
    expect(lists_.row(a, 0) == "A", "the rows behind a removed one move up");
    expect(lists_.selected(a) == 3, "the selection stays on its row when a row above it goes");
    expect(remove(a, 6), "the last row is removed");
    expect(lists_.selected(a) == 3, "the selection stays when a row below it goes");
    view_matches("removing unselected rows");
    expect(remove(a, 3), "the selected row is removed");
    expect(lists_.selected(a) == -1, "removing the selected row leaves none selected");
    view_matches("removing the selected row");
  }

  void clearing() {
    lists_.clear(a);
    rows_of(a).clear();
    expect(lists_.row(a, 0).empty() && lists_.selected(a) == -1, "clearing leaves no rows and no selection");
    expect(lists_.row(b, 0) == "x", "clearing one list leaves the other");
    view_matches("clearing");
  }

  void check_boxes() {
    for (app::CheckBox box : {app::CheckBox::选择框1, app::CheckBox::选择框2}) {
      s_.host.set_checked(box, false);
      expect(!s_.host.is_checked(box), "set_checked(false) shows unchecked");
      s_.host.set_checked(box, true);
      expect(s_.host.is_checked(box), "set_checked(true) shows checked");
    }
    lists_.clear(b);
  }

  ContractSubject& s_;
  app::MarketLists& lists_;
  std::vector<std::string> failures_;
  std::vector<std::string> model_[2];
};

}  // namespace detail

inline std::vector<std::string> controls_contract_failures(ContractSubject& s) {
  return detail::ContractCheck(s).run();
}

}  // namespace testing_support
