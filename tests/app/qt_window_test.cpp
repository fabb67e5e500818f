// The Qt window on the offscreen platform, driven with real mouse and key
// events and checked by its controls and by the bytes on disk.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QCheckBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "app/qt/qt_window.h"
#include "app/qt/row_pictures.h"
#include "hostcfg/im_switch.h"
#include "hostcfg/market_document.h"
#include "messages/messages.h"
#include "qt_window_test.h"
#include "tests/support/controls_contract.h"
#include "tests/support/file_bytes.h"
#include "tests/support/unwritable.h"
#include "textops/codepage.h"

extern char** environ;

using app::CheckBox;
using app::ListBox;
using app::qt::QtMainWindow;
namespace fs = std::filesystem;

namespace {

std::string cp936(const char* utf8) { return textops::utf8_to_cp936(utf8).value(); }

using testing_support::read_bytes;
using testing_support::write_bytes;

std::string section(const std::string& code, const char* name) {
  return "<section name=\"" + code + "\"><entry name=\"name\" type=\"STRING\">" + cp936(name) +
         "</entry></section>\r\n";
}

std::string document(const std::string& markets) {
  return "<config>\r\n<section name=\"system\"><entry name=\"markets\" type=\"STRING\">" + markets +
         "</entry></section>\r\n" + section("SH", "上海") + section("SZ", "深圳") + section("HK", "香港") + "</config>";
}

std::string item(const char* name, const std::string& code) { return cp936(name) + std::string(100, ' ') + code; }

int count(QListView* list) { return list->model()->rowCount(); }
QString text(QListView* list, int row) { return list->model()->index(row, 0).data().toString(); }

void click_row(QListView* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

// Double-clicks a row: the press selects it, the double-click event follows,
// as a real double-click delivers them.
void double_click_row(QListView* list, int row) {
  const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// `n` files in 100 folders under DATA/<code>.
void put_data_tree(const fs::path& root, const std::string& code, int n) {
  for (int i = 0; i < 100; ++i) fs::create_directories(root / "DATA" / code / std::to_string(i));
  for (int i = 0; i < n; ++i) write_bytes(root / "DATA" / code / std::to_string(i % 100) / std::to_string(i), "");
}

// How many files the purge tests make; TARNWICK_PURGE_FILES asks for more,
// to measure how long the UI thread is ever blocked.
int purge_files() {
  const char* asked = std::getenv("TARNWICK_PURGE_FILES");
  return asked ? std::atoi(asked) : 30000;
}

// Accepts the next message box when it appears, keeping its text.
void answer_next_message(QString* text) {
  QTimer::singleShot(0, [text] {
    QTimer* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, text] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        *text = box->text();
        box->accept();
        poll->deleteLater();
      }
    });
    poll->start(10);
  });
}

QString utf8(std::string_view cp936) { return QString::fromStdString(textops::cp936_to_utf8_for_display(cp936)); }

// Answers the next question box when it appears, keeping its text: with the
// button that says `button`, or Esc when `button` is empty.
void answer_next_question(QString* text, const QString& button) {
  QTimer* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, text, button] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box->objectName() != "question") return;
    *text = box->text();
    poll->deleteLater();
    for (QAbstractButton* b : box->buttons()) {
      if (!button.isEmpty() && b->text() == button) return b->click();
    }
    QTest::keyClick(box, Qt::Key_Escape);
  });
  poll->start(10);
}

// Runs `answer` on the folder picker when it appears.
void answer_picker(const std::function<void(QFileDialog*)>& answer) {
  QTimer* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll->deleteLater();
    answer(dialog);
  });
  poll->start(10);
}

// Picks `folder` in the picker as a user would: goes into it and chooses it.
// (A name selected in the listing does not hold: the picker lists folders in
// the background, and a listing that comes in later selects its folder
// again.) Accepts once the picker says what it will give.
void choose(QFileDialog* dialog, const fs::path& folder) {
  const QString path = QString::fromStdString(folder.string());
  dialog->setDirectory(path);
  const bool held = QTest::qWaitFor([&] { return dialog->selectedFiles() == QStringList{path}; });
  if (!held) qWarning("the picker would not hold %s", qPrintable(path));
  static_cast<QDialog*>(dialog)->accept();
}

