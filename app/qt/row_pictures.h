// The rows of the Qt lists, painted from pictures kept of them: RowDelegate
// draws a row once and copies its picture wherever the row shows again, and
// RowsView draws ahead, while idle, the rows a move brings into view.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>

namespace app::qt {

// Paints a row as the list shows it: clipped at the list's right edge, which
// the run of 100 spaces before a market's code always lies beyond. Laying out
// only the text before that run draws the same pixels (the row's size and its
// selection stay those of the whole text) at a fraction of the cost. The size
// of a row, which the list asks for again after every move, and the width of
// the run are kept for as long as what they depend on stays the same, and so
// is the picture of each row drawn: a move shifts the rows of a list by one,
// and copying their pictures redraws them without laying out their text again.
class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Draws the picture of a row before the list shows it, so that showing it
  // costs a copy: at the size of the rows drawn last, which all rows share.
  void prepare(const QStyleOptionViewItem& option, const QModelIndex& index) const;

#ifdef TARNWICK_TEST_SEAMS
  // How many rows paint has drawn through the style, straight or into a new
  // picture, and how many it has copied from a picture drawn before.
  struct Painted {
    int drawn = 0;
    int copied = 0;
  };
  [[nodiscard]] Painted painted() const { return painted_; }
#endif

 private:
  struct SizeKey {
    QString text;
    QFont font;
    const QStyle* style;
    Qt::LayoutDirection direction;
    QStyleOptionViewItem::ViewItemFeatures features;
    QSize decoration;
    bool operator==(const SizeKey&) const = default;
  };

  // Everything a row's picture is drawn from.
  struct PictureKey {
    QString text;
    QSize size;
    QStyle::State state;
    QStyleOptionViewItem::ViewItemFeatures features;
    QFont font;
    QPalette palette;
    QPalette::ColorGroup group;  // not part of a palette's equality
    Qt::LayoutDirection direction;
    QSize decoration;
    Qt::Alignment alignment;
    Qt::TextElideMode elide;
    QBrush background;
    Qt::CheckState check;
    qint64 icon;
    QStyleOptionViewItem::ViewItemPosition position;
    const QStyle* style;
    const QWidget* widget;
    QColor ground;
    bool operator==(const PictureKey& other) const;
  };
  struct PictureHash {
    std::size_t operator()(const PictureKey& key) const;
  };

  QStyleOptionViewItem shown_option(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  const QPixmap* picture_of(const QStyleOptionViewItem& shown, bool& drew) const;
  int gap_width(const QFontMetrics& metrics) const;

  // Enough for every row both lists show, in each of the states they take.
  static constexpr std::size_t kPictures = 256;
  mutable std::unordered_map<PictureKey, QPixmap, PictureHash> pictures_;
  mutable QSize painted_size_;
#ifdef TARNWICK_TEST_SEAMS
  void count_painted(bool copied) const { ++(copied ? painted_.copied : painted_.drawn); }
  mutable Painted painted_;
#else
  static void count_painted(bool) {}
#endif
  mutable std::optional<std::pair<SizeKey, QSize>> size_;
  mutable std::optional<std::pair<QFontMetrics, int>> gap_;
};

// A list that, once idle after drawing, has the pictures of the rows a move
// brings into view or changes drawn ahead, as it draws a row that is neither
// current nor under the mouse: a moved row lands at the end of the other list,
// which then shows its end, and takes the selection from the row that had it.
class RowsView : public QListView {
 public:
  using QListView::QListView;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void prepare_last_rows();

  bool preparing_ = false;
};

}  // namespace app::qt
