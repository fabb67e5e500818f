// What the messages say differently on each platform: how a path inside the
// terminal's folder is written, and what to do about rights and read-only
// files. native_posix.cpp and native_win32.cpp (chosen by CMake) each supply
// one platform's words, in code page 936.
#pragma once

#include <string_view>

#include "textops/text.h"

namespace messages::native {

// A path relative to the terminal's folder in host form ("DATA\\SH") as this
// platform writes paths: "DATA/SH" on Linux, unchanged on Windows. A 0x5C that
// is the second byte of a double-byte character is no separator.
[[nodiscard]] textops::Text path(std::string_view host_relative);

// The command line's program as a user of this platform runs it: "tarnwick"
// on Linux, "tarnwick-cli.exe" on Windows (tarnwick.exe is the window).
[[nodiscard]] std::string_view program();

// No permission to write the file, or to read it: what to do.
[[nodiscard]] std::string_view denied_write();
[[nodiscard]] std::string_view denied_read();
// A read-only file (its attribute) or a read-only medium.
[[nodiscard]] std::string_view read_only();
// The folder a file belongs in does not exist.
[[nodiscard]] std::string_view folder_missing();

}  // namespace messages::native
