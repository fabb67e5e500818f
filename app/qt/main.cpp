// Tarnwick on Qt: start-up and the event loop.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/qt/qt_window.h"
#include "textops/files.h"

namespace {

// Qt aborts with a toolkit message when it finds no display; say it plainly.
bool display_available() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!display_available()) {
    std::fputs(
        "Tarnwick needs a graphical display; none was found (no DISPLAY or WAYLAND_DISPLAY), "
        "so start it from a desktop session or under a virtual one, for example: xvfb-run ./tarnwick\n",
        stderr);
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
    QMessageBox::critical(nullptr, "Tarnwick", QString("The window could not be created: %1").arg(error.what()));
    return -1;
  }
}
