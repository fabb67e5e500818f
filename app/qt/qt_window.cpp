#include "app/qt/qt_window.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWindow>
#include <unordered_map>
#include <utility>

#include "app/qt/row_pictures.h"
#include "messages/messages.h"
#include "textops/codepage.h"

namespace app::qt {

namespace {

QString display(std::string_view cp936) { return QString::fromStdString(textops::cp936_to_utf8_for_display(cp936)); }

std::size_t slot(ListBox list) { return list == kInUseList ? 0 : 1; }
std::size_t slot(CheckBox box) { return box == kPurgeBox ? 0 : 1; }

}  // namespace

// One list's rows as the view asks for them: converted from code page 936
// only for the rows it shows, the bytes themselves staying in MarketLists.
// The view asks for a row's text again each time it lays the row out or
// paints it, and after a move every row it shows is painted again: each
// text is converted once and kept, under its own bytes, so that what a row
// shows never depends on where it was before.
class RowsModel : public QAbstractListModel {
 public:
  RowsModel(const MarketLists& lists, ListBox which) : lists_(lists), which_(which) {}

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : lists_.count(which_); }
  // What the base class gives, without the virtual calls it makes for each
  // of the rows the list lays out.
  QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override {
    const bool inside = !parent.isValid() && column == 0 && row >= 0 && row < lists_.count(which_);
    return inside ? createIndex(row, 0) : QModelIndex();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    textops::Text bytes = lists_.shown(which_, index.row());
    auto found = shown_.find(bytes);
    if (found == shown_.end()) {
      if (shown_.size() >= kShown) shown_.clear();
      QString text = display(bytes);
      found = shown_.emplace(std::move(bytes), std::move(text)).first;
    }
    return found->second;
  }

  void changing(MarketLists::Change change) {
    switch (change.kind) {
      case MarketLists::Change::Kind::reset:
        return beginResetModel();
      case MarketLists::Change::Kind::insert:
        return beginInsertRows({}, change.row, change.row);
      case MarketLists::Change::Kind::remove:
        return beginRemoveRows({}, change.row, change.row);
    }
  }
  void changed(MarketLists::Change change) {
    switch (change.kind) {
      case MarketLists::Change::Kind::reset:
        return endResetModel();
      case MarketLists::Change::Kind::insert:
        return endInsertRows();
      case MarketLists::Change::Kind::remove:
        return endRemoveRows();
    }
  }

 private:
  // Enough for the rows a list shows, and those a move brings into view,
  // many times over.
  static constexpr std::size_t kShown = 512;

  const MarketLists& lists_;
  ListBox which_;
  mutable std::unordered_map<textops::Text, QString> shown_;
};

// The window's icon, read as the PNG file it is: asked to guess, the reader
// would first load every image plugin installed to ask whether it reads PNG.
QIcon window_icon() {
  QImageReader reader(QStringLiteral(":/tarnwick-48.png"), "png");
  reader.setAutoDetectImageFormat(false);
  return QIcon(QPixmap::fromImage(reader.read()));
}

// Drops the input that reaches the window while it is discarded: the clicks
// and keys that were queued while a move was being carried out.
class InputDropper : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!dropping) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }
  bool dropping = false;
};

QtMainWindow::QtMainWindow(StartFolder folder)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      logic_(*this, std::move(folder)) {
  setObjectName("窗口");
  setWindowTitle(display(messages::kCaption));
  // 48 pixels are all a title bar or task switcher draws; the larger picture
  // is the desktop entry's.
  setWindowIcon(window_icon());
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  // Until the frame is known the window is its client area; fit_outer_size
  // takes the frame off once the platform reports it.
  setFixedSize(kOuterWidth, kOuterHeight);
  build_controls();
  logic_.lists().set_observer(this);
  dropper_ = std::make_unique<InputDropper>();
  QApplication::instance()->installEventFilter(dropper_.get());

  // Esc without Ctrl, Shift or Alt closes; a shortcut matches its modifiers
  // exactly, so Ctrl+Esc and the others do nothing.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] {
    if (!discarding_input_) close();
  });
  // F5 loads the folder again; the same modifiers rule as for Esc, and held
  // down it loads once.
  auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
  reload->setContext(Qt::WindowShortcut);
  reload->setAutoRepeat(false);
  connect(reload, &QShortcut::activated, this, [this] {
    if (!discarding_input_) logic_.on_reload_requested();
  });
}

QtMainWindow::~QtMainWindow() { logic_.lists().set_observer(nullptr); }

