// The list control's model: one list's format, the queue it shows, its selection, shown
// lines, scrolling, columns, icons and styles, and what user input on it means. It raises
// no events: input answers a plain outcome that the event layer turns into events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/picture.h"
#include "runtime/ui/list/list_cells.h"
#include "runtime/ui/list/list_format.h"
#include "runtime/ui/list/list_geometry.h"
#include "runtime/ui/list/list_lines.h"
#include "runtime/ui/list/list_snapshot.h"

namespace rt {

class Queue;

// Table sizes: icon and style numbers run from 1 to these.
inline constexpr int kListMaxIcons = 1024;
inline constexpr int kListMaxStyles = 1024;

enum class ListZone : int { None = 0, Cells = 1, Header = 2, ExpandBox = 3, ResizeGrip = 4 };

// What lies under a point: an entry (0 none), a column in the current order (0 none).
struct ListHit {
  int64_t row = 0;
  int column = 0;
  ListZone zone = ListZone::None;
  friend bool operator==(const ListHit&, const ListHit&) = default;
};

enum class ListButton { Left, Right };
enum class ListKey { Up, Down, PageUp, PageDown, Home, End };
// The user's scroll-bar actions: arrows, the trough either side of the thumb, the ends
// (the bar's menu) and the thumb dragged to a place 0-100.
enum class ListScrollAction { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };

// What a piece of user input meant. Only NewSelection changed the selection; the box
// outcomes changed nothing (the program expands or contracts through its queue).
enum class ListOutcome {
  None,
  NewSelection,       // the user moved the selection to `entry`
  ExpandRequested,    // left press on a closed row's box
  ContractRequested,  // left press on an open row's box
  HeaderPressed,
  ResizeStarted,
  ColumnResized,
  ResizeEnded,
  // Immediate mode: moves past the queue's ends, and the thumb dragged to `thumb`.
  ScrollUp,
  ScrollDown,
  PageUp,
  PageDown,
  ScrollTop,
  ScrollBottom,
  ScrollDrag,
};

struct ListInputResult {
  ListOutcome outcome = ListOutcome::None;
  int64_t entry = 0;
  ListHit hit;
};

class ListModel {
 public:
  explicit ListModel(ListFormat format);

  const ListFormat& Format() const { return format_; }

  // The queue shown, not owned. Its owner calls SetQueue(nullptr) before freeing it: the
  // list is then empty.
  void SetQueue(Queue* queue);
  Queue* GetQueue() const { return queue_; }

  // Size and rows. Items are whole rows that fit; writing n makes exactly n fit.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Items();
  void SetItems(int items);
  int LineHeight() const { return lineHeight_; }
  void SetLineHeight(int height);  // clamped to 1 .. kListMaxLineHeight
  int HeaderHeight();
  const ListGeometry& Geometry();

  // Entries and display lines; the top line shown is VScrollPos + 1.
  int64_t Entries();
  int64_t Lines();
  int64_t TopLine();
  // Immediate mode: VScrollPos is the program's thumb position (0-100) instead.
  bool Immediate() const { return immediate_; }
  void SetImmediate(bool immediate);
  int64_t VScrollPos();
  void SetVScrollPos(int64_t position);  // clamped
  // The user scrolled (non-immediate) to show `topLine` first.
  void Scrolled(int64_t topLine);

  // Selection in entries, 0 none; set by code: no outcome, kept visible when `show`.
  int64_t Selected();
  void SetSelected(int64_t entry, bool show = false);

  // Columns, indexed in the current order from 1. Setters answer false for an index out
  // of range (the value is then ignored).
  int ColumnCount() const { return format_.ColumnCount(); }
  const ListColumn* ColumnAt(int c) const;
  int ColumnWidth(int c) const;
  bool SetColumnWidth(int c, int width);  // 0 hides; clamped to kListMaxExtent
  int ColumnFieldNumber(int c) const;     // 0 past the last column
  std::string ColumnPicture(int c) const;
  bool SetColumnPicture(int c, std::string_view picture);
  // c = 0: the tree column.
  int ColumnTreeLevelOffset(int c) const;
  bool SetColumnTreeLevelOffset(int c, int offset);
  // A user's move of a column to another place; only resizable columns of a list
  // without groups move.
  bool MoveColumn(int from, int to);

