#include "runtime/files/view.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "runtime/data/error.h"
#include "runtime/files/collation.h"
#include "runtime/files/cursor.h"
#include "runtime/files/position.h"
#include "runtime/filter/pushdown.h"
#include "runtime/text/date_time.h"
#include "runtime/text/decimal.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

// A view position is at most 1024 characters: 64 parts of 16.
constexpr int kMaxViewFiles = 64;
// Primary records a join's repeated links are counted over before the view chooses how
// to read it: a statement of its own costs about what three or four index seeks in its
// parent's statement do, so a join whose links repeat for three records in four is read
// on its own, and folded again once they repeat for fewer than one in two.
constexpr int kRepeatsSample = 8;

// row becomes the only match; the match it replaces is left in row, its storage reused.
void Take(std::vector<StoredRow>& matches, StoredRow& row) {
  if (matches.size() != 1) {
    matches.clear();
    matches.emplace_back();
  }
  matches.front().Swap(row);
}

bool SameLabel(std::string_view a, std::string_view b) {
  return !a.empty() && a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int FieldNumber(const FileDeclaration& file, std::string_view label) {
  const Layout& layout = file.RecordLayout();
  for (int n = 1; n <= layout.Count(); ++n) {
    if (SameLabel(layout.Field(n).label, label)) return n;
  }
  return 0;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  return Clip(text);
}

void CollectNames(const ConditionNode& node, std::vector<std::string>& names);

void CollectOperandNames(const OperandNode& operand, std::vector<std::string>& names) {
  if (operand.kind == OperandNode::Kind::Name) names.push_back(operand.name);
  if (operand.kind == OperandNode::Kind::Condition) CollectNames(*operand.condition, names);
}

void CollectNames(const ConditionNode& node, std::vector<std::string>& names) {
  for (const ConditionNode& child : node.children)
    CollectNames(child, names);
  CollectOperandNames(node.left, names);
  CollectOperandNames(node.right, names);
}

// Whether the statement binds the number as the integer it is exactly.
bool BindsAsInteger(const FilterNumber& number) {
  const double value = number.ToDouble();
  return number.IsExact() && std::fabs(value) < kIntegerBindBound &&
         Compare(number, FilterNumber::Integer(static_cast<int64_t>(value))) == 0;
}

// Whether the statement gets the term's literal as the filter compares it: a number binds
// as a double, so a literal finer than a double holds (2010.000000000000001) would move
// rows across the bound; such a term stays with the filter alone.
bool BindsExactly(const PushdownTerm& term) {
  if (term.compare != CompareKind::Numeric || !term.number.IsExact()) return true;
  return BindsAsInteger(term.number) ||
         Decimal::FromReal(term.number.ToDouble()) == term.number.Exact();
}

// The leaves of the top-level AND, through parenthesised AND groups, when every one is a
// comparison; -1 otherwise.
int CompareLeaves(const ConditionNode& node) {
  if (node.kind == ConditionNode::Kind::Compare) return 1;
  if (node.kind != ConditionNode::Kind::And) return -1;
  int count = 0;
  for (const ConditionNode& child : node.children) {
    const int leaves = CompareLeaves(child);
    if (leaves < 0) return -1;
    count += leaves;
  }
  return count;
}

void Project(ViewNode& node, const std::vector<std::string_view>& fields) {
  if (fields.empty()) return;
  node.memoProjected = false;
  node.blobProjected = false;
  for (const std::string_view field : fields) {
    if (SameLabel(field, node.file->MemoLabel())) {
      node.memoProjected = true;
    } else if (SameLabel(field, node.file->BlobLabel())) {
      node.blobProjected = true;
    } else if (FieldNumber(*node.file, field) == 0) {
      throw DeclarationError("view: " + node.file->Label() + " has no field " + std::string(field));
    }
  }
}

// The parts of a view position, 0 for a blank part; none when the primary part is
// blank or any part malformed.
std::optional<std::vector<int64_t>> ParseViewPosition(std::string_view text, int parts) {
  std::vector<int64_t> ids(parts, 0);
  for (int n = 0; n < parts; ++n) {
    const std::size_t start = static_cast<std::size_t>(n) * kPositionSize;
    const std::string_view part =
        start < text.size() ? text.substr(start, kPositionSize) : std::string_view();
    if (IsBlankPosition(part)) {
      if (n == 0) return std::nullopt;
      continue;
    }
    const std::optional<int64_t> id = ParsePosition(part);
    if (!id) return std::nullopt;
    ids[n] = *id;
  }
  const std::size_t used = static_cast<std::size_t>(parts) * kPositionSize;
  if (text.size() > used && !IsBlankPosition(text.substr(used))) return std::nullopt;
  return ids;
}

struct ThreadViews {
  std::unordered_map<const ViewDeclaration*, std::unique_ptr<ViewInstance>> views;
};

// Trivially destructible, so it stays readable while the thread's files are destroyed
// at thread exit; CloseThreadViews frees what it points to.
thread_local ThreadViews* threadViews = nullptr;

}  // namespace

ViewDeclaration::ViewDeclaration(const ViewSpec& spec) {
  if (spec.primary == nullptr) throw DeclarationError("view without a primary file");
  ViewNode primary;
  primary.file = spec.primary;
  Project(primary, spec.fields);
  nodes_.push_back(std::move(primary));
  for (const ViewJoinSpec& join : spec.joins)
    AddJoin(join, 0);
}

void ViewDeclaration::AddJoin(const ViewJoinSpec& spec, int parent) {
  if (spec.file == nullptr) throw DeclarationError("view join without a file");
  const std::string where = "view join of " + spec.file->Label() + ": ";
  for (const ViewNode& node : nodes_) {
    if (node.file == spec.file) throw DeclarationError(where + "the file is in the view twice");
  }
  if (nodes_.size() >= kMaxViewFiles) throw DeclarationError(where + "too many files");
  ViewNode node;
  node.file = spec.file;
  node.parent = parent;
  node.key = spec.file->FindKey(spec.key);
  if (node.key == 0) throw DeclarationError(where + "no key " + std::string(spec.key));
  const KeyDeclaration& key = spec.file->Key(node.key);
  if (key.IsDynamic()) throw DeclarationError(where + "a dynamic key cannot join");
  if (spec.links.empty() || spec.links.size() > key.Components().size()) {
    throw DeclarationError(where + "the links must name the key's leading components");
  }
  for (const std::string_view link : spec.links) {
    const int field = FieldNumber(*nodes_[parent].file, link);
    if (field == 0) {
      throw DeclarationError(where + nodes_[parent].file->Label() + " has no field " +
                             std::string(link));
    }
    node.links.push_back(field);
  }
  node.identifying = !(key.IsUnique() && node.links.size() == key.Components().size());
  Project(node, spec.fields);
  nodes_.push_back(std::move(node));
  const int self = static_cast<int>(nodes_.size()) - 1;
  for (const ViewJoinSpec& nested : spec.joins)
    AddJoin(nested, self);
}

