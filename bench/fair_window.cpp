// The fair floor of the program's window: a Qt program with the same window
// (its six controls at their places, with their texts, the same settings and
// icon) that reads the same start script and market document, splits the
// document the plain way (floor_document.h) and shows its rows in two list
// views over list models, converting a row only when it is shown and laying
// out only its text that shows, as the program does; reports "paint_ms" at
// its first paint and its peak memory.
// With --move it then double-clicks the first row of the first list as the
// program's probe does, and its handler moves the row to the end of the
// other list, selects it there and repaints both lists ("move_drawn_ms", X
// only); with --durable the handler then writes the document with the moved
// code taken out of the markets entry, the same bytes the program writes, as
// durable_floor.h does ("move_ms", to the folder's flush).
// Usage: fair_window --folder DIR [--move [--durable]]
#include <unistd.h>

#include <QAbstractListModel>
#include <QCheckBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "bench/durable_floor.h"
#include "bench/first_paint.h"
#include "bench/floor_document.h"
#include "bench/on_screen.h"
#include "bench/probe_clock.h"
#include "textops/codepage.h"

namespace {

using Row = bench::FloorDocument::Row;

constexpr int kGap = 100;  // the spaces between a row's name and its code

QString display(std::string_view cp936) { return QString::fromStdString(textops::cp936_to_utf8_for_display(cp936)); }

class Rows : public QAbstractListModel {
 public:
  Rows(const bench::FloorDocument& doc, std::vector<Row> rows) : doc_(doc), rows_(std::move(rows)) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    return display(std::string(doc_.name(row)) + std::string(static_cast<std::size_t>(kGap), ' ') +
                   std::string(doc_.code(row)));
  }
  Row take(int at) {
    beginRemoveRows({}, at, at);
    const Row row = rows_[static_cast<std::size_t>(at)];
    rows_.erase(rows_.begin() + at);
    endRemoveRows();
    return row;
  }
  int append(Row row) {
    const int at = static_cast<int>(rows_.size());
    beginInsertRows({}, at, at);
    rows_.push_back(row);
    endInsertRows();
    return at;
  }

 private:
  const bench::FloorDocument& doc_;
  std::vector<Row> rows_;
};

// A row as the list shows it, clipped at the list's right edge: where the run
// of spaces before the code is at least as wide as the row, the code lies
// beyond that edge, and only the text before the run is laid out (the same
// pixels; the row's size is still that of its whole text). Shaping text that
// never shows is no part of painting a row.
class ShownText : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shown(option);
    initStyleOption(&shown, index);
    const QString run(kGap, ' ');
    const qsizetype at = shown.text.indexOf(run);
    if (at >= 0 && run_width(shown.font, run) >= shown.rect.width()) shown.text.truncate(at);
    const QStyle* style = shown.widget ? shown.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &shown, painter, shown.widget);
  }

 private:
  int run_width(const QFont& font, const QString& run) const {
    if (!width_ || width_->first != font) width_.emplace(font, QFontMetrics(font).horizontalAdvance(run));
    return width_->second;
  }
  mutable std::optional<std::pair<QFont, int>> width_;
};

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

// The window's controls at their places, with the lists over `in_use` and
// `trimmed`; the two lists, in_use's first.
std::array<QListView*, 2> lay_out(QWidget& window, Rows& in_use, Rows& trimmed, bool im_off) {
  std::array<QListView*, 2> lists = {};
  for (const app::ControlSpec& control : app::kLayout) {
    QWidget* widget = nullptr;
    if (control.control_class == app::ControlClass::选择框) {
      auto* box = new QCheckBox(display(control.text), &window);
      box->setChecked(*control.check_box == app::kImOffBox ? im_off : true);
      widget = box;
    } else if (control.control_class == app::ControlClass::标签) {
      widget = new QLabel(display(control.text), &window);
    } else {
      const bool first = *control.list == app::kInUseList;
      auto* list = new QListView(&window);
      list->setModel(first ? static_cast<QAbstractItemModel*>(&in_use) : &trimmed);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      list->setTextElideMode(Qt::ElideNone);
      list->setUniformItemSizes(true);
      list->setItemDelegate(new ShownText(list));
      lists[first ? 0 : 1] = list;
      widget = list;
    }
    widget->setGeometry(control.left, control.top, control.width, control.height);
  }
  return lists;
}

