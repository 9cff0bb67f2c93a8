/*
 * Turns a file declaration into SQL text: the table and index definitions, a layout description
 * kept inside the file, and each statement chosen by a StatementId. The constructor works out the
 * shared parts once. These are the quoted columns in result order, the collation each text field
 * gets from its keys, and each key's runs of same-direction components. Sql builds statements from
 * these parts with one parameter plan per key: component values as ?1..?n, the row id as n + 1,
 * and the limit as n + 2. KeyStatements lists what a key uses, so plans can be checked.
 */
#include "runtime/files/schema.h"

#include <algorithm>

#include "runtime/files/collation.h"
#include "runtime/files/declaration.h"
#include "runtime/files/sql_text.h"

namespace rt {
namespace {

// Used for the layout text; a 30-byte text field gives STRING(30).
std::string TypeText(const FieldType& type) {
  switch (type.kind) {
    case Kind::Short:
      return "SHORT";
    case Kind::String:
      return "STRING(" + std::to_string(type.size) + ")";
    default:
      return "LONG";
  }
}

}  // namespace

std::string QuoteIdentifier(std::string_view name) {
  // Embedded double quotes are doubled, so a"b becomes "a""b".
  std::string quoted = "\"";
  for (const char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::string IndexName(const FileDeclaration& file, int key) {
  // The index is named after the key's bare label with key_ in front, then quoted.
  return QuoteIdentifier("key_" + file.Key(key).BareLabel());
}

std::string OptTerm(const FileDeclaration& file, int key, const std::string& qualifier) {
  std::vector<std::string> terms;
  for (const KeyComponent& component : file.Key(key).Components()) {
    // qualifier is put verbatim before each quoted column name.
    const std::string column =
        qualifier + QuoteIdentifier(BareLabel(file.RecordLayout().Field(component.field).label));
    // A row belongs to an OPT key only if some component is non-blank. With a text component A and
    // a number component B, the term is ("A" <> '' OR "B" <> 0).
    terms.push_back(column + (component.text ? " <> ''" : " <> 0"));
  }
  return "(" + Join(terms, " OR ") + ")";
}

FileSchema::FileSchema(const FileDeclaration& declaration) : declaration_(declaration) {
  const Layout& layout = declaration.RecordLayout();
  for (int n = 1; n <= layout.Count(); ++n) {
    // columns_[n - 1] is field n; the memo and blob columns follow the fields.
    columns_.push_back(QuoteIdentifier(BareLabel(layout.Field(n).label)));
  }
  if (declaration.HasMemo())
    columns_.push_back(QuoteIdentifier(BareLabel(declaration.MemoLabel())));
  if (declaration.HasBlob())
    columns_.push_back(QuoteIdentifier(BareLabel(declaration.BlobLabel())));
  collations_.assign(layout.Count(), nullptr);
  for (int k = 1; k <= declaration.KeyCount(); ++k) {
    const KeyDeclaration& key = declaration.Key(k);
    for (const KeyComponent& component : key.Components()) {
      if (!component.text) continue;
      // A text component takes the NOCASE collation when its key is NOCASE, and the text collation
      // otherwise. Several keys with case can share one field.
      const char* collation = key.IsNoCase() ? kNoCaseCollation : kTextCollation;
      const char*& slot = collations_[component.field - 1];
      // The collation belongs to the column, so one field cannot serve two keys that compare it
      // differently; such a declaration is rejected.
      if (slot != nullptr && slot != collation) {
        throw DeclarationError("file " + declaration.Label() + ": " +
                               layout.Field(component.field).label +
                               " is in a NOCASE key and in a key with case");
      }
      slot = collation;
    }
  }
  // Runs of one direction: a resume compares each run as one row value, so the index
  // serves it as a range. The row id closes the order, ascending, in a run of its own: a
  // row value ending in it would be checked again on every row the index gives.
  for (int k = 1; k <= declaration.KeyCount(); ++k) {
    std::vector<Run> runs;
    for (int c = 0; c < static_cast<int>(declaration.Key(k).Components().size()); ++c) {
      const bool ascending = declaration.Key(k).Components()[c].ascending;
      if (runs.empty() || runs.back().ascending != ascending) runs.push_back({{}, ascending});
      runs.back().components.push_back(c);
    }
    // Components +A +B -C give the runs {A, B} ascending and {C} descending, and this line adds
    // {row id} ascending, for three segments.
    runs.push_back({{-1}, true});
    runs_.push_back(std::move(runs));
  }
  layoutText_ = BuildLayoutText();
}

int FileSchema::MemoColumn() const {
  // This is a result column index: with 3 fields, the fields fill columns 2 to 4 and the memo is
  // column 5.
  return kFirstFieldColumn + declaration_.RecordLayout().Count();
}

int FileSchema::BlobColumn() const {
  // The blob follows the memo when there is one, and otherwise takes the memo's place.
  return MemoColumn() + (declaration_.HasMemo() ? 1 : 0);
}

std::string FileSchema::BuildLayoutText() const {
  std::string text;
  const Layout& layout = declaration_.RecordLayout();
  // There is one line per field, memo, blob and key, in declaration order. A key line gives its
  // kind, its flags, and each component with + or - for its direction.
  for (int n = 1; n <= layout.Count(); ++n) {
    const FieldDesc& field = layout.Field(n);
    text += "field " + UpperLabel(BareLabel(field.label)) + " " + TypeText(field.type) + "\n";
  }
  if (declaration_.HasMemo()) {
    text += "memo " + UpperLabel(BareLabel(declaration_.MemoLabel())) + " " +
            std::to_string(declaration_.MemoSize()) + "\n";
  }
  if (declaration_.HasBlob())
    text += "blob " + UpperLabel(BareLabel(declaration_.BlobLabel())) + "\n";
  for (int k = 1; k <= declaration_.KeyCount(); ++k) {
    const KeyDeclaration& key = declaration_.Key(k);
    text += "key " + UpperLabel(key.BareLabel());
    // PRIMARY is checked first, so a primary key is written as PRIMARY whatever IsUnique answers.
    text += key.IsPrimary() ? " PRIMARY" : key.IsUnique() ? " UNIQUE" : " DUP";
    if (key.IsOptional()) text += " OPT";
    if (key.IsNoCase()) text += " NOCASE";
    if (key.IsDynamic()) text += " DYNAMIC";
    for (const KeyComponent& component : key.Components()) {
      text += component.ascending ? " +" : " -";
      text += UpperLabel(BareLabel(layout.Field(component.field).label));
    }
    text += "\n";
  }
  return text;
}

std::vector<std::string> FileSchema::CreateSql(std::string_view schema) const {
  const std::string prefix = QuoteIdentifier(schema) + ".";
  const Layout& layout = declaration_.RecordLayout();
  // AUTOINCREMENT stops SQLite from reusing the ids of deleted rows.
  std::vector<std::string> columns{"id INTEGER PRIMARY KEY AUTOINCREMENT",
                                   "version INTEGER NOT NULL DEFAULT 1"};
  for (int n = 1; n <= layout.Count(); ++n) {
    const bool text = layout.Field(n).type.kind == Kind::String;
    std::string column =
        columns_[n - 1] + (text ? " TEXT NOT NULL DEFAULT ''" : " INTEGER NOT NULL DEFAULT 0");
    if (collations_[n - 1] != nullptr) column += std::string(" COLLATE ") + collations_[n - 1];
    columns.push_back(std::move(column));
  }
  if (declaration_.HasMemo())
    columns.push_back(columns_[MemoColumn() - 2] + " TEXT NOT NULL DEFAULT ''");
  if (declaration_.HasBlob())
    columns.push_back(columns_[BlobColumn() - 2] + " BLOB NOT NULL DEFAULT x''");
  std::vector<std::string> sql{"CREATE TABLE " + prefix + std::string(kRecordTable) + "(" +
                               Join(columns, ", ") + ")"};
  for (int k = 1; k <= declaration_.KeyCount(); ++k) {
    const KeyDeclaration& key = declaration_.Key(k);
    // A DYNAMIC key gets no index here.
    if (key.IsDynamic()) continue;
    std::vector<std::string> parts;
    for (int c = 0; c < static_cast<int>(key.Components().size()); ++c) {
      // Descending components are declared DESC in the index, so the index order matches the key
      // order.
      parts.push_back(ComponentTerm(k, c) + (key.Components()[c].ascending ? "" : " DESC"));
    }
    // Only the index name carries the schema prefix, because SQLite takes the table's schema from
    // the index and accepts no qualified table name there.
    std::string index = std::string("CREATE ") + (key.IsUnique() ? "UNIQUE " : "") + "INDEX " +
                        prefix + IndexName(declaration_, k) + " ON " + std::string(kRecordTable) +
                        "(" + Join(parts, ", ") + ")";
    if (key.IsOptional()) index += " WHERE " + OptTerm(declaration_, k);
    sql.push_back(std::move(index));
  }
  return sql;
}

std::vector<std::string> FileSchema::NoCaseIndexes() const {
  std::vector<std::string> names;
  for (int k = 1; k <= declaration_.KeyCount(); ++k) {
    const KeyDeclaration& key = declaration_.Key(k);
    const auto& components = key.Components();
    // A key is listed only when it is NOCASE and has at least one text component.
    const bool folds = std::any_of(components.begin(), components.end(),
                                   [&](const KeyComponent& c) { return key.IsNoCase() && c.text; });
    if (folds) names.push_back(IndexName(declaration_, k));
  }
  return names;
}

std::string FileSchema::Columns() const {
  // Fields start at result column 2, matching kFirstFieldColumn.
  return "id, version, " + Join(columns_, ", ");
}

std::string FileSchema::From(std::string_view schema, int key) const {
  std::string from = " FROM " + QuoteIdentifier(schema) + "." + std::string(kRecordTable);
  // Key 0 uses no index, so row id order reads the table itself. INDEXED BY makes SQLite use the
  // key's index or fail to prepare the statement.
  if (key > 0) from += " INDEXED BY " + IndexName(declaration_, key);
  return from;
}

std::string FileSchema::ComponentTerm(int key, int component) const {
  return columns_[declaration_.Key(key).Components()[component].field - 1];
}

std::string FileSchema::Equalities(int key, int count, std::string_view prefix) const {
  std::string terms;
  for (int c = 0; c < count; ++c) {
    // prefix goes before the first term only. With count 2, A is compared with parameter 1 AND B
    // with parameter 2.
    terms += std::string(prefix) + ComponentTerm(key, c) + " = " + Param(c + 1);
    prefix = " AND ";
  }
  return terms;
}

std::string FileSchema::OrderBy(int key, bool backward) const {
  std::vector<std::string> terms;
  const auto& components = declaration_.Key(key).Components();
  for (int c = 0; c < static_cast<int>(components.size()); ++c) {
    // A component keeps its declared direction when reading forward and is reversed when reading
    // backward, so +A -B read backward orders by A DESC, B, id DESC.
    terms.push_back(ComponentTerm(key, c) + (components[c].ascending != backward ? "" : " DESC"));
  }
  // The row id breaks ties between duplicate keys, in the direction of the scan.
  terms.push_back(backward ? "id DESC" : "id");
  return " ORDER BY " + Join(terms, ", ");
}

// Equal on the runs before the segment, strictly after the point on the segment's run.
std::string FileSchema::SegmentCondition(int key, bool backward, int segment) const {
  // Take the runs {A, B} ascending, {C} descending and {row id}, read forward. Segment 1 sets A
  // and B equal to parameters 1 and 2 and tests (C) < (parameter 3). Segment 2 also sets C equal
  // and tests (id) > (parameter 4).
  const auto& runs = runs_[key - 1];
  const int components = static_cast<int>(declaration_.Key(key).Components().size());
  std::vector<std::string> terms;
  for (int r = 0; r < segment; ++r) {
    for (const int c : runs[r].components)
      terms.push_back(ComponentTerm(key, c) + " = " + Param(c + 1));
  }
  std::vector<std::string> left;
  std::vector<std::string> right;
  for (const int c : runs[segment].components) {
    left.push_back(c < 0 ? "id" : ComponentTerm(key, c));
    // The row id's value comes after the n component values, as parameter n + 1.
    right.push_back(Param(c < 0 ? components + 1 : c + 1));
  }
  // A row is past the point when it is greater on an ascending run read forward, or on a
  // descending run read backward; otherwise it must be smaller.
  const char* relop = runs[segment].ascending != backward ? " > " : " < ";
  terms.push_back("(" + Join(left, ", ") + ")" + relop + "(" + Join(right, ", ") + ")");
  return Join(terms, " AND ");
}

std::string FileSchema::KeyRead(std::string_view schema, int key, bool backward,
                                const std::string& condition) const {
  const KeyDeclaration& declared = declaration_.Key(key);
  std::vector<std::string> terms;
  if (declared.IsOptional()) terms.push_back(OptTerm(declaration_, key));
  if (!condition.empty()) terms.push_back(condition);
  // The limit's parameter comes after the component values and the row id, so First and After on a
  // key both bind it at n + 2.
  const int limit = static_cast<int>(declared.Components().size()) + 2;
  return "SELECT " + Columns() + From(schema, key) +
         (terms.empty() ? "" : " WHERE " + Join(terms, " AND ")) + OrderBy(key, backward) +
         " LIMIT " + Param(limit);
}

std::string FileSchema::Sql(const StatementId& id, std::string_view schema) const {
  const std::string table = QuoteIdentifier(schema) + "." + std::string(kRecordTable);
  // values counts fields, memo and blob, which are the parameters of Insert and Update before id
  // and version.
  const int values = static_cast<int>(columns_.size());
  const int components =
      id.key > 0 ? static_cast<int>(declaration_.Key(id.key).Components().size()) : 0;
  const std::string opt =
      id.key > 0 && declaration_.Key(id.key).IsOptional() ? OptTerm(declaration_, id.key) : "";
  switch (id.kind) {
    case StatementKind::Insert: {
      std::vector<std::string> params;
      for (int n = 1; n <= values; ++n)
        params.push_back(Param(n));
      // New rows start at version 1, and SQLite assigns the id.
      return "INSERT INTO " + table + "(version, " + Join(columns_, ", ") + ") VALUES(1, " +
             Join(params, ", ") + ")";
    }
    case StatementKind::Update: {
      // Update and Delete touch the row only while its version is still the one read. After
      // another write in between they change nothing; Update also raises the version.
      std::vector<std::string> sets{"version = version + 1"};
      for (int n = 1; n <= values; ++n)
        sets.push_back(columns_[n - 1] + " = " + Param(n));
      return "UPDATE " + table + " SET " + Join(sets, ", ") + " WHERE id = " + Param(values + 1) +
             " AND version = " + Param(values + 2);
    }
    case StatementKind::Delete:
      return "DELETE FROM " + table + " WHERE id = ?1 AND version = ?2";
    case StatementKind::VersionOf:
      return "SELECT version FROM " + table + " WHERE id = ?1";
    case StatementKind::ReadById:
      return "SELECT " + Columns() + From(schema, 0) + " WHERE id = ?1";
    case StatementKind::ReadByIdInKey:
      // When the key is not OPT, opt is empty and this is the same as ReadById.
      return "SELECT " + Columns() + From(schema, 0) + " WHERE id = ?1" +
             (opt.empty() ? "" : " AND " + opt);
    case StatementKind::Get:
      // A unique key matches at most one row. For a duplicate key, ordering by key and then row id
      // picks the first match.
      return "SELECT " + Columns() + From(schema, id.key) + " WHERE " +
             (opt.empty() ? "" : opt + " AND ") + Equalities(id.key, components, "") +
             (declaration_.Key(id.key).IsUnique() ? "" : OrderBy(id.key, false)) + " LIMIT 1";
    case StatementKind::First:
      if (id.key == 0) {
        // In row id order ?1 is unused, and the limit is ?2, the place After gives it after the
        // id.
        return "SELECT " + Columns() + From(schema, 0) + " ORDER BY id" +
               (id.backward ? " DESC" : "") + " LIMIT ?2";
      }
      return KeyRead(schema, id.key, id.backward, "");
    case StatementKind::After:
      if (id.key == 0) {
        return "SELECT " + Columns() + From(schema, 0) + " WHERE id " +
               (id.backward ? "< ?1 ORDER BY id DESC" : "> ?1 ORDER BY id") + " LIMIT ?2";
      }
      return KeyRead(schema, id.key, id.backward,
                     SegmentCondition(id.key, id.backward, id.segment));
    case StatementKind::CountAll:
      return "SELECT count(*)" + From(schema, 0);
    case StatementKind::CountKey:
      return "SELECT count(*)" + From(schema, id.key) + (opt.empty() ? "" : " WHERE " + opt);
    case StatementKind::Probe:
      // Finds any row other than the given id that holds the same component values.
      return "SELECT id" + From(schema, id.key) + " WHERE " + (opt.empty() ? "" : opt + " AND ") +
             Equalities(id.key, components, "") + " AND id <> " + Param(components + 1) +
             " LIMIT 1";
    case StatementKind::MaxOf:
      // The largest value of the key's only component, taken over the key's rows when the key is
      // OPT.
      return "SELECT max(" + columns_[declaration_.Key(id.key).Components()[0].field - 1] + ")" +
             From(schema, id.key) + (opt.empty() ? "" : " WHERE " + opt);
  }
  // Reached only for a value outside the listed kinds.
  return {};
}

int FileSchema::SegmentCount(int key) const {
  // The count includes the row id's run, so it is at least 1.
  return static_cast<int>(runs_[key - 1].size());
}

std::vector<StatementId> FileSchema::KeyStatements(int key) const {
  // For a key +A -B this lists Get, then First and three After segments for each direction.
  // CountKey is added for OPT keys, Probe for unique keys and MaxOf for one-component keys.
  std::vector<StatementId> ids{{StatementKind::Get, key, false, 0}};
  if (declaration_.Key(key).IsOptional()) ids.push_back({StatementKind::CountKey, key, false, 0});
  for (const bool backward : {false, true}) {
    ids.push_back({StatementKind::First, key, backward, 0});
    for (int s = 0; s < SegmentCount(key); ++s)
      ids.push_back({StatementKind::After, key, backward, s});
  }
  if (declaration_.Key(key).IsUnique()) ids.push_back({StatementKind::Probe, key, false, 0});
  if (declaration_.Key(key).Components().size() == 1)
    ids.push_back({StatementKind::MaxOf, key, false, 0});
  return ids;
}

}  // namespace rt
