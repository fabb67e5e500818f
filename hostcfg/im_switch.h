// The host terminal's instant-messaging switch: 选择框2 ("禁止即时通讯")
// shows whether the start script leaves out the line that launches the IM
// component, and each click replaces the whole script with one of two texts.
#pragma once

#include <string_view>
#include <system_error>

#include "hostcfg/change_record.h"
#include "hostcfg/host_folder.h"
#include "platform/result.h"

namespace hostcfg {

inline constexpr std::string_view kImLaunchLine =
    "system::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');";
inline constexpr std::string_view kOneLineScript = "system::CreateChildProcess(GetExeName()+' main=$');";
inline constexpr std::string_view kTwoLineScript =
    "system::CreateChildProcess(GetExeName()+' main=$');\r\n"
    "system::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');";

// Whether the IM component is left out ("禁止即时通讯" checked): true unless
// the script holds the launch line (byte for byte, anywhere). A missing script
// holds no launch line. A script that is there and cannot be read (no
// permission, held by another program, a folder in its place) gives why, and
// so does a copy of old bytes that a killed rewrite left behind and that
// could not be put back; nothing else is written.
[[nodiscard]] platform::Result<bool> detect_im_switch(const HostFolder& folder, platform::LockWait wait = {});

// Writes the one-line script when `off`, the two-line script when not. What
// became of the write; after a failure the script is as it was.
[[nodiscard]] platform::WriteResult apply_im_switch(const HostFolder& folder, bool off, platform::LockWait wait = {});

// Records a switch of the script (`written`: what became of it) in the log;
// the error of the record.
[[nodiscard]] std::error_code record_im_switch(const HostFolder& folder, bool off, const platform::WriteResult& written,
                                               const Recorder& recorder);

}  // namespace hostcfg
