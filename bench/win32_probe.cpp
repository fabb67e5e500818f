// The Windows program's own window on a terminal folder, ending once it and
// its controls have been painted for the first time: a start-up as the user
// sees it, timed by the benchmark as the whole process.
// Usage: win32_probe.exe --folder DIR
#include <windows.h>

#include <string>

#include "app/win32/win32_window.h"
#include "bench/win32_painted.h"
#include "textops/wide.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 || std::wstring(argv[1]) != L"--folder") return 2;
  const auto dir = textops::win32::wide_to_cp936(argv[2]);
  if (!dir) return 2;
  app::win32::Win32MainWindow window(*dir);
  if (!window.create(GetModuleHandleW(nullptr))) return 3;
  window.fill();
  window.show();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!window.pre_translate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (msg.message == WM_PAINT && msg.hwnd == window.hwnd()) bench::paint_children_and_exit();
  }
  return 0;
}
