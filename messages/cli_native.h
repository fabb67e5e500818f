// What the command line says differently on each platform: the user's
// language, and where it looks for the terminal's folder. cli_native_posix.cpp
// and cli_native_win32.cpp (chosen by CMake) each supply one platform's.
#pragma once

#include <string_view>

namespace messages::cli_native {

// Whether the user reads Chinese: on POSIX the first of LC_ALL, LC_MESSAGES
// and LANG that is set begins with "zh"; on Windows the user's interface
// language is Chinese.
[[nodiscard]] bool users_language_is_chinese();

// The help's lines on the folder the command line works on without --folder
// (code page 936 when `chinese`).
[[nodiscard]] std::string_view help_folder(bool chinese);

}  // namespace messages::cli_native
