// The Windows program as the user starts it (its own wWinMain, compiled in
// here unchanged: the arguments read, the folder chosen, the window made,
// filled and shown), ending once its window and the controls in it have been
// painted for the first time: a start-up as the user sees it, timed by the
// benchmark as the whole process.
// Usage: win32_probe.exe --folder DIR
#include <windows.h>

#include "bench/win32_painted.h"

#define wWinMain tarnwick_wWinMain
#include "app/win32/main.cpp"  // NOLINT(bugprone-suspicious-include): the program's start, as it is
#undef wWinMain

namespace {

WNDPROC program_proc = nullptr;

// The main window's paint, then the paints it made due, and the end. The
// window's procedure is stood before directly: SetWindowSubclass would look
// up a window property for every message, under Wine a request to its
// server each, which the program itself does not make.
LRESULT CALLBACK after_paint(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const LRESULT result = CallWindowProcW(program_proc, hwnd, message, wparam, lparam);
  if (message == WM_PAINT) bench::paint_children_and_exit();
  return result;
}

// The program's main window as it is made: the one top-level window with a
// caption (its tooltip is a popup without one).
LRESULT CALLBACK on_create(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND && !program_proc) {
    const CREATESTRUCTW& made = *reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
    if (!made.hwndParent && (made.style & WS_CAPTION) == WS_CAPTION) {
      program_proc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(reinterpret_cast<HWND>(wparam), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&after_paint)));
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

int wmain(int, wchar_t**) {
  SetWindowsHookExW(WH_CBT, on_create, nullptr, GetCurrentThreadId());
  return tarnwick_wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
}
