/*
 * Draws a runtime list snapshot in a scroll area and reports the user's input through send_. Apply
 * takes each snapshot, reconciles the top line with scrolling the runtime has not echoed yet, sets
 * both bars and repaints everything or only changed rows. Ordinary lists scroll themselves and
 * report their top line; immediate lists leave the vertical bar to the program and send bar
 * actions instead. Mouse events go out in dialog units with top_ attached, and a left drag in the
 * header is outlined, then sent as a column move. Painting draws the clipped rows cell by cell,
 * then the header and frame.
 */
#include "gui/list/list_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "gui/base/images.h"
#include "gui/fonts/font_mapping.h"
#include "gui/keys/key_mapping.h"
#include "runtime/ui/list/list_model.h"

namespace gui {
namespace {

// Text keeps this far from its cell's aligned edge, in pixels.
constexpr int kTextPad = 2;

Qt::Alignment Aligned(rt::ListAlign align) {
  switch (align) {
    case rt::ListAlign::Right:
      return Qt::AlignRight;
    case rt::ListAlign::Center:
      return Qt::AlignHCenter;
    case rt::ListAlign::Left:
      break;
  }
  return Qt::AlignLeft;
}

// A text's place in its area: kept `indent` pixels from its aligned edge.
QRect Indented(const QRect& area, rt::ListAlign align, int indent) {
  // Centred text takes no indent, so it uses its whole area.
  switch (align) {
    case rt::ListAlign::Left:
      return area.adjusted(indent, 0, 0, 0);
    case rt::ListAlign::Right:
      return area.adjusted(0, 0, -indent, 0);
    case rt::ListAlign::Center:
      break;
  }
  return area;
}

// Compares everything drawn apart from the rows, the top line and the selection. Styles match when
// they are the same object, or when both are present with equal contents. When this holds, Apply
// repaints only the changed rows.
bool SameLook(const rt::ListSnapshot& a, const rt::ListSnapshot& b) {
  const bool sameStyles = a.styles == b.styles || (a.styles && b.styles && *a.styles == *b.styles);
  return a.geometry == b.geometry && a.icons == b.icons && sameStyles && a.looks == b.looks &&
         a.treeColumn == b.treeColumn && a.immediate == b.immediate;
}

// A scroll bar's action as the runtime names it; -1 for none.
int ScrollAction(int action) {
  using A = QAbstractSlider::SliderAction;
  using S = rt::ListScrollAction;
  // Actions with no runtime name, such as SliderNoAction, give -1, and ImmediateAction then sends
  // nothing.
  switch (action) {
    case A::SliderSingleStepSub:
      return static_cast<int>(S::LineUp);
    case A::SliderSingleStepAdd:
      return static_cast<int>(S::LineDown);
    case A::SliderPageStepSub:
      return static_cast<int>(S::PageUp);
    case A::SliderPageStepAdd:
      return static_cast<int>(S::PageDown);
    case A::SliderToMinimum:
      return static_cast<int>(S::Top);
    case A::SliderToMaximum:
      return static_cast<int>(S::Bottom);
    case A::SliderMove:
      return static_cast<int>(S::Thumb);
    default:
      return -1;
  }
}

}  // namespace

ListView::ListView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);  // the runtime's geometry includes the border
  setFocusPolicy(Qt::StrongFocus);
  // The viewport does not fill itself; paintEvent fills the exposed area with the Base colour.
  viewport()->setAutoFillBackground(false);
  // Both vertical signals are connected. UserScrolled acts only on ordinary lists and
  // ImmediateAction only on immediate ones, so each mode answers to one of them.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { UserScrolled(value); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { ImmediateAction(action); });
  // Horizontal scrolling stays inside the view: it shifts drawing and mouse points by dx_ and is
  // never sent to the runtime.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    dx_ = value;
    viewport()->update();
  });
}

