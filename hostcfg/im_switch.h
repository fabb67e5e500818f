// The host terminal's instant-messaging switch: 选择框2 ("禁止即时通讯")
// shows whether the start script leaves out the line that launches the IM
// component, and each click replaces the whole script with one of two texts.
#pragma once

#include <string_view>
#include <system_error>

#include "hostcfg/controls.h"
#include "hostcfg/host_folder.h"

namespace hostcfg {

inline constexpr std::string_view kImLaunchLine = "system::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');";
inline constexpr std::string_view kOneLineScript = "system::CreateChildProcess(GetExeName()+' main=$');";
inline constexpr std::string_view kTwoLineScript =
    "system::CreateChildProcess(GetExeName()+' main=$');\r\n"
    "system::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');";

// Checks 选择框2 unless the script holds the launch line (byte for byte,
// anywhere). A missing or unreadable script leaves it checked. Writes nothing,
// except that a copy of old bytes a killed rewrite left behind is put back
// first; the error is that of putting it back, when it could not be.
[[nodiscard]] std::error_code detect_im_switch(Controls& controls, const HostFolder& folder);

// The click handler of 选择框2, run after the toggle: writes the one-line
// script when the box is checked, the two-line script when it is not. The
// error of the write, when it failed; the script is then as it was.
[[nodiscard]] std::error_code apply_im_switch(Controls& controls, const HostFolder& folder);

}  // namespace hostcfg
