// The driver's list actions and readers: points on rows, boxes, headers and grips worked
// out from the list's published geometry, as a user aims at what is drawn.
#include <gtest/gtest.h>

#include "runtime/ui/headless/test_driver.h"

namespace rt {
namespace {

// Non-fatal gtest failure, so the test goes on; callers then return false.
void Fail(const std::string& message) {
  ADD_FAILURE() << message;
}

// The name used in failure messages, e.g. list 3 of "Main".
std::string Named(const std::string& caption, int list) {
  return "list " + std::to_string(list) + " of \"" + caption + "\"";
}

// The index among the whole rows shown of the entry's row; -1 when not shown.
int ShownIndex(const ListSnapshot& list, int64_t entry) {
  // At most geometry.items rows are scanned from topLine, stopping early at the first line with no
  // row, past the list's end.
  for (int i = 0; i < list.geometry.items; ++i) {
    const ListSnapshot::ShownRow row = list.Row(list.topLine + i);
    if (row.row == nullptr) break;
    if (row.entry == entry) return i;
  }
  return -1;
}

// The first column shown on the row's first line, in the current order; 0 none.
int FirstShownColumn(const ListGeometry& g) {
  for (std::size_t c = 0; c < g.columns.size(); ++c) {
    if (g.columns[c].width > 0 && g.columns[c].line == 1) return static_cast<int>(c) + 1;
  }
  return 0;
}

// The 1-based display place holding the format column treeColumn; 0 when no place holds it.
int TreePlace(const ListSnapshot& list) {
  for (std::size_t c = 0; c < list.geometry.columns.size(); ++c) {
    if (list.geometry.columns[c].column == list.treeColumn) return static_cast<int>(c) + 1;
  }
  return 0;
}

// Clips only horizontally, to the inside of the list's frame; e.g. x -10, width 50, kListFrame 2,
// list width 100 give left 2, right 40, width 38.
ListRect Visible(const ListRect& part, const ListGeometry& g) {
  const int left = std::max(part.x, kListFrame);
  const int right = std::min(part.x + part.width, g.width - kListFrame);
  return {left, part.y, std::max(0, right - left), part.height};
}

}  // namespace

bool TestDriver::ReachList(const std::string& caption, int list, WindowSnapshotPtr& window,
                           ListSnapshotPtr& shown) const {
  // Control(list) is read without its own null check, after Reach has succeeded.
  if (!Reach(caption, list, window)) return false;
  const ControlSnapshot* c = window->Control(list);
  if (c->kind != ControlKind::List || !c->list) {
    Fail("control " + std::to_string(list) + " of \"" + caption + "\" is not a list");
    return false;
  }
  shown = c->list;
  return true;
}

// A point in the row's cell of the column: on its expand box, or at the cell's right end,
// clear of the box and icon drawn at its left.
bool TestDriver::ListPoint(const std::string& caption, int list, int64_t entry, int column,
                           bool box, RawInput& input) const {
  WindowSnapshotPtr window;
  ListSnapshotPtr shown;
  if (!ReachList(caption, list, window, shown)) return false;
  const ListGeometry& g = shown->geometry;
  const int index = ShownIndex(*shown, entry);
  if (index < 0) {
    Fail("row " + std::to_string(entry) + " of " + Named(caption, list) + " is not shown");
    return false;
  }
  // The column is a display place: the tree column when aiming at the box, else the one asked for,
  // else the first shown column.
  const int c = box ? TreePlace(*shown) : column != 0 ? column : FirstShownColumn(g);
  ListRect target = Visible(g.CellRect(index, c), g);
  if (box) {
    const ListSnapshot::ShownRow row = shown->Row(shown->topLine + index);
    const ListRect cell = target;
    // A row with no box, or a box reaching past the visible cell (as in a narrow column), leaves
    // an empty target, so the failure below reports no expand box instead of clicking outside the
    // cell.
    target = row.row->box == ListBox::None
                 ? ListRect{}
                 : Visible(g.CellParts(index, c, row.row->depth, true, false).box, g);
    if (target.x + target.width > cell.x + cell.width) target = {};
  }
  if (target.width <= 0 || target.height <= 0) {
    Fail(std::string(box ? "no expand box" : "no cell") + " shown in column " + std::to_string(c) +
         " of row " + std::to_string(entry) + " of " + Named(caption, list));
    return false;
  }
  input.window = window->window;
  input.control = list;
  // A box is hit at its centre, a cell at its last visible pixel; e.g. a cell at x 40, width 38 is
  // clicked at x 77.
  input.x = box ? target.x + target.width / 2 : target.x + target.width - 1;
  input.y = target.y + std::min(g.lineHeight, target.height) / 2;
  // Records the scroll position the point was worked out for.
  input.topLine = shown->topLine;
  return true;
}

bool TestDriver::HeaderPoint(const std::string& caption, int list, int column,
                             RawInput& input) const {
  WindowSnapshotPtr window;
  ListSnapshotPtr shown;
  if (!ReachList(caption, list, window, shown)) return false;
  // The first header cell of that column with a visible width wins, hit at its centre.
  for (const ListHeaderCell& cell : shown->geometry.header) {
    const ListRect visible = Visible(cell.rect, shown->geometry);
    if (cell.column != column || visible.width <= 0) continue;
    input.window = window->window;
    input.control = list;
    input.x = visible.x + visible.width / 2;
    input.y = visible.y + visible.height / 2;
    input.topLine = shown->topLine;
    return true;
  }
  Fail("no header of column " + std::to_string(column) + " shown in " + Named(caption, list));
  return false;
}

// Taken by value, so a caller can send one point as several kinds.
void TestDriver::SendMouse(RawInput input, RawInput::Kind kind, int button) {
  input.kind = kind;
  input.button = button;
  Send(input);
}

bool TestDriver::SelectRow(const std::string& caption, int list, int64_t entry, int column) {
  RawInput input;
  if (!ListPoint(caption, list, entry, column, false, input)) return false;
  SendMouse(input, RawInput::Kind::Press);
  SendMouse(input, RawInput::Kind::Release);
  return true;
}

bool TestDriver::RightClickRow(const std::string& caption, int list, int64_t entry, int column) {
  RawInput input;
  if (!ListPoint(caption, list, entry, column, false, input)) return false;
  // Button 2 is what these actions send for the right button.
  SendMouse(input, RawInput::Kind::Press, 2);
  SendMouse(input, RawInput::Kind::Release, 2);
  return true;
}

bool TestDriver::DoubleClickRow(const std::string& caption, int list, int64_t entry, int column) {
  RawInput input;
  if (!ListPoint(caption, list, entry, column, false, input)) return false;
  // A double click arrives as press and release, then DoubleClick and a second release.
  SendMouse(input, RawInput::Kind::Press);
  SendMouse(input, RawInput::Kind::Release);
  SendMouse(input, RawInput::Kind::DoubleClick);
  SendMouse(input, RawInput::Kind::Release);
  return true;
}

bool TestDriver::ClickExpandBox(const std::string& caption, int list, int64_t entry) {
  RawInput input;
  if (!ListPoint(caption, list, entry, 0, true, input)) return false;
  SendMouse(input, RawInput::Kind::Press);
  SendMouse(input, RawInput::Kind::Release);
  return true;
}

bool TestDriver::DoubleClickExpandBox(const std::string& caption, int list, int64_t entry) {
  RawInput input;
  if (!ListPoint(caption, list, entry, 0, true, input)) return false;
  SendMouse(input, RawInput::Kind::Press);
  SendMouse(input, RawInput::Kind::Release);
  SendMouse(input, RawInput::Kind::DoubleClick);
  SendMouse(input, RawInput::Kind::Release);
  return true;
}

bool TestDriver::PressHeader(const std::string& caption, int list, int column) {
  RawInput input;
  if (!HeaderPoint(caption, list, column, input)) return false;
  // PressHeader and ReleaseHeader are separate so a test can check the state between them;
  // ClickHeader works out the point again for the release and skips it if the press fails.
  SendMouse(input, RawInput::Kind::Press);
  return true;
}

bool TestDriver::ReleaseHeader(const std::string& caption, int list, int column) {
  RawInput input;
  if (!HeaderPoint(caption, list, column, input)) return false;
  SendMouse(input, RawInput::Kind::Release);
  return true;
}

bool TestDriver::ClickHeader(const std::string& caption, int list, int column) {
  return PressHeader(caption, list, column) && ReleaseHeader(caption, list, column);
}

bool TestDriver::ScrollList(const std::string& caption, int list, ListScrollAction action,
                            int thumb) {
  WindowSnapshotPtr window;
  ListSnapshotPtr shown;
  if (!ReachList(caption, list, window, shown)) return false;
  RawInput input;
  input.kind = RawInput::Kind::ListScrollBar;
  input.window = window->window;
  input.control = list;
  input.value = static_cast<int>(action);
  // The thumb position travels in x and the action in value.
  input.x = thumb;
  Send(input);
  return true;
}

bool TestDriver::ScrollListTo(const std::string& caption, int list, int64_t topLine) {
  WindowSnapshotPtr window;
  ListSnapshotPtr shown;
  if (!ReachList(caption, list, window, shown)) return false;
  // The last allowed top line is lines - items + 1, at least 1; e.g. 50 lines with 10 shown allow
  // 1 to 41, and a list shorter than its view allows only 1.
  const int64_t last = std::max<int64_t>(1, shown->lines - shown->geometry.items + 1);
  if (topLine < 1 || topLine > last) {
    Fail(Named(caption, list) + " cannot show line " + std::to_string(topLine) + " first");
    return false;
  }
  RawInput input;
  input.kind = RawInput::Kind::ListScrolled;
  input.window = window->window;
  input.control = list;
  input.topLine = topLine;
  Send(input);
  return true;
}

bool TestDriver::ResizeColumn(const std::string& caption, int list, int column, int width) {
  RawInput input;
  WindowSnapshotPtr window;
  ListSnapshotPtr shown;
  if (!HeaderPoint(caption, list, column, input) || !ReachList(caption, list, window, shown)) {
    return false;
  }
  // The press lands on the column's right edge and the move puts that edge at left + width; e.g.
  // left 100, width 80 press at x 180, and asking for 120 moves to x 220. Here column indexes
  // geometry.columns as a 1-based place.
  const ListColumnPlace place = shown->geometry.columns[static_cast<std::size_t>(column) - 1];
  input.x = place.left + place.width;
  SendMouse(input, RawInput::Kind::Press);
  input.x = place.left + width;
  SendMouse(input, RawInput::Kind::Move);
  SendMouse(input, RawInput::Kind::Release);
  return true;
}

// As a display does: press, move and release on the headers, then the move the published
// list makes of that drag, if any.
bool TestDriver::MoveColumn(const std::string& caption, int list, int from, int to) {
  RawInput press;
  RawInput release;
  WindowSnapshotPtr window;
  ListSnapshotPtr shown;
  if (!HeaderPoint(caption, list, from, press) || !HeaderPoint(caption, list, to, release) ||
      !ReachList(caption, list, window, shown)) {
    return false;
  }
  SendMouse(press, RawInput::Kind::Press);
  SendMouse(release, RawInput::Kind::Move);
  SendMouse(release, RawInput::Kind::Release);
  // The reorder the published list makes of a drag between these points; with none, no ColumnMoved
  // is sent, as a display would send none.
  const std::optional<ListColumnMove> move =
      shown->HeaderDragMove(press.x, press.y, release.x, release.y);
  if (!move) return true;
  RawInput input = release;
  input.kind = RawInput::Kind::ColumnMoved;
  // The source place travels in value and the destination in x.
  input.value = move->from;
  input.x = move->to;
  Send(input);
  return true;
}

std::optional<TestDriver::ListCellView> TestDriver::ListCell(const std::string& caption, int list,
                                                             int64_t entry, int column) const {
  const WindowSnapshotPtr window = FindWindow(caption);
  const ControlSnapshot* c = window ? window->Control(list) : nullptr;
  if (!c || !c->list) return std::nullopt;
  const ListSnapshot& shown = *c->list;
  const int index = ShownIndex(shown, entry);
  // The column is a display place, mapped through geometry.columns to the format column that
  // indexes row.cells; e.g. place 2 showing format column 4 reads cells[3].
  if (index < 0 || column < 1 || column > static_cast<int>(shown.geometry.columns.size())) {
    return std::nullopt;
  }
  const ListRow& row = *shown.Row(shown.topLine + index).row;
  const auto formatColumn = static_cast<std::size_t>(shown.geometry.columns[column - 1].column);
  const rt::ListCell& cell = row.cells[formatColumn - 1];
  // The text is copied into a std::string because the cell holds only a view into its chunk.
  return ListCellView{std::string(cell.text),
                      cell.colors,
                      shown.IconName(cell.icon),
                      cell.style,
                      row.level,
                      row.box,
                      ListTreeCells(row.treeLines.begin(), row.treeLines.end())};
}

std::vector<int64_t> TestDriver::ListShownEntries(const std::string& caption, int list) const {
  const WindowSnapshotPtr window = FindWindow(caption);
  const ControlSnapshot* c = window ? window->Control(list) : nullptr;
  std::vector<int64_t> entries;
  if (!c || !c->list) return entries;
  // The same walk as ShownIndex: at most geometry.items rows from topLine, ending at a line with
  // no row.
  for (int i = 0; i < c->list->geometry.items; ++i) {
    const ListSnapshot::ShownRow row = c->list->Row(c->list->topLine + i);
    if (row.row == nullptr) break;
    entries.push_back(row.entry);
  }
  return entries;
}

int64_t TestDriver::ListTopLine(const std::string& caption, int list) const {
  const WindowSnapshotPtr window = FindWindow(caption);
  const ControlSnapshot* c = window ? window->Control(list) : nullptr;
  // 0 when the window or its list is not found.
  return c && c->list ? c->list->topLine : 0;
}

int64_t TestDriver::ListSelection(const std::string& caption, int list) const {
  const WindowSnapshotPtr window = FindWindow(caption);
  const ControlSnapshot* c = window ? window->Control(list) : nullptr;
  // 0 when the window or its list is not found.
  return c && c->list ? c->list->selected : 0;
}

}  // namespace rt