void ListView::Apply(const rt::ListSnapshotPtr& list, const DialogUnits& units) {
  // A null snapshot leaves the view as it was.
  if (!list) return;
  const rt::ListSnapshotPtr previous = std::exchange(list_, list);
  const int64_t oldTop = top_;
  // Only the pixels-per-unit ratios matter here; a change rescales every rectangle and forces a
  // whole repaint.
  const bool unitsChanged =
      units.Metrics().pixelsPerDialogUnitX != units_.Metrics().pixelsPerDialogUnitX ||
      units.Metrics().pixelsPerDialogUnitY != units_.Metrics().pixelsPerDialogUnitY;
  units_ = units;
  // Cached icons are dropped when the icons differ, because icon numbers are resolved through
  // them.
  if (previous && previous->icons != list->icons) icons_.clear();
  // Snapshots lag behind the user's scrolling: a top line passed on the way is no reason
  // to jump back.
  auto seen = std::find(scrolled_.begin(), scrolled_.end(), list->topLine);
  if (seen != scrolled_.end()) {
    scrolled_.erase(scrolled_.begin(), seen + 1);
  } else {
    scrolled_.clear();
  }
  if (scrolled_.empty()) top_ = list->topLine;
  ApplyBars();
  // A moved top line shifts every row, so Repaint can compare row by row only when the top and the
  // look are unchanged.
  const bool whole = !previous || unitsChanged || oldTop != top_ || !SameLook(*previous, *list);
  Repaint(whole ? nullptr : previous.get());
}

void ListView::ApplyBars() {
  const rt::ListGeometry& g = list_->geometry;
  QScrollBar* bar = verticalScrollBar();
  // Signals are blocked so that setting the range and value here is not taken for the user
  // scrolling and sent back.
  const QSignalBlocker block(bar);
  // An immediate list's bar is a 0 to 100 scale with pages of 10, and the thumb sits where the
  // program puts it.
  if (list_->immediate) {
    bar->setRange(0, 100);
    bar->setPageStep(10);
    bar->setValue(list_->thumb);
  } else {
    // top_ counts from 1 and the bar from 0. For example, 50 lines with 10 per page give a range
    // of 0 to 40, and a top_ of 11 sits at 10. A page of 0 items counts as 1, and huge counts are
    // capped to int.
    const int64_t last = std::max<int64_t>(0, list_->lines - std::max(g.items, 1));
    bar->setRange(0, static_cast<int>(std::min<int64_t>(last, INT32_MAX)));
    bar->setPageStep(std::max(g.items, 1));
    bar->setValue(static_cast<int>(std::clamp<int64_t>(top_ - 1, 0, bar->maximum())));
  }
  int right = 0;
  for (const rt::ListColumnPlace& place : g.columns)
    right = std::max(right, place.left + place.width);
  QScrollBar* across = horizontalScrollBar();
  const QSignalBlocker blockAcross(across);
  // The horizontal range is how far the rightmost column edge plus the frame, in pixels, reaches
  // past the viewport width; with no overflow the range is 0.
  const int overflow = units_.ToPixelsX(right + rt::kListFrame) - viewport()->width();
  across->setRange(0, std::max(0, overflow));
  across->setPageStep(std::max(1, viewport()->width()));
  // Read back because setRange may clamp the value, and the blocked signal cannot update dx_.
  dx_ = across->value();
}

// Only the shown rows whose content or selection changed are repainted.
void ListView::Repaint(const rt::ListSnapshot* previous) {
  if (!previous) {
    viewport()->update();
    return;
  }
  // top_ is the same for both snapshots here (Apply repaints everything otherwise), so index k is
  // the same line in each. The walk stops below the viewport or when neither snapshot has a row.
  for (int64_t index = 0; RowPixels(index).top() < viewport()->height(); ++index) {
    const rt::ListSnapshot::ShownRow now = list_->Row(top_ + index);
    const rt::ListSnapshot::ShownRow before = previous->Row(top_ + index);
    if (!now.row && !before.row) break;
    const bool sameRow =
        now.entry == before.entry &&
        (now.row == before.row || (now.row && before.row && *now.row == *before.row));
    // A row is repainted when it became or stopped being the selected entry, even if its contents
    // match.
    const bool selection = (now.entry == list_->selected) != (before.entry == previous->selected);
    if (!sameRow || selection) viewport()->update(RowPixels(index));
  }
}

