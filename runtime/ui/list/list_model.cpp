/*
 * Keeps a list display's state over a queue: the ListLines mirror of which entries show as lines,
 * the scroll top, the selection, column order, widths and pictures, icons, styles and colours.
 * Every query that depends on the queue first calls Sync, which replays the queue's journal since
 * mark_ into the mirror, or calls Rebuild when it must start afresh. Setters call Changed, and
 * CellsChanged also drops every chunk, because what a row shows then differs. Publish turns this
 * state into an immutable snapshot of pages of row chunks, rebuilding only pages whose chunks were
 * dropped or whose blocks moved, and reusing the last snapshot when nothing changed.
 */
#include "runtime/ui/list/list_model.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <numeric>

#include "runtime/data/queue.h"

namespace rt {
namespace {

// Returns the first column, counting from 1, flagged hasTree, or 0 when there is none; throughout
// the model a tree column of 0 means the list has no tree.
int TreeColumnOf(const ListFormat& format) {
  for (int c = 1; c <= format.ColumnCount(); ++c) {
    if (format.Column(c)->hasTree) return c;
  }
  return 0;
}

// Removes trailing spaces only, so "open  " gives "open"; an empty or all-space name gives an
// empty view.
std::string_view TrimmedRight(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

ListModel::ListModel(ListFormat format)
    : format_(std::move(format)),
      styles_(std::make_shared<const std::vector<ListStyle>>()),
      looks_(LooksOf(format_)) {
  const auto count = static_cast<std::size_t>(format_.ColumnCount());
  // order_ maps display position c to format column order_[c - 1]; it starts as the identity
  // 1..count and only MoveColumn changes it.
  order_.resize(count);
  std::iota(order_.begin(), order_.end(), 1);
  for (const ListColumn& column : format_.Columns()) {
    widths_.push_back(column.width);
    pictureTexts_.push_back(column.picture);
    pictures_.push_back(Picture::Compile(column.picture));
  }
  treeLevelOffsets_.assign(count, 0);
  treeColumn_ = TreeColumnOf(format_);
  treeLevelField_ = treeColumn_ != 0 ? format_.Column(treeColumn_)->fields.treeLevel : 0;
  plan_ = ListRowPlan(format_, treeColumn_);
  // Tree lines are tracked only when a tree column exists; joining rows at depth 0 is that
  // column's own setting.
  lines_.TrackTreeLines(treeColumn_ != 0,
                        treeColumn_ != 0 && format_.Column(treeColumn_)->treeJoinsTopLevel);
}

// --- The queue ----------------------------------------------------------------------

void ListModel::SetQueue(Queue* queue) {
  queue_ = queue;
  Rebuild();
}

// With no level field every entry has level 0, so nothing is closed and nothing is hidden. This is
// also the only case that does not dereference queue_.
int ListModel::ReadLevel(int64_t entry) const {
  if (treeLevelField_ == 0) return 0;
  int64_t level = 0;
  // Tries an integer read first and converts the field's contents otherwise; the clamp keeps
  // levels within ±kListMaxTreeLevel, and a negative level marks a closed node.
  if (!queue_->ReadInteger(entry, treeLevelField_, level))
    level = AsInteger(queue_->Read(entry, treeLevelField_));
  return static_cast<int>(std::clamp<int64_t>(level, -kListMaxTreeLevel, kListMaxTreeLevel));
}

void ListModel::Rebuild() {
  mark_ = queue_ != nullptr ? queue_->Mark() : 0;
  const int64_t count = queue_ != nullptr ? queue_->Records() : 0;
  // Reads every entry's level in order; with no queue the mirror is emptied.
  lines_.Reset(count, [this](int64_t entry) { return ReadLevel(entry); });
  assert(lines_.Entries() == count);
  // The selection and the top are clamped after the mirror is rebuilt, because the entry and line
  // counts may have shrunk.
  ClampSelection();
  ClampTop();
  Changed();
}

// Follows the queue's journal; "everything" (free, sort, a long gap) reads it afresh, and
// so does a list that was empty: every entry is new, read once in order.
void ListModel::Sync() {
  if (queue_ == nullptr || queue_->Mark() == mark_) return;
  const QueueChanges changes = queue_->ChangesSince(mark_);
  // A list that was empty is rebuilt rather than replayed, since every entry is new and the mirror
  // has nothing to update in place.
  if (changes.everything || lines_.Entries() == 0) {
    Rebuild();
    return;
  }
  mark_ = queue_->Mark();
  // Changes are applied in journal order and only mark entries stale; Settle then reads each stale
  // level once, in the final numbering.
  for (const QueueChange& change : changes.changes) {
    switch (change.kind) {
      case QueueChange::Kind::Inserted:
        lines_.Inserted(change.position);
        break;
      case QueueChange::Kind::Deleted:
        lines_.Deleted(change.position);
        break;
      case QueueChange::Kind::Put:
        lines_.Put(change.position);
        break;
    }
  }
  lines_.Settle([this](int64_t entry) { return ReadLevel(entry); });
  // The mirror follows the queue entry for entry; the rows drawn read the queue by it.
  assert(lines_.Entries() == queue_->Records());
  ClampSelection();
  ClampTop();
  Changed();
}

void ListModel::ClampSelection() {
  // Selection 0 means no entry is selected.
  selected_ = std::clamp<int64_t>(selected_, 0, lines_.Entries());
}

int64_t ListModel::Entries() {
  Sync();
  return lines_.Entries();
}

int64_t ListModel::Lines() {
  Sync();
  return lines_.Lines();
}

// --- Size, rows, scrolling ----------------------------------------------------------

void ListModel::GeometryChanged() {
  geometryStale_ = true;
  Changed();
}

const ListGeometry& ListModel::Geometry() {
  // The layout is recomputed lazily, at most once per change of size, line height, order or
  // widths.
  if (geometryStale_) {
    geometry_ = ListGeometry::LayOut(format_, {width_, height_, lineHeight_, order_, widths_});
    geometryStale_ = false;
  }
  return geometry_;
}

void ListModel::SetSize(int width, int height) {
  width_ = std::clamp(width, 0, kListMaxExtent);
  height_ = std::clamp(height, 0, kListMaxExtent);
  GeometryChanged();
  ClampTop();
}

int ListModel::Items() {
  return Geometry().items;
}

void ListModel::SetItems(int items) {
  const ListGeometry& g = Geometry();
  // Gives the largest item count whose height still fits kListMaxExtent after the header and two
  // frames. With an extent of 1000, a header of 20, a frame of 2 and rows of 16, that is (1000 -
  // 20 - 4) / 16 = 61.
  const int most = (kListMaxExtent - g.headerHeight - 2 * kListFrame) / g.rowHeight;
  SetSize(width_, g.HeightFor(std::clamp(items, 0, most)));
}

void ListModel::SetLineHeight(int height) {
  lineHeight_ = std::clamp(height, 1, kListMaxLineHeight);
  GeometryChanged();
  ClampTop();
}

int ListModel::HeaderHeight() {
  return Geometry().headerHeight;
}

int64_t ListModel::MaxTop() {
  // Syncs through Lines(); ClampTop reads lines_ directly because it runs inside Sync and Rebuild.
  return std::max<int64_t>(0, Lines() - Items());
}

void ListModel::ClampTop() {
  top_ = std::clamp<int64_t>(top_, 0, std::max<int64_t>(0, lines_.Lines() - Items()));
}

int64_t ListModel::TopLine() {
  Sync();
  // top_ is kept counting from 0; callers see the top line counting from 1.
  return top_ + 1;
}

void ListModel::SetImmediate(bool immediate) {
  immediate_ = immediate;
  Changed();
}

int64_t ListModel::VScrollPos() {
  // In immediate mode the scroll position is a thumb from 0 to 100, not a line offset.
  if (immediate_) return thumb_;
  Sync();
  return top_;
}

void ListModel::SetVScrollPos(int64_t position) {
  if (immediate_) {
    thumb_ = static_cast<int>(std::clamp<int64_t>(position, 0, 100));
  } else {
    top_ = std::clamp<int64_t>(position, 0, MaxTop());
  }
  Changed();
}

void ListModel::Scrolled(int64_t topLine) {
  // topLine counts from 1, so topLine 1 sets top_ to 0.
  top_ = std::clamp<int64_t>(topLine - 1, 0, MaxTop());
  Changed();
}

void ListModel::ShowLine(int64_t line) {
  const int64_t items = std::max(Items(), 1);
  if (line - 1 < top_) top_ = line - 1;
  if (line > top_ + items) top_ = line - items;
  ClampTop();
}

// --- Selection ----------------------------------------------------------------------

int64_t ListModel::Selected() {
  Sync();
  return selected_;
}

void ListModel::SetSelected(int64_t entry, bool show) {
  Sync();
  selected_ = std::clamp<int64_t>(entry, 0, lines_.Entries());
  // A hidden entry scrolls to the closed row above it; an entry of 0 is not scrolled to.
  if (show && selected_ != 0) ShowLine(lines_.LineOf(selected_));
  Changed();
}

// --- Columns ------------------------------------------------------------------------

int ListModel::FormatColumn(int c) const {
  // c is a display position from 1 to ColumnCount; anything else gives 0, which callers treat as
  // no column.
  return c >= 1 && c <= ColumnCount() ? order_[c - 1] : 0;
}

const ListColumn* ListModel::ColumnAt(int c) const {
  return format_.Column(FormatColumn(c));
}

int ListModel::ColumnWidth(int c) const {
  const int column = FormatColumn(c);
  return column != 0 ? widths_[column - 1] : 0;
}

bool ListModel::SetColumnWidth(int c, int width) {
  const int column = FormatColumn(c);
  if (column == 0) return false;
  widths_[column - 1] = std::clamp(width, 0, kListMaxExtent);
  GeometryChanged();
  return true;
}

int ListModel::ColumnFieldNumber(int c) const {
  return format_.ColumnFieldNumber(FormatColumn(c));
}

std::string ListModel::ColumnPicture(int c) const {
  const int column = FormatColumn(c);
  return column != 0 ? pictureTexts_[column - 1] : std::string();
}

bool ListModel::SetColumnPicture(int c, std::string_view picture) {
  const int column = FormatColumn(c);
  if (column == 0) return false;
  pictureTexts_[column - 1] = std::string(picture);
  pictures_[column - 1] = Picture::Compile(picture);
  CellsChanged();
  return true;
}

int ListModel::ColumnTreeLevelOffset(int c) const {
  // A position of 0 names the tree column itself, whatever its display position.
  const int column = c == 0 ? treeColumn_ : FormatColumn(c);
  return column != 0 ? treeLevelOffsets_[column - 1] : 0;
}

bool ListModel::SetColumnTreeLevelOffset(int c, int offset) {
  const int column = c == 0 ? treeColumn_ : FormatColumn(c);
  if (column == 0) return false;
  treeLevelOffsets_[column - 1] = std::clamp(offset, -kListMaxTreeLevel, kListMaxTreeLevel);
  CellsChanged();
  return true;
}

bool ListModel::MoveColumn(int from, int to) {
  const int column = FormatColumn(from);
  // Both positions must be valid and the moved column movable. The erase comes before the insert,
  // so `to` counts in the shortened order: 1,2,3 with from 1 and to 3 gives 2,3 then 2,3,1.
  if (column == 0 || FormatColumn(to) == 0 || !(*looks_)[column - 1].movable) return false;
  order_.erase(order_.begin() + (from - 1));
  order_.insert(order_.begin() + (to - 1), column);
  GeometryChanged();
  return true;
}

// --- Icons, styles, colours ---------------------------------------------------------

std::string ListModel::IconName(int icon) const {
  const bool named = icon >= 1 && icon <= static_cast<int>(icons_.size());
  return named ? icons_[icon - 1] : std::string();
}

bool ListModel::SetIconName(int icon, std::string_view name) {
  if (icon < 1 || icon > kListMaxIcons) return false;
  // Growing the table leaves the icons between the old end and this one with empty names.
  if (icon > static_cast<int>(icons_.size())) icons_.resize(icon);
  icons_[icon - 1] = std::string(TrimmedRight(name));
  Changed();
  return true;
}

ListStyle ListModel::Style(int style) const {
  const bool set = style >= 1 && style <= static_cast<int>(styles_->size());
  return set ? (*styles_)[style - 1] : ListStyle{};
}

bool ListModel::SetStyle(int style, const ListStyle& value) {
  if (style < 1 || style > kListMaxStyles) return false;
  // Published snapshots keep the table they were built with.
  auto styles = std::make_shared<std::vector<ListStyle>>(*styles_);
  if (style > static_cast<int>(styles->size())) styles->resize(style);
  (*styles)[style - 1] = value;
  styles_ = std::move(styles);
  CellsChanged();
  return true;
}

void ListModel::SetColors(const ListColors& colors) {
  for (std::size_t k = 0; k < colors.size(); ++k)
    colors_[k] = NormalizedListColor(colors[k]);
  CellsChanged();
}

void ListModel::CellsChanged() {
  // Rows hold cells formatted with pictures, styles, colours and offsets, so none of the old rows
  // may be taken over.
  lines_.DropChunks();
  Changed();
}

void ListModel::SetPressRow(int64_t entry) {
  // Entries() syncs first, so the clamp uses the current count.
  press_.row = std::clamp<int64_t>(entry, 0, Entries());
}

// --- Publication --------------------------------------------------------------------

ListCellContext ListModel::CellContext() const {
  // The context points at the model's plan and pictures and at the current style table; chunks are
  // built from it within a single Publish.
  ListCellContext context;
  context.plan = &plan_;
  context.pictures = &pictures_;
  context.styles = styles_.get();
  context.listColors = colors_;
  context.treeColumn = treeColumn_;
  context.treeLevelOffset = treeColumn_ != 0 ? treeLevelOffsets_[treeColumn_ - 1] : 0;
  return context;
}

namespace {

// The row's lines in drawn cells: the tree column's level offset moves them.
std::span<const uint8_t> DrawnTreeLines(std::span<const uint8_t> cells, int offset,
                                        ListTreeCells& drawn) {
  // Shifts cell k to cell k + offset and drops cells that land below 0 or above kListMaxTreeLevel.
  // Offset -1 turns {A,B,C} into {B,C}; offset 2 turns {A,B} into {0,0,A,B}, with the new leading
  // cells zeroed by resize.
  if (offset == 0) return cells;
  drawn.clear();
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const int64_t at = static_cast<int64_t>(k) + offset;
    if (at < 0 || at > kListMaxTreeLevel) continue;
    if (drawn.size() <= static_cast<std::size_t>(at))
      drawn.resize(static_cast<std::size_t>(at) + 1);
    drawn[static_cast<std::size_t>(at)] = cells[k];
  }
  return drawn;
}

}  // namespace

// Rows whose entries kept their fields since the block's last chunk are taken from it;
// their box, place and tree lines are set again.
std::shared_ptr<const ListRowChunk> ListModel::BuildChunk(std::size_t block,
                                                          const ListCellContext& context,
                                                          ListChunkBuilder& builder) const {
  const ListLines::BlockSpan span = lines_.Span(block);
  ListLines::RowTreeLines treeLines =
      treeColumn_ != 0 ? lines_.TreeLines(block) : ListLines::RowTreeLines();
  // At offset 0 the block's tree lines go into the chunk whole, in one move; otherwise each row
  // gets its own shifted copy.
  const bool ownDepths = context.treeLevelOffset == 0;
  ListTreeCells drawn;
  const std::vector<ListLines::ShownEntry> shown = lines_.ShownEntries(block);
  const ListRowChunk* previous = lines_.Chunk(block).get();
  builder.Start(shown.size(), format_.ColumnCount());
  for (std::size_t r = 0; r < shown.size(); ++r) {
    const ListLines::ShownEntry& entry = shown[r];
    // A row the mirror still links to the previous chunk is copied from it; its box is passed in
    // again because it may have changed.
    if (entry.row != ListLines::kNoRow) {
      assert(previous != nullptr && static_cast<std::size_t>(entry.row) < previous->rows.size());
      builder.CopyRow(previous->rows[static_cast<std::size_t>(entry.row)], entry.index, entry.box);
    } else {
      // Entries count from 1 in the queue, so the block's first entry plus the index in the block
      // names the queue record.
      builder.BuildRow(*queue_, span.firstEntry + entry.index, entry.index, context, entry.box);
    }
    if (treeLines.Rows() != 0 && !ownDepths)
      builder.SetTreeLines(DrawnTreeLines(treeLines.Row(r), context.treeLevelOffset, drawn));
  }
  if (treeLines.Rows() != 0 && ownDepths) builder.TakeTreeLines(std::move(treeLines));
  std::shared_ptr<const ListRowChunk> chunk = builder.Finish();
  // One row per shown line, which is what lets a display find a line's row through the page
  // counts.
  assert(static_cast<int64_t>(chunk->rows.size()) == span.lines);
  return chunk;
}

// Builds the page's missing chunks, then the page.
std::shared_ptr<const ListChunkPage> ListModel::BuildPage(std::size_t first, std::size_t end,
                                                          const ListCellContext& context,
                                                          ListChunkBuilder& builder) {
  // The page's firstEntry and firstLine are offsets within the page starting at 0; the snapshot
  // adds its own 1-based page starts.
  auto page = std::make_shared<ListChunkPage>();
  page->chunks.reserve(end - first);
  page->firstEntry.reserve(end - first);
  page->firstLine.reserve(end - first);
  for (std::size_t b = first; b < end; ++b) {
    // BuildChunk reads the block's previous chunk, so it must run before SetChunk replaces it;
    // chunks still current are shared unchanged.
    if (!lines_.Current(b)) lines_.SetChunk(b, BuildChunk(b, context, builder));
    page->chunks.push_back(lines_.Chunk(b));
    page->firstEntry.push_back(page->entries);
    page->firstLine.push_back(page->lines);
    page->entries += lines_.EntriesIn(b);
    page->lines += lines_.LinesIn(b);
  }
  return page;
}

ListSnapshotPtr ListModel::Publish() {
  Sync();
  // When nothing has changed the same snapshot object is returned again.
  if (!changed_ && published_ != nullptr) return published_;
  auto snapshot = std::make_shared<ListSnapshot>();
  snapshot->geometry = Geometry();
  snapshot->entries = lines_.Entries();
  snapshot->lines = lines_.Lines();
  snapshot->selected = selected_;
  snapshot->topLine = top_ + 1;
  snapshot->immediate = immediate_;
  snapshot->thumb = thumb_;
  snapshot->treeColumn = treeColumn_;
  snapshot->columnTreeLevelOffsets = treeLevelOffsets_;
  snapshot->icons = icons_;
  snapshot->styles = styles_;
  snapshot->looks = looks_;

  // Only pages holding a dropped chunk, or blocks that moved, are built again.
  const ListCellContext context = CellContext();
  // The thread's builder keeps its room from one publication to the next: a one-row
  // change then allocates only its chunk's block.
  static thread_local ListChunkBuilder builder;
  // TakeTouched hands over and resets the dropped and moved records, so each change rebuilds pages
  // in exactly one publication.
  const ListLines::Touched touched = lines_.TakeTouched();
  const std::size_t blocks = lines_.BlockCount();
  // Rounds up: with 16 chunks per page, 40 blocks give 3 pages and the last holds 8.
  const std::size_t pageCount = (blocks + ListChunkPage::kChunks - 1) / ListChunkPage::kChunks;
  const std::size_t held = pages_.size();
  pages_.resize(pageCount);
  snapshot->pages.reserve(pageCount);
  snapshot->pageFirstEntry.reserve(pageCount);
  snapshot->pageFirstLine.reserve(pageCount);
  int64_t entry = 1;
  int64_t line = 1;
  for (std::size_t p = 0; p < pageCount; ++p) {
    const std::size_t first = p * ListChunkPage::kChunks;
    const std::size_t end = std::min(blocks, first + ListChunkPage::kChunks);
    const auto dropped = touched.blocks.lower_bound(first);
    // A page is rebuilt when it is new, was never built, reaches past the first moved block, or
    // holds a dropped block. lower_bound finds the first dropped block at or after the page's
    // start, and BuildPage then rebuilds only the chunks that are out of date.
    if (p >= held || pages_[p] == nullptr || end > touched.movedFrom ||
        (dropped != touched.blocks.end() && *dropped < end)) {
      pages_[p] = BuildPage(first, end, context, builder);
    }
    snapshot->pages.push_back(pages_[p]);
    snapshot->pageFirstEntry.push_back(entry);
    snapshot->pageFirstLine.push_back(line);
    entry += pages_[p]->entries;
    line += pages_[p]->lines;
  }
  // A display finds a line's row through these counts.
  assert(entry - 1 == snapshot->entries && line - 1 == snapshot->lines);
  assert(snapshot->selected <= snapshot->entries);
  assert(snapshot->topLine >= 1 && snapshot->topLine <= std::max<int64_t>(1, snapshot->lines));
  published_ = std::move(snapshot);
  // Cleared only after publication, so any change made afterwards causes the next call to build a
  // new snapshot.
  changed_ = false;
  return published_;
}

}  // namespace rt
