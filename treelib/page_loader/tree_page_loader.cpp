/*
 * Reads one tree level's view in an order kept in XSORT, optionally a page at a time. The XSORT
 * record buffer (Entry) is the current order's entry and holds its page state; WriteBack stores it
 * in that entry. StartReading installs the order, clears the page count, opens the view and
 * rebuilds its filter (adding a locate comparison after PageLocate). ReadNext then positions at
 * the stored edge on a page's first read, counts rows and records the page's key and position
 * bounds; a full page switches to PageCurrent and ends the read. PageMove sets the command,
 * direction and locator for the next read.
 */
#include "treelib/page_loader/tree_page_loader.h"

#include <algorithm>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/view.h"
#include "runtime/text/text.h"
#include "runtime/ui/window/properties.h"

namespace treelib {
namespace {

// A key component whose name holds this text compares in upper case, so locate values and clamp
// bounds are upper-cased to match.
constexpr std::string_view kUpper = "UPPER(";
// Values longer than this do not fit the quoted form.
constexpr std::size_t kLiteralLimit = 1999;

bool Blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// The value upper-cased as a text; numbers stay numbers.
rt::Value UpperValue(const rt::Cell& value) {
  return rt::UfoIsString(value) ? rt::Value(rt::Cell::OfText(rt::Upper(value.text)))
                                : rt::Value(value);
}

}  // namespace

TreePageLoader::~TreePageLoader() {
  TearDown();
}

// Orders

int TreePageLoader::SetBaseOrder(rt::KeyInstance& key) {
  const int order = AddOrder(key);
  // The new order becomes both the base order and the order the next read uses.
  BASEORDER = order;
  LOADORDER = order;
  return order;
}

void TreePageLoader::AddKeyOrder(uint16_t pageSize, const rt::ValueRef& pageField,
                                 const rt::ValueRef& locator) {
  if (!XSORT || CurrentOrder() == 0) return;
  const int base = CurrentOrder();
  rt::KeyInstance& key = *Entry().MAINKEY.Get();
  int ascending = 1;
  // Components are numbered from 1; when pageField is not among them the page field counts as
  // ascending.
  for (int c = 1; c <= key.ComponentCount(); ++c) {
    if (key.ComponentField(c) == pageField) {
      ascending = key.ComponentAscending(c) ? 1 : 0;
      break;
    }
  }
  // An order with no limit yet is its own paging order; an order that already has a limit gets a
  // second order on the same key to carry the locate value.
  const int paging = Entry().LIMITTYPE == fw::LimitNone ? base : AddOrder(key);
  AddValueRange(pageField, locator);
  Entry().LIMITTYPE = fw::LimitPaging;
  Entry().BASEORDER = static_cast<uint8_t>(base);
  // Stores the entry that received the value range before the base order is selected again and
  // given the page state.
  WriteBack();
  SelectOrder(base);
  PageOrderRecord& entry = Entry();
  entry.BASEORDER = static_cast<uint8_t>(base);
  entry.PAGINGORDER = static_cast<uint8_t>(paging);
  entry.PAGERANGECOUNT = 0;
  entry.PAGELOCATOR.Slot().Refer(locator);
  entry.PAGELIMITFIELD.Slot().Refer(pageField);
  entry.ASCENDING = static_cast<uint8_t>(ascending);
  WriteBack();
  PAGERANGESIZE = pageSize;
  // Starts on the first page; with FITSIZE, FitPageSize then replaces pageSize with the list's
  // shown rows.
  PageMove(PageFirst);
  FitPageSize(0);
}

void TreePageLoader::WriteBack() {
  if (!XSORT || CurrentOrder() == 0) return;
  // When the queue's pointer has moved to another entry, Put would write there; the buffer is
  // copied, the right entry fetched, and the copy laid over it before Put.
  if (XSORT->Pointer() != CurrentOrder()) {
    // The buffer holds the current entry's values; bring them to their entry.
    const PageOrderRecord values = Entry();
    XSORT->GetAt(CurrentOrder());
    Entry() = values;
  }
  XSORT->Put();
}

// Reading

void TreePageLoader::StartReading(int order) {
  if (!Alive()) return;
  // The order is installed again when selecting it changes the current order or when another order
  // was installed last.
  if (order != 0 && (SelectOrder(order) == 1 || installedOrder_ != order)) {
    InstallOrder();
    installedOrder_ = order;
  }
  // A read ended by the data leaves its count behind; the next read is a page of its own.
  if (XSORT && CurrentOrder() != 0) Entry().PAGERANGECOUNT = 0;
  // The view opens first and is set once its filter is complete: setting it positions it
  // at the start of the order.
  Open();
  InstallRange();
  Restart();
}

int TreePageLoader::InstallRange() {
  if (!Alive() || !XSORT || CurrentOrder() == 0) return 0;
  const int limitType = Entry().LIMITTYPE;
  rt::Value low, high;
  const int changed = CheckRange(low, high);
  InstallFilter();
  const PageOrderRecord& entry = Entry();
  // The locate comparison is added only to a paging level whose last command was PageLocate, whose
  // order has a paging order and whose primary file manager exists; otherwise only the change flag
  // is returned.
  if (PAGERANGESIZE == 0 || THISPAGE != PageLocate || entry.PAGINGORDER == 0 || !PRIMARY ||
      !PRIMARY->ME)
    return changed;
  InstallLocate(limitType, low, high);
  return 1;
}

int TreePageLoader::CheckRange(rt::Value& low, rt::Value& high) {
  PageOrderRecord& entry = Entry();
  fw::RangeList& ranges = *entry.RANGELIST.Get();
  const bool paging = PAGERANGESIZE != 0;
  int changed = 0;
  // A limit whose variable moved since the last read; its copy follows it.
  const auto check = [&changed](const fw::FieldPair& pair) {
    if (rt::Compare(pair.left.Read(), pair.right.Read()) == 0) return;
    changed = 1;
    pair.right.Assign(pair.left);
  };
  // A moved limit blanks both stored edge positions, so the page starts again at the range's
  // start; the bound's value is returned and the page key keeps its own copy.
  const auto keepBound = [&](const fw::FieldPair& pair, rt::Value& bound, rt::Any& pageKey) {
    if (changed == 1) {
      entry.PAGEHIPOS = "";
      entry.PAGELOPOS = "";
    }
    bound = rt::Value(pair.left.Read());
    pageKey.Slot().Own(bound.View());
  };
  // Range pairs are 1-based: a value-pair range uses the last two pairs (low, high), a
  // single-value limit only the last.
  const std::size_t count = ranges.PairCount();
  switch (entry.LIMITTYPE) {
    case fw::LimitRange:
      check(*ranges.Pair(count - 1));
      if (paging) keepBound(*ranges.Pair(count - 1), low, entry.PAGEKEYLOW);
      check(*ranges.Pair(count));
      if (paging) keepBound(*ranges.Pair(count), high, entry.PAGEKEYHIGH);
      break;
    case fw::LimitValue:
      check(*ranges.Pair(count));
      break;
    case fw::LimitRelation:
      // A relation limit compares the related record's fields with the buffer; a mismatch copies
      // them across and counts as a change.
      if (ranges.SecondMatchesBuffer() == 0) {
        changed = 1;
        ranges.CopySecondToBuffer();
      }
      break;
    default:
      break;
  }
  return changed;
}

// The view's filter gets the comparison that starts the located page, in the paging
// order's key component.
void TreePageLoader::InstallLocate(int limitType, const rt::Value& low, const rt::Value& high) {
  const std::string filter(rt::Clip(VIEW->FilterText()));
  const int ascending = Entry().ASCENDING;
  SelectOrder(Entry().PAGINGORDER);
  PageOrderRecord& paging = Entry();
  const fw::RangeList& ranges = *paging.RANGELIST.Get();
  const std::size_t n = ranges.PairCount();
  const fw::FieldPair& pair = *ranges.Pair(n);
  const std::string name =
      PRIMARY->ME->GetKeyComponentName(*paging.MAINKEY.Get(), ranges.Component(n));
  // Clamps the locator into the range: with low 'B' and high 'M', 'Z' becomes 'M' and 'A' becomes
  // 'B'.
  if (limitType == fw::LimitRange) {
    const bool upper = name.find(kUpper) != std::string::npos;
    const rt::Value value = upper ? UpperValue(pair.left.Read()) : rt::Value(pair.left.Read());
    const rt::Value lowest = upper ? UpperValue(low.View()) : low;
    const rt::Value highest = upper ? UpperValue(high.View()) : high;
    rt::Cell clamped = value.View();
    if (rt::Compare(clamped, highest.View()) > 0) clamped = highest.View();
    if (rt::Compare(clamped, lowest.View()) < 0) clamped = lowest.View();
    pair.left.Assign(clamped);
  }
  // The copy follows the value, so the next CheckRange does not count the locate value as a moved
  // limit.
  pair.right.Assign(pair.left);
  // Forward on an ascending component the comparison is a lower bound (">="); backward it is an
  // upper bound ("NOT >"); a descending component swaps them.
  const bool upperBound = (ascending == 1) == (BACKWARD == 1);
  const char* op =
      ascending == 1 ? (BACKWARD == 1 ? " NOT > " : " >= ") : (BACKWARD == 1 ? " NOT < " : " <= ");
  const std::string comparison =
      name + op + FormatFilterValue(pair.left, pair.right.Read(), upperBound ? 1 : 0, name);
  std::string joined;
  // A paging-limited order puts the comparison first; any other order appends it after the
  // existing filter.
  if (limitType == fw::LimitPaging) {
    joined = comparison + (Blank(filter) ? "" : " AND " + filter);
  } else {
    joined = (Blank(filter) ? "" : filter + " AND ") + comparison;
  }
  VIEW->SetFilter(joined);
  FilterReplaced();
  // Returns to the base order, whose entry keeps the page state.
  SelectOrder(paging.BASEORDER);
}

std::string TreePageLoader::FormatFilterValue(const rt::ValueRef& field, const rt::Cell& value,
                                              int upperBound, std::string_view fieldName) {
  // A non-text field's value is written as its text, unquoted.
  if (!rt::UfoIsString(field.Read())) return rt::AsText(value);
  const std::string text = rt::AsText(value);
  // The value is clipped, then cut to 1999 characters before quoting; O'Neil as an upper bound
  // becomes 'O(Neil'.
  const std::string_view clipped = rt::Clip(text).substr(0, kLiteralLimit);
  std::string literal = "'";
  for (const char c : clipped)
    literal += c == '\'' ? (upperBound == 1 ? '(' : '&') : c;
  literal += "'";
  if (fieldName.find(kUpper) != std::string_view::npos) return "UPPER(" + literal + ")";
  return literal;
}

int64_t TreePageLoader::ListItems() const {
  return rt::AsInteger(rt::GetControlProperty(LISTBOX, rt::Prop::Items).View());
}

fw::Level TreePageLoader::ReadNext() {
  if (PAGERANGESIZE == 0 || !XSORT || CurrentOrder() == 0) return fw::ViewManager::ReadNext();
  // The page holds at least PAGERANGESIZE rows, or more when the list shows more: size 20 and 25
  // shown rows with a header row gives 24.
  const int64_t limit = std::max<int64_t>(PAGERANGESIZE, ListItems() - HASHDR);
  if (Entry().PAGERANGECOUNT >= limit) {
    // A full page is recorded as PageCurrent and the read ends with LevelNotify, so the next read
    // shows the same page from its first row.
    PageMove(PageCurrent);
    return fw::LevelNotify;
  }
  // Only a page's first read is positioned; later reads continue from the view's place.
  if (Entry().PAGERANGECOUNT == 0) PositionPage();
  const fw::Level level =
      BACKWARD == 1 ? fw::ViewManager::ReadPrevious() : fw::ViewManager::ReadNext();
  // Only rows the read continues with count toward the page and move its bounds.
  if (level == fw::LevelContinue) KeepPageBounds();
  return level;
}

// The first read of a page starts at the stored edge of the page shown before; the row at
// that edge belongs to that page and is passed over. A blank edge leaves the view at the
// start of the order.
void TreePageLoader::PositionPage() {
  const PageOrderRecord& entry = Entry();
  const bool ascending = entry.ASCENDING == 1;
  const std::string low(rt::Clip(entry.PAGELOPOS.View()));
  const std::string high(rt::Clip(entry.PAGEHIPOS.View()));
  switch (THISPAGE) {
    case PageNext:
      if (!Blank(ascending ? high : low) && VIEW->Reset(ascending ? high : low))
        fw::ViewManager::ReadNext();
      break;
    case PagePrior:
      if (!Blank(ascending ? low : high) && VIEW->Reset(ascending ? low : high))
        fw::ViewManager::ReadPrevious();
      break;
    case PageCurrent:
      // The current page's own first row is not passed over: the view is reset to the edge without
      // a read.
      if (!Blank(ascending ? low : high)) VIEW->Reset(ascending ? low : high);
      break;
    default:
      break;
  }
}

void TreePageLoader::KeepPageBounds() {
  PageOrderRecord& entry = Entry();
  // The first row sets both the start and the edge of the page; each later row moves only the
  // edge.
  const bool first = entry.PAGERANGECOUNT == 0;
  entry.PAGERANGECOUNT = static_cast<uint16_t>(entry.PAGERANGECOUNT + 1);
  const std::string position = VIEW->Position();
  const rt::Cell value = entry.PAGELIMITFIELD.Slot().Read();
  // Forward on an ascending field, rows rise, so the edge is the high key and position; reading
  // backward or on a descending field, the edge is the low one.
  const bool towardsLower = (BACKWARD == 1) == (entry.ASCENDING == 1);
  rt::Any& edge = towardsLower ? entry.PAGEKEYLOW : entry.PAGEKEYHIGH;
  rt::Any& start = towardsLower ? entry.PAGEKEYHIGH : entry.PAGEKEYLOW;
  auto& edgePosition = towardsLower ? entry.PAGELOPOS : entry.PAGEHIPOS;
  auto& startPosition = towardsLower ? entry.PAGEHIPOS : entry.PAGELOPOS;
  edge.Slot().Own(value);
  edgePosition = position;
  if (first) {
    start.Slot().Own(value);
    startPosition = position;
  }
}

int TreePageLoader::RereadAtPosition(std::string_view position) {
  // Reget answers directly unless the view does not support it; then Reset and Next read the row,
  // and the view's former position is restored afterwards so the ongoing read is not disturbed.
  VIEW->Watch();
  VIEW->Reget(position);
  const int code = rt::ErrorCode();
  if (code != rt::FunctionNotSupported) {
    return code == 0 ? 0 : code == rt::RecordHeld ? 4 : 3;
  }
  const std::string kept = VIEW->Position();
  VIEW->Reset(position);
  VIEW->Watch();
  VIEW->Next();
  const int next = rt::ErrorCode();
  const int result = next == 0                        ? 0
                     : next == rt::RecordNotAvailable ? 5
                     : next == rt::RecordHeld         ? 4
                                                      : 3;
  VIEW->Reset(kept);
  return result;
}

// Pages

void TreePageLoader::PageMove(int command) {
  // Only a paging level with a current order has page state; other levels ignore page commands.
  if (PAGERANGESIZE == 0 || !XSORT || CurrentOrder() == 0) return;
  THISPAGE = command;
  PageOrderRecord& entry = Entry();
  rt::AnySlot& locator = entry.PAGELOCATOR.Slot();
  const bool ascending = entry.ASCENDING == 1;
  const auto blankEdges = [&entry] {
    entry.PAGEHIPOS = "";
    entry.PAGELOPOS = "";
  };
  switch (command) {
    case PageFirst:
      // The first page starts at the locator's value, and both page keys take it until rows are
      // read.
      entry.PAGEKEYLOW.Slot().Own(locator.Read());
      entry.PAGEKEYHIGH.Slot().Own(locator.Read());
      blankEdges();
      BACKWARD = 0;
      break;
    case PageLast:
      blankEdges();
      BACKWARD = 1;
      break;
    case PagePrior:
      // The prior page is read backward from the current page's first key in order; the next page
      // forward from its last.
      locator.Assign((ascending ? entry.PAGEKEYLOW : entry.PAGEKEYHIGH).Slot().Read());
      BACKWARD = 1;
      break;
    case PageNext:
      locator.Assign((ascending ? entry.PAGEKEYHIGH : entry.PAGEKEYLOW).Slot().Read());
      BACKWARD = 0;
      break;
    case PageLocate:
      blankEdges();
      BACKWARD = 0;
      break;
    case PageCurrent:
      // The current page is read again forward from its first key in order.
      locator.Assign((ascending ? entry.PAGEKEYLOW : entry.PAGEKEYHIGH).Slot().Read());
      BACKWARD = 0;
      break;
    case PageFromView: {
      // The locator takes the page field's current value and the view's position becomes the
      // page's start edge, the other edge blank.
      locator.Assign(entry.PAGELIMITFIELD.Slot().Read());
      const std::string position = VIEW->Position();
      (ascending ? entry.PAGEHIPOS : entry.PAGELOPOS) = "";
      (ascending ? entry.PAGELOPOS : entry.PAGEHIPOS) = position;
      BACKWARD = 0;
      break;
    }
    default:
      break;
  }
  // A cleared count makes the next ReadNext position the page again.
  entry.PAGERANGECOUNT = 0;
  WriteBack();
}

void TreePageLoader::Locate(const rt::Cell& value) {
  // A blank or zero value goes to the first page instead of a located one.
  if (!rt::UfoIsTrue(value)) {
    PageMove(PageFirst);
    return;
  }
  if (XSORT && CurrentOrder() != 0) Entry().PAGELOCATOR.Slot().Assign(value);
  PageMove(PageLocate);
}

int64_t TreePageLoader::GetPageSize() {
  // A paging level's read is one page; otherwise the view's count, or the primary file's count (by
  // the order's key when there is one) when the view has none.
  if (PAGERANGESIZE != 0) return PAGERANGESIZE;
  if (!Alive()) return 0;
  const int64_t records = VIEW->Records();
  if (records >= 0) return records;
  rt::KeyInstance* key = XSORT && CurrentOrder() != 0 ? Entry().MAINKEY.Get() : nullptr;
  rt::FileInstance& primary = VIEW->File(1);
  return key != nullptr ? primary.Records(*key) : primary.Records();
}

void TreePageLoader::FitPageSize(int mode) {
  if (FITSIZE != 1) return;
  // Mode 1 leaves one shown row for a header.
  PAGERANGESIZE = static_cast<uint16_t>(ListItems() - (mode == 1 ? 1 : 0));
}

void TreePageLoader::TearDown() {
  if (XSORT) {
    // Stores the current entry first; the loop below moves the queue's pointer over every entry.
    WriteBack();
    for (int64_t i = 1; XSORT->GetAt(i); ++i) {
      // Empties each entry's value slots, which refer to or own application values, before the
      // queue goes away.
      for (rt::Any* slot : {&Entry().PAGEKEYLOW, &Entry().PAGEKEYHIGH, &Entry().PAGELOCATOR,
                            &Entry().PAGELIMITFIELD})
        slot->Slot().Empty();
      XSORT->Put();
    }
    // The current order's entry is brought back into the buffer after the loop.
    if (CurrentOrder() != 0) XSORT->GetAt(CurrentOrder());
  }
  fw::ViewManager::TearDown();
  XSORT.reset();
  // Cleared so the next StartReading installs its order again.
  installedOrder_ = 0;
}

}  // namespace treelib