void ListView::UserScrolled(int value) {
  if (!list_ || list_->immediate || !send_) return;
  // Bar values start at 0 and lines at 1. The new top is recorded in scrolled_ and drawn at once,
  // before the runtime's snapshot catches up.
  top_ = value + 1;
  scrolled_.push_back(top_);
  viewport()->update();
  rt::RawInput input;
  input.kind = rt::RawInput::Kind::ListScrolled;
  input.topLine = top_;
  send_(input, QPoint());
}

// An immediate list's bar belongs to the program: the user's action is sent and the thumb
// stays where the program put it, except while the user drags it.
void ListView::ImmediateAction(int action) {
  if (!list_ || !list_->immediate || !send_) return;
  const int runtimeAction = ScrollAction(action);
  if (runtimeAction < 0) return;
  QScrollBar* bar = verticalScrollBar();
  rt::RawInput input;
  input.kind = rt::RawInput::Kind::ListScrollBar;
  input.value = runtimeAction;
  // x carries the slider position that Qt has already moved for this action, which is what a thumb
  // drag reports.
  input.x = bar->sliderPosition();
  input.topLine = top_;
  send_(input, QPoint());
  // Every action except a drag puts the slider back on the program's thumb at once; a later
  // snapshot moves it through ApplyBars.
  if (action != QAbstractSlider::SliderMove) bar->setSliderPosition(list_->thumb);
}

void ListView::scrollContentsBy(int, int) {
  // Drawing follows top_ and dx_, which the bars' signals set.
}

QPoint ListView::ToUnits(QPoint pixels) const {
  // dx_ is added so units are in list coordinates whatever the horizontal scroll; y needs no
  // offset because vertical scrolling changes top_, not pixels.
  return {units_.FromPixelsX(pixels.x() + dx_), units_.FromPixelsY(pixels.y())};
}

QRect ListView::ToPixels(const rt::ListRect& rect) const {
  // Both edges are converted first and then subtracted, so neighbouring rectangles share their
  // rounded edges with no gaps or overlaps.
  const int left = units_.ToPixelsX(rect.x) - dx_;
  const int top = units_.ToPixelsY(rect.y);
  const int right = units_.ToPixelsX(rect.x + rect.width) - dx_;
  const int bottom = units_.ToPixelsY(rect.y + rect.height);
  return QRect(left, top, right - left, bottom - top);
}

QRect ListView::RowPixels(int64_t index) const {
  if (!list_) return {};
  const QRect row = ToPixels(list_->geometry.RowRect(index));
  // Rows span the whole viewport width, ignoring the horizontal offset, so repaint rectangles
  // cover the full line.
  return QRect(0, row.top(), viewport()->width(), row.height());
}

void ListView::Mouse(QMouseEvent* event, rt::RawInput::Kind kind) {
  if (!send_) return;
  const QPoint point = ToUnits(event->position().toPoint());
  rt::RawInput input;
  input.kind = kind;
  input.x = point.x();
  input.y = point.y();
  input.topLine = top_;
  // During a move Qt reports no button, which also comes out as 1.
  input.button = MouseButtonCode(event->button());
  input.key = ModifierBits(event->modifiers());
  send_(input, event->globalPosition().toPoint());
  event->accept();
}

void ListView::mousePressEvent(QMouseEvent* event) {
  // Any button marks a press so that moves are sent; only a left press records where a header drag
  // starts.
  pressed_ = true;
  leftPressAt_.reset();
  if (event->button() == Qt::LeftButton) leftPressAt_ = ToUnits(event->position().toPoint());
  Mouse(event, rt::RawInput::Kind::Press);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
  pressed_ = true;
  // A double click lets moves be sent but never starts a header drag.
  leftPressAt_.reset();
  Mouse(event, rt::RawInput::Kind::DoubleClick);
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
  // Any release ends the press, even while another button is still held.
  pressed_ = false;
  Mouse(event, rt::RawInput::Kind::Release);
  // Release is sent before any column move it completes. Then the drag start is cleared, and
  // FollowHeaderDrag, finding no start, removes the outline.
  if (event->button() == Qt::LeftButton) SendColumnMove(ToUnits(event->position().toPoint()));
  leftPressAt_.reset();
  FollowHeaderDrag(QPoint());
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
  // Moves matter to the runtime only while a button is held (drags, column resizing).
  if (!pressed_) return;
  Mouse(event, rt::RawInput::Kind::Move);
  FollowHeaderDrag(ToUnits(event->position().toPoint()));
}

