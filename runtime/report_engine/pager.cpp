/*
 * Places laid bands on the pages of a page list, moving each band's items from band coordinates to
 * page positions and cutting them at the foot of the area. Place sends a band kept with the next
 * into waiting_ until a band that is not kept arrives, and PlaceTogether may then end the page so
 * the group starts together. Detail bands under several columns go through PlaceDetailInColumns,
 * which fills a row across the columns before CloseRow moves the cursor down by the row's tallest
 * band. StartPage and EndPage bracket each page with its header and footer, and Finish must come
 * last.
 */
#include "runtime/report_engine/pager.h"

#include <algorithm>
#include <variant>

#include "runtime/text/picture.h"

namespace rt {
namespace {

// Drops spaces only, at both ends; an all-blank text gives an empty view, so "  12 " gives "12".
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Moves the item by (dx, dy) and cuts it at the foot; false when nothing of it is left.
class Placer {
 public:
  Placer(int dx, int dy, int foot) : dx_(dx), dy_(dy), foot_(foot) {}

  // Texts and boxes that start above the foot are kept, their height cut so they reach no lower
  // than it.
  bool operator()(PageText& text) const { return Rect(text.place); }
  bool operator()(PageBox& box) const { return Rect(box.place); }
  // Cut images would be squeezed: one that does not end above the foot is left out.
  bool operator()(PageImage& image) const {
    Move(image.place);
    return image.place.y + image.place.height <= foot_;
  }
  // A line keeps its part above the foot: both ends below drop it, otherwise the upper end becomes
  // from and the lower end moves up to the foot along the line. Example: (0,0) to (100,200) with
  // the foot at 100 gives share 0.5 and ends at (50,100). The divisor is positive because to lies
  // below the foot and from does not.
  bool operator()(PageLine& line) const {
    line.from = {line.from.x + dx_, line.from.y + dy_};
    line.to = {line.to.x + dx_, line.to.y + dy_};
    if (line.from.y > foot_ && line.to.y > foot_) return false;
    if (line.from.y > foot_) std::swap(line.from, line.to);
    if (line.to.y > foot_) {
      const double share = double(foot_ - line.from.y) / (line.to.y - line.from.y);
      line.to = {line.from.x + static_cast<int>((line.to.x - line.from.x) * share), foot_};
    }
    return true;
  }

 private:
  void Move(PageRect& place) const {
    place.x += dx_;
    place.y += dy_;
  }
  // Example: a rectangle moved to y 10800 with height 500 and a foot of 11000 keeps height 200;
  // one moved to y 11000 is dropped.
  bool Rect(PageRect& place) const {
    Move(place);
    if (place.y >= foot_) return false;
    place.height = std::min(place.height, foot_ - place.y);
    return true;
  }

