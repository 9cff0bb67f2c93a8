// The list control's widget: draws the published list by the runtime's own geometry (header
// band, rows, tree boxes, icon cells, all in dialog units mapped with the window's font)
// and sends what the user does as raw input. It never selects, expands, resizes or scrolls
// to a row by itself: those come back in the next snapshot. A header drag moves no column
// here: the header it would land on is outlined and the move is sent on release. Only the rows on
// screen are painted, and a snapshot changing one shown row repaints that row alone.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "gui/base/dialog_units.h"
#include "runtime/ui/display/display.h"

namespace gui {

class ListView : public QAbstractScrollArea {
 public:
  // Receives the widget's input with kind, point, top line, button and modifiers filled;
  // the window and control are the receiver's to add.
  using Sender = std::function<void(rt::RawInput, QPoint global)>;

  explicit ListView(QWidget* parent);

  void SetSender(Sender sender) { send_ = std::move(sender); }
  void Apply(const rt::ListSnapshotPtr& list, const DialogUnits& units);

  // The first line drawn (the user's scrolling shows before the runtime confirms it).
  int64_t TopLine() const { return top_; }
  // A point of the viewport in the control's dialog units, horizontal scrolling included.
  QPoint ToUnits(QPoint pixels) const;
  // A rectangle in the control's dialog units on the viewport, in pixels.
  QRect ToPixels(const rt::ListRect& rect) const;
  // The pixel rectangle of the shown row `index` (0 = the top line drawn).
  QRect RowPixels(int64_t index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void ApplyBars();
  void Repaint(const rt::ListSnapshot* previous);
  void UserScrolled(int value);
  void ImmediateAction(int action);
  void Mouse(QMouseEvent* event, rt::RawInput::Kind kind);
  void FollowHeaderDrag(QPoint units);
  void SendColumnMove(QPoint units);
  void PaintHeader(QPainter& painter) const;
  void PaintRow(QPainter& painter, int64_t index, const rt::ListSnapshot::ShownRow& shown) const;
  void PaintCell(QPainter& painter, const rt::ListCellParts& parts, const rt::ListCell& cell,
                 const rt::ListColumnLook& look, bool selected) const;
  void PaintTree(QPainter& painter, const rt::ListCellParts& parts, const rt::ListRow& row) const;
  void PaintEdges(QPainter& painter, const QRect& cell, const rt::ListColumnLook& look) const;
  QColor Colour(int64_t colour, QPalette::ColorRole role) const;
  QFont CellFont(int style) const;
  QImage Icon(int icon) const;

  rt::ListSnapshotPtr list_;
  DialogUnits units_;
  int64_t top_ = 1;
  std::deque<int64_t> scrolled_;  // top lines sent and not yet seen in a snapshot
  int dx_ = 0;                    // horizontal scrolling, pixels
  bool pressed_ = false;
  std::optional<QPoint> leftPressAt_;  // dialog units, while the left button is held
  int moveTarget_ = 0;                 // the header a column would move to, 0 none
  Sender send_;
  mutable std::map<int, QImage> icons_;  // by icon number, for the current icon list
};

}  // namespace gui
