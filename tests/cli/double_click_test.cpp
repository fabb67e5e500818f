// tarnwick-cli.exe as Explorer starts it, in a console of its own, and as a
// console or a script starts it: only the first waits for a key after the
// help, so that the console it was given stays open to be read.
// Usage: double_click_test TARNWICK_CLI_EXE [GTEST_OPTION...]
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::wstring program;

// Guards against a run that hangs; no test waits on it for anything to happen.
constexpr DWORD kNoLongerThan = 120000;

bool chinese_ui() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }
struct Started {
  PROCESS_INFORMATION process{};
  ~Started() {
    if (process.hProcess) {
      // A run that waits for ever is ended with the test.
      if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 99);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
  }
  DWORD exit_code() const {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
  }
};

// Starts `command` in a console of its own, as Explorer starts a console program.
bool start_in_new_console(std::wstring command, Started& started) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  return CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                        &startup, &started.process) != 0;
}

bool press_a_key() {
  const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  INPUT_RECORD key[2]{};
  for (int i = 0; i < 2; ++i) {
    key[i].EventType = KEY_EVENT;
    key[i].Event.KeyEvent.bKeyDown = i == 0;
    key[i].Event.KeyEvent.wRepeatCount = 1;
    key[i].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
    key[i].Event.KeyEvent.uChar.UnicodeChar = L' ';
  }
  DWORD written = 0;
  const bool ok = WriteConsoleInputW(in, key, 2, &written) && written == 2;
  CloseHandle(in);
  return ok;
}

// The console of the program started, seen from this process once the
// program runs in it; false if it ended first.
bool attach_to(const Started& started) {
  FreeConsole();
  while (!AttachConsole(started.process.dwProcessId)) {
    if (WaitForSingleObject(started.process.hProcess, 20) != WAIT_TIMEOUT) return false;
  }
  return true;
}

// Starts the program with `creation` flags, its standard output and error
// into a pipe whose end to read `read_end` is, and no standard input.
bool start_writing_to_a_pipe(DWORD creation, Started& started, HANDLE& read_end) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  startup.hStdInput = nullptr;
  std::wstring command = L"\"" + program + L"\"";
  const bool started_ok = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, creation, nullptr, nullptr,
                                         &startup, &started.process) != 0;
  CloseHandle(write_end);
  return started_ok;
}

struct Detach {
  ~Detach() { FreeConsole(); }
};

// Its output is read through a pipe, so that nothing attaches to its console
// before it has looked at who else is there (this test would be counted): it
// attaches only once the prompt has come, to press the key.
TEST(DoubleClick, HelpNamesTheProgramAndWaitsForAKeyBeforeTheConsoleCloses) {
  Started started;
  HANDLE read_end = nullptr;
  ASSERT_TRUE(start_writing_to_a_pipe(CREATE_NEW_CONSOLE, started, read_end)) << GetLastError();
  const std::string prompt_utf8 =
      chinese_ui() ? "\xE6\x8C\x89\xE4\xBB\xBB\xE6\x84\x8F\xE9\x94\xAE\xE5\x85\xB3\xE9\x97\xAD" /* 按任意键关闭 */
                   : "Press any key to close";
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  // The prompt coming, or the pipe ending with the program, is the event.
  while (output.find(prompt_utf8) == std::string::npos && ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) &&
         got > 0)
    output.append(buffer, got);
  ASSERT_NE(output.find(prompt_utf8), std::string::npos)
      << "no prompt in the user's language (Chinese: " << chinese_ui() << "): " << output;
  EXPECT_NE(output.find("Usage: tarnwick-cli.exe ["), std::string::npos) << "the help names the program as it is run";
  EXPECT_NE(
      output.find("\xE7\x94\xA8\xE6\xB3\x95\xEF\xBC\x9Atarnwick-cli.exe [" /* 用法：tarnwick-cli.exe [ in UTF-8 */),
      std::string::npos);
  EXPECT_EQ(WaitForSingleObject(started.process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "it waits once the prompt shows";
  {
    const Detach detach;
    ASSERT_TRUE(attach_to(started)) << "it ended before its console could be reached";
    ASSERT_TRUE(press_a_key());
  }
  ASSERT_EQ(WaitForSingleObject(started.process.hProcess, kNoLongerThan), static_cast<DWORD>(WAIT_OBJECT_0))
      << "a key ends it";
  CloseHandle(read_end);
  EXPECT_EQ(started.exit_code(), 0u);
}

// From a console it shares with a shell, and from a script with no console,
// it ends by itself: nobody needs a key to go on.
TEST(DoubleClick, StartedFromAConsoleOrAScriptItNeverWaits) {
  {
    SCOPED_TRACE("from cmd in a console");
    Started started;
    ASSERT_TRUE(start_in_new_console(L"cmd.exe /c \"\"" + program + L"\"\"", started)) << GetLastError();
    ASSERT_EQ(WaitForSingleObject(started.process.hProcess, kNoLongerThan), static_cast<DWORD>(WAIT_OBJECT_0))
        << "it waited";
    EXPECT_EQ(started.exit_code(), 0u);
  }
  {
    SCOPED_TRACE("from a script, its output read through a pipe");
    Started started;
    HANDLE read_end = nullptr;
    ASSERT_TRUE(start_writing_to_a_pipe(DETACHED_PROCESS, started, read_end)) << GetLastError();
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    // The pipe ends when the program does.
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    CloseHandle(read_end);
    ASSERT_EQ(WaitForSingleObject(started.process.hProcess, kNoLongerThan), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(started.exit_code(), 0u);
    EXPECT_NE(output.find("Usage: tarnwick-cli.exe ["), std::string::npos) << output;
    EXPECT_EQ(output.find("Press any key"), std::string::npos);
    EXPECT_EQ(output.find("\xE6\x8C\x89\xE4\xBB\xBB\xE6\x84\x8F\xE9\x94\xAE" /* 按任意键 in UTF-8 */),
              std::string::npos);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    fprintf(stderr, "usage: double_click_test TARNWICK_CLI_EXE\n");
    return 2;
  }
  // A Unix path from CTest is one on Wine's drive of the root, with either separator.
  const std::string given = argv[1];
  program.assign(given.begin(), given.end());
  for (wchar_t& c : program) {
    if (c == L'/') c = L'\\';
  }
  return RUN_ALL_TESTS();
}
