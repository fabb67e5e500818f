// Child processes on Windows: CreateProcessW of this program's own file.
#include <windows.h>

#include <cstdlib>

#include "support/child_process.h"

namespace testing_support {

const bool kOthersWriteHeldFiles = false;
namespace {

std::wstring wide(std::string_view utf8) {
  // The first call only measures. The length is passed explicitly, so no terminator is counted:
  // "abc" gives 3.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

}  // namespace

void set_environment(const std::string& name, const std::string& value) {
  // getenv, which environment() uses, reads the C runtime's own copy, and this call does not
  // update it; hence the second call below.
  SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
  _putenv_s(name.c_str(), value.c_str());
}

std::string environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

void die_now(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  std::_Exit(status);  // not reached
}

Child::Child(std::string_view test_name, const Environment& env, const std::vector<std::string>&) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + wide(test_name);
  // The child's environment: this one's, with `env` set for the time it takes to start.
  std::vector<std::pair<std::wstring, std::wstring>> saved;
  for (const auto& [name, value] : env) {
    wchar_t old[32767];
    const DWORD n = GetEnvironmentVariableW(wide(name).c_str(), old, 32767);
    saved.emplace_back(wide(name), n ? std::wstring(old, n) : std::wstring());
    SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
  }
  // Its report goes to files; what it prints of its own run is not wanted.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE nowhere =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = nowhere;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  if (nowhere != INVALID_HANDLE_VALUE) CloseHandle(nowhere);
  if (started) {
    CloseHandle(pi.hThread);
    id_ = reinterpret_cast<long long>(pi.hProcess);
  }
  for (const auto& [name, value] : saved)
    SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
}

Child::~Child() {
  if (id_ != -1) {
    // TerminateProcess does not wait for the end; wait() does, and closes the handle.
    TerminateProcess(reinterpret_cast<HANDLE>(id_), 1);
    (void)wait();
  }
}

bool Child::started() const { return id_ != -1; }

int Child::wait() {
  if (id_ == -1) return -1;
  const HANDLE process = reinterpret_cast<HANDLE>(id_);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  const bool ok = GetExitCodeProcess(process, &code);
  CloseHandle(process);
  // The exit code had to be read before the handle was closed. From here a second wait() gives -1
  // and the destructor does nothing.
  id_ = -1;
  return ok ? static_cast<int>(code) : -1;
}

int run_child(std::string_view test_name, const Environment& env, const std::vector<std::string>& launcher) {
  Child child(test_name, env, launcher);
  return child.wait();
}

}  // namespace testing_support