// Provisional feedback only: the outlined header is where the column would go.
void ListView::FollowHeaderDrag(QPoint units) {
  // A target of 0 means none; the viewport is repainted only when the target changes.
  int target = 0;
  if (list_ && leftPressAt_) {
    const std::optional<rt::ListColumnMove> move =
        list_->HeaderDragMove(leftPressAt_->x(), leftPressAt_->y(), units.x(), units.y());
    if (move) target = move->to;
  }
  if (target == moveTarget_) return;
  moveTarget_ = target;
  viewport()->update();
}

void ListView::SendColumnMove(QPoint units) {
  if (!list_ || !leftPressAt_ || !send_) return;
  const std::optional<rt::ListColumnMove> move =
      list_->HeaderDragMove(leftPressAt_->x(), leftPressAt_->y(), units.x(), units.y());
  if (!move) return;
  rt::RawInput input;
  input.kind = rt::RawInput::Kind::ColumnMoved;
  // The column moved travels in value and its new place in x.
  input.value = move->from;
  input.x = move->to;
  input.topLine = top_;
  send_(input, QPoint());
}

void ListView::wheelEvent(QWheelEvent* event) {
  // An ordinary list scrolls its own bar, whose valueChanged reaches UserScrolled.
  if (!list_ || !list_->immediate) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // One notch is 120 eighths of a degree, and integer division drops the rest. A high-resolution
  // delta of 60 sends nothing, while -240 sends two LineDown actions.
  const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
  const auto action =
      notches > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
  for (int n = 0; n < std::abs(notches); ++n)
    ImmediateAction(action);
  event->accept();
}

QColor ListView::Colour(int64_t colour, QPalette::ColorRole role) const {
  // The default colour follows the palette role the caller gives.
  if (colour == rt::kListDefaultColor) return palette().color(role);
  if (colour >= rt::kListSystemColorBase) {
    // Two system offsets have palette entries of their own; any other takes the role's colour.
    switch (colour - rt::kListSystemColorBase) {
      case 0x03:
        return palette().color(QPalette::PlaceholderText);
      case 0x11:
        return palette().color(QPalette::Disabled, QPalette::Text);
      default:
        return palette().color(role);
    }
  }
  // Otherwise the low byte is red, the next green and the next blue: 0x0000FF is pure red and
  // 0xFF0000 pure blue.
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

QFont ListView::CellFont(int style) const {
  const rt::ListStyle* s = list_->Style(style);
  // A style number the snapshot does not know draws in the widget's own font.
  if (!s) return font();
  const rt::FontResource resource{s->typeface, s->pointSize, s->weight};
  QFont mapped = MappedFont(resource, font());
  // A style with no weight keeps the widget font's weight instead of the Normal that MappedFont
  // would set.
  if ((s->weight & rt::kListWeightMask) == 0) mapped.setWeight(font().weight());
  return mapped;
}

QImage ListView::Icon(int icon) const {
  // Images are cached per icon number, null ones included, so a missing or unnamed icon is looked
  // up only once until Apply clears the cache.
  auto found = icons_.find(icon);
  if (found != icons_.end()) return found->second;
  const std::string name = list_->IconName(icon);
  const QImage image = name.empty() ? QImage() : ImageOf(ResolvedImage(name));
  return icons_.emplace(icon, image).first->second;
}

void ListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), palette().color(QPalette::Base));
  if (!list_) return;
  const rt::ListGeometry& g = list_->geometry;
  // The rows' area runs from the first row's top to the bottom frame; clipping to it keeps partial
  // rows off the header and the border.
  const QRect rows = ToPixels({0, g.RowsTop(), g.width, g.height - g.RowsTop() - rt::kListFrame});
  painter.save();
  painter.setClipRect(QRect(0, rows.top(), viewport()->width(), rows.height()));
  for (int64_t index = 0;; ++index) {
    const QRect row = RowPixels(index);
    // Rows are drawn until they pass the area or the snapshot has no more; rows outside the
    // exposed rectangle are skipped.
    if (row.top() >= rows.bottom()) break;
    const rt::ListSnapshot::ShownRow shown = list_->Row(top_ + index);
    if (!shown.row) break;
    if (row.intersects(event->rect())) PaintRow(painter, index, shown);
  }
  painter.restore();
  // The header and frame come after the clip is restored, so they draw over the edges of the rows.
  PaintHeader(painter);
  painter.setPen(palette().color(QPalette::Mid));
  painter.setBrush(Qt::NoBrush);
  // The frame spans the list's whole width and height, pulled in one pixel so the pen stays
  // inside, and moves with the horizontal scroll.
  painter.drawRect(QRect(0, 0, units_.ToPixelsX(g.width), units_.ToPixelsY(g.height))
                       .adjusted(0, 0, -1, -1)
                       .translated(-dx_, 0));
}

