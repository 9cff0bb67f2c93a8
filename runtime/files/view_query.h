// The SQL of a view's reads, fixed at each Set: the primary file in the view's order
// with the filter's pushed-down terms, resumed from (key values, row id) one row-value
// range per run of same-direction components; each other join's matches in its key's
// order; the count of the order's range. Joins that match at most one record are
// outer-joined into the statement that reads their parent. Statements are cached with the primary's
// or the joined file's statements (AttachedFile::PreparedText); their texts name every schema they
// read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files/row.h"
#include "runtime/filter/expression.h"
#include "runtime/filter/number.h"

struct sqlite3_stmt;

namespace rt {

class FileDeclaration;

// A whole number smaller than this in size binds as an integer, so that it compares
// exactly with the stored ones.
constexpr double kIntegerBindBound = 9.0e15;

// A filter term answered by SQL: a primary-file field against a literal.
struct PushedTerm {
  int field = 0;  // record field number
  FilterRelop relop = FilterRelop::Equal;
  CompareKind compare = CompareKind::Numeric;
  FilterNumber number;
  std::string text;
};

// What a read of one file fetches besides the fixed fields.
struct ReadColumns {
  bool memo = true;
  bool blob = true;
  bool operator==(const ReadColumns&) const = default;
};

// A join read with the record it links from, in one statement: its key is unique and
// wholly linked, so at most one record matches. Its links compare in the key's own
// collation, a number linked to a text component as its decimal text, as the join's
// separate read binds them.
struct FoldedJoin {
  const FileDeclaration* file = nullptr;
  int key = 0;
  int parent = -1;         // the folded join it links from; -1: the statement's own file
  std::vector<int> links;  // record field numbers in the parent's file
  ReadColumns columns;
  bool operator==(const FoldedJoin&) const = default;
};

class ViewQuery {
 public:
  // order: a key number of the primary file, 0 for record order.
  ViewQuery(const FileDeclaration& primary, int order, std::vector<PushedTerm> terms,
            ReadColumns columns, std::vector<FoldedJoin> folded);

  int Order() const { return order_; }
  const std::vector<PushedTerm>& Terms() const { return terms_; }
  // Resume segments: the order key's runs of one direction after the components a term
  // fixes, then the row id on its own (equal key values, a greater id).
  int SegmentCount() const;
  // Where point stands against the values the terms fix, in the order read: before them
  // (-1), at them (0), past them (1). A row got again whatever the filter may lie outside;
  // the segments resume only from a point at them.
  int AgainstFixed(const StoredRow& point, bool backward) const;
  // Whether other's statements have the same texts: only the terms' values differ.
  bool SameStatements(const ViewQuery& other) const;
  // Takes the values of terms when they differ from this query's only in them (the
  // statements stay the same); otherwise answers false and changes nothing.
  bool TakeValues(const std::vector<PushedTerm>& terms);

  // Primary reads. First: terms, then the limit. After: terms, the point's key values,
  // its row id, the limit. ById: the terms when in range, then the row id. Each reads the
  // folded joins' records after the primary's (all NULL: no match); schemas holds the
  // primary's schema, then each folded join's. First and After with keys read only the row
  // id and the order key's components (ReadKeyRow), which the key's index holds, and no
  // join.
  std::string First(const std::vector<std::string>& schemas, bool backward, bool keys) const;
  std::string After(const std::vector<std::string>& schemas, bool backward, int segment,
                    bool keys) const;
  std::string ById(const std::vector<std::string>& schemas, bool inRange) const;
  std::string Count(const std::string& schema) const;

  void BindTerms(sqlite3_stmt* statement) const;
  void BindPoint(sqlite3_stmt* statement, const StoredRow& point, int limit) const;
  void BindLimit(sqlite3_stmt* statement, int limit) const;

 private:
  bool Fixes(const PushedTerm& term, int component) const;
  bool FixedByNumber(int component) const;
  bool BoundsStart(const PushedTerm& term, bool backward, int segment) const;
  std::string Conditions(const std::string& extra, bool backward = false, int segment = -1) const;
  std::string OrderBy(bool backward) const;
  std::string Select(const std::vector<std::string>& schemas, bool keys) const;
  std::string SegmentCondition(bool backward, int segment) const;

  const FileDeclaration& primary_;
  int order_;
  std::vector<PushedTerm> terms_;
  ReadColumns columns_;
  std::vector<FoldedJoin> folded_;
  int fixed_ = 0;  // leading components an equality term fixes: not part of any run
  std::vector<std::vector<int>> runs_;  // component indexes per run; -1 the row id
  std::vector<bool> runAscending_;
};

// A join's matches: the records whose key's leading components equal the link values
// (bound as ?1..), in the key's order (at most one for a unique key wholly linked), each with its
// folded joins' records (all NULL: no match); schemas holds the join's schema, then each folded
// join's.
std::string JoinMatchesSql(const FileDeclaration& file, int key, int links,
                           const std::vector<std::string>& schemas, ReadColumns columns,
                           const std::vector<FoldedJoin>& folded);
// Whether a link from a field of parent to component c of a join's key can be compared
// in SQL as the join's separate read binds it (a text read as a number cannot).
bool LinkFolds(const FileDeclaration& file, int key, int c, const FileDeclaration& parent,
               int field);
// Binds the parent's link fields, converted to the key components' types, as ?1...
void BindLinks(sqlite3_stmt* statement, const FileDeclaration& file, int key,
               const FileDeclaration& parent, const std::vector<int>& links,
               const StoredRow& parentRow);

}  // namespace rt
