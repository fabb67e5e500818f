// The window's controls by their own names, and what the configuration logic
// needs of them: the state of a check box. set_checked raises no event: it
// never runs a click handler.
#pragma once


namespace hostcfg {

enum class ListBox { 列表框1, 列表框2 };
enum class CheckBox { 选择框1, 选择框2 };

// What each control is for.
inline constexpr ListBox kInUseList = ListBox::列表框1;    // markets the terminal loads
inline constexpr ListBox kTrimmedList = ListBox::列表框2;  // markets left out
inline constexpr CheckBox kPurgeBox = CheckBox::选择框1;   // 清理本地数据: a trim also purges DATA\<code>
inline constexpr CheckBox kImOffBox = CheckBox::选择框2;   // 禁止即时通讯: the IM component is not started

// The list a move takes a row of `list` to.
[[nodiscard]] constexpr ListBox other_list(ListBox list) { return list == kInUseList ? kTrimmedList : kInUseList; }

class Controls {
 public:
  virtual ~Controls() = default;
  virtual bool is_checked(CheckBox box) = 0;
  virtual void set_checked(CheckBox box, bool checked) = 0;
};

}  // namespace hostcfg
