// What the configuration logic needs of the window: the list, check box and
// caption operations, addressed by the controls' own names. Texts are code
// page 936 bytes; a list row gives back exactly the bytes it was given. List
// indexes are 0-based, -1 meaning no row. None of these operations raises an
// event: set_checked in particular never runs a click handler.
#pragma once

#include <cstdint>
#include <string_view>

#include "textops/text.h"

namespace hostcfg {

enum class ListBox { 列表框1, 列表框2 };
enum class CheckBox { 选择框1, 选择框2 };

class Controls {
 public:
  virtual ~Controls() = default;

  // The row's text; the empty text for an index < 0 or >= the row count.
  virtual textops::Text list_item_text(ListBox list, std::int32_t index) = 0;
  // Appends a row (no sorting, the selection stays); its index, or -1.
  virtual std::int32_t list_add_item(ListBox list, std::string_view text) = 0;
  // Removes the row; removing the selected row leaves none selected. False for
  // an index out of range, -1 included.
  virtual bool list_remove_item(ListBox list, std::int32_t index) = 0;
  virtual void list_clear(ListBox list) = 0;
  // The selected row, or -1 (also for an empty list).
  virtual std::int32_t selected_index(ListBox list) = 0;
  virtual bool is_checked(CheckBox box) = 0;
  virtual void set_checked(CheckBox box, bool checked) = 0;
  virtual void set_caption(std::string_view caption) = 0;
};

}  // namespace hostcfg
