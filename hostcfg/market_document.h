// The host terminal's market document (Market.xml): which markets it loads,
// which it leaves out, and the moves between the two. The document is handled
// as bytes found by fixed markers; every byte outside the content of the
// markets entry is written back exactly as read.
#pragma once

#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "hostcfg/controls.h"
#include "hostcfg/host_folder.h"
#include "textops/text.h"

namespace hostcfg {

inline constexpr std::string_view kSectionMarker = "<section name=";
inline constexpr std::string_view kMarketsEntry = "<entry name=\"markets\" type=\"STRING\">";
inline constexpr std::string_view kEntryEnd = "</entry>";
inline constexpr std::string_view kNameEntryEnd = "\"STRING\">";
inline constexpr std::string_view kFailureCaption =
    "Orvalent-\xB1\xBE\xB9\xA4\xBE\xDF\xD6\xBB\xC4\xDC\xD3\xC3\xD3\xDA\xD0\xC2\xBD\xF0\xC8\xDA\xD6\xD5\xB6\xCB";  // Orvalent-本工具只能用于新金融终端
inline constexpr std::int32_t kItemGap = 100;  // spaces between display name and code

// The two lists' rows as the document gives them, each in document order.
struct MarketLists {
  std::vector<textops::Text> in_use;
  std::vector<textops::Text> trimmed;
};

// display name + 100 spaces + code: the text of one list row.
[[nodiscard]] textops::Text market_item(std::string_view display_name, std::string_view code);

// Whether `code` stands in the space-separated `markets_list` as a whole code
// (start or a space before it, end or a space after it). The empty code never
// does: "BC" is not in "AB ABC".
[[nodiscard]] bool is_whole_code_in(std::string_view markets_list, std::string_view code);

// The whole codes of a markets list, for many membership questions: answers
// as is_whole_code_in does, in constant time for codes without a space.
class WholeCodes {
 public:
  explicit WholeCodes(std::string_view markets_list);
  [[nodiscard]] bool contains(std::string_view code) const;

 private:
  std::string_view list_;
  std::unordered_set<std::string_view> codes_;
};

// `markets_list` with every whole occurrence of `code` taken out; the spaces
// around each stay. Occurrences inside a longer code are left alone.
[[nodiscard]] textops::Text remove_whole_code(std::string_view markets_list, std::string_view code);

// `document` with the content of its first markets entry replaced by
// `new_list`; unchanged when the document has no complete markets entry.
[[nodiscard]] textops::Text with_markets_entry(std::string_view document, std::string_view new_list);
// The same edit made in place, so a large document is not copied.
void replace_markets_entry(textops::Text& document, std::string_view new_list);

// Whether `code` may name a folder to purge under DATA: a single plain name of
// valid code page 936 text that no platform resolves to DATA itself, to a
// parent, to another folder or to a device.
[[nodiscard]] bool is_safe_data_folder_name(std::string_view code);

class MarketConfig {
 public:
  explicit MarketConfig(HostFolder folder) : folder_(std::move(folder)) {}

  // Reads the document once. nullopt when it is unusable: absent, reading as
  // the empty text, or holding fewer than two section markers.
  std::optional<MarketLists> load_markets();

  // The handlers of a double-click in 列表框1 (trim) and 列表框2 (restore):
  // move the selected row to the other list and write the document at once;
  // a trim with 选择框1 checked also purges the market's DATA folder. A
  // double-click with no row selected does nothing.
  void trim_market(Controls& controls);
  void restore_market(Controls& controls);

  const textops::Text& market_document() const { return market_document_; }
  const textops::Text& markets_list() const { return markets_list_; }

 private:
  // Moves the selected row of `from` to `to` and gives back the market code it
  // names, or nullopt when there was no row or the row names no code.
  std::optional<textops::Text> move_selected_row(Controls& controls, ListBox from, ListBox to);
  void store_markets_list(std::string_view edited_list);

  HostFolder folder_;
  textops::Text market_document_;
  textops::Text markets_list_;
};

}  // namespace hostcfg
