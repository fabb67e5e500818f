// In-memory controls with the list, check box and caption semantics of the
// real window, so the configuration logic can be driven without a toolkit.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "hostcfg/controls.h"

namespace testing_support {

struct FakeList {
  std::vector<std::string> rows;
  int selected = -1;
};

class FakeControls : public hostcfg::Controls {
 public:
  textops::Text list_item_text(hostcfg::ListBox list, std::int32_t index) override {
    const FakeList& l = at(list);
    if (index < 0 || static_cast<std::size_t>(index) >= l.rows.size()) return {};
    return l.rows[static_cast<std::size_t>(index)];
  }
  std::int32_t list_add_item(hostcfg::ListBox list, std::string_view text) override {
    at(list).rows.emplace_back(text);
    return static_cast<std::int32_t>(at(list).rows.size() - 1);
  }
  bool list_remove_item(hostcfg::ListBox list, std::int32_t index) override {
    FakeList& l = at(list);
    if (index < 0 || static_cast<std::size_t>(index) >= l.rows.size()) return false;
    l.rows.erase(l.rows.begin() + index);
    if (l.selected == index)
      l.selected = -1;
    else if (l.selected > index)
      --l.selected;
    return true;
  }
  void list_clear(hostcfg::ListBox list) override { at(list) = FakeList{}; }
  std::int32_t selected_index(hostcfg::ListBox list) override { return at(list).selected; }
  bool is_checked(hostcfg::CheckBox box) override { return checked[index(box)]; }
  void set_checked(hostcfg::CheckBox box, bool state) override { checked[index(box)] = state; }
  void set_caption(std::string_view text) override { caption = text; }

  FakeList& at(hostcfg::ListBox list) { return lists[list == hostcfg::ListBox::列表框1 ? 0 : 1]; }
  static std::size_t index(hostcfg::CheckBox box) { return box == hostcfg::CheckBox::选择框1 ? 0 : 1; }

  // Selects row `row` of `list`, as a click on it would.
  void select(hostcfg::ListBox list, int row) { at(list).selected = row; }

  std::array<FakeList, 2> lists;
  std::array<bool, 2> checked{true, true};
  std::string caption = "Tarnwick";
};

}  // namespace testing_support
