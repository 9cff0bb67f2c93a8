#include "runtime/files/view_query.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "runtime/files/collation.h"
#include "runtime/files/declaration.h"
#include "runtime/files/schema.h"
#include "runtime/files/sql_text.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

// The primary's alias in every view read; joins read with it are "j1", "j2"...
constexpr const char* kPrimary = "p.";

std::string Column(const FileDeclaration& file, int field,
                   const std::string& qualifier = kPrimary) {
  return qualifier + QuoteIdentifier(BareLabel(file.RecordLayout().Field(field).label));
}

bool IsText(const FileDeclaration& file, int field) {
  return file.RecordLayout().Field(field).type.kind == Kind::String;
}

// The columns ReadRow expects; a memo or blob not read is selected empty in its place.
std::string Columns(const FileDeclaration& file, ReadColumns read, const std::string& qualifier) {
  std::string columns = qualifier + "id, " + qualifier + "version";
  for (int n = 1; n <= file.RecordLayout().Count(); ++n)
    columns += ", " + Column(file, n, qualifier);
  if (file.HasMemo()) {
    columns += read.memo ? ", " + qualifier + QuoteIdentifier(BareLabel(file.MemoLabel())) : ", ''";
  }
  if (file.HasBlob()) {
    columns +=
        read.blob ? ", " + qualifier + QuoteIdentifier(BareLabel(file.BlobLabel())) : ", x''";
  }
  return columns;
}

std::string Table(const std::string& schema) {
  return QuoteIdentifier(schema) + "." + std::string(kRecordTable);
}

std::string ComponentColumn(const FileDeclaration& file, int key, int component,
                            const std::string& qualifier = kPrimary) {
  return Column(file, file.Key(key).Components()[component].field, qualifier);
}

std::string KeyOrderBy(const FileDeclaration& file, int key, bool backward,
                       const std::string& qualifier) {
  std::vector<std::string> terms;
  if (key > 0) {
    const auto& components = file.Key(key).Components();
    for (int c = 0; c < static_cast<int>(components.size()); ++c) {
      terms.push_back(ComponentColumn(file, key, c, qualifier) +
                      (components[c].ascending != backward ? "" : " DESC"));
    }
  }
  terms.push_back(qualifier + (backward ? "id DESC" : "id"));
  return " ORDER BY " + Join(terms, ", ");
}

const char* RelopText(FilterRelop relop) {
  switch (relop) {
    case FilterRelop::Equal:
      return " = ";
    case FilterRelop::NotEqual:
      return " <> ";
    case FilterRelop::Less:
      return " < ";
    case FilterRelop::LessEqual:
      return " <= ";
    case FilterRelop::Greater:
      return " > ";
    case FilterRelop::GreaterEqual:
      return " >= ";
  }
  return " = ";
}

// Integers bind as integers, so that they compare exactly with the stored ones.
void BindNumber(sqlite3_stmt* statement, int parameter, double value) {
  if (std::trunc(value) == value && std::fabs(value) < kIntegerBindBound) {
    sqlite3_bind_int64(statement, parameter, static_cast<int64_t>(value));
  } else {
    sqlite3_bind_double(statement, parameter, value);
  }
}

void BindText(sqlite3_stmt* statement, int parameter, const std::string& text) {
  sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

// The join's key compared, in its own collation, with its parent's link values, as its
// separate read would: the component's column stands on the left, so its collation
// decides, and a number linked to a text component is compared as its decimal text; the
// key's OPT term keeps the join off the records it leaves out.
std::string FoldedOn(const FoldedJoin& join, const FileDeclaration& parent,
                     const std::string& parentQualifier, const std::string& qualifier) {
  std::vector<std::string> terms;
  if (join.file->Key(join.key).IsOptional())
    terms.push_back(OptTerm(*join.file, join.key, qualifier));
  const auto& components = join.file->Key(join.key).Components();
  for (std::size_t c = 0; c < join.links.size(); ++c) {
    std::string link = Column(parent, join.links[c], parentQualifier);
    if (components[c].text && !IsText(parent, join.links[c])) link = "CAST(" + link + " AS TEXT)";
    terms.push_back(ComponentColumn(*join.file, join.key, static_cast<int>(c), qualifier) + " = " +
                    link);
  }
  return Join(terms, " AND ");
}

// "SELECT" the columns of the statement's own file (as "p", through its key's index when
// key > 0) and of each folded join (as "j1", "j2"...), "FROM" them outer-joined.
std::string SelectFolded(const FileDeclaration& file, int key, ReadColumns read,
                         const std::vector<FoldedJoin>& folded,
                         const std::vector<std::string>& schemas) {
  std::string columns = Columns(file, read, kPrimary);
  std::string joins;
  const auto alias = [](int j) { return "j" + std::to_string(j + 1); };
  for (std::size_t j = 0; j < folded.size(); ++j) {
    const FoldedJoin& join = folded[j];
    const std::string qualifier = alias(static_cast<int>(j)) + ".";
    const FileDeclaration& parent = join.parent < 0 ? file : *folded[join.parent].file;
    const std::string parentQualifier = join.parent < 0 ? kPrimary : alias(join.parent) + ".";
    columns += ", " + Columns(*join.file, join.columns, qualifier);
    joins += " LEFT JOIN " + Table(schemas[j + 1]) + " AS " + alias(static_cast<int>(j)) +
             " INDEXED BY " + IndexName(*join.file, join.key) + " ON " +
             FoldedOn(join, parent, parentQualifier, qualifier);
  }
  std::string select = "SELECT " + columns + " FROM " + Table(schemas[0]) + " AS p";
  if (key > 0) select += " INDEXED BY " + IndexName(file, key);
  return select + joins;
}

bool SameTermShapes(const std::vector<PushedTerm>& a, const std::vector<PushedTerm>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const PushedTerm& x, const PushedTerm& y) {
                      return x.field == y.field && x.relop == y.relop && x.compare == y.compare;
                    });
}

}  // namespace