void click_check_box(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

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

template <typename T>
T* child(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

}  // namespace

fs::path QtWindowTest::root() const { return fs::path(dir_.path().toStdString()); }
fs::path QtWindowTest::market_path() const { return root() / "cfg/system/simpleconfig/Market.xml"; }
fs::path QtWindowTest::script_path() const { return root() / "cfg/system/dzh_main/dzhmain.ds"; }
textops::Text QtWindowTest::host_root() const {
  std::string p = root().string();
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return textops::utf8_to_cp936(p).value();
}
std::unique_ptr<QtMainWindow> QtWindowTest::open_window() {
  auto window = std::make_unique<QtMainWindow>(host_root());
  window->fill();
  window->show_centred();
  if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
  return window;
}

void QtWindowTest::init() {
  QVERIFY(dir_.isValid());
  for (const char* made : {"cfg", "DATA", "picked", "empty"}) fs::remove_all(root() / made);
  write_bytes(market_path(), document("SH SZ"));
  write_bytes(script_path(), std::string(hostcfg::kTwoLineScript));
}

void QtWindowTest::layout_and_initial_state() {
  QtMainWindow window(host_root());
  // Before any file is read both boxes are checked.
  QVERIFY(child<QCheckBox>(&window, "选择框1")->isChecked());
  QVERIFY(child<QCheckBox>(&window, "选择框2")->isChecked());
  QCOMPARE(window.windowTitle(), QString("Tarnwick"));
  QCOMPARE(window.minimumSize(), window.maximumSize());
  const Qt::WindowFlags flags = window.windowFlags();
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(flags & Qt::WindowSystemMenuHint);
  const struct {
    const char* name;
    QRect geometry;
    const char* text;
  } controls[] = {
      {"选择框2", {328, 10, 100, 20}, "禁止即时通讯"},
      {"选择框1", {112, 10, 100, 20}, "清理本地数据"},
      {"标签2", {232, 9, 80, 20}, "已被精简市场"},
      {"标签1", {16, 9, 80, 20}, "正在使用市场"},
      {"列表框2", {232, 31, 200, 180}, ""},
      {"列表框1", {16, 31, 200, 180}, ""},
  };
  for (const auto& c : controls) {
    auto* widget = child<QWidget>(&window, c.name);
    QVERIFY2(widget, c.name);
    QCOMPARE(widget->geometry(), c.geometry);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) QCOMPARE(box->text(), QString::fromUtf8(c.text));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      QCOMPARE(label->text(), QString::fromUtf8(c.text));
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }
    if (auto* list = qobject_cast<QListView*>(widget)) {
      QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      QCOMPARE(count(list), 0);
    }
  }
}

void QtWindowTest::fills_before_showing_and_centres() {
  auto window = open_window();
  QVERIFY(window);
  auto* in_use = child<QListView>(window.get(), "列表框1");
  auto* trimmed = child<QListView>(window.get(), "列表框2");
  QCOMPARE(count(in_use), 2);
  QCOMPARE(text(in_use, 0), QString::fromUtf8("上海") + QString(100, ' ') + "SH");
  QCOMPARE(count(trimmed), 1);
  QVERIFY(!child<QCheckBox>(window.get(), "选择框2")->isChecked());  // the script holds the IM line
  const QRect screen = window->screen()->geometry();
  QCOMPARE(window->frameGeometry().left(), (screen.width() - 448) / 2);
  QCOMPARE(window->frameGeometry().top(), (screen.height() - 254) / 2);
  QCOMPARE(window->frameGeometry().size(), QSize(448, 254));
}

// The failure caption, word for word, and a question that names the
// folder and why; declined, the window stays as it is.
void QtWindowTest::failure_caption_with_empty_lists() {
  fs::remove(market_path());
  QString told;
  answer_next_question(&told, {});
  auto window = open_window();
  QVERIFY(window);
  QCOMPARE(window->windowTitle(), QString::fromUtf8("Orvalent-本工具只能用于新金融终端"));
  QCOMPARE(count(child<QListView>(window.get(), "列表框1")), 0);
  QCOMPARE(count(child<QListView>(window.get(), "列表框2")), 0);
  QVERIFY(QTest::qWaitFor([&] { return !told.isEmpty(); }));
  QVERIFY2(told.contains(QString::fromStdString(root().string())), qPrintable(told));
  QVERIFY2(told.contains(QString::fromUtf8("cfg/system/simpleconfig/Market.xml")), qPrintable(told));
  QVERIFY(!QApplication::activeModalWidget());
  QCOMPARE(window->windowTitle(), QString::fromUtf8("Orvalent-本工具只能用于新金融终端"));
}