// A click on the first row of `list`, then the double-click timed as the
// program's probe times it; `written` is when the handler's write ended.
void measure_move(QListView* list, const Rows& rows, bool durable, const long long& written) {
  wait_ms(200);
  const QPoint at = list->visualRect(rows.index(0, 0)).center();
  mouse(list->viewport(), QEvent::MouseButtonPress, at);
  mouse(list->viewport(), QEvent::MouseButtonRelease, at);
  wait_ms(100);
  ::sync();
  bench::OnScreen::instance().arm();
  const long long start = bench::now_ns();
  mouse(list->viewport(), QEvent::MouseButtonPress, at);
  mouse(list->viewport(), QEvent::MouseButtonDblClick, at);
  mouse(list->viewport(), QEvent::MouseButtonRelease, at);
  if (const long long shown = bench::OnScreen::instance().shown_ns())
    bench::report("move_drawn_ms", static_cast<double>(shown - start) / 1e6);
  if (durable) bench::report("move_ms", static_cast<double>(written - start) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  bool move = false, durable = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folder" && i + 1 < argc) folder = argv[++i];
    if (arg == "--move") move = true;
    if (arg == "--durable") durable = true;
  }
  int qt_argc = 1;
  bench::WatchedApplication application(qt_argc, argv);
  const std::string document_file = folder + "/cfg/system/simpleconfig/Market.xml";
  std::string script, bytes;
  bench::read_whole(folder + "/cfg/system/dzh_main/dzhmain.ds", script);
  if (!bench::read_whole(document_file, bytes)) return 2;
  bench::FloorDocument doc = bench::split_document(bytes);
  const bool im_off = script.find("gwim/GwimShell.dll") == std::string::npos;

  QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint);
  window.setWindowTitle("Tarnwick");
  QImageReader icon(QStringLiteral(":/tarnwick-48.png"), "png");
  icon.setAutoDetectImageFormat(false);
  window.setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
  window.setFixedSize(app::kOuterWidth, app::kOuterHeight);
  // The rows move into the models, as the program's lists take its rows: a
  // copy would be a second table of every market.
  Rows in_use(doc, std::move(doc.in_use)), trimmed(doc, std::move(doc.trimmed));
  const std::array<QListView*, 2> lists = lay_out(window, in_use, trimmed, im_off);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  window.move((screen.width() - app::kOuterWidth) / 2, (screen.height() - app::kOuterHeight) / 2);
  window.show();
  window.activateWindow();
  window.raise();
  lists[0]->setFocus(Qt::ActiveWindowFocusReason);

  long long written = 0;
  QObject::connect(lists[0], &QListView::doubleClicked, [&](const QModelIndex& index) {
    const Row row = in_use.take(index.row());
    const QModelIndex moved = trimmed.index(trimmed.append(row));
    lists[1]->selectionModel()->setCurrentIndex(moved, QItemSelectionModel::ClearAndSelect);
    lists[1]->scrollTo(moved);
    QRegion shown;
    for (QListView* list : lists)
      shown += QRect(list->viewport()->mapTo(&window, QPoint(0, 0)), list->viewport()->size());
    window.repaint(shown);
    if (!durable) return;
    // The first code of the list, with the space after it, leaves the list.
    const std::string_view list = doc.list();
    const std::size_t cut = doc.code(row).size() + (list.size() > doc.code(row).size() ? 1 : 0);
    const std::string_view text(bytes);
    if (!bench::durable_replace(
            document_file, {text.substr(0, doc.list_begin), list.substr(cut), text.substr(doc.list_end)}, &written))
      _exit(3);
  });

  bench::AfterFirstPaint after(&window, [&] {
    bench::report("paint_ms", bench::ms_since_start());
    bench::report_peak_memory();
    if (move) measure_move(lists[0], in_use, durable, written);
    _exit(0);
  });
  return QApplication::exec();
}