  // Icons (image names, trailing blanks trimmed), styles, the list's own colours.
  std::string IconName(int icon) const;
  bool SetIconName(int icon, std::string_view name);
  ListStyle Style(int style) const;  // defaults for an unset or out-of-range number
  bool SetStyle(int style, const ListStyle& value);
  const ListColors& Colors() const { return colors_; }
  void SetColors(const ListColors& colors);

  // The last press, release and drag.
  int64_t PressRow() const { return press_.row; }
  void SetPressRow(int64_t entry);
  int PressColumn() const { return press_.column; }
  ListZone PressZone() const { return press_.zone; }
  int64_t ReleaseRow() const { return release_.row; }
  ListZone ReleaseZone() const { return release_.zone; }
  int64_t DragRow() const { return dragRow_; }

  // User input: points relative to the control, with the top line the display showed.
  ListHit HitTest(int x, int y, int64_t topLine);
  // `doubleClick`: the second press of a double-click, which never acts on a box.
  ListInputResult Press(int x, int y, int64_t topLine, ListButton button, bool doubleClick);
  ListInputResult PointerMoved(int x, int y, int64_t topLine);
  ListInputResult Release(int x, int y, int64_t topLine);
  void DragOver(int x, int y, int64_t topLine);
  void DropAt(int x, int y, int64_t topLine);
  ListInputResult Navigate(ListKey key);
  ListInputResult ThumbDragged(int position);
  // Outside immediate mode the bar scrolls the list and raises nothing; in it, moves past
  // the shown lines and the thumb are the program's to make.
  ListInputResult ScrollBar(ListScrollAction action, int thumb);

  // Where the entry's cell in column c is drawn now; empty when the entry is not shown.
  ListRect CellRect(int64_t entry, int c);

  // The list as the displays draw it; the previous snapshot when nothing changed.
  ListSnapshotPtr Publish();

 private:
  void Sync();
  void Rebuild();
  int ReadLevel(int64_t entry) const;
  void ClampSelection();
  void ClampTop();
  int64_t MaxTop();
  void ShowLine(int64_t line);
  void Changed() { changed_ = true; }
  void GeometryChanged();
  void CellsChanged();
  int FormatColumn(int c) const;  // format column at place c, 0 out of range
  ListCellContext CellContext() const;
  std::shared_ptr<const ListRowChunk> BuildChunk(std::size_t block, const ListCellContext& context,
                                                 ListChunkBuilder& builder) const;
  std::shared_ptr<const ListChunkPage> BuildPage(std::size_t first, std::size_t end,
                                                 const ListCellContext& context,
                                                 ListChunkBuilder& builder);
  ListHit HitHeader(const ListGeometry& g, int x, int y) const;
  ListHit HitRows(const ListGeometry& g, int x, int y, int64_t topLine);
  ListInputResult PressOnRow(const ListHit& hit, ListButton button, bool doubleClick);
  ListInputResult MoveSelectionTo(int64_t line);
  ListInputResult NavigateImmediate(ListKey key, int64_t line);

  ListFormat format_;
  ListRowPlan plan_;  // the format's, which never changes
  Queue* queue_ = nullptr;
  uint64_t mark_ = 0;
  ListLines lines_;
  int treeColumn_ = 0;
  int treeLevelField_ = 0;

  int width_ = 0;
  int height_ = 0;
  int lineHeight_ = kListDefaultLineHeight;
  std::vector<int> order_;   // format columns in current order
  std::vector<int> widths_;  // by format column
  std::vector<std::string> pictureTexts_;
  std::vector<Picture> pictures_;
  std::vector<int> treeLevelOffsets_;
  ListGeometry geometry_;
  bool geometryStale_ = true;

  int64_t selected_ = 0;
  int64_t top_ = 0;  // VScrollPos outside immediate mode
  bool immediate_ = false;
  int thumb_ = 0;

  std::vector<std::string> icons_;
  std::shared_ptr<const std::vector<ListStyle>> styles_;
  std::shared_ptr<const ListColumnLooks> looks_;
  ListColors colors_ = kListDefaultColors;

  ListHit press_;
  ListHit release_;
  int64_t dragRow_ = 0;
  int resizing_ = 0;  // column (current order) being resized, 0 none

  std::vector<std::shared_ptr<const ListChunkPage>> pages_;  // as last published
  ListSnapshotPtr published_;
  bool changed_ = true;
};

}  // namespace rt