bool ViewDeclaration::Descends(int node, int ancestor) const {
  for (int n = nodes_[node].parent; n >= 0; n = nodes_[n].parent) {
    if (n == ancestor) return true;
  }
  return false;
}

ViewInstance::ViewInstance(const ViewDeclaration& declaration) : declaration_(declaration) {
  for (const ViewNode& node : declaration.Nodes())
    files_.push_back(&ThreadFile(*node.file));
  repeats_.resize(files_.size());
  ForgetLookups();
}

bool ViewInstance::Fail(int code, std::string detail, int node) {
  return Fail(FileFailure{code, std::move(detail)}, node);
}

bool ViewInstance::Fail(const FileFailure& failure, int node) {
  SetFileError(failure, files_[node]->Name());
  return false;
}

bool ViewInstance::Succeed() {
  ClearFileError();
  return true;
}

bool ViewInstance::Ready() {
  if (!open_) return Fail(FileNotOpen, "the view is not open");
  for (int n = 0; n < FileCount(); ++n) {
    if (!files_[n]->IsOpen()) return Fail(FileNotOpen, files_[n]->Label(), n);
  }
  return true;
}

bool ViewInstance::Open() {
  open_ = true;
  if (!Ready()) {
    open_ = false;
    return false;
  }
  return Succeed();
}

void ViewInstance::Close() {
  if (!open_) return;
  open_ = false;
  set_ = false;
  filter_.reset();
  termsOfFilter_ = false;
  filterError_ = {};
  bindings_.clear();
  query_.reset();
  state_ = State::Unpositioned;
  matches_.clear();
  carried_.assign(files_.size(), {});
  planned_ = false;
  index_.clear();
  ahead_.clear();
  ForgetLookups();
  current_.clear();
  DropAhead();
  Succeed();
}

void ViewInstance::SetOrder(const KeyInstance& key) {
  orderKey_ = key.Number();
  orderFile_ = &key.File();
  orderText_.clear();
}

void ViewInstance::SetOrder(std::string_view text) {
  orderKey_ = -1;
  orderFile_ = nullptr;
  orderText_ = text;
}

// The key of the order, 0 for record order; none when the order is no key.
std::optional<int> ViewInstance::ResolveOrder() {
  const FileDeclaration& primary = files_[0]->Declaration();
  if (orderKey_ >= 0) {
    if (orderFile_ != files_[0] || primary.Key(orderKey_).IsDynamic()) return std::nullopt;
    return orderKey_;
  }
  std::string_view rest = Trim(orderText_);
  if (rest.empty()) return 0;
  std::vector<KeyComponent> named;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view part = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    KeyComponent component;
    if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
      component.ascending = part.front() == '+';
      part = Trim(part.substr(1));
    }
    component.field = FieldNumber(primary, part);
    if (component.field == 0) return std::nullopt;
    named.push_back(component);
  }
  int leading = 0;
  for (int k = 1; k <= primary.KeyCount(); ++k) {
    const auto& components = primary.Key(k).Components();
    if (components.size() < named.size()) continue;
    bool same = true;
    for (std::size_t c = 0; c < named.size(); ++c) {
      same = same && components[c].field == named[c].field &&
             components[c].ascending == named[c].ascending;
    }
    if (!same) continue;
    if (components.size() == named.size()) return k;
    if (leading == 0) leading = k;
  }
  if (leading == 0) return std::nullopt;
  return leading;
}

// Names resolve through the thread's binding table; the view binds its files' fields
// (and memos) there first, so its own fields always answer. While nothing was bound or
// unbound since, its bindings stay, and so does a filter compiled over no ANY slot from
// the same text or from one differing only in its literals: each check read of a tree
// level sets its view again with its parent's link values.
bool ViewInstance::CompileFilter() {
  filterError_ = {};
  filterKept_ = false;
  if (Clip(filterText_).empty()) {
    filter_.reset();
    termsOfFilter_ = false;
    filterNames_.clear();
    bindings_.clear();
    return true;
  }
  const bool tableKept = !bindings_.empty() && BindingGeneration() == bindingGeneration_;
  if (filter_ && !filterReadsAny_ && (tableKept || NamesResolveAsCompiled()) &&
      (filter_->Text() == filterText_ || filter_->TakeLiterals(filterText_))) {
    filterKept_ = true;
    return true;
  }
  filter_.reset();
  termsOfFilter_ = false;
  if (!tableKept) {
    bindings_.clear();
    for (FileInstance* file : files_) {
      bindings_.push_back(BindFields(file->Buffer()));
      if (file->Declaration().HasMemo())
        bindings_.push_back(Bind(file->Declaration().MemoLabel(), file->Memo()));
    }
  }
  filterReadsAny_ = false;
  Filter filter = Filter::Compile(filterText_, BindingResolver(&filterReadsAny_));
  bindingGeneration_ = BindingGeneration();
  namesGeneration_ = bindingGeneration_;
  if (!filter.IsValid()) {
    filterError_ = filter.Error();
    return false;
  }
  filter_.emplace(std::move(filter));
  filterNames_.clear();
  CollectNames(filter_->Root(), filterNames_);
  filterOnPrimary_ = FilterOnPrimary();
  return true;
}

// Names bound since the filter was compiled (another view's files, set between two of this
// view's Sets) leave it standing while each name it reads still resolves to the binding
// it was compiled with: compiled again, it would read the same variables. Checked once per
// change of the table.
bool ViewInstance::NamesResolveAsCompiled() {
  const uint64_t generation = BindingGeneration();
  if (bindings_.empty()) return false;
  if (generation == namesGeneration_) return true;
  for (const OperandNode* name : filter_->Names()) {
    if (!ResolvesTo(name->name, *name->operand)) return false;
  }
  namesGeneration_ = generation;
  return true;
}

// Whether the compiled filter reads nothing but the primary's fields (an ANY slot could
// point anywhere).
bool ViewInstance::FilterOnPrimary() const {
  if (filterReadsAny_) return false;
  const FileDeclaration& primary = files_[0]->Declaration();
  for (const std::string& name : filterNames_) {
    if (FieldNumber(primary, name) == 0 && !SameLabel(name, primary.MemoLabel()) &&
        !SameLabel(name, primary.BlobLabel()))
      return false;
  }
  return true;
}

