// What the window remembers of a user between runs: the folder the user last
// picked as the terminal's. It lies in the user's own store, the file
// $XDG_CONFIG_HOME/tarnwick/last-folder (~/.config/tarnwick/last-folder
// without XDG_CONFIG_HOME) on Linux, the value LastFolder of the key
// HKEY_CURRENT_USER\Software\Tarnwick on Windows. The command line neither
// reads nor writes it: what an administrator's script works on must not
// depend on a user's history.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The folder remembered, as UTF-8; nullopt when none is, and when what is
// stored is no such value: it cannot be read, is no plain file (Linux) or no
// string (Windows), is longer than any path, is not UTF-8 (Linux) or holds a
// lone surrogate (Windows), or is not an absolute path. A value from outside
// the program: whether it still names a terminal's folder is the caller's to
// check, as for a folder picked.
[[nodiscard]] std::optional<std::string> remembered_folder();

// Remembers `utf8_folder` in place of what was remembered; the reason when it
// could not be, which leaves what was remembered as it was.
[[nodiscard]] std::error_code remember_folder(std::string_view utf8_folder);

}  // namespace platform