void QtMainWindow::build_controls() {
  for (const ControlSpec& control : kLayout) {
    QWidget* widget = nullptr;
    const QString text = display(control.text);
    switch (control.control_class) {
      case ControlClass::选择框: {
        auto* box = new QCheckBox(text, this);
        box->setChecked(true);
        const CheckBox which = *control.check_box;
        // clicked is emitted for the user's toggles only, after the new state
        // is shown; setChecked never emits it.
        connect(box, &QCheckBox::clicked, this, [this, box, which] {
          // A box shown partly checked has just become checked: two states again.
          box->setTristate(false);
          logic_.on_check_box_clicked(which);
        });
        check_boxes_[slot(which)] = box;
        widget = box;
        break;
      }
      case ControlClass::标签: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        widget = label;
        break;
      }
      case ControlClass::列表框: {
        const ListBox which = *control.list;
        auto* view = new RowsView(this);
        models_[slot(which)] = std::make_unique<RowsModel>(logic_.lists(), which);
        view->setModel(models_[slot(which)].get());
        view->setItemDelegate(new RowDelegate(view));
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view->setTextElideMode(Qt::ElideNone);  // clipped at the edge, as the rows' codes stay out of sight
        view->setWordWrap(false);
        // Every row is one line of the same font: laying out the first row
        // sizes them all, instead of shaping the text of every row at start.
        view->setUniformItemSizes(true);
        view->setFrameShape(QFrame::StyledPanel);
        view->setFrameShadow(QFrame::Sunken);
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, view, which] {
          if (syncing_) return;
          const QModelIndexList rows = view->selectionModel()->selectedIndexes();
          logic_.lists().user_selected(which, rows.isEmpty() ? -1 : rows.first().row());
        });
        connect(view, &QListView::doubleClicked, this, [this, which] { logic_.on_list_double_clicked(which); });
        // The pointer onto a row: its size is measured while the tooltip's
        // delay runs, for the tooltip to say it at once.
        view->setMouseTracking(true);
        connect(view, &QListView::entered, this,
                [this, which](const QModelIndex& index) { logic_.on_pointer_over_row(which, index.row()); });
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        lists_[slot(which)] = view;
        widget = view;
        break;
      }
    }
    widget->setObjectName(QString::fromUtf8(control.name.data(), static_cast<int>(control.name.size())));
    widget->setGeometry(control.left, control.top, control.width, control.height);
    widget->setFocusPolicy(control.tab_position >= 0 ? Qt::StrongFocus : Qt::NoFocus);
  }
  QWidget* previous = nullptr;
  for (std::size_t index : kTabChain) {
    auto* widget = findChild<QWidget*>(QString::fromUtf8(kLayout[index].name.data()));
    if (previous) setTabOrder(previous, widget);
    previous = widget;
  }
}

void QtMainWindow::fill() { logic_.fill_main_window(); }

void QtMainWindow::move_centred() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + centred(area.width(), kOuterWidth), area.y() + centred(area.height(), kOuterHeight));
  }
}

void QtMainWindow::show_centred() {
  move_centred();
  show();
  activateWindow();
  raise();
  lists_[slot(ListBox::列表框1)]->setFocus(Qt::ActiveWindowFocusReason);
  static_assert(kLayout[kInitialFocus].list == ListBox::列表框1);
}

// The window manager reports its frame only some time after the window is
// mapped; the first event after that takes the frame into account.
bool QtMainWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      fit_outer_size();
      break;
    case QEvent::WindowActivate:
      fit_outer_size();
      logic_.on_activated();
      break;
    case QEvent::Paint:
      // Queued: after the paint, children included, has been done.
      if (!painted_) {
        painted_ = true;
        QMetaObject::invokeMethod(
            this, [this] { logic_.on_first_paint(); }, Qt::QueuedConnection);
      }
      break;
    default:
      break;
  }
  return handled;
}

// A right click, the menu key or Shift+F10 on the trimmed list opens its
// menu; whether `event` was one of them.
bool QtMainWindow::trimmed_menu_event(QObject* watched, QEvent* event) {
  QListView* trimmed = list(kTrimmedList);
  if (event->type() == QEvent::ContextMenu && (watched == trimmed || watched == trimmed->viewport())) {
    const auto* asked = static_cast<const QContextMenuEvent*>(event);
    open_trimmed_menu(asked->reason() == QContextMenuEvent::Mouse ? asked->globalPos() : keyboard_menu_point());
    return true;
  }
  // Shift+F10 opens it as the menu key does, which the platform turns into a
  // context menu event by itself.
  if (event->type() != QEvent::KeyPress || watched != trimmed) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier) return false;
  if (!key->isAutoRepeat()) open_trimmed_menu(keyboard_menu_point());
  return true;
}