// Every join matches at most one record, so each primary record is one row whatever the
// joins find, and the filter decides on the primary's record alone.
bool ViewInstance::JoinsSkippable() const {
  for (std::size_t n = 1; n < declaration_.Nodes().size(); ++n) {
    if (declaration_.Nodes()[n].identifying) return false;
  }
  return !filter_ || filterOnPrimary_;
}

bool ViewInstance::Set() {
  if (!Ready()) return false;
  set_ = false;
  state_ = State::Unpositioned;
  DropAhead();
  const std::optional<int> order = ResolveOrder();
  if (!order) {
    return Fail(FunctionNotSupported,
                "the order is no key of " + files_[0]->Label() + ": " + orderText_);
  }
  set_ = true;
  if (!CompileFilter()) {
    return Fail(InvalidFilter,
                "position " + std::to_string(filterError_.position) + ": " + filterError_.reason);
  }
  const auto named = [&](const std::string& label) {
    for (const std::string& name : filterNames_) {
      if (SameLabel(name, label)) return true;
    }
    return false;
  };
  // Kept in place: a view set again the same way allocates nothing here.
  bool sameColumns = columns_.size() == declaration_.Nodes().size();
  columns_.resize(declaration_.Nodes().size());
  for (std::size_t n = 0; n < columns_.size(); ++n) {
    const ViewNode& node = declaration_.Nodes()[n];
    const ReadColumns read{node.memoProjected || named(node.file->MemoLabel()),
                           node.blobProjected || named(node.file->BlobLabel())};
    sameColumns = sameColumns && columns_[n] == read;
    columns_[n] = read;
  }
  PushFilterTerms();
  joinsSkippable_ = JoinsSkippable();
  filterAnswered_ = filter_ && pushdown_ && FilterAnsweredBySql();
  recordsSkippable_ = joinsSkippable_ && (!filter_ || filterAnswered_);
  ChooseSeparateJoins();
  const bool replanned = PlanFolds(folding_ && !JoinsSkipped());
  // A view set again the same way (each check read of a tree level) keeps its query and
  // texts, the terms taking their new values.
  if (replanned || !sameColumns || !query_ || query_->Order() != *order ||
      !query_->TakeValues(pushed_)) {
    auto query = std::make_unique<ViewQuery>(files_[0]->Declaration(), *order, std::move(pushed_),
                                             columns_[0], FoldedJoins(0));
    if (!query_ || !query->SameStatements(*query_)) primarySql_.clear();
    query_ = std::move(query);
  }
  if (!sameColumns || replanned) joinSql_.clear();
  // Rows read ahead before keep their storage for the next batch while the folded joins
  // they hold stay the same; none of them is served after a new plan.
  if (replanned) {
    ahead_.clear();
    aheadFirst_ = 0;
    aheadEnd_ = 0;
    aheadDone_ = false;
  }
  ForgetLookups();
  state_ = State::Fresh;
  return Succeed();
}

// The filter's terms SQL answers: those on the primary's fields. A filter kept with new
// literals has the same terms, each taking its literal's new value.
void ViewInstance::PushFilterTerms() {
  pushed_.clear();
  pushedIntegers_ = true;
  if (!filter_ || !pushdown_) return;
  if (filterKept_ && termsOfFilter_) {
    TakeLiteralValues(filterTerms_);
  } else {
    PushdownTerms(*filter_, filterTerms_);
    termFields_.clear();
    for (const PushdownTerm& term : filterTerms_)
      termFields_.push_back(FieldNumber(files_[0]->Declaration(), term.name));
    termsOfFilter_ = true;
  }
  for (std::size_t t = 0; t < filterTerms_.size(); ++t) {
    const PushdownTerm& term = filterTerms_[t];
    if (termFields_[t] == 0) continue;
    const bool integer = term.compare == CompareKind::Numeric && BindsAsInteger(term.number);
    if (!integer && !BindsExactly(term)) continue;
    pushed_.push_back({termFields_[t], term.relop, term.compare, term.number, term.text});
    pushedIntegers_ = pushedIntegers_ && integer;
  }
}

void ViewInstance::EnsureQuery() {
  if (query_) return;
  columns_.clear();
  for (const ViewNode& node : declaration_.Nodes())
    columns_.push_back({node.memoProjected, node.blobProjected});
  PlanFolds(false);
  query_ = std::make_unique<ViewQuery>(files_[0]->Declaration(), 0, std::vector<PushedTerm>{},
                                       columns_[0], std::vector<FoldedJoin>{});
  primarySql_.clear();
  joinSql_.clear();
  ForgetLookups();
}

// A join that matches at most one record (a unique key wholly linked) is read in the
// statement that reads its parent, one statement per batch or per set of matches instead
// of one per row: when that statement runs on the join's connection and every link
// compares in SQL as the separate read binds it.
bool ViewInstance::PlanFolds(bool folding) {
  const int count = FileCount();
  // Without joins there is nothing to fold either way.
  bool same = planned_ && (plannedFolding_ == folding || count == 1);
  plannedHandles_.resize(files_.size());
  plannedSeparate_.resize(files_.size());
  for (int n = 0; n < count; ++n) {
    sqlite3* handle = files_[n]->Attached()->Handle();
    same = same && plannedHandles_[n] == handle && plannedSeparate_[n] == repeats_[n].separate;
    plannedHandles_[n] = handle;
    plannedSeparate_[n] = repeats_[n].separate;
  }
  if (same) return false;
  planned_ = true;
  plannedFolding_ = folding;
  foldRoot_.assign(count, -1);
  foldSlot_.assign(count, -1);
  folds_.assign(count, {});
  carried_.assign(count, {});
  if (!folding) return true;
  for (int n = 1; n < count; ++n) {
    const ViewNode& node = declaration_.Nodes()[n];
    const int root = foldRoot_[node.parent] < 0 ? node.parent : foldRoot_[node.parent];
    if (node.identifying || repeats_[n].separate ||
        files_[n]->Attached()->Handle() != files_[root]->Attached()->Handle())
      continue;
    const FileDeclaration& parent = *declaration_.Nodes()[node.parent].file;
    bool links = true;
    for (std::size_t c = 0; c < node.links.size(); ++c)
      links = links && LinkFolds(*node.file, node.key, static_cast<int>(c), parent, node.links[c]);
    if (!links) continue;
    foldRoot_[n] = root;
    foldSlot_[n] = static_cast<int>(folds_[root].size());
    folds_[root].push_back(n);
  }
  return true;
}

// Counts, for each join linked from the primary that could be folded, whether next
// repeats the link values of the primary record read before it.
void ViewInstance::CountRepeats(const StoredRow& before, const StoredRow& next) {
  for (int n = 1; n < FileCount(); ++n) {
    const ViewNode& node = declaration_.Nodes()[n];
    if (node.parent != 0 || node.identifying) continue;
    bool same = true;
    for (const int link : node.links) {
      same = same && before.numbers[link - 1] == next.numbers[link - 1] &&
             before.texts[link - 1] == next.texts[link - 1];
    }
    LinkRepeats& repeats = repeats_[n];
    ++repeats.records;
    if (same) ++repeats.repeated;
  }
}

