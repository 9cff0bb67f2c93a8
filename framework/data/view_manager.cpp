/*
 * Keeps a list of sort orders as entries of a queue and turns the current one into the view's
 * order and filter, then reads the view record by record. Each entry holds a key of the primary
 * file, a range list of field pairs with the key component each pair limits, named filters and the
 * free component. The queue buffer holds entry current_, so every switch of order first writes the
 * buffer back to its entry. InstallOrder, InstallRange and InstallFilter change the view and clear
 * viewSet_, and the next read or positioning sets the view again through EnsureSet. InstallFilter
 * reuses built_, the last filter text, and rewrites only its range literals when nothing else
 * changed.
 */
#include "framework/data/view_manager.h"

#include <algorithm>
#include <charconv>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "runtime/data/error.h"
#include "runtime/files/position.h"
#include "runtime/files/view.h"
#include "runtime/text/text.h"

namespace fw {
namespace {

// Only these kinds are quoted and can be compared in upper case; every other kind gets a bare
// literal.
bool IsText(const rt::ValueRef& field) {
  const rt::Kind kind = field.Type().kind;
  return kind == rt::Kind::String || kind == rt::Kind::CString || kind == rt::Kind::Memo;
}

// A literal for a filter: texts quoted with an inner quote doubled (trailing blanks do not
// count in comparisons), numbers in plain decimal.
void AppendLiteral(std::string& out, const rt::ValueRef& value, bool text) {
  const rt::Cell cell = value.Read();
  if (!text && cell.form == rt::Cell::Form::Integer) {
    // The digits AsText gives an integer, written in place.
    char digits[24];
    // to_chars returns the end of the digits it wrote; 24 bytes hold any 64-bit integer, which
    // needs at most 20 characters with its sign.
    out.append(digits, std::to_chars(digits, digits + sizeof digits, cell.integer).ptr);
    return;
  }
  // converted must outlive raw, which views into it whenever the cell is not already text.
  std::string converted;
  const std::string_view raw = cell.form == rt::Cell::Form::Text
                                   ? cell.text
                                   : std::string_view(converted = rt::AsText(cell));
  if (!text) {
    out += raw;
    return;
  }
  // An inner quote is doubled, so O'Brien becomes 'O''Brien'.
  out += '\'';
  for (const char c : rt::Clip(raw)) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
}

// Where a comparison's value stands in the text it was appended to.
struct LiteralPlace {
  // offset is counted from the start of out, and size includes both quotes.
  std::size_t offset = 0;
  std::size_t size = 0;
  bool text = false;  // quoted
};

// "label op value", or with UPPER on both sides for a case-insensitive text component
// (or when the caller folds case), appended to out.
LiteralPlace AppendComparison(std::string& out, const rt::KeyInstance& key, int component,
                              std::string_view op, const rt::ValueRef& value,
                              bool foldCase = false) {
  const rt::ValueRef field = key.ComponentField(component);
  const bool text = IsText(field);
  const std::string& label = key.ComponentLabel(component);
  // Upper case is applied only to text components, so a number is never wrapped in UPPER.
  const bool upper = text && (foldCase || key.ComponentIgnoresCase(component));
  if (upper) out += "UPPER(";
  out += label;
  out += upper ? ") " : " ";
  out += op;
  out += upper ? " UPPER(" : " ";
  // The offset is taken after " UPPER(" and the closing parenthesis is added after the place is
  // noted, so the place covers only the literal. A folded text component labelled A compared with
  // x gives "UPPER(A) = UPPER('x')".
  const std::size_t offset = out.size();
  AppendLiteral(out, value, text);
  const LiteralPlace place{offset, out.size() - offset, text};
  if (upper) out += ')';
  return place;
}

void AppendPart(std::string& filter, std::string_view part) {
  // A blank part adds nothing, so no empty "()" appears. Otherwise filter "(a)" and part "b" give
  // "(a) AND (b)".
  if (part.find_first_not_of(' ') == std::string_view::npos) return;
  if (!filter.empty()) filter += " AND ";
  filter += "(";
  filter += part;
  filter += ")";
}

// The number of the key component that is this field, 0 when none.
int ComponentOf(const rt::KeyInstance& key, const rt::ValueRef& field) {
  // Components are numbered from 1, and the first one that is the field wins.
  for (int c = 1; c <= key.ComponentCount(); ++c) {
    if (key.ComponentField(c) == field) return c;
  }
  return 0;
}

// Writes a record into the queue's entry n without disturbing the values in it.
void WriteEntry(rt::Queue& queue, int n) {
  if (queue.Pointer() == n) {
    queue.Put();
    return;
  }
  // GetAt overwrites the buffer, so its values are saved first and put back before Put writes them
  // into entry n.
  rt::DynamicRecord values(queue.Buffer().GetLayout());
  values.CopyFrom(queue.Buffer());
  queue.GetAt(n);
  queue.Buffer().CopyFrom(values);
  queue.Put();
}

}  // namespace

// RangeList

void RangeList::TearDown() {
  // The copies are dropped only after the base list has dropped the pairs that refer to them.
  BufferedFieldPairList::TearDown();
  components_.clear();
  copies_.clear();
}

void RangeList::AddCopiedPair(const rt::ValueRef& limit, int component) {
  // Each copy lives on the heap, so its address stays the same as copies_ grows and the pair's
  // right keeps referring to it.
  copies_.push_back(std::make_unique<rt::Any>());
  AddFieldPair(limit, copies_.back()->Ref());
  // components_ runs parallel to the pairs, so Component(n) is the entry for pair n.
  components_.push_back(component);
}

void RangeList::AddLinkPair(const rt::ValueRef& left, const rt::ValueRef& right, int component) {
  AddFieldPair(left, right);
  components_.push_back(component);
}

// ViewManager: life cycle

ViewManager::~ViewManager() {
  // Destruct tears down a manager that is still alive; after TearDown it does nothing.
  ViewManager::Destruct();
}

void ViewManager::SetUp(rt::ViewInstance& view, RelationManager& relations, rt::Queue* orders) {
  // SetUp on a live manager tears it down first, releasing the entries of its old order list.
  if (INITED == 1 && KILLED == 0) TearDown();
  VIEW = &view;
  PRIMARY = &relations;
  // A given list is used only when its buffer is a ViewOrderRecord; otherwise the manager makes
  // and owns its own list.
  auto* given = orders ? dynamic_cast<ViewOrderRecord*>(&orders->Buffer()) : nullptr;
  if (given) {
    ORDER = orders;
    DISPOSEORDER = 0;
  } else {
    ownBuffer_ = std::make_unique<ViewOrderRecord>();
    ownOrders_ = std::make_unique<rt::Queue>(*ownBuffer_);
    ORDER = ownOrders_.get();
    DISPOSEORDER = 1;
  }
  current_ = 0;
  viewFilter_.clear();
  built_.valid = false;
  OPENED = 0;
  viewOpened_ = false;
  viewSet_ = false;
  // Files of the view that have no file manager are skipped.
  for (int n = 1; n <= view.FileCount(); ++n) {
    FileManager* file = FindFileManager(view.File(n).Declaration());
    if (!file) continue;
    file->EnsureInUse(UseUntilThreadEnds);
    file->RegisterFieldNames();
  }
  INITED = 1;
  KILLED = 0;
}

void ViewManager::TearDown() {
  // KILLED makes a second call return at once.
  if (INITED != 1 || KILLED == 1) return;
  if (viewOpened_ && VIEW) VIEW->Close();
  viewOpened_ = false;
  OPENED = 0;
  // The entries are released before the owned queue is destroyed, because releasing walks them.
  ReleaseOrders();
  ownOrders_.reset();
  ownBuffer_.reset();
  ORDER = nullptr;
  current_ = 0;
  built_.valid = false;
  KILLED = 1;
}

void ViewManager::Destruct() {
  if (INITED == 1 && KILLED == 0) TearDown();
}

void ViewManager::ReleaseOrders() {
  if (!ORDER) return;
  // The current entry is written back first, so changes made in the buffer are saved and its range
  // list is released too.
  if (current_ != 0) WriteEntry(*ORDER, current_);
  auto& entry = static_cast<ViewOrderRecord&>(ORDER->Buffer());
  // The heap range and filter lists of each entry are deleted and their references cleared before
  // Put, so the caller's list keeps no pointer to freed lists.
  for (int n = 1; n <= ORDER->Records(); ++n) {
    ORDER->GetAt(n);
    if (RangeList* ranges = entry.RANGELIST.Get()) {
      ranges->TearDown();
      delete ranges;
    }
    delete entry.FILTER.Get();
    entry.RANGELIST = nullptr;
    entry.FILTER = nullptr;
    entry.FREEELEMENT.Slot().Empty();
    ORDER->Put();
  }
}

// Orders and ranges

ViewOrderRecord& ViewManager::Entry() const {
  return static_cast<ViewOrderRecord&>(ORDER->Buffer());
}

// The buffer holds an entry's values only while current_ is not 0.
ViewOrderRecord& ViewManager::CurrentEntry() const {
  return Entry();
}

int ViewManager::AddOrder(rt::KeyInstance& key) {
  if (!Alive()) return 0;
  // The previous entry is written back before the buffer is cleared for the new one.
  if (current_ != 0) WriteEntry(*ORDER, current_);
  ViewOrderRecord& entry = Entry();
  ORDER->ClearBuffer();
  entry.MAINKEY = &key;
  std::string text;
  // Components A ascending and B descending give "+A,-B".
  for (int c = 1; c <= key.ComponentCount(); ++c) {
    if (c > 1) text += ",";
    text += key.ComponentAscending(c) ? "+" : "-";
    text += key.ComponentLabel(c);
  }
  entry.ORDER = text;
  // A new order has no range, so its free component is the first.
  if (key.ComponentCount() > 0) entry.FREEELEMENT.Slot().Refer(key.ComponentField(1));
  entry.RANGELIST = new RangeList;
  entry.FILTER = new NamedFilterList;
  entry.LIMITTYPE = LimitNone;
  // Add appends the entry; GetAt then loads it back so that the buffer and current_ agree.
  ORDER->Add();
  current_ = static_cast<int>(ORDER->Records());
  ORDER->GetAt(current_);
  return current_;
}

// Any component of the key passes here; AddRelationRange checks separately that its components are
// the leading ones.
Level ViewManager::CheckRangeField(const rt::ValueRef& field, int& component) const {
  const rt::KeyInstance* key = current_ != 0 ? Entry().MAINKEY.Get() : nullptr;
  component = key ? ComponentOf(*key, field) : 0;
  return component != 0 ? LevelContinue : ReportNotLeading();
}

Level ViewManager::ReportNotLeading() const {
  const rt::KeyInstance* key = current_ != 0 ? Entry().MAINKEY.Get() : nullptr;
  const FileManager* file = PRIMARY ? PRIMARY->ME : nullptr;
  return AppErrorHandler.ReportForFile(msg::KeyFields, file ? file->GetFileName() : "",
                                       key ? key->Label() : "");
}

// The previous pairs are discarded. The free component is the one after the last limited one, left
// empty past the key's end, so a range on component 2 of a two-component key frees none.
RangeList& ViewManager::StartRange(int limitType, int freeComponent) {
  ViewOrderRecord& entry = Entry();
  RangeList& ranges = *entry.RANGELIST.Get();
  ranges.TearDown();
  entry.LIMITTYPE = static_cast<uint8_t>(limitType);
  const rt::KeyInstance& key = *entry.MAINKEY.Get();
  if (freeComponent <= key.ComponentCount()) {
    entry.FREEELEMENT.Slot().Refer(key.ComponentField(freeComponent));
  } else {
    entry.FREEELEMENT.Slot().Empty();
  }
  return ranges;
}

Level ViewManager::AddValueRange(const rt::ValueRef& field, const rt::ValueRef& limit) {
  if (!Alive()) return LevelProgram;
  int component = 0;
  if (const Level level = CheckRangeField(field, component); level != LevelContinue) return level;
  // The pair's left is the caller's limit and its right a copy, which InstallRange refreshes.
  StartRange(LimitValue, component + 1).AddCopiedPair(limit, component);
  return LevelContinue;
}

Level ViewManager::AddRange(const rt::ValueRef& field, const rt::ValueRef& low,
                            const rt::ValueRef& high) {
  if (!Alive()) return LevelProgram;
  int component = 0;
  if (const Level level = CheckRangeField(field, component); level != LevelContinue) return level;
  RangeList& ranges = StartRange(LimitRange, component + 1);
  ranges.AddCopiedPair(low, component);
  // Low and high are the last two pairs, and AppendRangeCondition reads them there.
  ranges.AddCopiedPair(high, component);
  return LevelContinue;
}

Level ViewManager::AddRelationRange(const rt::ValueRef& field, RelationManager& child,
                                    RelationManager& parent) {
  static_cast<void>(field);  // the link fields say which components are limited
  if (!Alive()) return LevelProgram;
  FieldPairList links;
  child.CollectLinkFields(parent, links, false);
  // The links must be the key's leading components, in any order of declaration.
  std::vector<int> components;
  for (std::size_t n = 1; n <= links.PairCount(); ++n) {
    int component = 0;
    if (const Level level = CheckRangeField(links.Pair(n)->left, component); level != LevelContinue)
      return level;
    components.push_back(component);
  }
  // The components must cover 1 to their count: links on {2,1} pass, while {1,3} and {1,1} fail
  // because 2 is missing.
  for (std::size_t c = 1; c <= components.size(); ++c) {
    if (std::find(components.begin(), components.end(), static_cast<int>(c)) == components.end())
      return ReportNotLeading();
  }
  RangeList& ranges = StartRange(LimitRelation, static_cast<int>(components.size()) + 1);
  for (std::size_t n = 1; n <= links.PairCount(); ++n)
    ranges.AddLinkPair(links.Pair(n)->left, links.Pair(n)->right, components[n - 1]);
  // This stores the parent values current now, which the first InstallRange compares with.
  ranges.CopySecondToBuffer();
  return LevelContinue;
}

int ViewManager::SelectOrder(int order) {
  if (!Alive()) return 0;
  // A number outside the list is reported and leaves the current order as it is.
  if (order < 1 || order > ORDER->Records()) {
    AppErrorHandler.ReportWithText(msg::NoSortOrder, std::to_string(order));
    return 0;
  }
  // Selecting the current order writes nothing and reports no change.
  if (order == current_) return 0;
  if (current_ != 0) WriteEntry(*ORDER, current_);
  ORDER->GetAt(order);
  current_ = order;
  return 1;
}

int ViewManager::FreeComponent() const {
  if (current_ == 0) return 0;
  const ViewOrderRecord& entry = Entry();
  const rt::ValueRef free = entry.FREEELEMENT.Slot().Target();
  // The free element refers to a field, and its component is found by matching that field against
  // the key.
  return free.IsNull() ? 0 : ComponentOf(*entry.MAINKEY.Get(), free);
}

std::string ViewManager::ComponentCondition(int component, std::string_view op,
                                            const rt::ValueRef& value, bool foldCase) const {
  std::string condition;
  AppendComparison(condition, *Entry().MAINKEY.Get(), component, op, value, foldCase);
  return condition;
}

// Installing

Level ViewManager::InstallOrder() {
  if (!Alive()) return LevelProgram;
  rt::KeyInstance* key = current_ != 0 ? Entry().MAINKEY.Get() : nullptr;
  // The key must belong to the view's first file.
  if (!key || &key->File() != &VIEW->File(1)) {
    const FileManager* file = PRIMARY ? PRIMARY->ME : nullptr;
    return AppErrorHandler.ReportForFile(msg::ViewError, file ? file->GetFileName() : "",
                                         key ? key->Label() : "");
  }
  VIEW->SetOrder(*key);
  // The next read sets the view again under the new order.
  viewSet_ = false;
  return LevelContinue;
}

int ViewManager::InstallRange() {
  if (!Alive() || current_ == 0) return 0;
  ViewOrderRecord& entry = Entry();
  RangeList& ranges = *entry.RANGELIST.Get();
  int changed = 0;
  switch (entry.LIMITTYPE) {
    case LimitValue:
    case LimitRange:
      // Matches() is 0 when a live limit differs from its last copy; the copy is then refreshed,
      // so the next call reports 0 unless the limit changes again.
      changed = ranges.Matches() == 0;
      ranges.CopyFirstToSecond();
      break;
    case LimitRelation:
      changed = ranges.SecondMatchesBuffer() == 0;
      ranges.CopySecondToBuffer();
      break;
    default:
      break;
  }
  // The filter is installed even when no limit changed, so view and named filter changes take
  // effect too.
  InstallFilter();
  return changed;
}

void ViewManager::AppendRangeCondition(std::string& out,
                                       std::vector<BuiltFilter::Place>& values) const {
  const ViewOrderRecord& entry = Entry();
  const RangeList& ranges = *entry.RANGELIST.Get();
  const rt::KeyInstance& key = *entry.MAINKEY.Get();
  const auto add = [&](std::size_t pair, std::string_view op) {
    if (!values.empty()) out += " AND ";
    const LiteralPlace place =
        AppendComparison(out, key, ranges.Component(pair), op, ranges.Pair(pair)->right);
    // The pair number is noted so that RewriteBuiltFilter can write the literal again from that
    // pair's current right.
    values.push_back({pair, place.offset, place.size, place.text});
  };
  switch (entry.LIMITTYPE) {
    case LimitValue:
      add(1, "=");
      break;
    case LimitRange: {
      const std::size_t count = ranges.PairCount();
      // A range from 10 to 20 on component A gives "A >= 10 AND A <= 20", built from the copies
      // rather than the live limits.
      add(count - 1, ">=");
      add(count, "<=");
      break;
    }
    case LimitRelation:
      for (std::size_t n = 1; n <= ranges.PairCount(); ++n)
        add(n, "=");
      break;
    default:
      break;
  }
}

// The range's condition, the view filter and the order's named filters, each in
// parentheses, joined by AND.
void ViewManager::BuildFilter() {
  BuiltFilter& built = built_;
  built.valid = false;
  built.text.clear();
  built.values.clear();
  built.pairs.clear();
  built.components.clear();
  built.order = current_;
  if (current_ != 0) {
    const ViewOrderRecord& entry = Entry();
    std::string range;
    // These offsets are counted within range, which AppendPart then places after the opening
    // parenthesis of an empty text.
    AppendRangeCondition(range, built.values);
    AppendPart(built.text, range);
    // The condition is never blank when it has a value; it stands after the "(".
    for (BuiltFilter::Place& place : built.values)
      ++place.offset;
    built.key = entry.MAINKEY.Get();
    built.ranges = entry.RANGELIST.Get();
    built.limitType = entry.LIMITTYPE;
    // The pairs, components and named filters are copied so a later call can tell whether anything
    // besides the values changed.
    for (std::size_t n = 1; n <= built.ranges->PairCount(); ++n) {
      built.pairs.push_back(*built.ranges->Pair(n));
      built.components.push_back(built.ranges->Component(n));
    }
    built.named = *entry.FILTER.Get();
  }
  AppendPart(built.text, viewFilter_);
  if (current_ != 0) {
    for (const NamedFilter& named : built.named)
      AppendPart(built.text, named.text);
  }
  built.viewFilter = viewFilter_;
  built.valid = true;
}

// Built from the same as the last filter, the text differs from it only in the range
// values: each is written again in its place.
bool ViewManager::RewriteBuiltFilter() {
  BuiltFilter& built = built_;
  if (!built.valid || current_ == 0 || built.order != current_) return false;
  const ViewOrderRecord& entry = Entry();
  const RangeList* ranges = entry.RANGELIST.Get();
  // Any change to the key, range list, limit type, pair count, view filter or named filters forces
  // a full build.
  if (entry.MAINKEY.Get() != built.key || ranges != built.ranges ||
      entry.LIMITTYPE != built.limitType || ranges->PairCount() != built.pairs.size() ||
      viewFilter_ != built.viewFilter || *entry.FILTER.Get() != built.named)
    return false;
  for (std::size_t n = 1; n <= built.pairs.size(); ++n) {
    const FieldPair& pair = *ranges->Pair(n);
    if (!(pair.left == built.pairs[n - 1].left) || !(pair.right == built.pairs[n - 1].right) ||
        ranges->Component(n) != built.components[n - 1])
      return false;
  }
  // shift adds up how much earlier literals grew or shrank. If the first value goes from 5 to 123,
  // every later place moves 2 to the right.
  std::size_t shift = 0;
  for (BuiltFilter::Place& place : built.values) {
    literal_.clear();
    AppendLiteral(literal_, ranges->Pair(place.pair)->right, place.text);
    place.offset += shift;
    built.text.replace(place.offset, place.size, literal_);
    shift += literal_.size() - place.size;
    place.size = literal_.size();
  }
  return true;
}

void ViewManager::InstallFilter() {
  if (!Alive()) return;
  if (!RewriteBuiltFilter()) BuildFilter();
  // The view is changed only when the text differs, so an unchanged filter keeps the view set and
  // its position.
  if (built_.text != VIEW->FilterText()) {
    VIEW->SetFilter(built_.text);
    viewSet_ = false;
  }
}

void ViewManager::DefineFilter(std::string_view text) {
  // The text takes effect at the next InstallFilter, for every order.
  viewFilter_ = text;
}

void ViewManager::SetNamedFilter(std::string_view name, std::string_view text) {
  if (!Alive() || current_ == 0) return;
  NamedFilterList& filters = *Entry().FILTER.Get();
  const auto found = std::find_if(filters.begin(), filters.end(),
                                  [name](const NamedFilter& f) { return f.name == name; });
  // Blank text removes the named filter. A new name is appended, so filters keep the order in
  // which they were first set.
  const bool blank = text.find_first_not_of(' ') == std::string_view::npos;
  if (found == filters.end()) {
    if (!blank) filters.push_back({std::string(name), std::string(text)});
  } else if (blank) {
    filters.erase(found);
  } else {
    found->text = text;
  }
}

// Reading

Level ViewManager::Open() {
  if (!Alive()) return LevelProgram;
  // The view is opened only once per SetUp.
  if (viewOpened_) return LevelContinue;
  if (!VIEW->Open()) return ReportViewError();
  viewOpened_ = true;
  OPENED = 1;
  return LevelContinue;
}

Level ViewManager::Restart() {
  if (!Alive()) return LevelProgram;
  if (const Level level = Open(); level != LevelContinue) return level;
  // A filter that does not parse is reported by the read that follows.
  viewSet_ = VIEW->Set() || rt::ErrorCode() == rt::InvalidFilter;
  return viewSet_ ? LevelContinue : ReportViewError();
}

Level ViewManager::EnsureSet() {
  return viewSet_ ? LevelContinue : Restart();
}

Level ViewManager::ReadNext() {
  return Read(false);
}

Level ViewManager::ReadPrevious() {
  return Read(true);
}

Level ViewManager::CheckRecord() {
  return LevelContinue;
}

// A filter or order installed since the view was last set takes effect here: the view is
// set again, so the read starts from the order's start under it.
Level ViewManager::Read(bool backward) {
  if (!Alive()) return LevelProgram;
  if (const Level level = EnsureSet(); level != LevelContinue) return level;
  if (backward ? VIEW->Previous() : VIEW->Next()) return CheckRecord();
  // Running out of records is a notice rather than an error.
  if (rt::ErrorCode() == rt::RecordNotAvailable) return LevelNotify;
  return ReportViewError();
}

Level ViewManager::ReportViewError() {
  const int code = rt::ErrorCode();
  FileManager* file = PRIMARY ? PRIMARY->ME : nullptr;
  const std::string name = file ? file->GetFileName() : "";
  if (code == rt::InvalidFilter) {
    // The read is abandoned whatever the message's own level.
    AppErrorHandler.ReportForFile(msg::FilterError, name, "", VIEW->FilterText());
    return LevelFatal;
  }
  // Unsupported functions and bad order text are reported as view errors; other codes go to the
  // primary file's driver error report.
  if (code == rt::FunctionNotSupported || code == rt::BadOrderText)
    return AppErrorHandler.ReportForFile(msg::ViewError, name);
  if (file) return file->ReportDriverError(FileAction::Read);
  return LevelFatal;
}

Level ViewManager::PositionView(std::string_view position) {
  if (!Alive()) return LevelProgram;
  const FileManager* file = PRIMARY ? PRIMARY->ME : nullptr;
  const std::string name = file ? file->GetFileName() : "";
  // A position holds one block of kPositionSize per file of the view. It is refused when its first
  // block is blank or when it is longer than all the blocks together.
  const std::size_t parts = static_cast<std::size_t>(VIEW->FileCount());
  if (rt::IsBlankPosition(position.substr(0, rt::kPositionSize)) ||
      position.size() > parts * rt::kPositionSize) {
    return AppErrorHandler.ReportForFile(msg::PositionError, name, "", std::string(position));
  }
  if (const Level level = EnsureSet(); level != LevelContinue) return level;
  if (VIEW->Reset(position)) return LevelContinue;
  return AppErrorHandler.ReportForFile(msg::PositionError, name, "", std::string(position));
}

Level ViewManager::PrepareNewRecord(bool keep) {
  if (!Alive() || !PRIMARY || !PRIMARY->ME) return LevelProgram;
  if (const Level level = PRIMARY->ME->PrepareNewRecord(keep); level != LevelContinue) return level;
  if (current_ == 0) return LevelContinue;
  ViewOrderRecord& entry = Entry();
  const RangeList& ranges = *entry.RANGELIST.Get();
  const rt::KeyInstance& key = *entry.MAINKEY.Get();
  // The new record is given the range's limits so that it falls within the range: the first
  // limited component for a value or range (the low for a range), and each link's child field from
  // its parent for a relation.
  switch (entry.LIMITTYPE) {
    case LimitValue:
    case LimitRange:
      key.ComponentField(ranges.Component(1)).Assign(ranges.Pair(1)->left);
      break;
    case LimitRelation:
      for (std::size_t n = 1; n <= ranges.PairCount(); ++n)
        ranges.Pair(n)->left.Assign(ranges.Pair(n)->right);
      break;
    default:
      break;
  }
  return LevelContinue;
}

int64_t ViewManager::Records() {
  if (!Alive()) return -1;
  // The view filter and the named filters are joined only to test for blankness; any non-blank
  // text makes the count -1.
  std::string filters = viewFilter_;
  if (current_ != 0) {
    for (const NamedFilter& named : *Entry().FILTER.Get())
      filters += named.text;
  }
  if (filters.find_first_not_of(' ') != std::string::npos) return -1;
  if (EnsureSet() != LevelContinue) return -1;
  return VIEW->Records();
}

}  // namespace fw