void ListView::PaintHeader(QPainter& painter) const {
  const rt::ListGeometry& g = list_->geometry;
  if (g.headerHeight == 0) return;
  const QRect band = ToPixels({0, rt::kListFrame, g.width, g.headerHeight});
  // The band fills the viewport width, so a scrolled header leaves no gap at its right.
  painter.fillRect(QRect(0, band.top(), viewport()->width(), band.height()),
                   palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(0, band.bottom(), viewport()->width(), band.bottom());
  for (const rt::ListHeaderCell& cell : g.header) {
    const QRect r = ToPixels(cell.rect);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    const QRect text = Indented(r, cell.align, units_.ToPixelsX(cell.indent) + kTextPad);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.save();
    // Each caption is clipped to its own cell, so long text does not spill into the next one.
    painter.setClipRect(r);
    painter.drawText(text, Aligned(cell.align) | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(cell.text));
    painter.restore();
  }
  // While a drag is under way, the column the move would reach gets a 2-pixel highlight outline.
  if (moveTarget_ == 0) return;
  for (const rt::ListHeaderCell& cell : g.header) {
    if (cell.column != moveTarget_) continue;
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ToPixels(cell.rect).adjusted(1, 1, -1, -1));
  }
}

void ListView::PaintRow(QPainter& painter, int64_t index,
                        const rt::ListSnapshot::ShownRow& shown) const {
  const rt::ListGeometry& g = list_->geometry;
  const bool selected = shown.entry == list_->selected;
  // Columns go in display order; place.column names the data column, counted from 1, whose cell is
  // at column - 1.
  for (std::size_t c = 0; c < g.columns.size(); ++c) {
    const rt::ListColumnPlace& place = g.columns[c];
    const auto cellIndex = static_cast<std::size_t>(place.column - 1);
    // Hidden columns and rows with fewer cells are skipped; a column number of 0 wraps to a huge
    // unsigned index and is skipped by the same check.
    if (place.width == 0 || cellIndex >= shown.row->cells.size()) continue;
    const rt::ListColumnLook& look = list_->Look(place.column);
    const bool tree = place.column == list_->treeColumn;
    const rt::ListCellParts parts =
        g.CellParts(index, static_cast<int>(c) + 1, shown.row->depth, tree, look.hasIcon);
    painter.save();
    // The clip intersects the rows' clip set in paintEvent.
    painter.setClipRect(ToPixels(parts.cell), Qt::IntersectClip);
    PaintCell(painter, parts, shown.row->cells[cellIndex], look, selected);
    // Tree lines and the expand box go over the cell's background and text, and the edges are
    // drawn last, over both.
    if (tree) PaintTree(painter, parts, *shown.row);
    PaintEdges(painter, ToPixels(parts.cell), look);
    painter.restore();
  }
}