// At each Set, from the records read since the last choice, once there are enough of them.
void ViewInstance::ChooseSeparateJoins() {
  for (LinkRepeats& repeats : repeats_) {
    if (repeats.records < kRepeatsSample) continue;
    if (repeats.repeated * 4 >= repeats.records * 3) {
      repeats.separate = true;
    } else if (repeats.repeated * 2 < repeats.records) {
      repeats.separate = false;
    }
    repeats.records = 0;
    repeats.repeated = 0;
  }
}

std::vector<FoldedJoin> ViewInstance::FoldedJoins(int root) const {
  std::vector<FoldedJoin> folded;
  for (const int n : folds_[root]) {
    const ViewNode& node = declaration_.Nodes()[n];
    const int parent = node.parent == root ? -1 : foldSlot_[node.parent];
    folded.push_back({node.file, node.key, parent, node.links, columns_[n]});
  }
  return folded;
}

// The files root's statement reads: root's, then each folded join's.
std::vector<const AttachedFile*> ViewInstance::ReadFiles(int root) const {
  std::vector<const AttachedFile*> files;
  ReadFiles(root, files);
  return files;
}

// Into files' own storage: every read ahead notes them.
void ViewInstance::ReadFiles(int root, std::vector<const AttachedFile*>& files) const {
  files.clear();
  files.push_back(files_[root]->Attached());
  for (const int n : folds_[root])
    files.push_back(files_[n]->Attached());
}

// Whether what was read from files (root's statement's, ChangeStamps then stamps, at
// tick) may still serve: the same files, no write through this connection nor commit in
// this process has touched them since, and young enough that other processes' commits
// show soon.
bool ViewInstance::StampsHold(int root, const std::vector<const AttachedFile*>& files,
                              const std::vector<ChangeStamp>& stamps, long tick) const {
  const std::vector<int>& folds = folds_[root];
  if (files.size() != folds.size() + 1 || stamps.size() != files.size()) return false;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const AttachedFile* file = files_[f == 0 ? root : folds[f - 1]]->Attached();
    if (file != files[f] || !(file->Stamp() == stamps[f])) return false;
  }
  const long age = MonotonicHundredths() - tick;
  return age >= 0 && age <= kBatchAgeHundredths;
}

// Whether cached was made for the schemas root's statement reads now.
bool ViewInstance::SchemasHold(const CachedSql& cached, int root) const {
  const std::vector<int>& folds = folds_[root];
  if (cached.sql.empty() || cached.schemas.size() != folds.size() + 1) return false;
  for (std::size_t f = 0; f < cached.schemas.size(); ++f) {
    if (cached.schemas[f] != files_[f == 0 ? root : folds[f - 1]]->Attached()->SchemaName())
      return false;
  }
  return true;
}

std::vector<std::string> ViewInstance::Schemas(int root) const {
  std::vector<std::string> schemas;
  for (const AttachedFile* file : ReadFiles(root))
    schemas.push_back(file->SchemaName());
  return schemas;
}

// primarySql_ holds per direction and segment the reads of whole records, then those of
// the order key alone, then by id out of and in range, then the count.
std::size_t ViewInstance::PrimarySqlSlots() const {
  return 4 * (static_cast<std::size_t>(query_->SegmentCount()) + 1) + 3;
}

const std::string& ViewInstance::PrimarySql(bool backward, int segment, bool keys) {
  primarySql_.resize(PrimarySqlSlots());
  const std::size_t reads = 2 * (static_cast<std::size_t>(query_->SegmentCount()) + 1);
  CachedSql& cached =
      primarySql_[(keys ? reads : 0) + 2 * static_cast<std::size_t>(segment + 1) + backward];
  if (!SchemasHold(cached, 0)) {
    cached.schemas = Schemas(0);
    cached.sql = segment < 0 ? query_->First(cached.schemas, backward, keys)
                             : query_->After(cached.schemas, backward, segment, keys);
  }
  return cached.sql;
}

const std::string& ViewInstance::ByIdSql(bool inRange) {
  primarySql_.resize(PrimarySqlSlots());
  CachedSql& cached = primarySql_[PrimarySqlSlots() - 3 + inRange];
  if (!SchemasHold(cached, 0)) {
    cached.schemas = Schemas(0);
    cached.sql = query_->ById(cached.schemas, inRange);
  }
  return cached.sql;
}

const std::string& ViewInstance::CountSql() {
  primarySql_.resize(PrimarySqlSlots());
  CachedSql& cached = primarySql_.back();
  if (!SchemasHold(cached, 0)) {
    cached.schemas = Schemas(0);
    cached.sql = query_->Count(cached.schemas[0]);
  }
  return cached.sql;
}

const std::string& ViewInstance::JoinSql(int node) {
  const ViewNode& joined = declaration_.Nodes()[node];
  joinSql_.resize(files_.size());
  CachedSql& cached = joinSql_[node];
  if (!SchemasHold(cached, node)) {
    cached.schemas = Schemas(node);
    cached.sql = JoinMatchesSql(*joined.file, joined.key, static_cast<int>(joined.links.size()),
                                cached.schemas, columns_[node], FoldedJoins(node));
  }
  return cached.sql;
}

// The records of root's folded joins, from column on, into rows (id 0: no match); the
// bytes they hold.
std::size_t ViewInstance::ReadFolded(sqlite3_stmt* statement, int root, int column,
                                     StoredRow* rows) const {
  std::size_t bytes = 0;
  for (const int n : folds_[root]) {
    const FileDeclaration& joined = files_[n]->Declaration();
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
      rows->id = 0;
    } else {
      bytes += ReadRow(statement, joined, *rows, column);
    }
    column += RowColumnCount(joined);
    ++rows;
  }
  return bytes;
}

// Steps every match of the join at node, for the current row of its parent, into its
// matches, each with its folded joins' records.
bool ViewInstance::FetchRows(const std::string& sql, int node, FileFailure& failure) {
  sqlite3_stmt* statement = files_[node]->Attached()->PreparedText(sql, failure);
  if (statement == nullptr) return false;
  StatementUse use(statement);
  const ViewNode& joined = declaration_.Nodes()[node];
  const int parent = joined.parent;
  BindLinks(statement, *joined.file, joined.key, *declaration_.Nodes()[parent].file, joined.links,
            matches_[parent][index_[parent]]);
  const FileDeclaration& declaration = files_[node]->Declaration();
  const std::size_t width = folds_[node].size();
  std::vector<StoredRow>& rows = matches_[node];
  std::vector<StoredRow>& carried = carried_[node];
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) {
      failure = StatementFailure(statement, rc);
      return false;
    }
    rows.emplace_back();
    ReadRow(statement, declaration, rows.back());
    if (width == 0) continue;
    carried.resize(carried.size() + width);
    ReadFolded(statement, node, RowColumnCount(declaration), &carried[carried.size() - width]);
  }
}

