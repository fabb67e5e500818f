#include "app/qt/row_pictures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "hostcfg/market_document.h"

namespace app::qt {

namespace {

const QString& gap_text() {
  static const QString gap(hostcfg::kItemGap, QLatin1Char(' '));
  return gap;
}

QStyle* style_of(const QStyleOptionViewItem& option) {
  return option.widget ? option.widget->style() : QApplication::style();
}

// A row's picture, drawn once on the list's own background, is the same
// wherever it is copied to, as long as nothing it is drawn from depends on
// where it lies: plain colours (no gradient or pattern anchored to the
// window), no focus frame (some styles draw it dotted from the window's
// origin), and one copy per device pixel (copies_exactly).
std::optional<QColor> ground_of(const QStyleOptionViewItem& option) {
  const auto* list = qobject_cast<const QAbstractItemView*>(option.widget);
  if (!list || option.state.testFlag(QStyle::State_HasFocus) || list->devicePixelRatio() != 1.0) return std::nullopt;
  const QWidget* viewport = list->viewport();
  if (!viewport->autoFillBackground()) return std::nullopt;
  const QBrush ground = viewport->palette().brush(viewport->backgroundRole());
  for (const QBrush& brush : {ground, option.backgroundBrush, option.palette.brush(QPalette::Highlight),
                              option.palette.brush(QPalette::Base), option.palette.brush(QPalette::AlternateBase)})
    if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush) return std::nullopt;
  if (ground.style() != Qt::SolidPattern || ground.color().alpha() != 255) return std::nullopt;
  return ground.color();
}

// No scaling, a whole-pixel offset, nothing blended differently.
bool copies_exactly(const QPainter* painter) {
  const QTransform& transform = painter->deviceTransform();
  return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
         transform.dy() == std::floor(transform.dy()) && painter->device()->devicePixelRatio() == 1.0 &&
         painter->opacity() == 1.0 && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
}

}  // namespace

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QStyleOptionViewItem shown = shown_option(option, index);
  painted_size_ = shown.rect.size();
  bool drew = false;
  const QPixmap* picture = copies_exactly(painter) ? picture_of(shown, drew) : nullptr;
  if (picture)
    painter->drawPixmap(shown.rect.topLeft(), *picture);
  else
    style_of(shown)->drawControl(QStyle::CE_ItemViewItem, &shown, painter, shown.widget);
  count_painted(picture && !drew);
}

void RowDelegate::prepare(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (painted_size_.isEmpty()) return;
  QStyleOptionViewItem sized(option);
  sized.rect = QRect(QPoint(0, 0), painted_size_);
  bool drew = false;
  picture_of(shown_option(sized, index), drew);
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem hinted(option);
  initStyleOption(&hinted, index);
  const QStyle* style = style_of(hinted);
  const SizeKey key{hinted.text, hinted.font, style, hinted.direction, hinted.features, hinted.decorationSize};
  if (!size_ || !(size_->first == key))
    size_.emplace(key, style->sizeFromContents(QStyle::CT_ItemViewItem, &hinted, QSize(), hinted.widget));
  return size_->second;
}

QStyleOptionViewItem RowDelegate::shown_option(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem shown(option);
  initStyleOption(&shown, index);
  const qsizetype gap = shown.text.indexOf(gap_text());
  if (gap >= 0 && gap_width(shown.fontMetrics) >= shown.rect.width()) shown.text.truncate(gap);
  return shown;
}

// The row's picture, drawn now (`drew`) if it is not kept yet; none for a row
// whose picture would not look the same wherever it is copied to.
const QPixmap* RowDelegate::picture_of(const QStyleOptionViewItem& shown, bool& drew) const {
  const std::optional<QColor> ground = ground_of(shown);
  if (!ground) return nullptr;
  const QStyle* style = style_of(shown);
  PictureKey key{shown.text,
                 shown.rect.size(),
                 shown.state,
                 shown.features,
                 shown.font,
                 shown.palette,
                 shown.palette.currentColorGroup(),
                 shown.direction,
                 shown.decorationSize,
                 shown.displayAlignment,
                 shown.textElideMode,
                 shown.backgroundBrush,
                 shown.checkState,
                 shown.icon.cacheKey(),
                 shown.viewItemPosition,
                 style,
                 shown.widget,
                 *ground};
  auto found = pictures_.find(key);
  if (found == pictures_.end()) {
    if (pictures_.size() >= kPictures) pictures_.clear();
    QPixmap picture(shown.rect.size());
    picture.fill(*ground);
    QPainter on(&picture);
    QStyleOptionViewItem placed(shown);
    placed.rect.moveTo(0, 0);
    style->drawControl(QStyle::CE_ItemViewItem, &placed, &on, placed.widget);
    on.end();
    found = pictures_.emplace(std::move(key), std::move(picture)).first;
    drew = true;
  }
  return &found->second;
}

// Metrics compare equal only when they are copies of one another, which the
// kept copy guarantees to stay meaningful.
int RowDelegate::gap_width(const QFontMetrics& metrics) const {
  if (!gap_ || !(gap_->first == metrics)) gap_.emplace(metrics, metrics.horizontalAdvance(gap_text()));
  return gap_->second;
}

bool RowDelegate::PictureKey::operator==(const PictureKey& other) const {
  return text == other.text && size == other.size && state == other.state && features == other.features &&
         font == other.font && palette == other.palette && palette.resolveMask() == other.palette.resolveMask() &&
         group == other.group && direction == other.direction && decoration == other.decoration &&
         alignment == other.alignment && elide == other.elide && background == other.background &&
         check == other.check && icon == other.icon && position == other.position && style == other.style &&
         widget == other.widget && ground == other.ground;
}

std::size_t RowDelegate::PictureHash::operator()(const PictureKey& key) const {
  return qHashMulti(0, key.text, key.size.width(), key.size.height(), key.state.toInt(), key.features.toInt());
}

void RowsView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (preparing_) return;
  preparing_ = true;
  QTimer::singleShot(0, this, [this] {
    preparing_ = false;
    prepare_last_rows();
  });
}

void RowsView::prepare_last_rows() {
  const auto* delegate = dynamic_cast<const RowDelegate*>(itemDelegate());
  const int count = model()->rowCount();
  if (!delegate || count == 0 || !isVisible()) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QStyle::State state = option.state & ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
  const int height = visualRect(model()->index(0, 0)).height();  // every row's
  if (height <= 0) return;
  const int shown = viewport()->height() / height + 1;
  const auto prepare = [&](const QModelIndex& index, bool selected) {
    if (!index.isValid()) return;
    option.state = state;
    if (selected) option.state |= QStyle::State_Selected;
    if (option.state.testFlag(QStyle::State_Enabled)) option.palette.setCurrentColorGroup(QPalette::Normal);
    delegate->prepare(option, index);
  };
  const auto prepare_row = [&](int row) {
    const QModelIndex index = model()->index(row, 0);
    prepare(index, index.isValid() && selectionModel()->isSelected(index));
  };
  for (int row = std::max(0, count - shown); row < count; ++row) prepare_row(row);
  // And the row below the last one shown, which comes into view when a row
  // above it moves to the other list.
  if (const QModelIndex last_shown = indexAt(QPoint(0, viewport()->height() - 1)); last_shown.isValid())
    prepare_row(last_shown.row() + 1);
  // And the selected row as it shows once it is not: a row moved into this
  // list takes the selection.
  for (const QModelIndex& selected : selectionModel()->selectedIndexes()) prepare(selected, false);
}

}  // namespace app::qt
