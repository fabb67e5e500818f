// The calls of advapi32.dll that the Windows backends make, found the first
// time one is wanted: a run that needs none (a listing) never loads the
// library, which with the two it brings in costs a start under Wine about
// 3 ms. A member is null where the library or the call is missing; the
// caller then fails as the call itself would have.
#pragma once

#include <windows.h>

#include <aclapi.h>  // after windows.h, which it needs

namespace platform::sys {

struct Advapi32 {
  decltype(&::GetSecurityInfo) get_security_info = nullptr;
  decltype(&::SetSecurityInfo) set_security_info = nullptr;
  decltype(&::GetSecurityDescriptorControl) get_security_descriptor_control = nullptr;
  decltype(&::EqualSid) equal_sid = nullptr;
  decltype(&::GetUserNameW) get_user_name = nullptr;
  decltype(&::RegGetValueW) reg_get_value = nullptr;
  decltype(&::RegCreateKeyExW) reg_create_key = nullptr;
  decltype(&::RegSetValueExW) reg_set_value = nullptr;
  decltype(&::RegCloseKey) reg_close_key = nullptr;
};

const Advapi32& advapi32();

}  // namespace platform::sys