// Enter and keypad Enter on a list move its selected row; held down, the key
// repeats nothing, so that one press moves one market. The list would only
// report the current row as activated, and nothing else handles Enter.
bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (trimmed_menu_event(watched, event)) return true;
  if (event->type() == QEvent::ToolTip) {
    for (const ControlSpec& control : kLayout) {
      if (!control.list || watched != list(*control.list)->viewport()) continue;
      const auto* help = static_cast<const QHelpEvent*>(event);
      show_tooltip(*control.list, help->pos(), help->globalPos());
      return true;
    }
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<const QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return QWidget::eventFilter(watched, event);
  for (const ControlSpec& control : kLayout) {
    if (control.list && watched == list(*control.list) && !key->isAutoRepeat())
      logic_.on_list_enter_pressed(*control.list);
  }
  return true;
}

// The trimmed list's menu at `global`: whether the markets a start lists
// nowhere are listed there.
void QtMainWindow::open_trimmed_menu(const QPoint& global) {
  if (discarding_input_) return;
  QMenu menu(this);
  menu.setObjectName("trimmed_menu");
  QAction* show = menu.addAction(display(messages::show_hidden_markets()));
  show->setCheckable(true);
  show->setChecked(logic_.lists().hidden_shown());
  // A checkable action has toggled once it is chosen.
  if (menu.exec(global) == show) logic_.on_show_hidden_requested(show->isChecked());
}

// Where a menu opened from the keyboard goes: below the row with the focus,
// else at the top of the list.
QPoint QtMainWindow::keyboard_menu_point() const {
  QListView* trimmed = list(kTrimmedList);
  const QRect row = trimmed->visualRect(trimmed->currentIndex());
  const QPoint at = row.isValid() ? QPoint(row.left() + 8, row.bottom()) : QPoint(8, 8);
  return trimmed->viewport()->mapToGlobal(at);
}

// Under a window manager the frame takes its part of the 448 x 254: shrink the
// client area by the frame the platform reports and keep the frame centred.
void QtMainWindow::fit_outer_size() {
  if (fitted_ || !windowHandle()) return;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  fitted_ = true;
  setFixedSize(kOuterWidth - frame.left() - frame.right(), kOuterHeight - frame.top() - frame.bottom());
  move_centred();
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  if (close_confirmed_ || logic_.on_close_requested()) {
    event->accept();
  } else {
    event->ignore();
  }
}

QListView* QtMainWindow::list(ListBox which) const { return lists_[slot(which)]; }
QCheckBox* QtMainWindow::check_box(CheckBox which) const { return check_boxes_[slot(which)]; }

bool QtMainWindow::is_checked(CheckBox which) { return check_box(which)->checkState() == Qt::Checked; }
void QtMainWindow::set_checked(CheckBox which, bool checked) {
  check_box(which)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  check_box(which)->setTristate(false);
}
// Qt makes the box three-state for this; its next click goes on to checked.
void QtMainWindow::show_unknown(CheckBox which) { check_box(which)->setCheckState(Qt::PartiallyChecked); }
void QtMainWindow::set_caption(std::string_view caption) { setWindowTitle(display(caption)); }

void QtMainWindow::set_busy(Busy busy) {
  const Busy before = std::exchange(busy_, busy);
  // Only a purge, which can take seconds, shows: the controls are greyed and
  // the wait cursor shows (loading its theme costs more than writing a small
  // document). A move of a few milliseconds shows nothing of the kind.
  if (busy == Busy::purging && before != Busy::purging) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    focus_before_busy_ = focusWidget();
    for (QListView* view : lists_) view->setEnabled(false);
    for (QCheckBox* box : check_boxes_) box->setEnabled(false);
  }
  if (busy != Busy::idle || before == Busy::idle) return;
  // Input that arrived meanwhile is delivered now, and dropped.
  dropper_->dropping = true;
  discarding_input_ = true;
  QCoreApplication::processEvents();
  discarding_input_ = false;
  dropper_->dropping = false;
  if (before == Busy::purging) {
    for (QListView* view : lists_) view->setEnabled(true);
    for (QCheckBox* box : check_boxes_) box->setEnabled(true);
    if (focus_before_busy_) focus_before_busy_->setFocus(Qt::OtherFocusReason);
    QApplication::restoreOverrideCursor();
  }
}

void QtMainWindow::repaint_lists() {
  // One paint of the window over both lists: one flush to the screen, where
  // painting each list alone would wait for two.
  QRegion lists;
  for (QListView* view : lists_) lists += QRect(view->viewport()->mapTo(this, QPoint(0, 0)), view->viewport()->size());
  repaint(lists);
}

