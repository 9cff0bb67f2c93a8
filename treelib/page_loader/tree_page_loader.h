// The view reader of one file level of a tree: the level's view in its key order, within
// the range on the parent level, optionally cut into pages of a fixed number of rows that
// the user moves through (first, last, prior, next, or a page starting at a typed value).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "framework/data/view_manager.h"
#include "runtime/data/fields.h"
#include "treelib/page_loader/tree_locator.h"
#include "treelib/queues/record_queue.h"
#include "treelib/queues/tree_queues.h"

namespace treelib {

// XSORT: the framework's order entry with the page state of the order. A base order keeps
// the page it shows; a paging order holds the locator's value as its range.
struct PageOrderRecord : fw::ViewOrderRecord {
  rt::Byte PAGINGORDER{this, "PAGINGORDER"};          // base: the order carrying the locate value
  rt::Byte BASEORDER{this, "BASEORDER"};              // the base order to return to
  rt::UShort PAGERANGECOUNT{this, "PAGERANGECOUNT"};  // rows read on the current page
  rt::Byte ASCENDING{this, "ASCENDING"};              // the page field sorts ascending
  rt::Any PAGEKEYLOW{this, "PAGEKEYLOW"};             // the page's lowest page-field value
  rt::Any PAGEKEYHIGH{this, "PAGEKEYHIGH"};
  rt::Any PAGELOCATOR{this, "PAGELOCATOR"};                // refers to the application's locator
  rt::Any PAGELIMITFIELD{this, "PAGELIMITFIELD"};          // refers to the page field
  rt::String<kPositionSize> PAGELOPOS{this, "PAGELOPOS"};  // view position of the low edge
  rt::String<kPositionSize> PAGEHIPOS{this, "PAGEHIPOS"};
};
using PageOrderQueue = RecordQueue<PageOrderRecord>;

// Page commands of PageMove.
inline constexpr int PageFirst = 1;
inline constexpr int PageLast = 2;
inline constexpr int PagePrior = 3;
inline constexpr int PageNext = 4;
inline constexpr int PageLocate = 5;
inline constexpr int PageCurrent = 7;
inline constexpr int PageFromView = 8;

// A level pages when PAGERANGESIZE is not 0; otherwise every read is the framework's.
// Every read set-up is StartReading, which also checks the range against the parent's
// values now in the buffers. A read that fills the page records command 7, so the next
// read shows the same page again from its first row.
class TreePageLoader : public fw::ViewManager {
 public:
  ~TreePageLoader() override;

  std::unique_ptr<PageOrderQueue> XSORT;  // the order list, made by the file section
  std::string ALIAS;                      // handed over by TreeManager::AddRecursiveLink
  int32_t LISTBOX = 0;                    // the list whose shown rows make a page
  uint16_t PAGERANGESIZE = 0;
  int LOADORDER = 0;  // the order the next read uses
  int BASEORDER = 0;
  int RECURORDER = 0;
  int BACKWARD = 0;  // 1: the current page is read backwards
  int FITSIZE = 0;   // 1: the page size follows the rows the list shows
  int HASHDR = 0;    // the level has a header row, which takes one shown row
  int THISPAGE = 0;  // the last page command
  TreeLocator* LOCATORMGR = nullptr;
  int LOCATORTYPE = 0;

  // Orders, from the application's DefineOrder: the base order (made current; its number)
  // and paging on the current order, cut on pageField (a component of its key) and
  // located at the value of the application's variable locator.
  int SetBaseOrder(rt::KeyInstance& key);
  void AddKeyOrder(uint16_t pageSize, const rt::ValueRef& pageField, const rt::ValueRef& locator);
  // Where the application gives the level its orders; empty here.
  virtual void DefineOrder() {}

  // Reading: the set-up before every read, then rows. 5 ends the page or the data.
  void StartReading(int order);
  // 1 when a range variable moved since the last read; the framework's filter rebuilt.
  // A located page (command 5) joins one comparison on the component its paging pair
  // limits: "NAME >= 'X'" forwards, "NAME NOT > 'X'" backwards, "<=" and "NOT <" on a
  // descending component; after the filter and " AND ", or before them when the base
  // order is its own paging order (250). A value-pair range clamps the locator first.
  int InstallRange() override;
  fw::Level ReadNext() override;
  // 0 read, 3 error, 4 held by another station, 5 the record is gone.
  int RereadAtPosition(std::string_view position);

  // Pages: commands as above; Locate with a blank or zero value is the first page.
  void PageMove(int command);
  void Locate(const rt::Cell& value);
  // The rows of a read, for the progress bar.
  int64_t GetPageSize();
  // With FITSIZE the page is the list's shown rows, one fewer with mode 1 (a header).
  void FitPageSize(int mode);

  // The locate comparison's literal: a number as it is; a text quoted, each inner quote
  // replaced by "(" for an upper bound and "&" for a lower one (so the bound can only
  // widen), and wrapped in UPPER() when fieldName is.
  static std::string FormatFilterValue(const rt::ValueRef& field, const rt::Cell& value,
                                       int upperBound, std::string_view fieldName);

  void TearDown() override;

 private:
  PageOrderRecord& Entry() const { return XSORT->record; }
  void WriteBack();
  int64_t ListItems() const;
  // Range check of the current order, the page bounds of a value-pair range kept.
  int CheckRange(rt::Value& low, rt::Value& high);
  void InstallLocate(int limitType, const rt::Value& low, const rt::Value& high);
  void PositionPage();
  void KeepPageBounds();

  int installedOrder_ = 0;
};

}  // namespace treelib