  int dx_;
  int dy_;
  int foot_;
};

}  // namespace

// With a picture the number goes through FormatInteger and the padding the picture adds is
// trimmed.
std::string PageNumberText(int page, const std::string& picture) {
  if (picture.empty()) return std::to_string(page);
  return std::string(Trimmed(FormatInteger(page, picture)));
}

Pager::Pager(Layout layout, PageList& pages, PageBand header, PageBand footer)
    : layout_(layout),
      pages_(pages),
      header_(std::move(header)),
      footer_(std::move(footer)),
      cursor_(layout.area.y) {}

// The area's width less the gaps between columns, shared evenly and truncated: an 8000 wide area
// with 3 columns and a gap of 250 gives (8000 - 500) / 3 = 2500.
int Pager::ColumnWidth() const {
  return (layout_.area.width - (layout_.columns - 1) * layout_.columnGap) / layout_.columns;
}

// The new-page request is honoured before the band is queued, so a kept band asking for a fresh
// page still starts it. A band that is not kept ends any waiting group and is placed with it.
void Pager::Place(LaidBand band) {
  if (band.newPageBefore && !AreaEmpty()) EndPage();
  if (band.keepWithNext) {
    waiting_.push_back(std::move(band));
  } else if (waiting_.empty()) {
    PlaceOne(band);
  } else {
    waiting_.push_back(std::move(band));
    PlaceTogether(std::exchange(waiting_, {}));
  }
}

// Bands still waiting with nothing after them are placed together anyway.
void Pager::Finish() {
  if (!waiting_.empty()) PlaceTogether(std::exchange(waiting_, {}));
  if (pageOpen_) EndPage();
}

// Only a group of two or more is measured as a whole; a single band gets the same test in
// PlaceOne. The open column row is closed first so Room counts from below it. The bands are still
// placed one by one, so a group taller than the area runs on to further pages.
void Pager::PlaceTogether(std::vector<LaidBand> bands) {
  if (bands.size() > 1) {
    CloseRow();
    int total = 0;
    for (const LaidBand& band : bands)
      total += band.height;
    if (total > Room() && !AreaEmpty()) EndPage();
  }
  for (LaidBand& band : bands)
    PlaceOne(band);
}

// A band that does not fit ends the page only when something is already in the area, so a band
// taller than the whole area goes on an empty area and is clipped. The cursor stops at the foot,
// leaving Room at 0, so the next band starts a new page. Example: foot 10000, cursor 9500, a band
// 800 tall ends the page.
void Pager::PlaceOne(LaidBand& band) {
  if (band.detail && layout_.columns > 1) {
    PlaceDetailInColumns(band);
    return;
  }
  CloseRow();
  if (band.height > Room() && !AreaEmpty()) EndPage();
  if (!pageOpen_) StartPage();
  Put(band, layout_.area.x, cursor_, Foot(), pageNumber_);
  cursor_ = std::min(cursor_ + band.height, Foot());
}

// A detail joins the open row when a column is left and it fits below the row's top; the cursor
// stays at the row's top until CloseRow. Column n starts n steps right of the area: width 2500 and
// gap 250 put the third column at area.x + 5500.
void Pager::PlaceDetailInColumns(LaidBand& band) {
  const int step = ColumnWidth() + layout_.columnGap;
  if (rowOpen_ && rowColumn_ + 1 < layout_.columns && cursor_ + band.height <= Foot()) {
    ++rowColumn_;
    rowHeight_ = std::max(rowHeight_, band.height);
    Put(band, layout_.area.x + rowColumn_ * step, cursor_, Foot(), pageNumber_);
    return;
  }
  CloseRow();
  if (band.height > Room() && !AreaEmpty()) EndPage();
  if (!pageOpen_) StartPage();
  rowOpen_ = true;
  rowColumn_ = 0;
  rowHeight_ = band.height;
  Put(band, layout_.area.x, cursor_, Foot(), pageNumber_);
}

// The row ends at its tallest band, never below the foot.
void Pager::CloseRow() {
  if (!rowOpen_) return;
  rowOpen_ = false;
  cursor_ = std::min(cursor_ + rowHeight_, Foot());
}

// The page number grows before the header is asked for, so the first page is 1.
void Pager::StartPage() {
  // A page mostly holds as many items as the one before: room for them at once.
  const std::size_t expected = pages_.pages.empty() ? 0 : pages_.pages.back().items.size();
  pages_.pages.push_back(rt::Page{layout_.paperWidth, layout_.paperHeight, {}});
  pages_.pages.back().items.reserve(expected);
  pageOpen_ = true;
  ++pageNumber_;
  cursor_ = layout_.area.y;
  rowOpen_ = false;
  if (header_) PutPageBand(header_(pageNumber_), layout_.headerPlace);
}

// A second call does nothing; the column row is closed before the footer goes on.
void Pager::EndPage() {
  if (!pageOpen_) return;
  CloseRow();
  if (footer_) PutPageBand(footer_(pageNumber_), layout_.footerPlace);
  pageOpen_ = false;
}

// Page bands are cut at the paper's bottom, not at the area's foot.
void Pager::PutPageBand(std::optional<LaidBand> band, PagePoint place) {
  if (band) Put(*band, place.x, place.y, layout_.paperHeight, pageNumber_);
}

// Page-number texts are written before the empty test, so one whose picture gives only blanks adds
// nothing. Kept items are moved out of the band.
void Pager::Put(LaidBand& band, int x, int y, int foot, int pageNumber) {
  std::vector<PageItem>& page = pages_.pages.back().items;
  const Placer placer(x, y, foot);
  for (std::size_t i = 0; i < band.items.size(); ++i) {
    PageItem& item = band.items[i];
    for (const auto& [index, picture] : band.pageNumbers) {
      if (index == i) std::get<PageText>(item).text = PageNumberText(pageNumber, picture);
    }
    if (const auto* text = std::get_if<PageText>(&item); text && text->text.empty()) continue;
    if (std::visit(placer, item)) page.push_back(std::move(item));
  }
}

}  // namespace rt