// The question's button opens the picker, titled and labelled in Chinese; a
// folder that is not a terminal's is refused with its reason, and the one
// that is is loaded as a start would load it.
void QtWindowTest::picked_folder_is_checked_then_taken() {
  fs::remove(market_path());
  const fs::path terminal = root() / "picked";
  write_bytes(terminal / "cfg/system/simpleconfig/Market.xml", document("SZ HK"));
  write_bytes(terminal / "cfg/system/dzh_main/dzhmain.ds", std::string(hostcfg::kOneLineScript));
  fs::create_directories(root() / "empty");
  const QString pick = utf8(messages::pick_folder_button());
  QString first, second;
  QString title, accept_label;
  bool directories_only = false;
  answer_next_question(&first, pick);
  answer_picker([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    accept_label = dialog->labelText(QFileDialog::Accept);
    directories_only = dialog->fileMode() == QFileDialog::Directory;
    answer_next_question(&second, pick);
    choose(dialog, root() / "empty");
    answer_picker([&](QFileDialog* again) { choose(again, terminal); });
  });
  auto window = open_window();
  QVERIFY(window);
  QVERIFY(QTest::qWaitFor([&] { return window->windowTitle() == QString("Tarnwick"); }));
  QCOMPARE(title, utf8(messages::choose_terminal_folder()));
  QCOMPARE(accept_label, QString::fromUtf8("选择这个文件夹"));
  QVERIFY(directories_only);
  QVERIFY2(second.contains(QString::fromStdString((root() / "empty").string())), qPrintable(second));
  QVERIFY2(second.contains(QString::fromUtf8("中没有市场配置文件")), qPrintable(second));
  auto* in_use = child<QListView>(window.get(), "列表框1");
  QCOMPARE(count(in_use), 2);
  QCOMPARE(text(in_use, 0), QString::fromUtf8("深圳") + QString(100, ' ') + "SZ");
  QVERIFY(child<QCheckBox>(window.get(), "选择框2")->isChecked());
  // Moves now go to the folder picked.
  window->set_checked(CheckBox::选择框1, false);
  double_click_row(in_use, 0);
  QCOMPARE(read_bytes(terminal / "cfg/system/simpleconfig/Market.xml"), document("HK"));
  QVERIFY(!fs::exists(market_path()));
}

// A document another program holds (here: one this user may not read) is
// told; F5 loads it again, as does coming back to the window once it can be read.
void QtWindowTest::unreadable_document_is_told_and_reloaded() {
  auto held = std::make_unique<testing_support::Unreadable>(market_path());
  QString told;
  answer_next_question(&told, {});
  auto window = open_window();
  QVERIFY(window);
  QVERIFY(QTest::qWaitFor([&] { return !told.isEmpty(); }));
  QVERIFY2(told.contains(QString::fromUtf8("没有读取这个文件的权限")), qPrintable(told));
  QVERIFY2(!told.contains(QString::fromUtf8("管理员")), qPrintable(told));
  QCOMPARE(window->windowTitle(), QString::fromUtf8("Orvalent-本工具只能用于新金融终端"));
  QVERIFY(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }));
  // F5, still unreadable: told again.
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  told.clear();
  answer_next_question(&told, {});
  QTest::keyClick(child<QListView>(window.get(), "列表框1"), Qt::Key_F5);
  QVERIFY(!told.isEmpty());
  held.reset();
  QEvent activated(QEvent::WindowActivate);
  QApplication::sendEvent(window.get(), &activated);
  QCOMPARE(window->windowTitle(), QString("Tarnwick"));
  QCOMPARE(count(child<QListView>(window.get(), "列表框1")), 2);
  // F5 on a readable document shows what it holds now; nothing is written.
  write_bytes(market_path(), document("HK"));
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(child<QListView>(window.get(), "列表框1"), Qt::Key_F5);
  QCOMPARE(count(child<QListView>(window.get(), "列表框1")), 1);
  QCOMPARE(read_bytes(market_path()), document("HK"));
}

// The tooltip of a row says the size of its data, measured while the window
// goes on; then it shows again, brought up to date.
void QtWindowTest::row_tooltip_shows_the_size_of_its_data() {
  write_bytes(root() / "DATA/SH/day/1.dat", std::string(3000, 'x'));
  write_bytes(root() / "DATA/SH/2.dat", "yy");
  auto window = open_window();
  QVERIFY(window);
  auto* in_use = child<QListView>(window.get(), "列表框1");
  const QRect row = in_use->visualRect(in_use->model()->index(0, 0));
  QHelpEvent over(QEvent::ToolTip, row.center(), in_use->viewport()->mapToGlobal(row.center()));
  QApplication::sendEvent(in_use->viewport(), &over);
  const QString size = QString::fromUtf8("本地数据 2.9 KB，2 个文件");
  QVERIFY(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == size; }));
  // Below the rows: no tooltip.
  QHelpEvent below(QEvent::ToolTip, QPoint(20, 170), in_use->viewport()->mapToGlobal(QPoint(20, 170)));
  QApplication::sendEvent(in_use->viewport(), &below);
  QVERIFY(QTest::qWaitFor([&] { return !QToolTip::isVisible(); }));
  // 深圳 has no data folder.
  const QRect second = in_use->visualRect(in_use->model()->index(1, 0));
  QHelpEvent none(QEvent::ToolTip, second.center(), in_use->viewport()->mapToGlobal(second.center()));
  QApplication::sendEvent(in_use->viewport(), &none);
  QVERIFY(QTest::qWaitFor([&] { return QToolTip::text() == QString::fromUtf8("没有本地数据"); }));
  QToolTip::hideText();
}

