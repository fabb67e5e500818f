// DPI for the Win32 window: one scale function over the layout's pixels at
// 96 DPI, and the per-monitor DPI functions resolved at run time, so that the
// program still starts on systems that lack them (they then give the system
// DPI, and the frame at it).
#pragma once

#include <windows.h>

namespace app::win32::dpi {

// `px` pixels at 96 DPI as pixels at `dpi`.
[[nodiscard]] inline int scale(int px, UINT dpi) { return MulDiv(px, static_cast<int>(dpi), 96); }

template <typename F>
F resolve(const char* name) {
  // Through void*: the address is of a function with another signature than FARPROC's.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The DPI of the monitor the window is on, as the window sees it.
[[nodiscard]] inline UINT of_window(HWND hwnd) {
  static const auto get = resolve<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  if (get) {
    if (const UINT dpi = get(hwnd)) return dpi;
  }
  HDC dc = GetDC(hwnd);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(hwnd, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The DPI the system draws at, for which its stock objects are made.
[[nodiscard]] inline UINT of_system() {
  static const auto get = resolve<UINT(WINAPI*)()>("GetDpiForSystem");
  if (get) return get();
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The width and height that the frame and title bar of a window with `style`
// add to its client area at `dpi`.
[[nodiscard]] inline SIZE frame(DWORD style, UINT dpi) {
  static const auto adjust = resolve<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT r{0, 0, 0, 0};
  if (!adjust || !adjust(&r, style, FALSE, 0, dpi)) AdjustWindowRectEx(&r, style, FALSE, 0);
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace app::win32::dpi