ViewQuery::ViewQuery(const FileDeclaration& primary, int order, std::vector<PushedTerm> terms,
                     ReadColumns columns, std::vector<FoldedJoin> folded)
    : primary_(primary),
      order_(order),
      terms_(std::move(terms)),
      columns_(columns),
      folded_(std::move(folded)) {
  const int count = order_ > 0 ? static_cast<int>(primary_.Key(order_).Components().size()) : 0;
  while (fixed_ < count && std::any_of(terms_.begin(), terms_.end(),
                                       [&](const PushedTerm& term) { return Fixes(term, fixed_); }))
    ++fixed_;
  // Runs of one direction after the fixed components: each run is compared as one row
  // value, so the index serves a resume as a range. The row id closes the order, ascending,
  // in a run of its own: a row value ending in it would be checked again on every row the
  // index gives, while equal key values with a greater id are a seek of their own.
  for (int c = fixed_; c < count; ++c) {
    const bool ascending = primary_.Key(order_).Components()[c].ascending;
    if (runs_.empty() || runAscending_.back() != ascending) {
      runs_.emplace_back();
      runAscending_.push_back(ascending);
    }
    runs_.back().push_back(c);
  }
  runs_.push_back({-1});
  runAscending_.push_back(true);
}

int ViewQuery::SegmentCount() const {
  return static_cast<int>(runs_.size());
}

// Whether an equality term gives every row in range one value of the order key's
// component in the index's own collation, so that a resume can seek within that value.
// A case-ignoring term fixes only a case-ignoring component.
bool ViewQuery::Fixes(const PushedTerm& term, int component) const {
  const KeyDeclaration& key = primary_.Key(order_);
  const KeyComponent& fixed = key.Components()[component];
  if (term.relop != FilterRelop::Equal || term.field != fixed.field) return false;
  if (!fixed.text) return term.compare == CompareKind::Numeric;
  return term.compare == CompareKind::Text ||
         (term.compare == CompareKind::NoCase && key.IgnoresCase(component + 1));
}

bool ViewQuery::FixedByNumber(int component) const {
  return std::any_of(terms_.begin(), terms_.end(), [&](const PushedTerm& term) {
    return term.compare == CompareKind::Numeric && Fixes(term, component);
  });
}

int ViewQuery::AgainstFixed(const StoredRow& point, bool backward) const {
  if (fixed_ == 0) return 0;
  const KeyDeclaration& key = primary_.Key(order_);
  for (int c = 0; c < fixed_; ++c) {
    const KeyComponent& component = key.Components()[c];
    const auto term = std::find_if(terms_.begin(), terms_.end(),
                                   [&](const PushedTerm& t) { return Fixes(t, c); });
    const int field = component.field - 1;
    int order = 0;
    if (!component.text) {
      order = Compare(FilterNumber::Integer(point.numbers[field]), term->number);
    } else if (key.IgnoresCase(c + 1)) {
      order = NoCaseKeyCompare(point.texts[field], term->text);
    } else {
      order = CollateCompare(point.texts[field], term->text);
    }
    if (order != 0) return (order < 0) == (component.ascending != backward) ? -1 : 1;
  }
  return 0;
}

bool ViewQuery::SameStatements(const ViewQuery& other) const {
  return &primary_ == &other.primary_ && order_ == other.order_ && columns_ == other.columns_ &&
         folded_ == other.folded_ && SameTermShapes(terms_, other.terms_);
}

