/*
 * Drives the real Qt main window from inside the test's own process: it sends mouse, key and
 * paint-related events to the widgets and reads their state back as plain values. build() makes
 * the window and connects the recorders, and it comes before fill(), show() and whatever else uses
 * the window. Two timers run off the event loop. One polls for an open menu or dialog and answers
 * it from the queues that answer() and choose() fill, so those are called before the action that
 * opens it. The other, once started, measures how long the loop stalls while the window is busy.
 */
#include "qt_window_driver.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <algorithm>

// POSIX leaves this declaration to the program; posix_spawn below passes it on so that the child
// gets this process's environment.
extern char** environ;

namespace testing_support::window {

namespace fs = std::filesystem;

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// Index into clicks_, one count for each of the two check boxes.
std::size_t slot(app::CheckBox box) { return box == app::CheckBox::选择框1 ? 0 : 1; }

// The name in the layout table is also the widget's Qt object name, which is how view() and box()
// find it.
std::string_view name_of(app::ListBox list) { return app::kLayout[app::layout_index(list)].name; }
std::string_view name_of(app::CheckBox box) { return app::kLayout[app::layout_index(box)].name; }

// In the viewport's coordinates, so events at this point go to view->viewport(), not to the view.
// A row scrolled out of sight gives a point outside the viewport.
QPoint centre_of(QListView* view, int row) { return view->visualRect(view->model()->index(row, 0)).center(); }

// Below the last of two rows, inside the list.
const QPoint kBelowTheRows(50, 170);

// The text is used only for the held key that press() builds by hand; QTest::keyClick works out
// its own.
struct QtKey {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  QString text;
};

QtKey qt_key(Key key, Modifiers held) {
  Qt::KeyboardModifiers modifiers;
  if (held.ctrl) modifiers |= Qt::ControlModifier;
  if (held.shift) modifiers |= Qt::ShiftModifier;
  if (held.alt) modifiers |= Qt::AltModifier;
  switch (key) {
    case Key::escape:
      return {Qt::Key_Escape, modifiers, {}};
    case Key::tab:
      // Qt reports Shift+Tab as a key of its own with the Shift modifier still set, so Tab with
      // shift held becomes Key_Backtab plus ShiftModifier.
      return {held.shift ? Qt::Key_Backtab : Qt::Key_Tab, modifiers, {}};
    case Key::enter:
      return {Qt::Key_Return, modifiers, QStringLiteral("\r")};
    case Key::keypad_enter:
      // Qt tells the two Enter keys apart by code as well as by modifier: Key_Return on the main
      // block, Key_Enter on the keypad.
      return {Qt::Key_Enter, modifiers | Qt::KeypadModifier, QStringLiteral("\r")};
    case Key::f1:
      return {Qt::Key_F1, modifiers, {}};
    case Key::f5:
      return {Qt::Key_F5, modifiers, {}};
    case Key::f10:
      return {Qt::Key_F10, modifiers, {}};
    case Key::menu:
      return {Qt::Key_Menu, modifiers, {}};
  }
  return {Qt::Key_unknown, modifiers, {}};
}

// Picks `folder` in the picker as a user would: goes into it and chooses it.
// (A name selected in the listing does not hold: the picker lists folders in
// the background, and a listing that comes in later selects its folder
// again.) Accepts once the picker says what it will give.
void pick_folder(QFileDialog* dialog, const fs::path& folder) {
  const QString path = QString::fromStdString(folder.string());
  dialog->setDirectory(path);
  // Runs the event loop while it waits, so the background listing can come in. If the wait times
  // out, the warning is the only sign: the picker is accepted all the same, with whatever it then
  // holds.
  const bool held = QTest::qWaitFor([&] { return dialog->selectedFiles() == QStringList{path}; });
  if (!held) qWarning("the picker would not hold %s", qPrintable(path));
  // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
  // picker's own accept still runs.
  static_cast<QDialog*>(dialog)->accept();
}

// A copy of sleep in the terminal's folder.
class SleepStandIn : public StandIn {
 public:
  // Returns only once the child runs as `program_`, or with running() false. The folder must be an
  // absolute path without symbolic links, because /proc gives the resolved path of the image and
  // it is compared as it stands.
  explicit SleepStandIn(const fs::path& folder) : program_((folder / "terminal").string()) {
    std::error_code ignored;
    // A failed copy, such as when the file is already there, is not an error here: whether the
    // spawn works decides.
    fs::copy_file("/bin/sleep", program_, ignored);
    char* argv[] = {program_.data(), const_cast<char*>("30"), nullptr};
    if (posix_spawn(&pid_, program_.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    // Listed with its image once it runs its own code.
    const bool runs = pid_ > 0 && QTest::qWaitFor([&] {
                        std::error_code error;
                        // On an error read_symlink gives an empty path, which differs from
                        // `program_`, so the wait goes on.
                        return fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe", error) == program_;
                      });
    if (!runs) stop();
  }
  ~SleepStandIn() override { stop(); }
  // A copy would hold the same pid and kill it a second time, when the number may belong to
  // another process.
  SleepStandIn(const SleepStandIn&) = delete;
  SleepStandIn& operator=(const SleepStandIn&) = delete;
  // True from a successful start until stop(); the process itself is not asked.
  bool running() const override { return pid_ > 0; }
  // May be called again, as the destructor does after an explicit stop: pid_ is -1 by then.
  // waitpid reaps the child, so no zombie stays in the process list; after SIGKILL it does not
  // wait for long.
  void stop() override {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string name() const override { return "terminal"; }

 private:
  std::string program_;
  pid_t pid_ = -1;
};

}  // namespace

QtDriver::QtDriver(const TerminalFolder& folder) : folder_(folder) {
  QObject::connect(&dialog_poll_, &QTimer::timeout, [this] { answer_open_dialog(); });
  // Polls from construction on, so a dialog that opens while the window is being filled or shown
  // is answered too. The ticker is only connected here; start_ticker() starts it.
  dialog_poll_.start(10);
  QObject::connect(&ticker_, &QTimer::timeout, [this] {
    if (window_ && window_->logic().busy()) {
      ++ticks_.while_busy;
      ticks_.longest_gap_ms = std::max(ticks_.longest_gap_ms, static_cast<long long>(since_tick_.elapsed()));
    }
    // Restarted on idle ticks as well, so the first busy tick measures from the tick before it and
    // not from the start of the idle time. With a tick due every 5 ms, a handler that blocks the
    // loop for 40 ms shows as a gap of about 40.
    since_tick_.restart();
  });
}

QtDriver::~QtDriver() {
  // The timers stop first, so no callback meets a half-destroyed driver, and the watchers go
  // before the window whose viewports they were made for.
  dialog_poll_.stop();
  ticker_.stop();
  QToolTip::hideText();
  watchers_.clear();
  window_.reset();
}

bool QtDriver::build() {
  watchers_.clear();
  // Without this reset the old window would still exist while the new one is constructed, since
  // make_unique runs before the assignment drops the old one.
  window_.reset();
  window_ = std::make_unique<app::qt::QtMainWindow>(folder_.host_root());
  // Starts with the title the constructor set, which changed before the signal was connected.
  // After that only real changes are added: A, B, B, A is kept as A, B, A.
  captions_ = {utf8(window_->windowTitle())};
  QObject::connect(window_.get(), &QWidget::windowTitleChanged, [this](const QString& title) {
    if (captions_.empty() || captions_.back() != utf8(title)) captions_.push_back(utf8(title));
  });
  clicks_ = {};
  for (const app::CheckBox which : {app::CheckBox::选择框1, app::CheckBox::选择框2}) {
    QCheckBox* check = box(which);
    if (!check) return false;
    // After the window's own handler, which was connected first.
    QObject::connect(check, &QCheckBox::clicked, [this, check, which] {
      ++clicks_[slot(which)];
      // Qt changes the state before it emits clicked, so this is the state after the click; partly
      // checked counts as false.
      last_click_ = check->checkState() == Qt::Checked;
    });
  }
  return true;
}

void QtDriver::fill() { window_->fill(); }

bool QtDriver::show() {
  window_->show_centred();
  return QTest::qWaitForWindowExposed(window_.get());
}

// Activation is asynchronous, and QApplication::focusWidget() is null while no window of the
// program is active. A scenario that relies on the focus waits here first.
bool QtDriver::wait_active() {
  window_->activateWindow();
  return QTest::qWaitForWindowActive(window_.get());
}

bool QtDriver::is_open() { return window_ && window_->isVisible(); }
app::MainWindow& QtDriver::logic() { return window_->logic(); }
app::WindowHost& QtDriver::host() { return *window_; }

// Null when there is no window or no child of that name. The size is passed because a string_view
// need not end in a null character.
QWidget* QtDriver::widget(std::string_view control) const {
  if (!window_) return nullptr;
  return window_->findChild<QWidget*>(QString::fromUtf8(control.data(), static_cast<int>(control.size())));
}
// Null if the widget is missing or of another type. The methods below use the result unchecked, so
// they need a built window.
QListView* QtDriver::view(app::ListBox list) const { return qobject_cast<QListView*>(widget(name_of(list))); }
QCheckBox* QtDriver::box(app::CheckBox which) const { return qobject_cast<QCheckBox*>(widget(name_of(which))); }

std::string QtDriver::caption() { return utf8(window_->windowTitle()); }

// The position and size include the window's frame and title bar. A fixed size is recognised by
// equal minimum and maximum sizes.
Frame QtDriver::frame() {
  const QRect outer = window_->frameGeometry();
  const QRect screen = window_->screen()->geometry();
  const Qt::WindowFlags flags = window_->windowFlags();
  return {{outer.left(), outer.top(), outer.width(), outer.height()},
          screen.width(),
          screen.height(),
          window_->minimumSize() == window_->maximumSize(),
          flags.testFlag(Qt::WindowMinimizeButtonHint),
          flags.testFlag(Qt::WindowMaximizeButtonHint),
          flags.testFlag(Qt::WindowCloseButtonHint),
          flags.testFlag(Qt::WindowSystemMenuHint)};
}

// Relative to the control's parent, without any frame.
std::optional<Rect> QtDriver::geometry(std::string_view control) {
  const QWidget* found = widget(control);
  if (!found) return std::nullopt;
  const QRect at = found->geometry();
  return Rect{at.left(), at.top(), at.width(), at.height()};
}

std::string QtDriver::text_of(std::string_view control) {
  QWidget* found = widget(control);
  if (auto* check = qobject_cast<QCheckBox*>(found)) return utf8(check->text());
  if (auto* label = qobject_cast<QLabel*>(found)) return utf8(label->text());
  return {};
}

bool QtDriver::takes_focus(std::string_view control) {
  const QWidget* found = widget(control);
  return found && found->focusPolicy() != Qt::NoFocus;
}

bool QtDriver::enabled(std::string_view control) {
  const QWidget* found = widget(control);
  return found && found->isEnabled();
}

// Empty when the focus is in a dialog, even one whose parent is this window: isAncestorOf does not
// look past the edge of a window.
std::string QtDriver::focused() {
  const QWidget* focus = QApplication::focusWidget();
  return focus && window_ && window_->isAncestorOf(focus) ? utf8(focus->objectName()) : std::string();
}

std::vector<std::string> QtDriver::shown_rows(app::ListBox list) {
  const QAbstractItemModel* model = view(list)->model();
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(model->rowCount()));
  for (int i = 0; i < model->rowCount(); ++i) rows.push_back(utf8(model->index(i, 0).data().toString()));
  return rows;
}

// -1 when nothing is selected. The caret below is a separate thing: a row can be current without
// being selected.
int QtDriver::shown_selection(app::ListBox list) {
  const QModelIndexList selected = view(list)->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

int QtDriver::caret(app::ListBox list) { return view(list)->currentIndex().row(); }

bool QtDriver::row_in_view(app::ListBox list, int row) {
  QListView* shown = view(list);
  // Rows are wider than the list, so only the height tells whether one shows.
  const QRect at = shown->visualRect(shown->model()->index(row, 0));
  // The whole height must show. bottom() is the last pixel row inside the rectangle, hence the
  // strict comparison: a row with top 170 and height 17 has bottom 186 and needs a viewport at
  // least 187 high.
  return !at.isNull() && at.top() >= 0 && at.bottom() < shown->viewport()->height();
}

bool QtDriver::scrolls_sideways(app::ListBox list) {
  return view(list)->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

BoxState QtDriver::box_state(app::CheckBox which) {
  switch (box(which)->checkState()) {
    case Qt::Checked:
      return BoxState::checked;
    case Qt::PartiallyChecked:
      return BoxState::partly;
    case Qt::Unchecked:
      break;
  }
  return BoxState::unchecked;
}

std::string QtDriver::tooltip() { return QToolTip::isVisible() ? utf8(QToolTip::text()) : std::string(); }

bool QtDriver::dialog_open() { return QApplication::activeModalWidget() != nullptr; }

void QtDriver::click_row(app::ListBox list, int row) {
  QListView* shown = view(list);
  // Scrolls before the centre is taken, as scrolling moves the row's rectangle. The other row
  // methods do not scroll, so their row must already be in view.
  shown->scrollTo(shown->model()->index(row, 0));
  QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, centre_of(shown, row));
}

// The press selects the row, the double-click event follows, as a real
// double-click delivers them: an item view ignores a double-click event alone.
void QtDriver::double_click_row(app::ListBox list, int row) {
  QListView* shown = view(list);
  const QPoint at = centre_of(shown, row);
  QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(shown->viewport(), Qt::LeftButton, {}, at);
}

// The click, and the context menu event the window system delivers for it
// (QTest's click alone brings none).
void QtDriver::right_click_row(app::ListBox list, int row) {
  QListView* shown = view(list);
  const QPoint at = centre_of(shown, row);
  QTest::mouseClick(shown->viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, shown->viewport()->mapToGlobal(at));
  QApplication::sendEvent(shown->viewport(), &menu);
}

void QtDriver::double_click_below_rows(app::ListBox list) {
  QListView* shown = view(list);
  QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, kBelowTheRows);
  QTest::mouseDClick(shown->viewport(), Qt::LeftButton, {}, kBelowTheRows);
}

// A check box reacts only to clicks on its indicator and text.
std::optional<bool> QtDriver::click_check_box(app::CheckBox which) {
  // last_click_ may still hold the result of an earlier click, so only a higher count proves that
  // this one was reported; otherwise the answer is nullopt.
  const int before = clicks_[slot(which)];
  QCheckBox* check = box(which);
  // Near the left edge at half height, on the indicator: for a box 20 high, the point (6, 10).
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
  return clicks_[slot(which)] > before ? last_click_ : std::nullopt;
}

int QtDriver::clicks_reported(app::CheckBox which) { return clicks_[slot(which)]; }

void QtDriver::focus(std::string_view control) { widget(control)->setFocus(Qt::OtherFocusReason); }

// A named control wins, then the widget with the application's focus, which may be in a dialog.
// With no active window it falls back to the child the window remembers as focused, then to the
// window itself.
QWidget* QtDriver::key_target(std::string_view on) const {
  if (!on.empty()) return widget(on);
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  return window_->focusWidget() ? window_->focusWidget() : window_.get();
}

void QtDriver::press(Key key, Modifiers modifiers, std::string_view on, bool repeat) {
  const QtKey pressed = qt_key(key, modifiers);
  QWidget* target = key_target(on);
  if (!repeat && key == Key::menu) {
    // As the window system delivers the menu key: the key, then a context
    // menu event for the widget with the focus.
    QTest::keyClick(target, pressed.key, pressed.modifiers);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), target->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(target, &menu);
    return;
  }
  if (!repeat) return QTest::keyClick(target, pressed.key, pressed.modifiers);
  // The last argument marks the event as auto-repeat. Only a press is sent, as for a key still
  // held down, where keyClick would add a release.
  QKeyEvent held(QEvent::KeyPress, pressed.key, pressed.modifiers, pressed.text, true);
  QApplication::sendEvent(target, &held);
}

void QtDriver::queue_press(Key key, std::string_view on) {
  const QtKey pressed = qt_key(key, {});
  // Returns at once; the event loop delivers the press later, to the target chosen now. postEvent
  // takes ownership of the event, so it must be on the heap.
  QCoreApplication::postEvent(key_target(on), new QKeyEvent(QEvent::KeyPress, pressed.key, pressed.modifiers));
}

void QtDriver::point_at_row(app::ListBox list, int row) {
  QListView* shown = view(list);
  const QPoint at = centre_of(shown, row);
  // Sends the tooltip request itself, so there is no hover delay to wait for.
  QHelpEvent over(QEvent::ToolTip, at, shown->viewport()->mapToGlobal(at));
  QApplication::sendEvent(shown->viewport(), &over);
}

// The move as the window system delivers it (QTest::mouseMove only moves a
// cursor, which the offscreen platform does not have).
void QtDriver::move_pointer_onto_row(app::ListBox list, int row) {
  QListView* shown = view(list);
  const QPoint at = centre_of(shown, row);
  QMouseEvent move(QEvent::MouseMove, at, shown->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(shown->viewport(), &move);
}

void QtDriver::point_below_rows(app::ListBox list) {
  QListView* shown = view(list);
  const QPoint at(20, kBelowTheRows.y());
  QHelpEvent over(QEvent::ToolTip, at, shown->viewport()->mapToGlobal(at));
  QApplication::sendEvent(shown->viewport(), &over);
}

void QtDriver::close() { window_->close(); }

void QtDriver::come_back() {
  QEvent activated(QEvent::WindowActivate);
  QApplication::sendEvent(window_.get(), &activated);
}

// Used in order, one for each picker or message box; menus take theirs from choose() instead.
void QtDriver::answer(std::vector<Answer> answers) {
  for (auto& next : answers) answers_.push_back(std::move(next));
}

void QtDriver::choose(std::vector<std::string> items) {
  for (auto& next : items) choices_.push_back(std::move(next));
}

// A menu open: what it holds, kept; then its item chosen with the arrows and
// Enter, or the menu closed with Esc.
void QtDriver::answer_menu(QMenu* menu) {
  Menu seen;
  for (const QAction* action : menu->actions()) {
    seen.items.push_back(utf8(action->text()));
    seen.checked.push_back(action->isChecked());
  }
  menus_.push_back(seen);
  // The text must match exactly. With nothing queued it stays empty and the menu is closed with
  // Esc. A choice the menu does not hold is used up all the same.
  const std::string wanted = choices_.empty() ? std::string() : choices_.front();
  if (!choices_.empty()) choices_.pop_front();
  const auto at = std::find(seen.items.begin(), seen.items.end(), wanted);
  if (wanted.empty() || at == seen.items.end()) return QTest::keyClick(menu, Qt::Key_Escape);
  // Opened, a menu has no item active: the first Down makes the first one so.
  for (auto i = seen.items.begin(); i != at; ++i) QTest::keyClick(menu, Qt::Key_Down);
  // For the third item, C of A, B, C, the loop presses Down twice and this press makes three. The
  // count holds for menus without separators, which Down passes over.
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
}

// A dialog nobody asked for is declined, and kept for the scenario to see: a
// scenario never waits on a box nobody answers.
void QtDriver::answer_open_dialog() {
  // A popup is looked for first, as a menu can be open above a modal dialog.
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu != answered_) {
    answered_ = menu;
    return answer_menu(menu);
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == answered_) return;
  // Set before answering, not after: pick_folder() runs the event loop, where this poll fires
  // again and would answer the same picker twice.
  answered_ = modal;
  if (auto* picker = qobject_cast<QFileDialog*>(modal)) {
    dialogs_.push_back(
        {Dialog::Kind::picker, utf8(picker->windowTitle()), utf8(picker->labelText(QFileDialog::Accept)), {}});
    Answer next = answers_.empty() ? decline() : answers_.front();
    if (!answers_.empty()) answers_.pop_front();
    // An acceptance without a folder declines the picker, since there is nothing to choose.
    if (next.accept && !next.folder.empty()) return pick_folder(picker, next.folder);
    return picker->reject();
  }
  answer_box(modal);
}

void QtDriver::answer_box(QWidget* modal) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  // Any other kind of modal widget is left open, unrecorded, and uses up no answer.
  if (!box) return;
  QAbstractButton* accept = nullptr;
  QAbstractButton* reject = nullptr;
  for (QAbstractButton* button : box->buttons()) {
    // Buttons are told apart by role, not by text or position; a box may lack either one, and its
    // text is then recorded as empty.
    const QMessageBox::ButtonRole role = box->buttonRole(button);
    if (role == QMessageBox::AcceptRole) accept = button;
    if (role == QMessageBox::RejectRole) reject = button;
  }
  // Recorded before the answer is given, because the click or key below closes the box.
  dialogs_.push_back({box->objectName() == "question" ? Dialog::Kind::question : Dialog::Kind::message,
                      utf8(box->text()), accept ? utf8(accept->text()) : std::string(),
                      reject ? utf8(reject->text()) : std::string()});
  const Answer next = answers_.empty() ? decline() : answers_.front();
  if (!answers_.empty()) answers_.pop_front();
  if (next.accept && accept) return accept->click();
  // Also taken when acceptance was wanted but the box has no accept button.
  QTest::keyClick(box, Qt::Key_Escape);
}

