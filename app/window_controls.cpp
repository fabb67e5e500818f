/*
 * Passes list operations straight to the MarketLists and check box and caption operations to the
 * WindowHost, holding only references, so both must outlive this object.
 */
#include "app/window_controls.h"

namespace app {

using hostcfg::CheckBox;
using hostcfg::ListBox;

textops::Text WindowControls::list_item_text(ListBox list, std::int32_t index) {
  // The index goes on unchecked, so the empty text for -1 or an index past the end rests on what
  // lists_.row returns.
  return textops::Text(lists_.row(list, index));
}
std::int32_t WindowControls::list_add_item(ListBox list, std::string_view text) { return lists_.add(list, text); }
bool WindowControls::list_remove_item(ListBox list, std::int32_t index) { return lists_.remove(list, index); }
void WindowControls::list_clear(ListBox list) { lists_.clear(list); }
std::int32_t WindowControls::selected_index(ListBox list) { return lists_.selected(list); }
bool WindowControls::is_checked(CheckBox box) { return host_.is_checked(box); }
void WindowControls::set_checked(CheckBox box, bool checked) { host_.set_checked(box, checked); }
void WindowControls::set_caption(std::string_view caption) { host_.set_caption(caption); }

}  // namespace app
