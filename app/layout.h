// The main window's layout: its six controls by their own names, what each
// list and check box is for, where each stands and the order of Tab. Both
// front ends build their controls from this table.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace app {

enum class ListBox { 列表框1, 列表框2 };
enum class CheckBox { 选择框1, 选择框2 };

// What each control is for.
inline constexpr ListBox kInUseList = ListBox::列表框1;    // markets the terminal loads
inline constexpr ListBox kTrimmedList = ListBox::列表框2;  // markets left out
inline constexpr CheckBox kPurgeBox = CheckBox::选择框1;   // 清理本地数据: a trim also purges DATA\<code>
inline constexpr CheckBox kImOffBox = CheckBox::选择框2;   // 禁止即时通讯: the IM component is not started

// The list a move takes a row of `list` to.
[[nodiscard]] constexpr ListBox other_list(ListBox list) { return list == kInUseList ? kTrimmedList : kInUseList; }

enum class ControlClass { 选择框, 标签, 列表框 };

struct ControlSpec {
  std::string_view name;  // object name, UTF-8
  ControlClass control_class;
  int left, top, width, height;  // from the client area's top-left corner
  std::string_view text;         // code page 936 bytes
  int tab_position;              // order of Tab among focusable controls; -1 takes no focus
  std::optional<ListBox> list;
  std::optional<CheckBox> check_box;
};

inline constexpr int kOuterWidth = 448;
inline constexpr int kOuterHeight = 254;

// In creation order. Tab goes in reading order, the check boxes of the top row
// first; the window opens with the focus in 列表框1, the markets in use.
inline constexpr std::array<ControlSpec, 6> kLayout{{
    {"选择框2", ControlClass::选择框, 328, 10, 100, 20, "\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6", 1,
     std::nullopt, CheckBox::选择框2},  // 禁止即时通讯
    {"选择框1", ControlClass::选择框, 112, 10, 100, 20, "\xC7\xE5\xC0\xED\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD", 0,
     std::nullopt, CheckBox::选择框1},  // 清理本地数据
    {"标签2", ControlClass::标签, 232, 9, 80, 20, "\xD2\xD1\xB1\xBB\xBE\xAB\xBC\xF2\xCA\xD0\xB3\xA1", -1, std::nullopt,
     std::nullopt},  // 已被精简市场
    {"标签1", ControlClass::标签, 16, 9, 80, 20, "\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xCA\xD0\xB3\xA1", -1, std::nullopt,
     std::nullopt},  // 正在使用市场
    {"列表框2", ControlClass::列表框, 232, 31, 200, 180, "", 3, ListBox::列表框2, std::nullopt},
    {"列表框1", ControlClass::列表框, 16, 31, 200, 180, "", 2, ListBox::列表框1, std::nullopt},
}};

// Index in kLayout of the control named `name`; kLayout.size() when none is.
[[nodiscard]] constexpr std::size_t layout_index(std::string_view name) {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].name == name) return i;
  }
  return kLayout.size();
}
[[nodiscard]] constexpr std::size_t layout_index(ListBox list) {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].list == list) return i;
  }
  return kLayout.size();
}
[[nodiscard]] constexpr std::size_t layout_index(CheckBox box) {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].check_box == box) return i;
  }
  return kLayout.size();
}

// The focusable controls in Tab order, as indexes into kLayout.
inline constexpr auto kTabChain = [] {
  std::array<std::size_t, 4> chain{};
  std::size_t n = 0;
  for (int position = 0; n < chain.size(); ++position) {
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
      if (kLayout[i].tab_position == position) chain[n++] = i;
    }
  }
  return chain;
}();
static_assert(kLayout[kTabChain[0]].tab_position == 0 && kLayout[kTabChain[3]].tab_position == 3);

inline constexpr std::size_t kInitialFocus = layout_index(kInUseList);

// Left or top coordinate that centres `size` on `screen`, rounded toward zero.
[[nodiscard]] constexpr int centred(int screen, int size) { return (screen - size) / 2; }

}  // namespace app
