// The floor of start-up: the same toolkit showing an empty window of the same
// size, then ending once it has been painted for the first time.
#include <QApplication>

#include <QWidget>
#include "bench/first_paint.h"
#include "bench/peak_memory.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(448, 254);
  window.show();
  QuitAfterFirstPaint quit_after_paint(&window);
  const int status = QApplication::exec();
  report_peak_memory();
  return status;
}