void QtMainWindow::post(std::function<void()> work) {
  QMetaObject::invokeMethod(
      this, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

// A timer of the window's: it goes with the window.
void QtMainWindow::post_after(std::chrono::milliseconds delay, std::function<void()> work) {
  QTimer::singleShot(delay, this, [work = std::move(work)] { work(); });
}

void QtMainWindow::show_failure(std::string_view message) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Tarnwick"), display(message), QMessageBox::Ok, this);
  box.setObjectName("failure");
  box.exec();
}

bool ask_user(QWidget* parent, std::string_view message, std::string_view accept, std::string_view reject) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Tarnwick"), display(message), QMessageBox::NoButton, parent);
  box.setObjectName("question");
  QPushButton* yes = box.addButton(display(accept), QMessageBox::AcceptRole);
  QPushButton* no = box.addButton(display(reject), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

// Qt's folder dialog, or the desktop's own where the platform has one; its
// other buttons speak the user's language through Qt's translations.
std::optional<std::string> pick_folder_dialog(QWidget* parent, std::string_view title, std::string_view choose,
                                              const std::string& start, const std::vector<std::string>& places) {
  QFileDialog dialog(parent, display(title), QString::fromStdString(start));
  dialog.setObjectName("folder_picker");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // The terminals found come first in the sidebar, before the usual places.
  QList<QUrl> sidebar;
  for (const std::string& place : places) sidebar.push_back(QUrl::fromLocalFile(QString::fromStdString(place)));
  if (!sidebar.isEmpty()) dialog.setSidebarUrls(sidebar + dialog.sidebarUrls());
  dialog.setLabelText(QFileDialog::Accept, display(choose));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList picked = dialog.selectedFiles();
  if (picked.isEmpty()) return std::nullopt;
  return picked.first().toStdString();
}

bool QtMainWindow::ask(std::string_view message, std::string_view accept, std::string_view reject) {
  return ask_user(this, message, accept, reject);
}

std::optional<std::string> QtMainWindow::pick_folder(std::string_view title, std::string_view choose,
                                                     const std::string& start, const std::vector<std::string>& places) {
  return pick_folder_dialog(this, title, choose, start, places);
}

// The tooltip of the row under the pointer, in the row's own rectangle: moved
// to another row, the pointer brings that row's tooltip.
bool QtMainWindow::show_tooltip(ListBox which, const QPoint& at, const QPoint& global) {
  QListView* view = list(which);
  const QModelIndex index = view->indexAt(at);
  const textops::Text text = index.isValid() ? logic_.row_tooltip(which, index.row()) : textops::Text();
  if (text.empty()) {
    tip_.reset();
    QToolTip::hideText();
    return false;
  }
  tip_ = Tip{which, at, global};
  QToolTip::showText(global, display(text), view->viewport(), view->visualRect(index));
  return true;
}

void QtMainWindow::refresh_tooltip() {
  if (tip_ && QToolTip::isVisible()) show_tooltip(tip_->list, tip_->at, tip_->global);
}

// The themed look of the check boxes is Qt's own style; nothing to switch.
bool QtMainWindow::apply_theme() { return true; }

void QtMainWindow::close_window() {
  close_confirmed_ = true;
  close();
}

void QtMainWindow::rows_changing(ListBox which, MarketLists::Change change) {
  syncing_ = true;
  models_[slot(which)]->changing(change);
}

void QtMainWindow::rows_changed(ListBox which, MarketLists::Change change) {
  models_[slot(which)]->changed(change);
  // Qt carries a selection on as it sees fit when rows go; the lists' own
  // selection is the one to show.
  show_selection(which);
  syncing_ = false;
}

void QtMainWindow::selection_set(ListBox which, std::int32_t) {
  const bool was_syncing = std::exchange(syncing_, true);
  show_selection(which);
  if (const std::int32_t row = logic_.lists().selected(which); row >= 0)
    list(which)->scrollTo(models_[slot(which)]->index(row), QAbstractItemView::EnsureVisible);
  syncing_ = was_syncing;
}

void QtMainWindow::show_selection(ListBox which) {
  QItemSelectionModel* selection = list(which)->selectionModel();
  const std::int32_t row = logic_.lists().selected(which);
  if (row < 0) {
    selection->clearSelection();
  } else {
    selection->setCurrentIndex(models_[slot(which)]->index(row), QItemSelectionModel::ClearAndSelect);
  }
}

}  // namespace app::qt
