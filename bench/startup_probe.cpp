// The program's own start-up (program folder, window built, filled, shown),
// ending as soon as the event loop has shown the window: what a user waits
// for from the double-click to a filled window.
#include <QApplication>
#include <QTimer>

#include "bench/peak_memory.h"

#include "app/qt/qt_window.h"
#include "textops/files.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app::qt::QtMainWindow window(textops::program_directory());
  window.fill();
  window.show_centred();
  QTimer::singleShot(0, &application, &QCoreApplication::quit);
  const int status = QApplication::exec();
  report_peak_memory();
  return status;
}
