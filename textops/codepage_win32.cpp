// Code page 936 conversions for Windows, with the code page named explicitly
// in every call and invalid input rejected (MB_ERR_INVALID_CHARS).
#include <windows.h>

#include "textops/codepage.h"
#include "textops/codepage_display.h"
#include "textops/wide.h"

namespace textops {
namespace {

constexpr UINT kCodePage936 = 936;

// Calls the API twice: with no buffer to learn the length in UTF-16 units, then to fill a string
// of exactly that length. The size is passed explicitly, so no terminator is counted. Empty input
// returns early because the API reports a zero size as an error.
std::optional<std::wstring> to_wide(UINT code_page, std::string_view in) {
  if (in.empty()) return std::wstring{};
  const int size = static_cast<int>(in.size());
  const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), size, out.data(), n) != n) return std::nullopt;
  return out;
}

std::optional<std::string> from_wide(UINT code_page, std::wstring_view in) {
  if (in.empty()) return std::string{};
  const int size = static_cast<int>(in.size());
  // WC_ERR_INVALID_CHARS is UTF-8 only; for code page 936 an unmappable
  // character shows as the default character, which the flag reports.
  const DWORD flags = code_page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  // Without WC_NO_BEST_FIT_CHARS a similar-looking character could be substituted without setting
  // this flag, and the loss would go unnoticed.
  BOOL defaulted = FALSE;
  // For CP_UTF8 the API requires a null pointer here and fails otherwise; lone surrogates are
  // caught by WC_ERR_INVALID_CHARS instead.
  BOOL* defaulted_ptr = code_page == CP_UTF8 ? nullptr : &defaulted;
  const int n = WideCharToMultiByte(code_page, flags, in.data(), size, nullptr, 0, nullptr, defaulted_ptr);
  if (n <= 0 || defaulted) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(code_page, flags, in.data(), size, out.data(), n, nullptr, defaulted_ptr) != n || defaulted)
    return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::wstring> win32::cp936_to_wide(std::string_view cp936) { return to_wide(kCodePage936, cp936); }

std::optional<std::string> win32::wide_to_cp936(std::wstring_view wide) { return from_wide(kCodePage936, wide); }

// The lambda finds cp936_to_wide unqualified because this function is a member of win32.
std::wstring win32::cp936_to_wide_for_display(std::string_view cp936) {
  return detail::convert_for_display<std::wstring>(
      cp936, [](std::string_view text) { return cp936_to_wide(text); }, std::wstring(L"\uFFFD"));
}

std::optional<std::wstring> win32::utf8_to_wide(std::string_view utf8) { return to_wide(CP_UTF8, utf8); }

std::string win32::wide_to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  // Without WC_ERR_INVALID_CHARS a lone surrogate becomes U+FFFD.
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

// Goes through UTF-16, as Windows has no direct conversion between two multibyte encodings.
std::optional<std::string> cp936_to_utf8(std::string_view cp936) {
  auto wide = to_wide(kCodePage936, cp936);
  return wide ? from_wide(CP_UTF8, *wide) : std::nullopt;
}

// Malformed UTF-8 fails in the first step, a character that code page 936 lacks in the second;
// both give nullopt.
std::optional<std::string> utf8_to_cp936(std::string_view utf8) {
  auto wide = to_wide(CP_UTF8, utf8);
  return wide ? from_wide(kCodePage936, *wide) : std::nullopt;
}

}  // namespace textops
