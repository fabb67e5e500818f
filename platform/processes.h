// Whether a program started from the terminal's folder is running: the host
// terminal itself, most likely, which keeps its market settings in memory and
// may write them back when it exits. The check never fails a move: whatever
// cannot be looked at counts as nothing running.
#pragma once

#include <optional>
#include <string_view>

#include "textops/text.h"

namespace platform {

using textops::Text;

// The file name (code page 936) of a running program whose executable lies in
// `host_folder` (a host path) or below it, this process and other copies of
// this program aside; nullopt when there is none.
[[nodiscard]] std::optional<Text> running_terminal(std::string_view host_folder);

// Who makes a change, and on which machine, for the record of changes: the
// user this process runs as and the machine's name, as UTF-8; "?" when the
// system does not tell.
[[nodiscard]] std::string user_name();
[[nodiscard]] std::string machine_name();

}  // namespace platform
