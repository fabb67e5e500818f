#include "app/qt/qt_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "textops/codepage.h"

namespace app::qt {
namespace {

using hostcfg::CheckBox;
using hostcfg::ListBox;

// Each row keeps the exact bytes it was given here; the visible text is only
// their code page 936 decoding.
constexpr int kBytesRole = Qt::UserRole;

QString display(std::string_view cp936) { return QString::fromStdString(textops::cp936_to_utf8_for_display(cp936)); }

std::size_t slot(ListBox list) { return list == ListBox::列表框1 ? 0 : 1; }
std::size_t slot(CheckBox box) { return box == CheckBox::选择框1 ? 0 : 1; }

// The busy cursor for as long as a handler runs: a purge of a large data
// folder can take seconds, and the window takes no input meanwhile.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The themed look of the check boxes is Qt's own style; nothing to switch.
bool apply_theme() { return true; }

}  // namespace

QtMainWindow::QtMainWindow(textops::Text program_directory)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      logic_(*this, std::move(program_directory), apply_theme) {
  setObjectName("窗口");
  setWindowTitle(QString::fromUtf8(kCaption.data(), static_cast<int>(kCaption.size())));
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  // Until the frame is known the window is its client area; fit_outer_size
  // takes the frame off once the platform reports it.
  setFixedSize(kOuterWidth, kOuterHeight);
  build_controls();

  // Esc without Ctrl, Shift or Alt closes; a shortcut matches its modifiers
  // exactly, so Ctrl+Esc and the others do nothing.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

QtMainWindow::~QtMainWindow() = default;

void QtMainWindow::build_controls() {
  std::vector<std::pair<int, QWidget*>> tab_chain;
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
        connect(box, &QCheckBox::clicked, this, [this, which] { logic_.on_check_box_clicked(which); });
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
        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSortingEnabled(false);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setTextElideMode(Qt::ElideNone);  // clipped at the edge, as the rows' codes stay out of sight
        list->setWordWrap(false);
        // Every row is one line of the same font: laying out the first row
        // sizes them all, instead of shaping the text of every row at start.
        list->setUniformItemSizes(true);
        list->setFrameShape(QFrame::StyledPanel);
        list->setFrameShadow(QFrame::Sunken);
        const ListBox which = *control.list;
        connect(list, &QListWidget::itemDoubleClicked, this, [this, which] {
          BusyCursor busy;
          logic_.on_list_double_clicked(which);
        });
        lists_[slot(which)] = list;
        widget = list;
        break;
      }
    }
    widget->setObjectName(QString::fromUtf8(control.name.data(), static_cast<int>(control.name.size())));
    widget->setGeometry(control.left, control.top, control.width, control.height);
    widget->setFocusPolicy(control.tab_position >= 0 ? Qt::StrongFocus : Qt::NoFocus);
    if (control.tab_position >= 0) tab_chain.emplace_back(control.tab_position, widget);
  }
  std::sort(tab_chain.begin(), tab_chain.end());
  for (std::size_t i = 1; i < tab_chain.size(); ++i) setTabOrder(tab_chain[i - 1].second, tab_chain[i].second);
}

void QtMainWindow::fill() { logic_.fill_main_window(); }

void QtMainWindow::show_centred() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + centred(area.width(), kOuterWidth), area.y() + centred(area.height(), kOuterHeight));
  }
  show();
  activateWindow();
  raise();
  if (auto* first =
          findChild<QWidget*>(QString::fromUtf8(kInitialFocus.data(), static_cast<int>(kInitialFocus.size()))))
    first->setFocus(Qt::ActiveWindowFocusReason);
}

// The window manager reports its frame only some time after the window is
// mapped; the first event after that takes the frame into account.
bool QtMainWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      fit_outer_size();
      break;
    default:
      break;
  }
  return handled;
}

// Under a window manager the frame takes its part of the 448 x 254: shrink the
// client area by the frame the platform reports and keep the frame centred.
void QtMainWindow::fit_outer_size() {
  if (fitted_ || !windowHandle()) return;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  fitted_ = true;
  setFixedSize(kOuterWidth - frame.left() - frame.right(), kOuterHeight - frame.top() - frame.bottom());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + centred(area.width(), kOuterWidth), area.y() + centred(area.height(), kOuterHeight));
  }
}

QListWidget* QtMainWindow::list(ListBox which) const { return lists_[slot(which)]; }
QCheckBox* QtMainWindow::check_box(CheckBox which) const { return check_boxes_[slot(which)]; }

textops::Text QtMainWindow::list_item_text(ListBox which, std::int32_t index) {
  const QListWidgetItem* row = index >= 0 ? list(which)->item(index) : nullptr;
  if (!row) return {};
  return row->data(kBytesRole).toByteArray().toStdString();
}

std::int32_t QtMainWindow::list_add_item(ListBox which, std::string_view text) {
  auto* row = new QListWidgetItem(display(text));
  row->setData(kBytesRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  list(which)->addItem(row);
  return list(which)->count() - 1;
}

bool QtMainWindow::list_remove_item(ListBox which, std::int32_t index) {
  if (index < 0 || index >= list(which)->count()) return false;
  const bool was_selected = selected_index(which) == index;
  delete list(which)->takeItem(index);
  // Qt may carry the selection on to the row that moved up; the removed
  // row was the selection, so none is selected now.
  if (was_selected) list(which)->clearSelection();
  return true;
}

void QtMainWindow::list_clear(ListBox which) { list(which)->clear(); }

std::int32_t QtMainWindow::selected_index(ListBox which) {
  const QModelIndexList selected = list(which)->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

bool QtMainWindow::is_checked(CheckBox which) { return check_box(which)->isChecked(); }

void QtMainWindow::set_checked(CheckBox which, bool checked) { check_box(which)->setChecked(checked); }

void QtMainWindow::set_caption(std::string_view caption) { setWindowTitle(display(caption)); }

}  // namespace app::qt
