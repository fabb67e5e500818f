// The store on Windows is a registry value any program of the user can set:
// whatever it holds that is no folder remembered gives none.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/settings.h"
#include "support/host_fixture.h"

namespace platform {
namespace {

using Win32SettingsTest = testing_support::TempDirTest;

void put_value(DWORD type, const void* data, DWORD size) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Tarnwick", L"LastFolder", type, data, size), ERROR_SUCCESS);
}
void put_string(const std::wstring& value, DWORD type = REG_SZ) {
  put_value(type, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

TEST_F(Win32SettingsTest, WhatIsNoFolderRememberedGivesNone) {
  const struct {
    const char* what;
    std::wstring value;
    DWORD type;
  } cases[] = {
      {"relative", L"Terminal", REG_SZ},
      {"a drive without its root", L"C:Terminal", REG_SZ},
      {"empty", L"", REG_SZ},
      {"a lone surrogate", std::wstring(L"C:\\") + wchar_t(0xD800), REG_SZ},
      {"longer than any path", L"C:\\" + std::wstring(40000, L'a'), REG_SZ},
      {"to be expanded", L"%USERPROFILE%\\Terminal", REG_EXPAND_SZ},
      {"a list of strings", L"C:\\Terminal", REG_MULTI_SZ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_string(c.value, c.type);
    EXPECT_EQ(remembered_folder(), std::nullopt);
  }
  const DWORD number = 1;
  put_value(REG_DWORD, &number, sizeof number);
  EXPECT_EQ(remembered_folder(), std::nullopt) << "a number";
  put_string(L"\\\\server\\share\\Terminal");
  EXPECT_EQ(remembered_folder(), "\\\\server\\share\\Terminal") << "a share's folder";
  put_string(L"C:\\Terminal");
  EXPECT_EQ(remembered_folder(), "C:\\Terminal");
}

}  // namespace
}  // namespace platform
