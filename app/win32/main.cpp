// Tarnwick on Windows: start-up and the message loop.
#include <windows.h>

#include "app/messages.h"
#include "app/win32/win32_window.h"
#include "textops/files.h"
#include "textops/wide.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  app::win32::Win32MainWindow window(textops::program_directory());
  if (!window.create(instance)) {
    const std::wstring text = textops::win32::cp936_to_wide_for_display(app::messages::window_not_created());
    MessageBoxW(nullptr, text.c_str(), L"Tarnwick", MB_OK | MB_ICONERROR);
    return -1;
  }
  window.fill();
  window.show();
  return window.run_message_loop();
}