void ListView::PaintCell(QPainter& painter, const rt::ListCellParts& parts,
                         const rt::ListCell& cell, const rt::ListColumnLook& look,
                         bool selected) const {
  painter.fillRect(ToPixels(parts.cell),
                   Colour(cell.colors[selected ? rt::kListSelectedBackground : rt::kListBackground],
                          selected ? QPalette::Highlight : QPalette::Base));
  if (cell.icon != 0) {
    const QImage icon = Icon(cell.icon);
    const QRect place = ToPixels(parts.icon);
    // The icon is drawn as a square of the smaller side, centred across its place and at its top.
    const int side = std::min(place.width(), place.height());
    if (!icon.isNull() && side > 0) {
      painter.drawImage(QRect(place.x() + (place.width() - side) / 2, place.y(), side, side), icon);
    }
  }
  const QRect text = ToPixels(parts.text);
  const int indent = units_.ToPixelsX(look.indent) + kTextPad;
  // Text sits in one line height at the top of its part and is centred vertically within that line
  // only.
  const QRect line(text.x(), text.y(), text.width(), units_.ToPixelsY(list_->geometry.lineHeight));
  painter.setFont(CellFont(cell.style));
  painter.setPen(Colour(cell.colors[selected ? rt::kListSelectedText : rt::kListText],
                        selected ? QPalette::HighlightedText : QPalette::Text));
  painter.drawText(Indented(line, look.align, indent),
                   Aligned(look.align) | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromUtf8(cell.text.data(), static_cast<qsizetype>(cell.text.size())));
}

// The lines through each tree cell's centre, then the row's expand box over them.
void ListView::PaintTree(QPainter& painter, const rt::ListCellParts& parts,
                         const rt::ListRow& row) const {
  const QRect cell = ToPixels(parts.cell);
  // The middle is the centre of the cell's first line, where across-lines are drawn.
  const int middle = ToPixels({0, parts.cell.y, 1, list_->geometry.lineHeight}).center().y();
  painter.setPen(palette().color(QPalette::Mid));
  for (std::size_t k = 0; k < row.treeLines.size(); ++k) {
    // Each depth level k has its own strip, kListTreeIndent units wide, counted from the cell's
    // left.
    const int left = parts.cell.x + static_cast<int>(k) * rt::kListTreeIndent;
    const QRect tree = ToPixels({left, parts.cell.y, rt::kListTreeIndent, parts.cell.height});
    const int centre = tree.center().x();
    const uint8_t lines = row.treeLines[k];
    if (lines & rt::kListLineUp) painter.drawLine(centre, cell.top(), centre, middle);
    if (lines & rt::kListLineDown) painter.drawLine(centre, middle, centre, cell.bottom());
    if (lines & rt::kListLineRight) painter.drawLine(centre, middle, tree.right(), middle);
  }
  if (row.box == rt::ListBox::None) return;
  // The box is shrunk by one pixel so the outline drawn with a 1-pixel pen stays inside it.
  const QRect box = ToPixels(parts.box).adjusted(0, 0, -1, -1);
  painter.setPen(palette().color(QPalette::Dark));
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawRect(box);
  const QPoint mid = box.center();
  // The sign's arms stop 2 pixels inside each side and are at least 1 pixel long. The minus is
  // always drawn, and the vertical arm only for Closed, which makes a plus.
  const int arm = std::max(1, box.width() / 2 - 2);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawLine(mid.x() - arm, mid.y(), mid.x() + arm, mid.y());
  if (row.box == rt::ListBox::Closed)
    painter.drawLine(mid.x(), mid.y() - arm, mid.x(), mid.y() + arm);
}

// The column's border "|" on its right edge and its line "_" under the cell.
void ListView::PaintEdges(QPainter& painter, const QRect& cell,
                          const rt::ListColumnLook& look) const {
  painter.setPen(palette().color(QPalette::Mid));
  if (look.rightBorder) painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
  if (look.underline) painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
}

}  // namespace gui