bool QtDriver::wait_until(const std::function<bool()>& done, int seconds) {
  // The event loop runs during the wait, so both timers go on and dialogs are still answered.
  // False means the time ran out.
  return QTest::qWaitFor(done, seconds * 1000);
}

void QtDriver::settle() { QCoreApplication::processEvents(); }

void QtDriver::on_next_paint(app::ListBox list, std::function<void()> seen) {
  // std::function may copy the lambda, so the flag is shared among the copies. It is cleared
  // before seen() runs, so a paint that seen() itself causes does not call it again. The watcher
  // stays until the next build() or the destructor.
  auto armed = std::make_shared<bool>(true);
  watchers_.push_back(std::make_unique<PaintWatcher>(view(list)->viewport(), [armed, seen = std::move(seen)] {
    if (std::exchange(*armed, false)) seen();
  }));
}

void QtDriver::start_ticker() {
  ticks_ = {};
  // Started before the timer, so that the first gap is measured from here.
  since_tick_.start();
  ticker_.start(5);
}

std::string QtDriver::shown_path(const fs::path& path) { return path.string(); }
std::error_code QtDriver::unreadable_error() { return std::make_error_code(std::errc::permission_denied); }
Wording QtDriver::wording() { return {"没有读取这个文件的权限", "没有写入这个文件的权限"}; }

// Never null: a failed start shows in running(). Destroying the result kills the process, so the
// caller keeps it for as long as the process is needed.
std::unique_ptr<StandIn> QtDriver::start_stand_in(const fs::path& folder) {
  return std::make_unique<SleepStandIn>(folder);
}

}  // namespace testing_support::window