// Which components are fixed and how resumes run depend on the terms' shapes only.
bool ViewQuery::TakeValues(const std::vector<PushedTerm>& terms) {
  if (!SameTermShapes(terms_, terms)) return false;
  for (std::size_t t = 0; t < terms.size(); ++t) {
    terms_[t].number = terms[t].number;
    terms_[t].text = terms[t].text;
  }
  return true;
}

// Whether a pushed term bounds where a resume in that direction and segment starts: a
// bound on the segment's first component on the side the read comes from.
bool ViewQuery::BoundsStart(const PushedTerm& term, bool backward, int segment) const {
  const int first = runs_[segment].front();
  if (first < 0) return false;
  const KeyComponent& component = primary_.Key(order_).Components()[first];
  if (term.field != component.field) return false;
  const bool upward = component.ascending != backward;
  switch (term.relop) {
    case FilterRelop::Greater:
    case FilterRelop::GreaterEqual:
      return upward;
    case FilterRelop::Less:
    case FilterRelop::LessEqual:
      return !upward;
    default:
      return false;
  }
}

// The OPT term of the order's key, the pushed terms (?1..) and extra, joined by AND.
// A resume (segment >= 0) must seek from its point: SQLite takes one lower bound per
// index column, and a range's start chosen instead would make every resume scan the
// range again from its start. Such terms still filter, written as "+column" so that
// the index cannot seek by them.
std::string ViewQuery::Conditions(const std::string& extra, bool backward, int segment) const {
  std::vector<std::string> terms;
  if (order_ > 0 && primary_.Key(order_).IsOptional())
    terms.push_back(OptTerm(primary_, order_, kPrimary));
  for (std::size_t t = 0; t < terms_.size(); ++t) {
    const PushedTerm& term = terms_[t];
    std::string column = Column(primary_, term.field);
    if (segment >= 0 && BoundsStart(term, backward, segment)) column = "+" + column;
    if (term.compare == CompareKind::Text) column += std::string(" COLLATE ") + kTextCollation;
    if (term.compare == CompareKind::NoCase) column += std::string(" COLLATE ") + kNoCaseCollation;
    terms.push_back(column + RelopText(term.relop) + Param(static_cast<int>(t) + 1));
  }
  if (!extra.empty()) terms.push_back(extra);
  return terms.empty() ? std::string() : " WHERE " + Join(terms, " AND ");
}

std::string ViewQuery::OrderBy(bool backward) const {
  return KeyOrderBy(primary_, order_, backward, kPrimary);
}

// Equal on the fixed components and the runs before the segment, strictly after the
// point on the segment's run.
std::string ViewQuery::SegmentCondition(bool backward, int segment) const {
  const int first = static_cast<int>(terms_.size()) + 1;
  const int components =
      order_ > 0 ? static_cast<int>(primary_.Key(order_).Components().size()) : 0;
  const auto column = [&](int c) {
    return c < 0 ? std::string(kPrimary) + "id" : ComponentColumn(primary_, order_, c);
  };
  const auto param = [&](int c) { return Param(first + (c < 0 ? components : c)); };
  std::vector<std::string> terms;
  // A number fixed by a term is sought by the term itself; said twice, SQLite would check
  // the second on every row. A text term may compare in another collation than the index.
  for (int c = 0; c < fixed_; ++c) {
    if (!FixedByNumber(c)) terms.push_back(column(c) + " = " + param(c));
  }
  for (int r = 0; r < segment; ++r) {
    for (const int c : runs_[r])
      terms.push_back(column(c) + " = " + param(c));
  }
  std::vector<std::string> left;
  std::vector<std::string> right;
  for (const int c : runs_[segment]) {
    left.push_back(column(c));
    right.push_back(param(c));
  }
  const char* relop = runAscending_[segment] != backward ? " > " : " < ";
  terms.push_back("(" + Join(left, ", ") + ")" + relop + "(" + Join(right, ", ") + ")");
  return Join(terms, " AND ");
}

std::string ViewQuery::Select(const std::vector<std::string>& schemas, bool keys) const {
  if (!keys) return SelectFolded(primary_, order_, columns_, folded_, schemas);
  std::string columns = std::string(kPrimary) + "id";
  const int components =
      order_ > 0 ? static_cast<int>(primary_.Key(order_).Components().size()) : 0;
  for (int c = 0; c < components; ++c)
    columns += ", " + ComponentColumn(primary_, order_, c);
  std::string select = "SELECT " + columns + " FROM " + Table(schemas[0]) + " AS p";
  if (order_ > 0) select += " INDEXED BY " + IndexName(primary_, order_);
  return select;
}

