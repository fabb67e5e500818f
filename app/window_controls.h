// The control operations, written once for both front ends: the lists as
// MarketLists holds them, the check boxes and the caption as the front end
// shows them. Texts are code page 936 bytes; a list row gives back exactly the
// bytes it was given. List indexes are 0-based, -1 meaning no row. None of
// these operations raises an event: set_checked in particular never runs a
// click handler.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/market_lists.h"
#include "app/window_host.h"
#include "hostcfg/controls.h"
#include "textops/text.h"

namespace app {

class WindowControls : public hostcfg::Controls {
 public:
  WindowControls(MarketLists& lists, WindowHost& host) : lists_(lists), host_(host) {}

  // The row's text; the empty text for an index < 0 or >= the row count.
  textops::Text list_item_text(hostcfg::ListBox list, std::int32_t index);
  // Appends a row (no sorting, the selection stays); its index, or -1.
  std::int32_t list_add_item(hostcfg::ListBox list, std::string_view text);
  // Removes the row; removing the selected row leaves none selected, and a
  // selection below it moves up with its row. False for an index out of range,
  // -1 included.
  bool list_remove_item(hostcfg::ListBox list, std::int32_t index);
  void list_clear(hostcfg::ListBox list);
  // The selected row, or -1 (also for an empty list).
  std::int32_t selected_index(hostcfg::ListBox list);
  bool is_checked(hostcfg::CheckBox box) override;
  void set_checked(hostcfg::CheckBox box, bool checked) override;
  void set_caption(std::string_view caption);

 private:
  MarketLists& lists_;
  WindowHost& host_;
};

}  // namespace app