// A folded join's record: the one read with the current match of the join whose
// statement reads it.
void ViewInstance::TakeCarried(int node) {
  const int root = foldRoot_[node];
  std::vector<StoredRow>& matches = matches_[node];
  lookups_[node].valid = false;
  const std::size_t width = folds_[root].size();
  const StoredRow* row = index_[root] < 0
                             ? nullptr
                             : &carried_[root][static_cast<std::size_t>(index_[root]) * width +
                                               static_cast<std::size_t>(foldSlot_[node])];
  if (row == nullptr || row->id == 0) return matches.clear();
  if (matches.size() != 1) {
    matches.clear();
    matches.emplace_back();
  }
  matches.front() = *row;
}

// The matches of node for its parent's current record: a join folded into another
// join's statement takes its record from there, any other is looked up.
bool ViewInstance::FillNode(int node, FileFailure& failure) {
  if (foldRoot_[node] <= 0) return FetchMatches(node, failure);
  TakeCarried(node);
  return true;
}

// Steps up to limit primary records (after point, or from the start) with their folded
// joins' records into rows, until the batch holds kMaxBatchBytes; done: the statement
// ended before either. The limit-th row ends the stepping (the statement's LIMIT ends
// there, and its reset halts it), unless probing: a full batch then steps once more to
// learn whether the range ended there, the row it finds left unread.
bool ViewInstance::FetchPrimary(const std::string& sql, const StoredRow* point, int limit,
                                bool probe, bool& done, FileFailure& failure) {
  done = false;
  sqlite3_stmt* statement = files_[0]->Attached()->PreparedText(sql, failure);
  if (statement == nullptr) return false;
  StatementUse use(statement);
  query_->BindTerms(statement);
  const int bound = probe ? limit + 1 : limit;
  if (point != nullptr) {
    query_->BindPoint(statement, *point, bound);
  } else {
    query_->BindLimit(statement, bound);
  }
  const FileDeclaration& declaration = files_[0]->Declaration();
  for (int rows = 0; rows < bound; ++rows) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return done = true;
    if (rc != SQLITE_ROW) {
      failure = StatementFailure(statement, rc);
      return false;
    }
    if (rows == limit) return true;
    if (aheadEnd_ == ahead_.size()) ahead_.emplace_back();
    AheadRow& row = ahead_[aheadEnd_++];
    row.joined.resize(folds_[0].size());
    if (aheadKeys_) {
      aheadBytes_ += ReadKeyRow(statement, declaration, query_->Order(), row.primary);
      for (StoredRow& joined : row.joined)
        joined.id = 0;
    } else {
      aheadBytes_ += ReadRow(statement, declaration, row.primary);
      aheadBytes_ += ReadFolded(statement, 0, RowColumnCount(declaration), row.joined.data());
    }
    if (aheadBytes_ >= kMaxBatchBytes) return true;
  }
  return true;
}

// The matches looked up last for node still hold for parentRow: the same link values,
// and the read-ahead rule for the files its statement read (no write seen since, young
// enough).
bool ViewInstance::LookupIsFresh(int node, const StoredRow& parentRow) const {
  const JoinLookup& lookup = lookups_[node];
  if (!lookup.valid || !StampsHold(node, lookup.files, lookup.stamps, lookup.tick)) return false;
  const std::vector<int>& links = declaration_.Nodes()[node].links;
  for (std::size_t c = 0; c < links.size(); ++c) {
    const int field = links[c] - 1;
    if (parentRow.numbers[field] != lookup.numbers[c] || parentRow.texts[field] != lookup.texts[c])
      return false;
  }
  return true;
}

// Before node's statement reads: the files it reads with their ChangeStamps, and the
// tick, so that a write meanwhile makes the matches stale.
void ViewInstance::NoteFiles(int node) {
  JoinLookup& lookup = lookups_[node];
  lookup.valid = false;
  lookup.files.clear();
  lookup.stamps.clear();
  for (int f = 0; f <= static_cast<int>(folds_[node].size()); ++f) {
    const AttachedFile* file = files_[f == 0 ? node : folds_[node][f - 1]]->Attached();
    lookup.files.push_back(file);
    lookup.stamps.push_back(file->Stamp());
  }
  lookup.tick = MonotonicHundredths();
}

// After it read: the link values it was looked up with.
void ViewInstance::NoteLinks(int node, const StoredRow& parentRow) {
  JoinLookup& lookup = lookups_[node];
  const std::vector<int>& links = declaration_.Nodes()[node].links;
  lookup.numbers.resize(links.size());
  lookup.texts.resize(links.size());
  for (std::size_t c = 0; c < links.size(); ++c) {
    lookup.numbers[c] = parentRow.numbers[links[c] - 1];
    lookup.texts[c] = parentRow.texts[links[c] - 1];
  }
  lookup.valid = true;
}

// Every lookup made invalid, its storage kept for the next.
void ViewInstance::ForgetLookups() {
  lookups_.resize(files_.size());
  for (JoinLookup& lookup : lookups_)
    lookup.valid = false;
}

bool ViewInstance::FetchMatches(int node, FileFailure& failure) {
  const ViewNode& joined = declaration_.Nodes()[node];
  index_[node] = -1;
  // Under a join that found nothing: cleared, never looked up with cleared link values.
  if (index_[joined.parent] < 0) {
    matches_[node].clear();
    carried_[node].clear();
    lookups_[node].valid = false;
    return true;
  }
  const StoredRow& parentRow = matches_[joined.parent][index_[joined.parent]];
  if (LookupIsFresh(node, parentRow)) return true;
  matches_[node].clear();
  carried_[node].clear();
  NoteFiles(node);
  if (!FetchRows(JoinSql(node), node, failure)) return false;
  NoteLinks(node, parentRow);
  return true;
}

