// The program's own window on a terminal folder, timed as a user sees it:
// from the start of the process to its first paint ("paint_ms"). With --move
// it then double-clicks the first row of 列表框1 through the real widgets and
// reports "move_drawn_ms", from the second press of the double-click until
// the moved rows are on the screen (X only), and "move_ms", until the end of
// the last fsync, the folder's, which makes the move durable. A user
// double-clicks some time after the window came up, and the first click is
// drawn before the second arrives; the disk is synced before the second.
// Usage: program_probe --folder DIR [--move]
#include <dlfcn.h>
#include <unistd.h>

#include <QEventLoop>
#include <QListView>
#include <QMouseEvent>
#include <QTimer>
#include <string>

#include "app/qt/qt_window.h"
#include "bench/first_paint.h"
#include "bench/on_screen.h"
#include "bench/probe_clock.h"
#include "platform/files.h"

namespace {

long long last_fsync_end = 0;

// Delivers a left-button event at `at` as the window system would; the real
// program does not link Qt's test library, and neither does its probe.
void mouse(QWidget* target, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void wait_ms(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

// Every fsync of the program goes through here: the end of the last one is
// when the move is on disk.
extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  const int status = real(fd);
  last_fsync_end = bench::now_ns();
  return status;
}

int main(int argc, char** argv) {
  std::string folder;
  bool move = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folder" && i + 1 < argc) folder = argv[++i];
    if (arg == "--move") move = true;
  }
  int qt_argc = 1;
  bench::WatchedApplication application(qt_argc, argv);
  app::qt::QtMainWindow window(platform::host_folder_of_argument(folder).value_or(""));
  window.fill();
  window.show_centred();
  bench::AfterFirstPaint after(&window, [&] {
    bench::report("paint_ms", bench::ms_since_start());
    bench::report_peak_memory();
    if (move) {
      // What the window does once it is shown (the check for a running
      // terminal) is done by the time a user double-clicks.
      wait_ms(200);
      window.set_checked(app::kPurgeBox, false);
      auto* list = window.findChild<QListView*>(QString::fromUtf8("列表框1"));
      const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
      mouse(list->viewport(), QEvent::MouseButtonPress, at);
      mouse(list->viewport(), QEvent::MouseButtonRelease, at);
      wait_ms(100);
      ::sync();
      bench::OnScreen::instance().arm();
      // The second press of a double-click arrives as a press and a double-click.
      const long long start = bench::now_ns();
      mouse(list->viewport(), QEvent::MouseButtonPress, at);
      mouse(list->viewport(), QEvent::MouseButtonDblClick, at);
      mouse(list->viewport(), QEvent::MouseButtonRelease, at);
      if (const long long shown = bench::OnScreen::instance().shown_ns())
        bench::report("move_drawn_ms", static_cast<double>(shown - start) / 1e6);
      bench::report("move_ms", static_cast<double>(last_fsync_end - start) / 1e6);
    }
    _exit(0);
  });
  return QApplication::exec();
}
