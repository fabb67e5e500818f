// Tarnwick on Qt: start-up and the event loop.
#include <dlfcn.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "app/messages.h"
#include "app/qt/qt_window.h"
#include "textops/codepage.h"
#include "textops/files.h"

namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether the X server that DISPLAY names answers. Qt aborts inside the
// toolkit when it cannot reach it; asked first, the program can say so.
// libxcb is what Qt itself would connect with, opened here only for the check.
bool x_server_reachable() {
  void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return true;  // then Qt cannot use X either, and says why itself
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
  auto has_error = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
  bool reachable = true;
  if (connect && has_error && disconnect) {
    void* connection = connect(nullptr, nullptr);
    reachable = connection && has_error(connection) == 0;
    if (connection) disconnect(connection);
  }
  ::dlclose(xcb);
  return reachable;
}

// A display Qt can open: one named by the platform setting, a Wayland
// compositor, or an X server that answers.
bool display_available() {
  if (set("QT_QPA_PLATFORM")) {
    const std::string_view platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform.starts_with("xcb")) return true;
  } else if (set("WAYLAND_DISPLAY")) {
    return true;
  }
  return set("DISPLAY") && x_server_reachable();
}

void say(std::string_view cp936) {
  std::fprintf(stderr, "%s\n", textops::cp936_to_utf8_for_display(cp936).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (!display_available()) {
    say(app::messages::no_display());
    return -1;
  }
  QApplication application(argc, argv);
  textops::Text program_directory = textops::program_directory();
  try {
    app::qt::QtMainWindow window(std::move(program_directory));
    window.fill();
    window.show_centred();
    return application.exec();
  } catch (const std::exception& error) {
    say(app::messages::window_not_created());
    QMessageBox::critical(nullptr, "Tarnwick",
                          QString::fromStdString(textops::cp936_to_utf8_for_display(app::messages::window_not_created())));
    return -1;
  }
}
