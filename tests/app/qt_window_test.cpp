// What only the Qt window has to show: rows painted from pictures kept of
// them, which must look as the plain item painter draws them and spare the
// rows a move does not change, and Qt's own folder dialog set to folders.
#include "qt_window_test.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/qt/row_pictures.h"
#include "messages/messages.h"
#include "platform/settings.h"
#include "qt_window_driver.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/market_xml.h"
#include "textops/codepage.h"

using app::CheckBox;
using app::ListBox;
using testing_support::cp936;
using testing_support::market_document;
using testing_support::section;
using testing_support::window::PaintWatcher;
using testing_support::window::QtDriver;
using testing_support::window::TerminalFolder;

namespace {

int count(QListView* list) { return list->model()->rowCount(); }

void click_row(QListView* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

// Whether the list shows what the plain item painter draws, row by row.
bool looks_plain(QListView* list) {
  const QImage ours = list->grab().toImage();
  QAbstractItemDelegate* own = list->itemDelegate();
  QStyledItemDelegate plain;
  list->setItemDelegate(&plain);
  const QImage reference = list->grab().toImage();
  list->setItemDelegate(own);
  return !ours.isNull() && ours == reference;
}

QString utf8(std::string_view cp936_text) {
  return QString::fromStdString(textops::cp936_to_utf8_for_display(cp936_text));
}

}  // namespace

// The rows are painted without the part past their gap, which is never in
// sight; what reaches the screen is what the plain item painter draws.
void QtWindowTest::rows_look_as_the_plain_painter_draws_them() {
  const TerminalFolder folder;
  QtDriver d(folder);
  QVERIFY(d.open());
  QListView* in_use = d.view(ListBox::列表框1);
  QListView* left_out = d.view(ListBox::列表框2);
  app::MarketLists& lists = d.logic().lists();
  lists.add(ListBox::列表框1, cp936("短"));  // no gap at all
  lists.add(ListBox::列表框1, cp936("很长很长很长很长很长很长的市场名称") + std::string(100, ' ') + "LONG");
  lists.add(ListBox::列表框2, std::string(100, ' ') + "GAPFIRST");
  for (int i = 0; i < 40; ++i)
    lists.add(ListBox::列表框2, cp936("市场") + std::to_string(i) + std::string(100, ' ') + "M");
  in_use->setCurrentIndex(in_use->model()->index(1, 0));
  left_out->setCurrentIndex(left_out->model()->index(0, 0));
  QVERIFY(looks_plain(in_use));
  QVERIFY(looks_plain(left_out));
  // Rows drawn once are drawn again elsewhere as the lists change: shifted up
  // by a removal, scrolled by a pixel count that is not a row's, selected
  // while the list has no focus, in a window that is not active.
  lists.remove(ListBox::列表框2, 1);
  QVERIFY(looks_plain(left_out));
  left_out->verticalScrollBar()->setValue(3);
  QVERIFY(looks_plain(left_out));
  left_out->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  left_out->verticalScrollBar()->setValue(37);
  QVERIFY(looks_plain(left_out));
  // Drawn ahead while idle, the rows at the end of a list are copied when it
  // is scrolled there.
  QCoreApplication::processEvents();
  left_out->scrollToBottom();
  QVERIFY(looks_plain(left_out));
  left_out->setCurrentIndex(left_out->model()->index(5, 0));
  in_use->setFocus();
  QVERIFY(looks_plain(left_out));
  QVERIFY(looks_plain(in_use));
  // Widened until the gap ends inside the row, the code shows and is drawn whole.
  in_use->resize(2000, in_use->height());
  const QImage wide = in_use->grab().toImage();
  QAbstractItemDelegate* own = in_use->itemDelegate();
  QStyledItemDelegate plain;
  in_use->setItemDelegate(&plain);
  QCOMPARE(wide, in_use->grab().toImage());
  in_use->setItemDelegate(own);
}

// A move redraws the rows it shifts from their pictures: each list is painted
// once, and only the moved row and the row with the focus frame are drawn
// anew, whether the rows move by double-click or by Enter, into a list whose
// last row was selected or from the middle of a scrolled list; and what shows
// is what the plain painter draws.
void QtWindowTest::moves_draw_only_the_moved_row_and_the_focus_row() {
  std::string sections;
  std::string markets;
  for (int i = 0; i < 80; ++i) {
    const std::string code = "M" + std::to_string(i);
    sections += section(code, "市场" + std::to_string(i));  // every row its own picture
    if (i < 40) markets += (i ? " " : "") + code;
  }
  const TerminalFolder folder;
  folder.put_market(market_document(markets, sections));
  QtDriver d(folder);
  QVERIFY(d.open());
  QVERIFY(d.wait_active());
  d.host().set_checked(CheckBox::选择框1, false);
  QListView* const lists[] = {d.view(ListBox::列表框1), d.view(ListBox::列表框2)};
  QListView* const in_use = lists[0];
  QListView* const trimmed = lists[1];
  int paints[2] = {0, 0};
  PaintWatcher in_use_paints(in_use->viewport(), [&] { ++paints[0]; });
  PaintWatcher trimmed_paints(trimmed->viewport(), [&] { ++paints[1]; });
  // What runs once the window is idle: the paints asked for, then the rows
  // drawn ahead.
  const auto settle = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  const auto painted = [](QListView* list) {
    return dynamic_cast<const app::qt::RowDelegate&>(*list->itemDelegate()).painted();
  };
  // The second press of a double-click on a row the first one selected, as a
  // person's double-click comes after its first click has been drawn.
  const auto second_press = [](QListView* list, int row) {
    return [list, row] {
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    };
  };
  const auto enter = [](QListView* list) { return [list] { QTest::keyClick(list, Qt::Key_Return); }; };
  const auto first_shown = [](QListView* list) { return list->indexAt(QPoint(2, 2)).row(); };
  struct Step {
    const char* what;
    QListView* from;
    std::function<void()> before;  // drawn before the move, not counted
    std::function<void()> move;
  };
  const Step steps[] = {
      {"a trim", in_use, [&] { click_row(in_use, 0); }, second_press(in_use, 0)},
      {"a trim into a list whose last row is selected", in_use, [&] { click_row(in_use, 0); }, second_press(in_use, 0)},
      {"a trim by Enter", in_use, [&] { click_row(in_use, 0); }, enter(in_use)},
      {"the next trim by Enter", in_use, {}, enter(in_use)},
      {"and the next", in_use, {}, enter(in_use)},
      {"a trim from the middle of a scrolled list", in_use,
       [&] {
         in_use->scrollTo(in_use->model()->index(15, 0), QAbstractItemView::PositionAtTop);
         click_row(in_use, 18);
       },
       second_press(in_use, 18)},
      {"a restore from the top of the list, into the middle of a scrolled one", trimmed,
       [&] {
         trimmed->scrollToTop();
         click_row(trimmed, 3);
       },
       second_press(trimmed, 3)},
      {"a restore by Enter", trimmed, [&] { click_row(trimmed, 3); }, enter(trimmed)},
      {"a trim of a row above the one restored", in_use, [&] { click_row(in_use, first_shown(in_use) + 1); },
       [&] { second_press(in_use, first_shown(in_use) + 1)(); }},
  };
  for (const Step& step : steps) {
    if (step.before) step.before();
    settle();
    const int from = step.from == in_use ? 0 : 1;
    const int rows = count(step.from);
    const app::qt::RowDelegate::Painted before[] = {painted(in_use), painted(trimmed)};
    paints[0] = paints[1] = 0;
    step.move();
    settle();
    QVERIFY2(count(step.from) == rows - 1, step.what);
    for (int list : {0, 1}) {
      const int drawn = painted(lists[list]).drawn - before[list].drawn;
      const QString seen = QStringLiteral("%1, %2: %3 rows drawn, %4 paints")
                               .arg(step.what, list == from ? "the list it left" : "the list it went to")
                               .arg(drawn)
                               .arg(paints[list]);
      QVERIFY2(drawn <= 1, qPrintable(seen));  // the row with the focus frame; the moved row
      QVERIFY2(paints[list] == 1, qPrintable(seen));
      QVERIFY2(painted(lists[list]).copied > before[list].copied, qPrintable(seen));
      QVERIFY2(looks_plain(lists[list]), qPrintable(seen));
    }
  }
}

// The lists keep the text of the rows they have shown: whatever a list shows
// at an index is that row's own text, across moves that shift the rows, more
// rows than are kept, and a hidden market shown with its mark and without.
void QtWindowTest::every_row_shows_its_own_text_after_moves() {
  constexpr int kMarkets = 1300;
  std::string sections;
  std::string markets;
  std::vector<std::string> in_use;
  std::vector<std::string> trimmed;
  const std::string gap(100, ' ');
  for (int i = 0; i < kMarkets; ++i) {
    const std::string code = "M" + std::to_string(i);
    const std::string name = "市场" + std::to_string(i);
    sections += section(code, name);
    std::string row = name;
    row.append(gap).append(code);
    if (i % 2 == 0) {
      markets += (i ? " " : "") + code;
      in_use.push_back(std::move(row));
    } else {
      trimmed.push_back(std::move(row));
    }
  }
  sections += section("H1", "隐-藏");
  const TerminalFolder folder;
  folder.put_market(market_document(markets, sections));
  QtDriver d(folder);
  QVERIFY(d.open());
  d.host().set_checked(CheckBox::选择框1, false);
  const auto shows = [&](const char* after) {
    QVERIFY2(d.shown_rows(ListBox::列表框1) == in_use, after);
    QVERIFY2(d.shown_rows(ListBox::列表框2) == trimmed, after);
  };
  shows("the start");
  // Read once more, from the end: every row is asked for again after the
  // texts kept have been let go.
  QAbstractItemModel* model = d.view(ListBox::列表框2)->model();
  for (int row = model->rowCount() - 1; row >= 0; --row)
    QCOMPARE(model->index(row, 0).data().toString().toStdString(), trimmed[static_cast<std::size_t>(row)]);
  for (int move = 0; move < 3; ++move) {
    QListView* list = d.view(ListBox::列表框1);
    click_row(list, 0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    trimmed.push_back(in_use.front());
    in_use.erase(in_use.begin());
  }
  shows("three trims");
  d.logic().on_show_hidden_requested(true);
  trimmed.push_back(utf8(messages::hidden_mark()).toStdString() + "隐-藏" + gap + "H1");
  shows("the hidden market shown");
  d.logic().on_show_hidden_requested(false);
  trimmed.pop_back();
  shows("the hidden market hidden again");
}

// Qt's own folder dialog, the window's and the one asked before there is a
// window, titled and labelled in Chinese, takes folders only; cancelled, it
// picks nothing.
void QtWindowTest::the_picker_lists_folders_only() {
  const TerminalFolder folder;
  struct {
    QString title, accept;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool dirs_only = false;
  } seen;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!picker) return;
    look.stop();
    seen = {picker->windowTitle(), picker->labelText(QFileDialog::Accept), picker->fileMode(),
            picker->testOption(QFileDialog::ShowDirsOnly)};
    picker->reject();
  });
  look.start(10);
  const auto picked = app::qt::pick_folder_dialog(nullptr, messages::choose_terminal_folder(),
                                                  messages::choose_this_folder(), folder.root().string());
  QVERIFY(!picked);
  QCOMPARE(seen.title, utf8(messages::choose_terminal_folder()));
  QCOMPARE(seen.accept, QString::fromUtf8("选择这个文件夹"));
  QCOMPARE(seen.mode, QFileDialog::Directory);
  QVERIFY(seen.dirs_only);
}

