// Code page 936 (and UTF-8) <-> UTF-16 for the Win32 code, which uses the W APIs only, so
// the program behaves the same whatever the system's ANSI code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace textops::win32 {

// Strict: an invalid sequence, or a character without a code page 936 form,
// gives nullopt.
[[nodiscard]] std::optional<std::wstring> cp936_to_wide(std::string_view cp936);
[[nodiscard]] std::optional<std::string> wide_to_cp936(std::wstring_view wide);
// For display: characters that do not convert show as U+FFFD.
[[nodiscard]] std::wstring cp936_to_wide_for_display(std::string_view cp936);

// UTF-8 <-> UTF-16, for the system's wide names and the command line's
// arguments: strict from UTF-8 (nullopt for an invalid sequence); to UTF-8,
// a lone surrogate shows as U+FFFD.
[[nodiscard]] std::optional<std::wstring> utf8_to_wide(std::string_view utf8);
[[nodiscard]] std::string wide_to_utf8(std::wstring_view wide);

}  // namespace textops::win32
