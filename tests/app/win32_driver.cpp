// Drives a running tarnwick.exe from another process, as a user at its window
// would: reads its caption and its lists, answers its question and its folder
// picker, points at a row for its tooltip, presses F5, double-clicks a row,
// and holds a file open the way the terminal may. Each command waits up to 20
// seconds for what it needs and prints what it saw as UTF-8.
// Usage: win32_driver COMMAND [ARGUMENT]
#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// The window's own controls, as the program numbers them: 100 + the index in
// its layout table.
constexpr int kInUseList = 105;

std::string utf8(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

void say(const std::wstring& line) {
  const std::string out = utf8(line) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

std::wstring text_of(HWND hwnd) {
  wchar_t text[2048] = L"";
  GetWindowTextW(hwnd, text, 2048);
  return text;
}

// The first top-level window `match` accepts (a shown one, unless `hidden_too`),
// asked again until one does.
HWND wait_for(const std::function<bool(HWND)>& match, bool hidden_too = false) {
  for (int i = 0; i < 400; ++i) {
    struct Look {
      const std::function<bool(HWND)>* match;
      bool hidden_too;
      HWND found = nullptr;
    } look{&match, hidden_too};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
          auto& look = *reinterpret_cast<Look*>(param);
          if ((!look.hidden_too && !IsWindowVisible(hwnd)) || !(*look.match)(hwnd)) return TRUE;
          look.found = hwnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&look));
    if (look.found) return look.found;
    Sleep(50);
  }
  return nullptr;
}

bool has_class(HWND hwnd, const wchar_t* name) {
  wchar_t cls[64] = L"";
  GetClassNameW(hwnd, cls, 64);
  return std::wstring(cls) == name;
}

HWND main_window() {
  return wait_for([](HWND hwnd) { return has_class(hwnd, L"Tarnwick\u7A97\u53E3"); });
}

// A dialog of the program's: a message box (its text is control 0xFFFF) or
// the system's folder picker (its file name box is control 1152).
HWND dialog(int marker) {
  return wait_for([marker](HWND hwnd) { return has_class(hwnd, L"#32770") && GetDlgItem(hwnd, marker); });
}

int fail(const wchar_t* what) {
  say(std::wstring(L"driver: ") + what);
  return 1;
}

// Opens `file` without sharing, as a terminal may hold its file: FILE.held
// says it is held, until FILE.release exists.
int hold(const std::wstring& file) {
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) return fail(L"cannot hold the file");
  CloseHandle(CreateFileW((file + L".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  const std::wstring release = file + L".release";
  while (GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
  CloseHandle(held);
  return 0;
}

int wait_caption(HWND window, const std::wstring& caption) {
  for (int i = 0; i < 400 && text_of(window) != caption; ++i) Sleep(50);
  say(text_of(window));
  return text_of(window) == caption ? 0 : 1;
}

// Tells the question and its buttons, and presses OK ("ok") or Cancel.
int answer(const std::wstring& button) {
  HWND box = dialog(0xFFFF);
  if (!box) return fail(L"no question");
  say(text_of(GetDlgItem(box, 0xFFFF)));
  say(text_of(GetDlgItem(box, IDOK)));
  say(text_of(GetDlgItem(box, IDCANCEL)));
  PostMessageW(box, WM_COMMAND, button == L"ok" ? IDOK : IDCANCEL, 0);
  return 0;
}

// Tells the folder picker's title and its button, and picks `folder`.
int pick(const std::wstring& folder) {
  HWND picker = dialog(1152);
  if (!picker) return fail(L"no folder picker");
  say(text_of(picker));
  say(text_of(GetDlgItem(picker, IDOK)));
  SetWindowTextW(GetDlgItem(picker, 1152), folder.c_str());
  PostMessageW(picker, WM_COMMAND, IDOK, 0);
  return 0;
}

void double_click(HWND window, const std::wstring& row_number) {
  HWND list = GetDlgItem(window, kInUseList);
  RECT row;
  SendMessageW(list, LB_GETITEMRECT, std::wcstoul(row_number.c_str(), nullptr, 10), reinterpret_cast<LPARAM>(&row));
  const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
}

// The pointer moved onto the first row, then the tooltip asked for its text as
// it asks when it shows (TTM_GETTEXT, answered through TTN_GETDISPINFO), until
// it says more than that the size is being measured (`measuring`: that word).
// The question and its answer live in the program's memory.
int tooltip(HWND window, const std::wstring& measuring) {
  HWND list = GetDlgItem(window, kInUseList);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HWND tip = wait_for(
      [pid](HWND hwnd) {
        DWORD theirs = 0;
        GetWindowThreadProcessId(hwnd, &theirs);
        return theirs == pid && has_class(hwnd, TOOLTIPS_CLASSW);
      },
      true);
  HANDLE program = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!tip || !program) return fail(L"no tooltip to ask");
  struct Question {
    TTTOOLINFOW tool;
    wchar_t text[512];
  };
  auto* remote = static_cast<Question*>(VirtualAllocEx(program, nullptr, sizeof(Question), MEM_COMMIT, PAGE_READWRITE));
  std::wstring shown;
  for (int i = 0; remote && i < 400; ++i) {
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(40, 5));
    Question local{};
    local.tool.cbSize = TTTOOLINFOW_V2_SIZE;
    local.tool.hwnd = window;
    local.tool.uId = reinterpret_cast<UINT_PTR>(list);
    local.tool.lpszText = remote->text;
    WriteProcessMemory(program, remote, &local, sizeof(local), nullptr);
    SendMessageW(tip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(program, remote, &local, sizeof(local), nullptr);
    local.text[511] = L'\0';
    shown = local.text;
    if (!shown.empty() && shown != measuring) break;
    Sleep(50);
  }
  CloseHandle(program);
  if (shown.empty()) return fail(L"no tooltip text");
  say(shown);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  const std::wstring argument = argc > 2 ? argv[2] : L"";
  if (command == L"hold") return hold(argument);
  HWND window = main_window();
  if (!window) return fail(L"no Tarnwick window");
  if (command == L"caption") {
    say(text_of(window));
  } else if (command == L"wait-caption") {
    return wait_caption(window, argument);
  } else if (command == L"answer") {
    return answer(argument);
  } else if (command == L"pick") {
    return pick(argument);
  } else if (command == L"count") {
    say(std::to_wstring(SendMessageW(GetDlgItem(window, kInUseList), LB_GETCOUNT, 0, 0)));
  } else if (command == L"dblclick") {
    double_click(window, argument);
  } else if (command == L"tooltip") {
    return tooltip(window, argument);
  } else if (command == L"f5") {
    PostMessageW(GetDlgItem(window, kInUseList), WM_KEYDOWN, VK_F5, 0x003F0001);
    PostMessageW(GetDlgItem(window, kInUseList), WM_KEYUP, VK_F5, 0xC03F0001);
  } else if (command == L"activate") {
    SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
  } else if (command == L"close") {
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else {
    return fail(L"unknown command");
  }
  return 0;
}