// Nodes from `from` on start again at their first (or last) match; those under
// `changed` are looked up again, the others keep their matches.
bool ViewInstance::Populate(int from, int changed, bool atEnd, FileFailure& failure,
                            bool foldedGiven) {
  const int count = FileCount();
  if (JoinsSkipped()) {
    for (int n = std::max(from, 1); n < count; ++n) {
      matches_[n].clear();
      lookups_[n].valid = false;
      index_[n] = -1;
    }
    return true;
  }
  for (int n = from; n < count; ++n) {
    const bool given = foldedGiven && foldRoot_[n] == 0;
    if (!given && declaration_.Descends(n, changed) && !FillNode(n, failure)) return false;
    const int size = static_cast<int>(matches_[n].size());
    index_[n] = size == 0 || index_[declaration_.Nodes()[n].parent] < 0 ? -1 : atEnd ? size - 1 : 0;
  }
  return true;
}

// The matches of a join looked up on its own still follow the read-ahead rule: no write
// seen since, young enough.
bool ViewInstance::MatchesAreFresh(int node) const {
  if (foldRoot_[node] >= 0) return true;
  const JoinLookup& lookup = lookups_[node];
  return lookup.valid && StampsHold(node, lookup.files, lookup.stamps, lookup.tick);
}

// Looks the join's matches up again and puts the node where its current match was (or
// would be): the next step reads what now follows it, as a re-seek on the key would.
bool ViewInstance::RefetchAround(int node, bool backward, FileFailure& failure) {
  const StoredRow current = matches_[node][index_[node]];
  lookups_[node].valid = false;
  if (!FetchMatches(node, failure)) return false;
  const std::vector<StoredRow>& rows = matches_[node];
  int at = 0;
  while (at < static_cast<int>(rows.size()) && CompareInKey(node, rows[at], current) < 0)
    ++at;
  const bool found = at < static_cast<int>(rows.size()) && rows[at].id == current.id;
  // Forward: the row before the first one after the current; backward: the first one
  // not before it. None left: cleared, and the step moves on to an outer join.
  index_[node] = rows.empty() ? -1 : backward || found ? at : at - 1;
  return true;
}

// The join key's order of two matches, then their row ids, as its reads are ordered.
int ViewInstance::CompareInKey(int node, const StoredRow& a, const StoredRow& b) const {
  const ViewNode& joined = declaration_.Nodes()[node];
  const KeyDeclaration& key = joined.file->Key(joined.key);
  for (const KeyComponent& component : key.Components()) {
    const int field = component.field - 1;
    int order = 0;
    if (!component.text) {
      order = a.numbers[field] < b.numbers[field] ? -1 : a.numbers[field] > b.numbers[field];
    } else if (key.IsNoCase()) {
      order = NoCaseKeyCompare(a.texts[field], b.texts[field]);
    } else {
      order = a.texts[field].compare(b.texts[field]);
    }
    if (order != 0) return (order < 0) == component.ascending ? -1 : 1;
  }
  return a.id < b.id ? -1 : a.id > b.id;
}

// The next combination of the joins' matches for the primary record in point. A join
// whose matches went stale is looked up again around its current match, so a report
// sees another thread's writes to the matches it has not reached yet.
bool ViewInstance::StepJoins(bool backward, FileFailure& failure) {
  for (int n = FileCount() - 1; n >= 1; --n) {
    if (index_[n] < 0) continue;
    if (!MatchesAreFresh(n) && !RefetchAround(n, backward, failure)) return false;
    const int next = index_[n] + (backward ? -1 : 1);
    if (next < 0 || next >= static_cast<int>(matches_[n].size())) continue;
    index_[n] = next;
    return Populate(n + 1, n, backward, failure);
  }
  return false;
}

void ViewInstance::DropAhead() {
  aheadFirst_ = 0;
  aheadEnd_ = 0;
  aheadDone_ = false;
  aheadLimit_ = 1;
  expected_ = 0;
}

// Whether the primary records read ahead, with their folded joins' records, may still be
// served: read in this direction, and the read-ahead rule for the files read.
bool ViewInstance::AheadIsFresh(bool backward) const {
  return aheadBackward_ == backward && StampsHold(0, aheadFiles_, aheadStamps_, aheadTick_);
}

// Reads ahead after the point (or from the start): the innermost segment first, a batch
// that doubles while reads follow each other, up to kMaxBatchRows rows or kMaxBatchBytes.
bool ViewInstance::ReadAhead(bool backward, FileFailure& failure) {
  ReadFiles(0, aheadFiles_);
  // Before reading: a write meanwhile makes the batch stale.
  aheadStamps_.clear();
  for (const AttachedFile* file : aheadFiles_)
    aheadStamps_.push_back(file->Stamp());
  aheadTick_ = MonotonicHundredths();
  aheadBackward_ = backward;
  aheadKeys_ = RecordsSkipped();
  aheadBytes_ = 0;
  // A caller expecting rows gets them in one batch; a filter refusing some goes on doubling.
  const int batch = std::max(aheadLimit_, expected_);
  aheadFirst_ = 0;
  aheadEnd_ = 0;
  aheadDone_ = false;
  // A batch of the rows a caller expects probes for the end of the range: the read that
  // finds no more rows after them is answered without a statement.
  const bool probe = expected_ >= aheadLimit_;
  bool read = true;
  bool done = false;
  // A row got again whatever the filter may lie outside the values its terms fix: the
  // range then follows it whole (read from its start) or not at all.
  const int against = state_ == State::At ? query_->AgainstFixed(matches_[0][0], backward) : -1;
  if (against < 0) {
    read = FetchPrimary(PrimarySql(backward, -1, aheadKeys_), nullptr, batch, probe, done, failure);
    aheadDone_ = done;
  } else if (against > 0) {
    aheadDone_ = true;
  } else {
    const StoredRow& point = matches_[0][0];
    for (int s = query_->SegmentCount() - 1; read && s >= 0 && aheadBytes_ < kMaxBatchBytes; --s) {
      const int limit = batch - static_cast<int>(aheadEnd_);
      if (limit <= 0) break;
      // Only the outermost segment ending says that nothing follows the batch.
      read = FetchPrimary(PrimarySql(backward, s, aheadKeys_), &point, limit, probe && s == 0, done,
                          failure);
      aheadDone_ = s == 0 && done;
    }
  }
  // A failed read serves none of what it read.
  if (!read) {
    aheadEnd_ = 0;
    aheadDone_ = false;
    return false;
  }
  aheadLimit_ = std::min(batch * 2, kMaxBatchRows);
  return true;
}

