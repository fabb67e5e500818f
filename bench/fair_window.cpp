// The fair floor of the program's start-up: the same window (its six
// controls at their places, with their texts and the same settings) with the
// same 100 + 100 Chinese rows in its lists, and no file access; reports
// "paint_ms" at its first paint, as the program's probe does. With --scan it
// first reads FILE whole and finds its section markers, the least any load of
// that document must do.
// Usage: fair_window [--scan FILE]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <string>

#include "app/main_window.h"
#include "bench/first_paint.h"
#include "bench/probe_clock.h"
#include "bench/synthetic.h"
#include "textops/codepage.h"

namespace {

QString display(std::string_view cp936) { return QString::fromStdString(textops::cp936_to_utf8_for_display(cp936)); }

std::size_t read_and_scan(const char* file) {
  const int fd = ::open(file, O_RDONLY);
  struct stat st;
  ::fstat(fd, &st);
  std::string buffer(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  std::size_t count = 0;
  const std::string_view view(buffer);
  for (std::size_t at = view.find("<section name="); at != view.npos; at = view.find("<section name=", at + 1)) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const char* scan = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--scan" && i + 1 < argc) scan = argv[++i];
  }
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  volatile std::size_t sections = scan ? read_and_scan(scan) : 0;
  (void)sections;
  QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint);
  window.setWindowTitle("Tarnwick");
  window.setFixedSize(app::kOuterWidth, app::kOuterHeight);
  for (const app::ControlSpec& control : app::kLayout) {
    QWidget* widget = nullptr;
    if (control.control_class == app::ControlClass::选择框) {
      auto* box = new QCheckBox(display(control.text), &window);
      box->setChecked(true);
      widget = box;
    } else if (control.control_class == app::ControlClass::标签) {
      widget = new QLabel(display(control.text), &window);
    } else {
      auto* list = new QListWidget(&window);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      list->setTextElideMode(Qt::ElideNone);
      list->setUniformItemSizes(true);
      for (const std::string& row : bench::synthetic_rows(200, 2, *control.list == app::kInUseList))
        list->addItem(display(row));
      widget = list;
    }
    widget->setGeometry(control.left, control.top, control.width, control.height);
  }
  window.show();
  bench::AfterFirstPaint after(&window, [] {
    bench::report("paint_ms", bench::ms_since_start());
    bench::report_peak_memory();
    _exit(0);
  });
  return QApplication::exec();
}
