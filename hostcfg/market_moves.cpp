#include "hostcfg/market_document.h"
#include "textops/files.h"

namespace hostcfg {

using textops::Text;

std::optional<Text> MarketConfig::move_selected_row(Controls& controls, ListBox from, ListBox to) {
  // The list reports every double-click, also on an empty list or outside any
  // row; with nothing selected there is nothing to move.
  if (controls.selected_index(from) < 0) return std::nullopt;
  const Text item = controls.list_item_text(from, controls.selected_index(from));
  controls.list_add_item(to, item);
  controls.list_remove_item(from, controls.selected_index(from));
  const textops::TextList pieces = textops::text_split(item, textops::text_spaces(kItemGap));
  if (pieces.size() != 2) return std::nullopt;
  return pieces[1];
}

// Tidies the spaces of the edited list, puts it into the markets entry and
// writes the whole document back. The clean-up is one pass each: a run of n
// spaces keeps n/2 rounded up, and only one space goes at either end, so the
// entry comes out exactly as this tool has always written it.
void MarketConfig::store_markets_list(std::string_view edited_list) {
  const Text collapsed = textops::text_replace(edited_list, "  ", " ", std::nullopt, std::nullopt, true);
  Text wrapped = textops::text_join({">", collapsed, "<"});
  wrapped = textops::text_replace(wrapped, "> ", ">", std::nullopt, std::nullopt, true);
  wrapped = textops::text_replace(wrapped, " <", "<", std::nullopt, std::nullopt, true);
  const Text new_list = textops::text_between(wrapped, ">", "<");

  replace_markets_entry(market_document_, new_list);
  markets_list_ = new_list;
  // Nothing is reported on failure: the next successful move writes every
  // change made so far, since it writes the whole document held here. The
  // document's bytes are written as they are held (text_to_bytes would only
  // copy them).
  (void)textops::file_write_all(folder_.path(kMarketDocumentPath), market_document_);
}

void MarketConfig::trim_market(Controls& controls) {
  const auto code = move_selected_row(controls, ListBox::列表框1, ListBox::列表框2);
  if (!code) return;
  store_markets_list(remove_whole_code(markets_list_, *code));
  if (controls.is_checked(CheckBox::选择框1) && is_safe_data_folder_name(*code))
    (void)textops::directory_remove(folder_.path(textops::text_join({kDataPath, *code})));
}

void MarketConfig::restore_market(Controls& controls) {
  const auto code = move_selected_row(controls, ListBox::列表框2, ListBox::列表框1);
  if (!code) return;
  store_markets_list(textops::text_join({markets_list_, " ", *code}));
}

}  // namespace hostcfg
