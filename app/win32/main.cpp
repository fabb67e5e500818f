// Tarnwick on Windows: start-up and the message loop.
#include <windows.h>

#include "app/win32/win32_window.h"
#include "textops/files.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  app::win32::Win32MainWindow window(textops::program_directory());
  if (!window.create(instance)) {
    MessageBoxW(nullptr, L"The Tarnwick window could not be created.", L"Tarnwick", MB_OK | MB_ICONERROR);
    return -1;
  }
  window.fill();
  window.show();
  return window.run_message_loop();
}