std::string ViewQuery::First(const std::vector<std::string>& schemas, bool backward,
                             bool keys) const {
  return Select(schemas, keys) + Conditions("") + OrderBy(backward) + " LIMIT " +
         Param(static_cast<int>(terms_.size()) + 1);
}

std::string ViewQuery::After(const std::vector<std::string>& schemas, bool backward, int segment,
                             bool keys) const {
  const int components =
      order_ > 0 ? static_cast<int>(primary_.Key(order_).Components().size()) : 0;
  return Select(schemas, keys) +
         Conditions(SegmentCondition(backward, segment), backward, segment) + OrderBy(backward) +
         " LIMIT " + Param(static_cast<int>(terms_.size()) + components + 2);
}

// One primary record by row id (no index to name), with its folded joins' records.
std::string ViewQuery::ById(const std::vector<std::string>& schemas, bool inRange) const {
  const std::string select = SelectFolded(primary_, 0, columns_, folded_, schemas);
  const std::string id = std::string(kPrimary) + "id = ";
  if (!inRange) return select + " WHERE " + id + Param(1);
  return select + Conditions(id + Param(static_cast<int>(terms_.size()) + 1));
}

std::string ViewQuery::Count(const std::string& schema) const {
  return "SELECT count(*) FROM " + Table(schema) + " AS p" +
         (order_ > 0 ? " INDEXED BY " + IndexName(primary_, order_) : "") + Conditions("");
}

void ViewQuery::BindTerms(sqlite3_stmt* statement) const {
  for (std::size_t t = 0; t < terms_.size(); ++t) {
    const int parameter = static_cast<int>(t) + 1;
    if (terms_[t].compare == CompareKind::Numeric) {
      BindNumber(statement, parameter, terms_[t].number.ToDouble());
    } else {
      BindText(statement, parameter, terms_[t].text);
    }
  }
}

void ViewQuery::BindPoint(sqlite3_stmt* statement, const StoredRow& point, int limit) const {
  const int first = static_cast<int>(terms_.size()) + 1;
  int components = 0;
  if (order_ > 0) {
    const auto& key = primary_.Key(order_).Components();
    components = static_cast<int>(key.size());
    for (int c = 0; c < components; ++c) {
      const int field = key[c].field;
      if (key[c].text) {
        BindText(statement, first + c, point.texts[field - 1]);
      } else {
        sqlite3_bind_int64(statement, first + c, point.numbers[field - 1]);
      }
    }
  }
  sqlite3_bind_int64(statement, first + components, point.id);
  sqlite3_bind_int(statement, first + components + 1, limit);
}

void ViewQuery::BindLimit(sqlite3_stmt* statement, int limit) const {
  sqlite3_bind_int(statement, static_cast<int>(terms_.size()) + 1, limit);
}

std::string JoinMatchesSql(const FileDeclaration& file, int key, int links,
                           const std::vector<std::string>& schemas, ReadColumns columns,
                           const std::vector<FoldedJoin>& folded) {
  std::vector<std::string> terms;
  if (file.Key(key).IsOptional()) terms.push_back(OptTerm(file, key, kPrimary));
  for (int c = 0; c < links; ++c)
    terms.push_back(ComponentColumn(file, key, c) + " = " + Param(c + 1));
  // A unique key wholly linked matches at most one record: nothing to order.
  const KeyDeclaration& declared = file.Key(key);
  const bool one = declared.IsUnique() && links == static_cast<int>(declared.Components().size());
  return SelectFolded(file, key, columns, folded, schemas) + " WHERE " + Join(terms, " AND ") +
         (one ? std::string() : KeyOrderBy(file, key, false, kPrimary));
}

bool LinkFolds(const FileDeclaration& file, int key, int c, const FileDeclaration& parent,
               int field) {
  return file.Key(key).Components()[c].text || !IsText(parent, field);
}

void BindLinks(sqlite3_stmt* statement, const FileDeclaration& file, int key,
               const FileDeclaration& parent, const std::vector<int>& links,
               const StoredRow& parentRow) {
  const auto& components = file.Key(key).Components();
  for (std::size_t c = 0; c < links.size(); ++c) {
    const int from = links[c];
    const int parameter = static_cast<int>(c) + 1;
    const bool textFrom = IsText(parent, from);
    if (components[c].text) {
      BindText(statement, parameter,
               textFrom ? parentRow.texts[from - 1] : std::to_string(parentRow.numbers[from - 1]));
    } else {
      sqlite3_bind_int64(statement, parameter,
                         textFrom ? std::strtoll(parentRow.texts[from - 1].c_str(), nullptr, 10)
                                  : parentRow.numbers[from - 1]);
    }
  }
}

}  // namespace rt