// The next primary record in the order, after the point or from the start, with its
// folded joins' records; its joins start at their first (or last) combination.
bool ViewInstance::NextPrimary(bool backward, FileFailure& failure) {
  // A batch that reached the end of the range, still fresh, answers that nothing follows.
  if (AheadEmpty() && (aheadDone_ || !ReadAhead(backward, failure))) return false;
  if (AheadEmpty()) return false;
  // The joins' matches stay: FetchMatches keeps them while they still hold.
  matches_.resize(FileCount());
  index_.assign(FileCount(), -1);
  AheadRow& next = ahead_[aheadFirst_++];
  // A record read by its key alone has no links to count.
  if (state_ == State::At && !currentKeys_ && !aheadKeys_)
    CountRepeats(matches_[0][0], next.primary);
  Take(matches_[0], next.primary);
  currentKeys_ = aheadKeys_;
  for (std::size_t j = 0; j < folds_[0].size(); ++j) {
    const int n = folds_[0][j];
    lookups_[n].valid = false;
    if (next.joined[j].id == 0) {
      matches_[n].clear();
    } else {
      Take(matches_[n], next.joined[j]);
    }
  }
  index_[0] = 0;
  state_ = State::At;
  return Populate(1, 0, backward, failure, true);
}

// The files' states before a read that may deliver rows its filter then refuses, into
// storage every read reuses; without a filter a failing read delivers nothing.
void ViewInstance::Snapshot() {
  snapshot_ = filter_.has_value() && !filterAnswered_;
  if (!snapshot_) return;
  saved_.resize(files_.size());
  for (std::size_t n = 0; n < files_.size(); ++n)
    files_[n]->SaveRow(saved_[n]);
}

void ViewInstance::Restore() {
  if (!snapshot_) return;
  for (std::size_t n = 0; n < files_.size(); ++n)
    files_[n]->RestoreRow(saved_[n]);
}

void ViewInstance::Deliver() {
  for (int n = 0; n < FileCount(); ++n)
    files_[n]->TakeViewRow(index_[n] < 0 || currentKeys_ ? nullptr : &matches_[n][index_[n]]);
}

// The current row's ids, into current_'s own storage.
void ViewInstance::KeepRowIds() {
  current_.resize(files_.size());
  for (int n = 0; n < FileCount(); ++n)
    current_[n] = index_[n] < 0 ? 0 : matches_[n][index_[n]].id;
}

bool ViewInstance::Reject(int code, std::string detail) {
  Restore();
  return Fail(code, std::move(detail));
}

bool ViewInstance::Read(bool backward) {
  if (!Ready()) return false;
  if (!set_) return Fail(RecordNotAvailable, "the view is not set");
  if (!filterError_.reason.empty()) {
    return Fail(InvalidFilter,
                "position " + std::to_string(filterError_.position) + ": " + filterError_.reason);
  }
  if (state_ == State::Unpositioned) return Fail(RecordNotAvailable, "the view is unpositioned");
  if (state_ == State::Pending) return ReadPending();
  if ((state_ == State::BeforeFirst && backward) || (state_ == State::AfterLast && !backward))
    return Fail(RecordNotAvailable, backward ? "before the first row" : "past the last row");
  Snapshot();
  // Batches grow while reads follow each other in one direction; what was read ahead
  // serves them while it is fresh. Once it is stale (the reader paused past its age, or a
  // write touched its files) how far the reader goes on is unknown again: the next batch
  // starts at one row rather than reading a full one for a slice that takes a few.
  const bool following = state_ == State::At && aheadBackward_ == backward;
  if (!following || !AheadIsFresh(backward) || aheadKeys_ != RecordsSkipped()) {
    aheadFirst_ = 0;
    aheadEnd_ = 0;
    aheadDone_ = false;
    aheadLimit_ = 1;
  }
  FileFailure failure;
  bool found = (state_ == State::At && StepJoins(backward, failure)) ||
               (!failure && NextPrimary(backward, failure));
  for (;;) {
    if (failure) {
      state_ = State::Unpositioned;
      return Reject(failure.code, failure.detail);
    }
    if (!found) {
      state_ = backward ? State::BeforeFirst : State::AfterLast;
      return Reject(RecordNotAvailable, backward ? "before the first row" : "past the last row");
    }
    Deliver();
    const FilterResult result =
        filter_ && !filterAnswered_ ? filter_->Evaluate() : FilterResult::Accepted;
    if (result == FilterResult::Accepted) break;
    if (result == FilterResult::Failed) {
      const FilterError error = filter_->Error();
      return Reject(InvalidFilter,
                    "position " + std::to_string(error.position) + ": " + error.reason);
    }
    found = StepJoins(backward, failure) || (!failure && NextPrimary(backward, failure));
  }
  KeepRowIds();
  if (expected_ > 0) --expected_;
  return Succeed();
}

// The row of the ids: the primary record (in the order's range when inRange) with its
// folded joins' records, each identifying join's record among its matches, the other
// joins looked up again.
bool ViewInstance::Locate(const std::vector<int64_t>& ids, bool inRange, FileFailure& failure) {
  StoredRow point;
  point.id = ids[0];
  AttachedFile& primary = *files_[0]->Attached();
  sqlite3_stmt* statement = primary.PreparedText(ByIdSql(inRange), failure);
  if (statement == nullptr) return false;
  {
    StatementUse use(statement);
    if (inRange) query_->BindTerms(statement);
    sqlite3_bind_int64(statement, inRange ? static_cast<int>(query_->Terms().size()) + 1 : 1,
                       ids[0]);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
      failure = StatementFailure(statement, rc);
      return false;
    }
    const FileDeclaration& declaration = files_[0]->Declaration();
    ReadRow(statement, declaration, point);
    located_.resize(folds_[0].size());
    ReadFolded(statement, 0, RowColumnCount(declaration), located_.data());
  }
  matches_.resize(FileCount());
  index_.assign(FileCount(), -1);
  matches_[0].clear();
  matches_[0].push_back(std::move(point));
  currentKeys_ = false;
  index_[0] = 0;
  for (int n = 1; n < FileCount(); ++n) {
    const ViewNode& node = declaration_.Nodes()[n];
    if (foldRoot_[n] == 0) {
      TakeLocated(n);
    } else if (!FillNode(n, failure)) {
      return false;
    }
    const auto& found = matches_[n];
    if (!node.identifying) {
      index_[n] = found.empty() ? -1 : 0;
      continue;
    }
    if (ids[n] == 0) {
      if (!found.empty()) return false;
      continue;
    }
    for (std::size_t m = 0; m < found.size(); ++m) {
      if (found[m].id == ids[n]) index_[n] = static_cast<int>(m);
    }
    if (index_[n] < 0) return false;
  }
  return true;
}

// A join folded into the primary's statement: the record Locate read with the primary.
void ViewInstance::TakeLocated(int node) {
  lookups_[node].valid = false;
  StoredRow& row = located_[static_cast<std::size_t>(foldSlot_[node])];
  if (row.id == 0) return matches_[node].clear();
  Take(matches_[node], row);
}

