// The main window without any toolkit: its layout table, fill_main_window and
// the routing of the three user events. A front end builds its controls from
// kLayout, implements hostcfg::Controls over them and forwards the events here.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "hostcfg/controls.h"
#include "hostcfg/market_document.h"
#include "textops/text.h"

namespace app {

enum class ControlClass { 选择框, 标签, 列表框 };

struct ControlSpec {
  std::string_view name;  // object name, UTF-8
  ControlClass control_class;
  int left, top, width, height;  // from the client area's top-left corner
  std::string_view text;         // code page 936 bytes
  int tab_position;              // order of Tab among focusable controls; -1 takes no focus
  std::optional<hostcfg::ListBox> list;
  std::optional<hostcfg::CheckBox> check_box;
};

inline constexpr std::string_view kCaption = "Tarnwick";
inline constexpr int kOuterWidth = 448;
inline constexpr int kOuterHeight = 254;

// In creation order. Tab goes in reading order, the check boxes of the top row
// first; the window opens with the focus in 列表框1, the markets in use.
inline constexpr std::array<ControlSpec, 6> kLayout{{
    {"选择框2", ControlClass::选择框, 328, 10, 100, 20, "\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6", 1,
     std::nullopt, hostcfg::CheckBox::选择框2},  // 禁止即时通讯
    {"选择框1", ControlClass::选择框, 112, 10, 100, 20, "\xC7\xE5\xC0\xED\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD", 0,
     std::nullopt, hostcfg::CheckBox::选择框1},  // 清理本地数据
    {"标签2", ControlClass::标签, 232, 9, 80, 20, "\xD2\xD1\xB1\xBB\xBE\xAB\xBC\xF2\xCA\xD0\xB3\xA1", -1, std::nullopt,
     std::nullopt},  // 已被精简市场
    {"标签1", ControlClass::标签, 16, 9, 80, 20, "\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xCA\xD0\xB3\xA1", -1, std::nullopt,
     std::nullopt},  // 正在使用市场
    {"列表框2", ControlClass::列表框, 232, 31, 200, 180, "", 3, hostcfg::ListBox::列表框2, std::nullopt},
    {"列表框1", ControlClass::列表框, 16, 31, 200, 180, "", 2, hostcfg::ListBox::列表框1, std::nullopt},
}};

inline constexpr std::string_view kInitialFocus = "列表框1";

// Left or top coordinate that centres `size` on `screen`, rounded toward zero.
[[nodiscard]] constexpr int centred(int screen, int size) { return (screen - size) / 2; }

class MainWindow {
 public:
  // `apply_theme` switches on the front end's themed look for check boxes.
  MainWindow(hostcfg::Controls& controls, textops::Text program_directory, std::function<bool()> apply_theme);

  // The handler of the window-created event: runs once before the window is
  // first shown, so it appears already filled or bearing the failure caption.
  void fill_main_window();

  // Double-click in a list; the front end passes on every one it is told of.
  void on_list_double_clicked(hostcfg::ListBox list);
  // A user's click on a check box, after it has toggled.
  void on_check_box_clicked(hostcfg::CheckBox box);

 private:
  hostcfg::Controls& controls_;
  hostcfg::HostFolder folder_;
  hostcfg::MarketConfig markets_;
  std::function<bool()> apply_theme_;
};

}  // namespace app
