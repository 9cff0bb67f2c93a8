// The list model's side of user input: hit-testing points, and what presses, drags,
// releases and navigation keys mean.
#include <algorithm>
#include <cstdlib>

#include "runtime/ui/list/list_model.h"

namespace rt {
namespace {

// Builds a result that carries only an outcome, with row 0 and an empty hit. The immediate list
// uses it to hand a move past its queue's ends back to the program.
ListInputResult Outcome(ListOutcome outcome) {
  return {outcome, 0, {}};
}

}  // namespace

// Sync runs first so that the geometry and the line map match the latest state. The header band
// runs from the top frame down through headerHeight, and any other point inside the control goes
// to the rows.
ListHit ListModel::HitTest(int x, int y, int64_t topLine) {
  Sync();
  const ListGeometry& g = Geometry();
  // A point outside the whole control, frame included, is on nothing.
  if (!ListRect{0, 0, g.width, g.height}.Contains(x, y)) return {};
  if (y >= kListFrame && y < kListFrame + g.headerHeight) return HitHeader(g, x, y);
  return HitRows(g, x, y, topLine);
}

ListHit ListModel::HitHeader(const ListGeometry& g, int x, int y) const {
  const ListHeaderPoint point = g.HeaderAt(x, y, *looks_);
  return {0, point.column, point.grip ? ListZone::ResizeGrip : ListZone::Header};
}

// topLine is the line shown in the top row, and values below 1 count as 1. A point on the bottom
// frame, or below the last entry, hits nothing.
ListHit ListModel::HitRows(const ListGeometry& g, int x, int y, int64_t topLine) {
  const int below = y - g.RowsTop();
  if (below < 0 || y >= g.height - kListFrame) return {};
  const int index = below / g.rowHeight;
  const int64_t entry = lines_.EntryAt(std::max<int64_t>(topLine, 1) + index);
  if (entry == 0) return {};
  const int c = g.ColumnAt(x, below % g.rowHeight / g.lineHeight + 1);
  ListHit hit{entry, c, ListZone::Cells};
  // Only a tree-column cell on a row with a box, open or closed, can hit the expand box; every
  // other hit stays on the cells.
  if (c == 0 || FormatColumn(c) != treeColumn_ || lines_.Box(entry) == ListBox::None) return hit;
  // The depth is the level's magnitude plus the column's tree level offset, kept between 0 and
  // kListMaxTreeLevel, so a closed row's negative level places its box like an open row's.
  const int depth =
      std::clamp(std::abs(lines_.Level(entry)) + ColumnTreeLevelOffset(0), 0, kListMaxTreeLevel);
  // Reserving the icon cell cannot move the box, because the icon cell comes after the tree cells.
  const ListCellParts parts =
      g.CellParts(index, c, depth, true, format_.Column(treeColumn_)->hasIcon);
  if (parts.box.Contains(x, y)) hit.zone = ListZone::ExpandBox;
  return hit;
}

ListInputResult ListModel::Press(int x, int y, int64_t topLine, ListButton button,
                                 bool doubleClick) {
  // The hit is kept in press_ for the calls that follow the press.
  press_ = HitTest(x, y, topLine);
  switch (press_.zone) {
    case ListZone::None:
      return {ListOutcome::None, 0, press_};
    case ListZone::Header:
      return {ListOutcome::HeaderPressed, 0, press_};
    case ListZone::ResizeGrip:
      // Only a single left press on a grip starts a resize; a right press or a double click there
      // is reported as a plain header press.
      if (button != ListButton::Left || doubleClick) {
        return {ListOutcome::HeaderPressed, 0, press_};
      }
      // resizing_ holds the column's place in the current order, from 1. A value of 0 means no
      // resize is under way, which PointerMoved and Release test.
      resizing_ = press_.column;
      return {ListOutcome::ResizeStarted, 0, press_};
    case ListZone::ExpandBox:
    case ListZone::Cells:
      break;
  }
  return PressOnRow(press_, button, doubleClick);
}

ListInputResult ListModel::PressOnRow(const ListHit& hit, ListButton button, bool doubleClick) {
  const bool onBox = hit.zone == ListZone::ExpandBox;
  if (button == ListButton::Right) {
    // A right press selects any row, even the selected one.
    selected_ = hit.row;
    Changed();
    return {ListOutcome::NewSelection, hit.row, hit};
  }
  // A double click reports its row with no outcome, and selects the row first unless it landed on
  // the expand box.
  if (doubleClick) {
    if (!onBox && selected_ != hit.row) {
      selected_ = hit.row;
      Changed();
    }
    return {ListOutcome::None, hit.row, hit};
  }
  // A single press on a box asks the program to expand a closed row or contract an open one, and
  // leaves the selection alone.
  if (onBox) {
    const bool closed = lines_.Box(hit.row) == ListBox::Closed;
    return {closed ? ListOutcome::ExpandRequested : ListOutcome::ContractRequested, hit.row, hit};
  }
  // Pressing the row that is already selected changes nothing.
  if (selected_ == hit.row) return {ListOutcome::None, hit.row, hit};
  selected_ = hit.row;
  Changed();
  return {ListOutcome::NewSelection, hit.row, hit};
}

ListInputResult ListModel::PointerMoved(int x, int y, int64_t topLine) {
  // Without a resize, a move only reports what is under the pointer.
  if (resizing_ == 0) return {ListOutcome::None, 0, HitTest(x, y, topLine)};
  const int left = Geometry().columns[resizing_ - 1].left;
  // The width runs from the column's left edge to the pointer, with kListMinDraggedWidth as the
  // least: with left 40, x = 42 gives 2, which is raised to 4.
  SetColumnWidth(resizing_, std::max(x - left, kListMinDraggedWidth));
  return {ListOutcome::ColumnResized, 0, {0, resizing_, ListZone::ResizeGrip}};
}

ListInputResult ListModel::Release(int x, int y, int64_t topLine) {
  release_ = HitTest(x, y, topLine);
  // A release on a grip is reported as a release on the header, because only a press gives a grip
  // a meaning.
  if (release_.zone == ListZone::ResizeGrip) release_.zone = ListZone::Header;
  if (resizing_ == 0) return {ListOutcome::None, release_.row, release_};
  // The release point sets the final width before the resize ends.
  PointerMoved(x, y, topLine);
  resizing_ = 0;
  return {ListOutcome::ResizeEnded, 0, release_};
}

void ListModel::DragOver(int x, int y, int64_t topLine) {
  dragRow_ = HitTest(x, y, topLine).row;
}

void ListModel::DropAt(int x, int y, int64_t topLine) {
  DragOver(x, y, topLine);
  // A drop records the row under it as the drag's last row, and records the whole hit as the
  // release.
  release_ = HitTest(x, y, topLine);
}

// --- Keys ---------------------------------------------------------------------------

ListInputResult ListModel::MoveSelectionTo(int64_t line) {
  const int64_t target = std::clamp<int64_t>(line, 1, lines_.Lines());
  const int64_t entry = lines_.EntryAt(target);
  // The target line is scrolled into view, and Changed is called even when the selection stays the
  // same.
  ShowLine(target);
  Changed();
  if (entry == 0 || entry == selected_) return {};
  selected_ = entry;
  return {ListOutcome::NewSelection, entry, {}};
}

ListInputResult ListModel::Navigate(ListKey key) {
  Sync();
  const int64_t line = selected_ != 0 ? lines_.LineOf(selected_) : 0;
  if (immediate_) return NavigateImmediate(key, line);
  if (lines_.Lines() == 0) return {};
  // A page is the number of whole rows that fit, at least 1, so paging always moves.
  const int64_t page = std::max(Items(), 1);
  switch (key) {
    case ListKey::Up:
      return MoveSelectionTo(line == 0 ? 1 : line - 1);
    case ListKey::Down:
      return MoveSelectionTo(line + 1);
    case ListKey::PageUp:
      return MoveSelectionTo(line - page);
    case ListKey::PageDown:
      return MoveSelectionTo(line + page);
    case ListKey::Home:
      return MoveSelectionTo(1);
    case ListKey::End:
      return MoveSelectionTo(lines_.Lines());
  }
  return {};
}

// The queue holds one page of a longer file: moves stay within it, and a move past its
// ends is the program's to make.
ListInputResult ListModel::NavigateImmediate(ListKey key, int64_t line) {
  const int64_t lines = lines_.Lines();
  const int64_t page = std::max(Items(), 1);
  // With no selection the line is 0, which counts as being at the first line.
  const bool atFirst = line <= 1;
  const bool atLast = line >= lines;
  switch (key) {
    case ListKey::Up:
      return atFirst ? Outcome(ListOutcome::ScrollUp) : MoveSelectionTo(line - 1);
    case ListKey::Down:
      return atLast ? Outcome(ListOutcome::ScrollDown) : MoveSelectionTo(line + 1);
    case ListKey::PageUp:
      return atFirst ? Outcome(ListOutcome::PageUp) : MoveSelectionTo(line - page);
    case ListKey::PageDown:
      return atLast ? Outcome(ListOutcome::PageDown) : MoveSelectionTo(line + page);
    case ListKey::Home:
      // Home and End always go to the program.
      return Outcome(ListOutcome::ScrollTop);
    case ListKey::End:
      return Outcome(ListOutcome::ScrollBottom);
  }
  return {};
}

ListInputResult ListModel::ThumbDragged(int position) {
  // The thumb position is a percentage kept within 0 to 100, and the program does the scrolling it
  // asks for.
  thumb_ = std::clamp(position, 0, 100);
  Changed();
  return {ListOutcome::ScrollDrag, 0, {}};
}

ListInputResult ListModel::ScrollBar(ListScrollAction action, int thumb) {
  Sync();
  const int64_t page = std::max(Items(), 1);
  const int64_t last = MaxTop();
  // top counts from 0, one less than the line that Scrolled is given.
  int64_t top = top_;
  ListOutcome past = ListOutcome::None;
  switch (action) {
    case ListScrollAction::LineUp:
      top -= 1;
      past = ListOutcome::ScrollUp;
      break;
    case ListScrollAction::LineDown:
      top += 1;
      past = ListOutcome::ScrollDown;
      break;
    case ListScrollAction::PageUp:
      top -= page;
      past = ListOutcome::PageUp;
      break;
    case ListScrollAction::PageDown:
      top += page;
      past = ListOutcome::PageDown;
      break;
    case ListScrollAction::Top:
      top = 0;
      past = ListOutcome::ScrollTop;
      break;
    case ListScrollAction::Bottom:
      top = last;
      past = ListOutcome::ScrollBottom;
      break;
    case ListScrollAction::Thumb:
      if (immediate_) return ThumbDragged(thumb);
      // A thumb position is a share of the scroll range: with a last top of 50, a thumb of 33
      // gives 50 * 33 / 100 = 16.
      top = last * std::clamp(thumb, 0, 100) / 100;
      break;
  }
  // An immediate list's ends, and a move that cannot scroll it further, are the program's.
  const bool beyond = top < 0 || top > last || action == ListScrollAction::Top ||
                      action == ListScrollAction::Bottom;
  if (immediate_ && beyond) return Outcome(past);
  // A list that holds all its entries clamps the move and scrolls to the new top, passed as a line
  // counted from 1.
  Scrolled(std::clamp<int64_t>(top, 0, last) + 1);
  return {};
}

ListRect ListModel::CellRect(int64_t entry, int c) {
  Sync();
  // A hidden entry has no cell.
  if (!lines_.Shown(entry)) return {};
  return Geometry().CellRect(lines_.LineOf(entry) - 1 - top_, c);
}

}  // namespace rt