void QtWindowTest::escape_data() {
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<bool>("closes");
  QTest::addRow("esc alone closes") << Qt::KeyboardModifiers() << true;
  QTest::addRow("esc with ctrl does not close") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
  QTest::addRow("esc with shift does not close") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
  QTest::addRow("esc with alt does not close") << Qt::KeyboardModifiers(Qt::AltModifier) << false;
}
void QtWindowTest::escape() {
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(bool, closes);
  auto window = open_window();
  QVERIFY(window);
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  for (const char* focus : {"列表框1", "选择框2"}) {
    child<QWidget>(window.get(), focus)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape, modifiers);
    QCOMPARE(window->isVisible(), !closes);
    if (closes) break;
  }
}

void QtWindowTest::tab_order() {
  auto window = open_window();
  QVERIFY(window);
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromUtf8("列表框1"));
  const char* forward[] = {"列表框2", "选择框1", "选择框2", "列表框1"};
  for (const char* next : forward) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromUtf8(next));
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromUtf8("选择框2"));
}

// Enter moves a row only from a list with a row selected; every other key
// named here does nothing anywhere.
void QtWindowTest::inert_keys() {
  auto window = open_window();
  QVERIFY(window);
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  const std::string document = read_bytes(market_path());
  const std::string script = read_bytes(script_path());
  auto* in_use = child<QListView>(window.get(), "列表框1");
  auto* purge = child<QCheckBox>(window.get(), "选择框1");
  auto* im = child<QCheckBox>(window.get(), "选择框2");
  const auto press = [](QWidget* on, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    on->setFocus();
    QTest::keyClick(on, key, modifiers);
  };
  for (QCheckBox* box : {purge, im}) {
    press(box, Qt::Key_Return);
    press(box, Qt::Key_Enter, Qt::KeypadModifier);
  }
  QVERIFY(purge->isChecked());
  QVERIFY(!im->isChecked());
  press(in_use, Qt::Key_Return);  // no row selected yet
  click_row(in_use, 0);
  QCOMPARE(window->logic().lists().selected(ListBox::列表框1), 0);
  press(in_use, Qt::Key_F1);
  press(in_use, Qt::Key_Menu);
  press(in_use, Qt::Key_F10, Qt::ShiftModifier);
  press(in_use, Qt::Key_Return, Qt::ShiftModifier);
  press(in_use, Qt::Key_Return, Qt::ControlModifier);
  press(in_use, Qt::Key_Return, Qt::AltModifier);
  // Enter held down: the repeats that follow the first press move nothing.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
  QApplication::sendEvent(in_use, &repeat);
  QVERIFY(window->isVisible());
  QCOMPARE(count(in_use), 2);
  QCOMPARE(window->logic().lists().selected(ListBox::列表框1), 0);
  QCOMPARE(read_bytes(market_path()), document);
  QCOMPARE(read_bytes(script_path()), script);
}

