// The end of a Win32 start-up as the user sees it: once the window has been
// painted, the paints still due (its controls') and nothing else, then the
// process ends. A message the window posted itself for after its first paint
// (the program looks for a running terminal then) is no part of the start-up.
#pragma once

#include <windows.h>

namespace bench {

[[noreturn]] inline void paint_children_and_exit() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) DispatchMessageW(&msg);
  ExitProcess(0);
}

}  // namespace bench
