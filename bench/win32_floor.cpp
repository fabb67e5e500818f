// The fair floor of the Windows program's start-up: a minimal Win32 window
// with the same six controls at their places, the same texts and font, and
// the same 100 + 100 rows in its list boxes, and no file access; ending once
// it has been painted, as the probe does.
#include <windows.h>
#include <windowsx.h>

#include <string>

#include "app/main_window.h"
#include "bench/synthetic.h"
#include "textops/wide.h"

namespace {

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

int wmain() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"floor";
  RegisterClassExW(&wc);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  HWND window =
      CreateWindowExW(0, L"floor", L"Tarnwick", style, (GetSystemMetrics(SM_CXSCREEN) - 448) / 2,
                      (GetSystemMetrics(SM_CYSCREEN) - 254) / 2, 448, 254, nullptr, nullptr, instance, nullptr);
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (const app::ControlSpec& c : app::kLayout) {
    const wchar_t* cls = c.control_class == app::ControlClass::选择框 ? L"BUTTON"
                         : c.control_class == app::ControlClass::标签 ? L"STATIC"
                                                                      : L"LISTBOX";
    DWORD child_style = WS_CHILD | WS_VISIBLE;
    if (c.control_class == app::ControlClass::选择框) child_style |= BS_AUTOCHECKBOX | BS_MULTILINE | BS_VCENTER;
    if (c.control_class == app::ControlClass::列表框) child_style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    HWND child = CreateWindowExW(c.control_class == app::ControlClass::列表框 ? WS_EX_CLIENTEDGE : 0, cls,
                                 textops::win32::cp936_to_wide_for_display(c.text).c_str(), child_style, c.left, c.top,
                                 c.width, c.height, window, nullptr, instance, nullptr);
    SendMessageW(child, WM_SETFONT, font, FALSE);
    if (c.control_class == app::ControlClass::列表框) {
      for (const std::string& row : bench::synthetic_rows(200, 2, *c.list == app::kInUseList))
        ListBox_AddString(child, textops::win32::cp936_to_wide_for_display(row).c_str());
    }
  }
  ShowWindow(window, SW_SHOWNORMAL);
  MSG msg;
  bool painted = false;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_PAINT && msg.hwnd == window) painted = true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (painted && !(GetQueueStatus(QS_PAINT) >> 16)) ExitProcess(0);
  }
  return 0;
}
