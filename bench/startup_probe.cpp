// The program's own start-up (program folder, window built, filled, shown),
// ending once the window has been painted for the first time: what a user waits
// for from the double-click to a filled window.
#include <QApplication>

#include "bench/first_paint.h"
#include "bench/peak_memory.h"

#include "app/qt/qt_window.h"
#include "textops/files.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app::qt::QtMainWindow window(textops::program_directory());
  window.fill();
  window.show_centred();
  QuitAfterFirstPaint quit_after_paint(&window);
  const int status = QApplication::exec();
  report_peak_memory();
  return status;
}