// A program installed away from any terminal opens its picker where the
// terminal usually lies on Linux: the first drive_c of the user's Wine
// prefixes (hidden in the home folder), with the terminals' folders found
// under them first in its sidebar, in the order of the prefixes; a link that
// loops, a terminal behind a link and one too deep are not looked through.
// The folder the user picked last comes before all of them.
void QtWindowTest::the_picker_opens_where_terminals_lie_under_wine() {
  namespace fs = std::filesystem;
  const TerminalFolder folder;  // whose store makes HOME the test's own
  const fs::path home = testing_support::environment("HOME");
  QVERIFY(!home.empty() && home.is_absolute());
  const fs::path drive = home / ".wine/drive_c";
  const auto terminal = [](const fs::path& at) {
    testing_support::write_bytes(at / "cfg/system/simpleconfig/Market.xml",
                                 market_document("SH", section("SH", "上海")));
  };
  terminal(drive / "Program Files/Term");
  terminal(home / ".wine-second/drive_c/Term2");
  terminal(home / "outside/Linked");
  terminal(drive / "a/b/c/d/e/TooDeep");
  fs::create_directory_symlink(drive, drive / "loop");
  fs::create_directory_symlink(home / "outside", drive / "linked");
  fs::create_directories(home / ".winebak");  // no drive_c: no prefix
  fs::create_directories(folder.root() / "nothing");
  const hostcfg::ChosenFolder nothing(textops::text_join({folder.host_root(), "\\nothing"}));

  struct Seen {
    QString start;
    QList<QUrl> sidebar;
  };
  const auto open_picker = [&] {
    Seen seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!picker) return;
      look.stop();
      seen = {picker->directory().absolutePath(), picker->sidebarUrls()};
      picker->reject();
    });
    look.start(10);
    app::qt::QtMainWindow window(nothing);
    [&] { QVERIFY(!window.pick_first()); }();
    return seen;
  };
  const auto local = [](const fs::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); };

  Seen seen = open_picker();
  QCOMPARE(seen.start, QString::fromStdString(drive.string()));
  QVERIFY(seen.sidebar.size() >= 2);
  QCOMPARE(seen.sidebar.mid(0, 2),
           (QList<QUrl>{local(drive / "Program Files/Term"), local(home / ".wine-second/drive_c/Term2")}));
  for (const char* never : {"Linked", "TooDeep"}) {
    for (const QUrl& place : seen.sidebar) QVERIFY2(!place.path().endsWith(never), never);
  }

  const fs::path picked = home / "picked-before";
  fs::create_directories(picked);
  QVERIFY(!platform::remember_folder(picked.string()));
  seen = open_picker();
  QCOMPARE(seen.start, QString::fromStdString(picked.string()));
  QCOMPARE(seen.sidebar.value(0), local(drive / "Program Files/Term"));

  // Gone, what was remembered is no start.
  fs::remove(picked);
  QCOMPARE(open_picker().start, QString::fromStdString(drive.string()));
}

QTEST_MAIN(QtWindowTest)
