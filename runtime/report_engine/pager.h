// Pagination: bands made ready to print are placed on pages of a page list. A page starts
// with its header and ends with its footer; bands flow down the page area, detail bands
// across its columns first.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/report/page_list.h"

namespace rt {

// A band as printed, not yet placed: its items relative to its top left.
struct LaidBand {
  int height = 0;
  std::vector<PageItem> items;
  // Page-number texts are written once the band's page is known: item index and picture.
  std::vector<std::pair<std::size_t, std::string>> pageNumbers;
  bool detail = false;         // flows across the detail columns
  bool keepWithNext = false;   // never ends a page area: goes with the band after it
  bool newPageBefore = false;  // starts a fresh page unless the area is still empty
};

// Gives the page header or footer for a page number; none when the report has none.
using PageBand = std::function<std::optional<LaidBand>(int page)>;

class Pager {
 public:
  struct Layout {
    int paperWidth = 8500;
    int paperHeight = 11000;
    PageRect area;
    int columns = 1;
    int columnGap = 0;
    PagePoint headerPlace;
    PagePoint footerPlace;
  };

  Pager(Layout layout, PageList& pages, PageBand header, PageBand footer);

  // Rules, in order: a band asking for a new page ends the current one unless nothing was
  // placed in its area yet; a band kept with the next waits for it, and both go to the
  // next page together when they do not fit the room left (unless the area is empty); a
  // band that does not fit the room left ends the page; a band taller than the whole area
  // is printed alone at the top of a page, clipped at the area's foot, and the page ends
  // after it. No page is ever left empty.
  void Place(LaidBand band);
  // Places what still waits and ends the last page (its footer prints).
  void Finish();
  // The page being filled; 0 before the first.
  int Page() const { return pageNumber_; }

 private:
  int Foot() const { return layout_.area.y + layout_.area.height; }
  bool AreaEmpty() const { return !pageOpen_ || (cursor_ == layout_.area.y && !rowOpen_); }
  int Room() const { return Foot() - cursor_; }
  int ColumnWidth() const;
  void PlaceTogether(std::vector<LaidBand> bands);
  void PlaceOne(LaidBand& band);
  void PlaceDetailInColumns(LaidBand& band);
  void CloseRow();
  void StartPage();
  void EndPage();
  // Moves the band's items onto the current page: the band is spent.
  void Put(LaidBand& band, int x, int y, int foot, int pageNumber);
  void PutPageBand(std::optional<LaidBand> band, PagePoint place);

  Layout layout_;
  PageList& pages_;
  PageBand header_;
  PageBand footer_;
  std::vector<LaidBand> waiting_;  // kept with what follows
  bool pageOpen_ = false;
  int pageNumber_ = 0;
  int cursor_ = 0;  // the top of the next band in the area
  bool rowOpen_ = false;
  int rowColumn_ = 0;
  int rowHeight_ = 0;
};

// The page-number picture's text for a number: blanks at either end dropped, inner blanks
// kept; plain digits without a picture.
std::string PageNumberText(int page, const std::string& picture);

}  // namespace rt
