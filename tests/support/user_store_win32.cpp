// PrivateUserStore on Windows: HKEY_CURRENT_USER of this process is a key of
// the test's own, under the user's real one.
#include <windows.h>

#include <string>

#include "support/user_store.h"

namespace testing_support {
namespace {

constexpr wchar_t kTests[] = L"Software\\TarnwickTests";

std::wstring key_name() { return std::wstring(kTests) + L"\\" + std::to_wstring(GetCurrentProcessId()); }

}  // namespace

PrivateUserStore::PrivateUserStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  HKEY key = nullptr;
  RegDeleteTreeW(HKEY_CURRENT_USER, key_name().c_str());
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_name().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  RegOverridePredefKey(HKEY_CURRENT_USER, key);
  key_ = reinterpret_cast<std::uintptr_t>(key);
}

PrivateUserStore::~PrivateUserStore() {
  if (!key_) return;
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(reinterpret_cast<HKEY>(key_));
  RegDeleteTreeW(HKEY_CURRENT_USER, key_name().c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, kTests);  // once no other test's key is left in it
}

}  // namespace testing_support
