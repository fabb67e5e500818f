// The floor of start-up: the same toolkit showing an empty window of the same
// size, then ending as soon as the event loop has shown it.
#include <QApplication>
#include <QTimer>

#include "bench/peak_memory.h"
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(448, 254);
  window.show();
  QTimer::singleShot(0, &application, &QCoreApplication::quit);
  const int status = QApplication::exec();
  report_peak_memory();
  return status;
}
