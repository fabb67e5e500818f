// The program's own window on a terminal folder, timed as a user sees it:
// from the start of the process to its first paint ("paint_ms"). With --move
// it then double-clicks the first row of 列表框1 through the real widgets and
// reports "move_ms": from the double-click to the end of the last fsync, the
// folder's, which makes the move durable. With --floor FILE it also writes
// the document's bytes over FILE the same durable way and reports how long
// that took ("floor_ms"), in the same process and the same state of the disk
// (after a sync, as a user double-clicks some time after the window came up),
// before the move with --floor-first, else after it.
// Usage: program_probe --folder DIR [--move [--floor FILE [--floor-first]]]
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QEventLoop>
#include <QListView>
#include <QMouseEvent>
#include <QTimer>
#include <string>

#include "app/qt/qt_window.h"
#include "bench/first_paint.h"
#include "bench/probe_clock.h"
#include "platform/files.h"

namespace {

long long last_fsync_end = 0;

// A new file beside the target, written, flushed, renamed over it, and the
// folder flushed: what a durable replacement costs at the least.
void durable_write(const std::string& file, const std::string& bytes) {
  const std::string folder = std::filesystem::path(file).parent_path().string();
  const std::string tmp = folder + "/.floor.tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n <= 0) std::abort();
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), file.c_str()) != 0) std::abort();
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (::fsync(dir) != 0) std::abort();
  ::close(dir);
}

std::string read_all(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Delivers a left-button event at `at` as the window system would; the real
// program does not link Qt's test library, and neither does its probe.
void mouse(QWidget* target, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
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
  std::string floor;
  bool move = false;
  bool floor_first = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folder" && i + 1 < argc) folder = argv[++i];
    if (arg == "--floor" && i + 1 < argc) floor = argv[++i];
    if (arg == "--move") move = true;
    if (arg == "--floor-first") floor_first = true;
  }
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  app::qt::QtMainWindow window(platform::host_folder_of_argument(folder).value_or(""));
  window.fill();
  window.show_centred();
  bench::AfterFirstPaint after(&window, [&] {
    bench::report("paint_ms", bench::ms_since_start());
    if (move) {
      const std::string bytes =
          floor.empty() ? std::string() : read_all(folder + "/cfg/system/simpleconfig/Market.xml");
      const auto floor_write = [&] {
        ::sync();
        const long long start = bench::now_ns();
        durable_write(floor, bytes);
        bench::report("floor_ms", static_cast<double>(bench::now_ns() - start) / 1e6);
      };
      // A user double-clicks some time after the window came up: what the
      // window does once it is shown (the check for a running terminal) is
      // done by then.
      {
        QEventLoop idle;
        QTimer::singleShot(200, &idle, &QEventLoop::quit);
        idle.exec();
      }
      if (!floor.empty() && floor_first) floor_write();
      window.set_checked(app::kPurgeBox, false);
      auto* list = window.findChild<QListView*>(QString::fromUtf8("列表框1"));
      const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
      mouse(list->viewport(), QEvent::MouseButtonPress, at);
      mouse(list->viewport(), QEvent::MouseButtonRelease, at);
      // A person's double-click takes a tenth of a second or more: the first
      // click is drawn (the row selected) before the second arrives.
      {
        QEventLoop between;
        QTimer::singleShot(100, &between, &QEventLoop::quit);
        between.exec();
      }
      ::sync();
      // The second press of a double-click arrives as a press and a double-click.
      const long long start = bench::now_ns();
      mouse(list->viewport(), QEvent::MouseButtonPress, at);
      mouse(list->viewport(), QEvent::MouseButtonDblClick, at);
      mouse(list->viewport(), QEvent::MouseButtonRelease, at);
      bench::report("move_ms", static_cast<double>(last_fsync_end - start) / 1e6);
      if (!floor.empty() && !floor_first) floor_write();
    }
    bench::report_peak_memory();
    _exit(0);
  });
  return QApplication::exec();
}