void QtWindowTest::enter_moves_as_a_double_click_does_data() {
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addRow("enter") << Qt::Key_Return << Qt::KeyboardModifiers();
  QTest::addRow("keypad enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

// Enter on the selected row moves it; the focus stays in the list, on the
// row that took its place, so that Enter again trims the next market.
void QtWindowTest::enter_moves_as_a_double_click_does() {
  QFETCH(Qt::Key, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  write_bytes(market_path(), document("SH SZ HK"));
  fs::create_directories(root() / "DATA/SZ/day");
  write_bytes(root() / "DATA/SZ/day/1.dat", "d");
  write_bytes(root() / "DATA/HK/1.dat", "d");
  auto window = open_window();
  QVERIFY(window);
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  auto* in_use = child<QListView>(window.get(), "列表框1");
  auto* trimmed = child<QListView>(window.get(), "列表框2");
  click_row(in_use, 1);
  // What the first paint of 列表框1 after Enter shows: the row below the one
  // that left, selected, at once.
  int selected_when_drawn = -2;
  bool watching = true;
  PaintWatcher watcher(in_use->viewport(), [&] {
    if (!std::exchange(watching, false)) return;
    const QModelIndexList selected = in_use->selectionModel()->selectedIndexes();
    selected_when_drawn = selected.isEmpty() ? -1 : selected.first().row();
  });
  QTest::keyClick(in_use, key, modifiers);  // 深圳
  QVERIFY(QTest::qWaitFor([&] { return !window->logic().busy(); }));
  QCOMPARE(selected_when_drawn, 1);
  QCOMPARE(read_bytes(market_path()), document("SH HK"));
  QVERIFY(!fs::exists(root() / "DATA/SZ"));
  QCOMPARE(count(in_use), 2);
  QCOMPARE(text(trimmed, 0), QString::fromUtf8("深圳") + QString(100, ' ') + "SZ");
  QCOMPARE(QApplication::focusWidget(), in_use);
  QCOMPARE(in_use->currentIndex().row(), 1);
  QCOMPARE(in_use->selectionModel()->selectedIndexes().value(0).row(), 1);
  QCOMPARE(window->logic().lists().selected(ListBox::列表框1), 1);
  QCOMPARE(trimmed->selectionModel()->selectedIndexes().value(0).row(), 0);

  // 香港 was the last row: 上海, the new last one, takes the focus.
  QTest::keyClick(in_use, key, modifiers);
  QVERIFY(QTest::qWaitFor([&] { return !window->logic().busy(); }));
  QCOMPARE(read_bytes(market_path()), document("SH"));
  QVERIFY(!fs::exists(root() / "DATA/HK"));
  QCOMPARE(in_use->currentIndex().row(), 0);
  QCOMPARE(window->logic().lists().selected(ListBox::列表框1), 0);
  QTest::keyClick(in_use, key, modifiers);
  QVERIFY(QTest::qWaitFor([&] { return !window->logic().busy(); }));
  QCOMPARE(read_bytes(market_path()), document(""));
  QCOMPARE(count(in_use), 0);
  QCOMPARE(window->logic().lists().selected(ListBox::列表框1), -1);
  QCOMPARE(QApplication::focusWidget(), in_use);
  // The list is empty now: Enter there does nothing.
  QTest::keyClick(in_use, key, modifiers);
  QCOMPARE(read_bytes(market_path()), document(""));
  QCOMPARE(count(trimmed), 3);

  // And back, from the other list.
  trimmed->setFocus();
  click_row(trimmed, 0);
  QTest::keyClick(trimmed, key, modifiers);
  QCOMPARE(read_bytes(market_path()), document("SZ"));
  QCOMPARE(QApplication::focusWidget(), trimmed);
  QCOMPARE(trimmed->currentIndex().row(), 0);
  QCOMPARE(window->logic().lists().selected(ListBox::列表框1), 0);
}

// Enter reaches no list while a purge runs, nor while a move is carried out:
// a press queued meanwhile is dropped, not delivered to the lists afterwards.
void QtWindowTest::enter_while_busy_moves_nothing() {
  write_bytes(market_path(), document("SH SZ HK"));
  put_data_tree(root(), "SH", purge_files());
  auto window = open_window();
  QVERIFY(window);
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  auto* in_use = child<QListView>(window.get(), "列表框1");
  auto* trimmed = child<QListView>(window.get(), "列表框2");
  click_row(in_use, 0);
  QTest::keyClick(in_use, Qt::Key_Return);  // 上海, with its data folder
  QVERIFY(window->logic().busy());
  QCOMPARE(read_bytes(market_path()), document("SZ HK"));
  QTest::keyClick(in_use, Qt::Key_Return);   // would trim 深圳
  QTest::keyClick(trimmed, Qt::Key_Return);  // would restore 上海
  QVERIFY(QTest::qWaitFor([&] { return !window->logic().busy(); }, 120000));
  QVERIFY(!fs::exists(root() / "DATA/SH"));
  QCOMPARE(read_bytes(market_path()), document("SZ HK"));
  QCOMPARE(QApplication::focusWidget(), in_use);
  QCOMPARE(window->logic().lists().selected(ListBox::列表框1), 0);

  // Pressed again while this move is drawn and written.
  window->set_checked(CheckBox::选择框1, false);
  bool moving = false;
  bool pressed = false;
  PaintWatcher watcher(in_use->viewport(), [&] {
    if (!moving || std::exchange(pressed, true)) return;
    QCoreApplication::postEvent(in_use, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  });
  moving = true;
  QTest::keyClick(in_use, Qt::Key_Return);  // 深圳
  moving = false;
  QVERIFY(pressed);
  QCoreApplication::processEvents();
  QCOMPARE(read_bytes(market_path()), document("HK"));
  QCOMPARE(count(in_use), 1);
  // Once idle, Enter moves again.
  QTest::keyClick(in_use, Qt::Key_Return);
  QCOMPARE(read_bytes(market_path()), document(""));
}

void QtWindowTest::double_click_moves_and_writes() {
  fs::create_directories(root() / "DATA/SZ/day");
  write_bytes(root() / "DATA/SZ/day/1.dat", "d");
  auto window = open_window();
  QVERIFY(window);
  auto* in_use = child<QListView>(window.get(), "列表框1");
  auto* trimmed = child<QListView>(window.get(), "列表框2");
  double_click_row(in_use, 1);  // 深圳
  QVERIFY(QTest::qWaitFor([&] { return !window->logic().busy(); }));
  QCOMPARE(count(in_use), 1);
  QCOMPARE(count(trimmed), 2);
  QCOMPARE(window->logic().lists().row(ListBox::列表框2, 1), item("深圳", "SZ"));
  QCOMPARE(read_bytes(market_path()), document("SH"));
  QVERIFY(!fs::exists(root() / "DATA/SZ"));
  QCOMPARE(window->logic().lists().selected(ListBox::列表框1), -1);
  QCOMPARE(window->logic().lists().selected(ListBox::列表框2), 1);
  QCOMPARE(trimmed->selectionModel()->selectedIndexes().value(0).row(), 1);

  double_click_row(trimmed, 0);  // 香港
  QCOMPARE(read_bytes(market_path()), document("SH HK"));
  QCOMPARE(window->logic().lists().row(ListBox::列表框1, 1), item("香港", "HK"));
}

void QtWindowTest::check_box_click_writes_new_state() {
  auto window = open_window();
  QVERIFY(window);
  auto* im = child<QCheckBox>(window.get(), "选择框2");
  QVERIFY(!im->isChecked());
  bool state_in_handler = false;
  // Observes the state at the moment the click is reported, as the handler does.
  connect(im, &QCheckBox::clicked, this, [&] { state_in_handler = window->is_checked(CheckBox::选择框2); });
  click_check_box(im);
  QVERIFY(state_in_handler);
  QCOMPARE(read_bytes(script_path()), std::string(hostcfg::kOneLineScript));
  click_check_box(im);
  QVERIFY(!im->isChecked());
  QCOMPARE(read_bytes(script_path()), std::string(hostcfg::kTwoLineScript));

  // 选择框1 has no handler; set_checked raises no click.
  const std::string before = read_bytes(script_path());
  QSignalSpy spy(im, &QCheckBox::clicked);
  click_check_box(child<QCheckBox>(window.get(), "选择框1"));
  QVERIFY(!window->is_checked(CheckBox::选择框1));
  window->set_checked(CheckBox::选择框2, true);
  QCOMPARE(spy.count(), 0);
  QCOMPARE(read_bytes(script_path()), before);
}

void QtWindowTest::rows_show_their_decoding() {
  QtMainWindow window(host_root());
  const std::string rows[] = {cp936("正在使用市场"), "\xFF\xFF invalid \xB0", "\x80"};
  for (const auto& row : rows) window.logic().lists().add(ListBox::列表框1, row);
  auto* list = child<QListView>(&window, "列表框1");
  QCOMPARE(text(list, 0), QString::fromUtf8("正在使用市场"));
  QCOMPARE(text(list, 1), QString::fromUtf8("\uFFFD invalid \uFFFD"));  // one character each, shown replaced
  QCOMPARE(text(list, 2), QString::fromUtf8("€"));                      // the euro sign in code page 936
  QCOMPARE(window.logic().lists().row(ListBox::列表框1, 1), rows[1]);
}

// The rows are painted without the part past their gap, which is never in
// sight; what reaches the screen is what the plain item painter draws.
void QtWindowTest::rows_look_as_the_plain_painter_draws_them() {
  write_bytes(market_path(), document("SH SZ"));
  auto window = open_window();
  QVERIFY(window);
  auto* in_use = child<QListView>(window.get(), "列表框1");
  auto* left_out = child<QListView>(window.get(), "列表框2");
  window->logic().lists().add(ListBox::列表框1, cp936("短"));  // no gap at all
  window->logic().lists().add(ListBox::列表框1,
                              cp936("很长很长很长很长很长很长的市场名称") + std::string(100, ' ') + "LONG");
  window->logic().lists().add(ListBox::列表框2, std::string(100, ' ') + "GAPFIRST");
  for (int i = 0; i < 40; ++i)
    window->logic().lists().add(ListBox::列表框2, cp936("市场") + std::to_string(i) + std::string(100, ' ') + "M");
  in_use->setCurrentIndex(in_use->model()->index(1, 0));
  left_out->setCurrentIndex(left_out->model()->index(0, 0));
  QVERIFY(looks_plain(in_use));
  QVERIFY(looks_plain(left_out));
  // Rows drawn once are drawn again elsewhere as the lists change: shifted up
  // by a removal, scrolled by a pixel count that is not a row's, selected
  // while the list has no focus, in a window that is not active.
  window->logic().lists().remove(ListBox::列表框2, 1);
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
    sections += section(code, ("市场" + std::to_string(i)).c_str());  // every row its own picture
    if (i < 40) markets += (i ? " " : "") + code;
  }
  write_bytes(market_path(), "<config><section name=\"system\"><entry name=\"markets\" type=\"STRING\">" + markets +
                                 "</entry></section>\r\n" + sections + "</config>");
  auto window = open_window();
  QVERIFY(window);
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  window->set_checked(CheckBox::选择框1, false);
  QListView* const lists[] = {child<QListView>(window.get(), "列表框1"), child<QListView>(window.get(), "列表框2")};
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

void QtWindowTest::controls_keep_their_contract() {
  auto window = open_window();
  QVERIFY(window);
  auto view = [&](ListBox which) {
    return child<QListView>(window.get(), which == ListBox::列表框1 ? "列表框1" : "列表框2");
  };
  testing_support::ContractSubject subject{window->logic().lists(), *window,
                                           [&](ListBox which, int row) {
                                             QListView* list = view(which);
                                             list->scrollTo(list->model()->index(row, 0));
                                             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                                               list->visualRect(list->model()->index(row, 0)).center());
                                           },
                                           [&](ListBox which) {
                                             std::vector<std::string> shown;
                                             shown.reserve(count(view(which)));
                                             for (int i = 0; i < count(view(which)); ++i)
                                               shown.push_back(text(view(which), i).toStdString());
                                             return shown;
                                           },
                                           [&](ListBox which) {
                                             const QModelIndexList selected =
                                                 view(which)->selectionModel()->selectedIndexes();
                                             return selected.isEmpty() ? -1 : selected.first().row();
                                           }};
  const auto failures = testing_support::controls_contract_failures(subject);
  QVERIFY2(failures.empty(), failures.empty() ? "" : failures.front().c_str());
}

void QtWindowTest::move_is_drawn_before_the_write() {
  // 30 markets in use and one trimmed: restored, it goes to row 30, below
  // what the list shows, and must be scrolled into view.
  std::string sections;
  std::string markets;
  for (int i = 0; i < 30; ++i) {
    const std::string code = "M" + std::to_string(i);
    sections += section(code, "市场");
    markets += (i ? " " : "") + code;
  }
  sections += section("HK", "香港");
  const std::string before = "<config><section name=\"system\"><entry name=\"markets\" type=\"STRING\">" + markets +
                             "</entry></section>\r\n" + sections + "</config>";
  write_bytes(market_path(), before);
  auto window = open_window();
  QVERIFY(window);
  auto* in_use = child<QListView>(window.get(), "列表框1");
  auto* trimmed = child<QListView>(window.get(), "列表框2");
  struct Seen {
    int rows = -1;
    int selected = -1;
    bool in_view = false;
    bool written = true;
  } seen;
  // What the first paint of 列表框1 after the double-click shows, and whether
  // the document was written by then.
  bool watching = false;
  auto* watcher = new PaintWatcher(in_use->viewport(), [&] {
    if (!watching) return;
    watching = false;
    seen.rows = count(in_use);
    const QModelIndexList selected = in_use->selectionModel()->selectedIndexes();
    seen.selected = selected.isEmpty() ? -1 : selected.first().row();
    // Rows are wider than the list, so only the height tells whether it shows.
    const QRect row = selected.isEmpty() ? QRect() : in_use->visualRect(selected.first());
    seen.in_view = !row.isNull() && row.top() >= 0 && row.bottom() < in_use->viewport()->height();
    seen.written = read_bytes(market_path()) != before;
  });
  watching = true;
  double_click_row(trimmed, 0);
  QCOMPARE(seen.rows, 31);
  QCOMPARE(seen.selected, 30);
  QVERIFY2(seen.in_view, "the restored row is scrolled into view");
  QVERIFY2(!seen.written, "the lists are drawn before the document is written");
  QVERIFY(read_bytes(market_path()) != before);
  delete watcher;
}

void QtWindowTest::purge_runs_while_the_window_keeps_working() {
  put_data_tree(root(), "SH", purge_files());
  auto window = open_window();
  QVERIFY(window);
  auto* in_use = child<QListView>(window.get(), "列表框1");
  auto* im = child<QCheckBox>(window.get(), "选择框2");
  QStringList titles;
  connect(window.get(), &QWidget::windowTitleChanged, this, [&](const QString& title) { titles << title; });
  // A timer of the event loop: it fires while the purge runs, and the
  // longest gap between two ticks is the longest the UI thread was blocked.
  int ticks_while_busy = 0;
  qint64 longest_gap = 0;
  QElapsedTimer since_tick;
  QTimer ticker;
  connect(&ticker, &QTimer::timeout, this, [&] {
    if (window->logic().busy()) {
      ++ticks_while_busy;
      longest_gap = std::max(longest_gap, since_tick.elapsed());
    }
    since_tick.restart();
  });
  since_tick.start();
  ticker.start(5);

  QElapsedTimer click;
  click.start();
  double_click_row(in_use, 0);  // 上海
  const qint64 shown_after = click.elapsed();
  QVERIFY(window->logic().busy());
  QVERIFY(!in_use->isEnabled());
  QVERIFY(!im->isEnabled());
  QCOMPARE(read_bytes(market_path()), document("SZ"));
  // Input sent to the controls while the purge runs goes nowhere.
  double_click_row(in_use, 0);  // would trim 深圳
  click_check_box(im);
  QVERIFY(QTest::qWaitFor([&] { return !window->logic().busy(); }, 120000));
  qInfo("purge of %d files: double-click to drawn lists %lld ms, longest UI block %lld ms, %d ticks", purge_files(),
        shown_after, longest_gap, ticks_while_busy);
  QVERIFY(ticks_while_busy > 0);
  QVERIFY(!fs::exists(root() / "DATA/SH"));
  QCOMPARE(read_bytes(market_path()), document("SZ"));
  QCOMPARE(count(in_use), 1);
  QVERIFY(!im->isChecked());
  QCOMPARE(read_bytes(script_path()), std::string(hostcfg::kTwoLineScript));
  QVERIFY(in_use->isEnabled());
  // What the purge deleted stays in the caption until the next action.
  QCOMPARE(window->windowTitle(), QString::fromUtf8("Tarnwick - 已清理 DATA/SH，释放 0 字节"));
  QVERIFY(titles.size() >= 2);
  QCOMPARE(titles.first(), QString::fromUtf8("Tarnwick - 正在清理 DATA/SH：已删除 0 项"));
  for (const QString& title : titles.mid(1, titles.size() - 2))
    QVERIFY2(QRegularExpression(QString::fromUtf8("^Tarnwick - 正在清理 DATA/SH：已删除 [0-9,]+ 项$"))
                 .match(title)
                 .hasMatch(),
             qPrintable(title));
  click_check_box(child<QCheckBox>(window.get(), "选择框1"));
  QCOMPARE(window->windowTitle(), QString("Tarnwick"));
}

void QtWindowTest::close_waits_for_the_purge() {
  put_data_tree(root(), "SH", purge_files());
  auto window = open_window();
  QVERIFY(window);
  double_click_row(child<QListView>(window.get(), "列表框1"), 0);
  QVERIFY(window->logic().busy());
  window->close();
  QVERIFY2(window->isVisible(), "the window stays while the purge runs");
  QVERIFY(window->windowTitle().contains(QString::fromUtf8("完成后关闭窗口")));
  QVERIFY(QTest::qWaitFor([&] { return !window->isVisible(); }, 120000));
  QVERIFY(!fs::exists(root() / "DATA/SH"));
}

void QtWindowTest::failed_write_is_told_in_a_box_and_undone() {
  auto window = open_window();
  QVERIFY(window);
  auto* in_use = child<QListView>(window.get(), "列表框1");
  testing_support::Unwritable lock(market_path());
  QString told;
  answer_next_message(&told);
  double_click_row(in_use, 1);  // 深圳
  QCOMPARE(told, QString::fromStdString(textops::cp936_to_utf8_for_display(
                     messages::document_not_written(testing_support::unwritable_error()))));
  QCOMPARE(count(in_use), 2);
  QCOMPARE(text(in_use, 1), QString::fromUtf8("深圳") + QString(100, ' ') + "SZ");
  QCOMPARE(in_use->selectionModel()->selectedIndexes().value(0).row(), 1);
  QCOMPARE(read_bytes(market_path()), document("SH SZ"));
  QVERIFY(in_use->isEnabled());
}

void QtWindowTest::caption_says_when_the_terminal_runs() {
  // A copy of sleep in the host folder stands for the terminal.
  fs::copy_file("/bin/sleep", root() / "terminal");
  const std::string program = (root() / "terminal").string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("30"), nullptr};
  pid_t terminal = -1;
  QCOMPARE(posix_spawn(&terminal, program.c_str(), nullptr, nullptr, argv, environ), 0);
  QVERIFY(QTest::qWaitFor([&] { return fs::read_symlink("/proc/" + std::to_string(terminal) + "/exe") == program; }));
  QString told;
  answer_next_message(&told);
  auto window = open_window();
  QVERIFY(window);
  // Looked at once the window has been painted.
  QVERIFY(QTest::qWaitFor([&] { return window->windowTitle() == QString::fromUtf8("Tarnwick - 终端正在运行"); }));
  QVERIFY(QTest::qWaitFor([&] { return !told.isEmpty(); }));
  QVERIFY2(told.startsWith(QString::fromUtf8("检测到行情终端正在运行（terminal）")), qPrintable(told));
  kill(terminal, SIGKILL);
  waitpid(terminal, nullptr, 0);
  // The user comes back to the window after closing the terminal.
  QEvent activated(QEvent::WindowActivate);
  QApplication::sendEvent(window.get(), &activated);
  QCOMPARE(window->windowTitle(), QString("Tarnwick"));
}

// What the box stands for is not known: it shows neither state, the reason is
// told, and the next click checks it and writes that, two-state from then on.
void QtWindowTest::unreadable_script_shows_the_box_partly_checked() {
  QString told;
  answer_next_message(&told);
  auto held = std::make_unique<testing_support::Unreadable>(script_path());
  auto window = open_window();
  QVERIFY(window);
  held.reset();
  auto* im = child<QCheckBox>(window.get(), "选择框2");
  QCOMPARE(im->checkState(), Qt::PartiallyChecked);
  QVERIFY(!window->is_checked(CheckBox::选择框2));
  QVERIFY(QTest::qWaitFor([&] { return !told.isEmpty(); }));
  QCOMPARE(told, QString::fromStdString(textops::cp936_to_utf8_for_display(
                     messages::script_not_read(std::make_error_code(std::errc::permission_denied)))));
  click_check_box(im);
  QCOMPARE(im->checkState(), Qt::Checked);
  QCOMPARE(read_bytes(script_path()), std::string(hostcfg::kOneLineScript));
  click_check_box(im);
  QCOMPARE(im->checkState(), Qt::Unchecked);
  QCOMPARE(read_bytes(script_path()), std::string(hostcfg::kTwoLineScript));
}

QTEST_MAIN(QtWindowTest)