bool ViewInstance::ReadPending() {
  Snapshot();
  FileFailure failure;
  state_ = State::Unpositioned;
  if (!Locate(pending_, true, failure)) {
    if (failure) return Fail(failure);
    return Fail(RecordNotAvailable, "the row at the position is gone or out of range");
  }
  Deliver();
  const FilterResult result = filter_ ? filter_->Evaluate() : FilterResult::Accepted;
  if (result == FilterResult::Failed) {
    const FilterError error = filter_->Error();
    return Reject(InvalidFilter,
                  "position " + std::to_string(error.position) + ": " + error.reason);
  }
  if (result == FilterResult::Rejected)
    return Reject(RecordNotAvailable, "the row at the position is filtered out");
  state_ = State::At;
  KeepRowIds();
  if (expected_ > 0) --expected_;
  return Succeed();
}

bool ViewInstance::Reset(std::string_view position) {
  if (!Ready()) return false;
  const std::optional<std::vector<int64_t>> ids = ParseViewPosition(position, FileCount());
  if (!set_ || !ids) {
    state_ = State::Unpositioned;
    if (!set_) return Fail(RecordNotAvailable, "the view is not set");
    return Fail(RecordNotAvailable,
                IsBlankPosition(position) ? "blank position" : "malformed position");
  }
  pending_ = *ids;
  state_ = State::Pending;
  DropAhead();
  return Succeed();
}

bool ViewInstance::Reget(std::string_view position) {
  if (!Ready()) return false;
  if (IsBlankPosition(position)) {
    current_.clear();
    return Fail(RecordNotFound, "blank position");
  }
  const std::optional<std::vector<int64_t>> ids = ParseViewPosition(position, FileCount());
  if (!ids) return Fail(RecordNotFound, "malformed position " + std::string(position));
  EnsureQuery();
  // The matches move aside; what the joins were looked up with goes with them.
  ForgetLookups();
  auto matches = std::move(matches_);
  auto carried = std::move(carried_);
  carried_.assign(files_.size(), {});
  auto index = std::move(index_);
  const bool keys = currentKeys_;
  FileFailure failure;
  if (!Locate(*ids, false, failure)) {
    matches_ = std::move(matches);
    carried_ = std::move(carried);
    index_ = std::move(index);
    currentKeys_ = keys;
    if (failure) return Fail(failure);
    return Fail(RecordNotFound, "no row at " + std::string(position));
  }
  Deliver();
  // Reading goes on from the row re-read.
  if (set_ && state_ != State::Unpositioned) state_ = State::At;
  DropAhead();
  KeepRowIds();
  if (!ReadPrimaryWhole()) return false;
  return Succeed();
}

// A row got again is the record a form may write back: a memo or blob the pages leave unread
// would be written back empty, so the primary record is read whole.
bool ViewInstance::ReadPrimaryWhole() {
  const FileDeclaration& file = files_[0]->Declaration();
  const ReadColumns& read = columns_[0];
  if ((!file.HasMemo() || read.memo) && (!file.HasBlob() || read.blob)) return true;
  return files_[0]->Reget(PositionText(current_[0]));
}

std::string ViewInstance::Position() {
  if (!Ready()) return {};
  if (current_.empty()) return Fail(RecordNotAvailable, "no current row"), std::string();
  std::string text;
  text.reserve(current_.size() * kPositionSize);
  for (const int64_t id : current_) {
    if (id == 0) {
      text.append(kPositionSize, ' ');
    } else {
      AppendPositionText(text, id);
    }
  }
  Succeed();
  return text;
}

// Whether the statements' terms give exactly the rows the filter accepts, so that a row
// read needs no evaluation (nor the files' states kept to take a refused row back): the
// filter is nothing but the terms, and each compares a number field with an integer,
// which SQL compares exactly as the filter does the buffer's value (stored numbers fit
// their field: every write binds them from a buffer). A text term is evaluated still.
bool ViewInstance::FilterAnsweredBySql() const {
  if (filterReadsAny_ || !pushedIntegers_) return false;
  const Layout& layout = files_[0]->Declaration().RecordLayout();
  for (const PushedTerm& term : pushed_) {
    if (layout.Field(term.field).type.kind == Kind::String) return false;
  }
  return FullyPushed(pushed_.size());
}

// Every leaf of the top-level AND is a comparison answered by SQL, one of terms.
bool ViewInstance::FullyPushed(std::size_t terms) const {
  return CompareLeaves(filter_->Root()) == static_cast<int>(terms);
}

int64_t ViewInstance::Records() {
  if (!Ready()) return -1;
  for (const ViewNode& node : declaration_.Nodes()) {
    if (node.parent >= 0 && node.identifying) return Succeed(), -1;
  }
  if (!set_ || !filterError_.reason.empty() || (filter_ && !FullyPushed(query_->Terms().size())))
    return Succeed(), -1;
  FileFailure failure;
  AttachedFile& primary = *files_[0]->Attached();
  sqlite3_stmt* statement = primary.PreparedText(CountSql(), failure);
  if (statement == nullptr) return Fail(failure), -1;
  StatementUse use(statement);
  query_->BindTerms(statement);
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_ROW) {
    return Fail(StatementFailure(statement, rc)), -1;
  }
  const int64_t count = sqlite3_column_int64(statement, 0);
  Succeed();
  return count;
}

bool ViewInstance::Watch() {
  return Ready() && Succeed();
}

std::vector<std::string> ViewInstance::StatementTexts() const {
  std::vector<std::string> texts;
  for (const FileInstance* file : files_) {
    if (file->Attached() == nullptr) return texts;
  }
  if (!query_) return texts;
  const std::vector<std::string> schemas = Schemas(0);
  for (const bool backward : {false, true}) {
    texts.push_back(query_->First(schemas, backward, RecordsSkipped()));
    for (int s = 0; s < query_->SegmentCount(); ++s)
      texts.push_back(query_->After(schemas, backward, s, RecordsSkipped()));
  }
  texts.push_back(query_->Count(schemas[0]));
  for (int n = 1; n < FileCount(); ++n) {
    const ViewNode& node = declaration_.Nodes()[n];
    texts.push_back(JoinMatchesSql(*node.file, node.key, static_cast<int>(node.links.size()),
                                   Schemas(n), columns_[n], FoldedJoins(n)));
  }
  return texts;
}

ViewInstance& ThreadView(const ViewDeclaration& declaration) {
  if (threadViews == nullptr) threadViews = new ThreadViews;
  auto& instance = threadViews->views[&declaration];
  if (!instance) instance = std::make_unique<ViewInstance>(declaration);
  return *instance;
}

bool HasThreadView(const ViewDeclaration& declaration) {
  return threadViews != nullptr && threadViews->views.contains(&declaration);
}

void CloseThreadViews() {
  delete threadViews;
  threadViews = nullptr;
}

}  // namespace rt
