// The user's store on Windows: a string value under the user's own key of
// the registry.
#include <windows.h>

#include <cwchar>

#include "platform/advapi32_win32.h"
#include "platform/settings.h"
#include "textops/wide.h"

namespace platform {
namespace {

constexpr wchar_t kKey[] = L"Software\\Tarnwick";
constexpr wchar_t kValue[] = L"LastFolder";
// The longest path Windows opens, in UTF-16 units.
constexpr DWORD kLongestPath = 32767;

std::error_code system_error(LSTATUS status) { return {static_cast<int>(status), std::system_category()}; }

// A drive's path (C:\...) or a share's (\\server\...).
bool absolute(std::wstring_view path) {
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                     path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  return drive || path.starts_with(L"\\\\");
}

bool lone_surrogate(std::wstring_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> remembered_folder() {
  // A string, and no other type (one to be expanded is another), given with
  // its terminator.
  constexpr DWORD kString = RRF_RT_REG_SZ | RRF_NOEXPAND;
  const auto get_value = sys::advapi32().reg_get_value;
  if (!get_value) return std::nullopt;
  DWORD size = 0;
  if (get_value(HKEY_CURRENT_USER, kKey, kValue, kString, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size > (kLongestPath + 1) * sizeof(wchar_t))
    return std::nullopt;
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  // A value changed since its size was asked comes back too large, or another.
  if (get_value(HKEY_CURRENT_USER, kKey, kValue, kString, nullptr, value.data(), &got) != ERROR_SUCCESS)
    return std::nullopt;
  value.resize(wcsnlen(value.data(), got / sizeof(wchar_t)));
  if (value.empty() || !absolute(value) || lone_surrogate(value)) return std::nullopt;
  return textops::win32::wide_to_utf8(value);
}

std::error_code remember_folder(std::string_view utf8_folder) {
  const auto wide = textops::win32::utf8_to_wide(utf8_folder);
  if (!wide) return std::make_error_code(std::errc::illegal_byte_sequence);
  const sys::Advapi32& calls = sys::advapi32();
  if (!calls.reg_create_key || !calls.reg_set_value || !calls.reg_close_key) return system_error(ERROR_PROC_NOT_FOUND);
  HKEY key = nullptr;
  const LSTATUS opened =
      calls.reg_create_key(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (opened != ERROR_SUCCESS) return system_error(opened);
  const LSTATUS set = calls.reg_set_value(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide->c_str()),
                                          static_cast<DWORD>((wide->size() + 1) * sizeof(wchar_t)));
  calls.reg_close_key(key);
  return set == ERROR_SUCCESS ? std::error_code() : system_error(set);
}

}  // namespace platform
