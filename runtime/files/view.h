// Views: a primary file read in one key order with a tree of outer joins, through a
// filter, row by row; each thread reads through its own instance, bound to that
// thread's file and key instances. Every operation sets the thread's error code. A join
// that matches at most one record is read in the statement of the record it links from,
// unless the primary records read lately mostly repeat its links (the students of one
// major in a row): it is then looked up once per run of them.
// What was read ahead (primary records in batches, with whether a batch reached the end of
// the range; a join's matches for its parent) serves only while no write has touched its
// files and it is young; a join's matches going stale
// are read again around the current one, so writes show record by record. Batches double
// while reads follow each other and start again at one row once stale (a paused reader).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/connection.h"
#include "runtime/files/cursor.h"
#include "runtime/files/file.h"
#include "runtime/files/view_query.h"
#include "runtime/filter/binding.h"
#include "runtime/filter/filter.h"
#include "runtime/filter/pushdown.h"

namespace rt {

// An outer join: the joined file, its key, the parent's fields matched with the key's
// leading components (in order), the joined file's fields the view reads, nested joins.
struct ViewJoinSpec {
  const FileDeclaration* file = nullptr;
  std::string_view key{};
  std::vector<std::string_view> links{};
  std::vector<std::string_view> fields{};  // the projection; empty: every field
  std::vector<ViewJoinSpec> joins{};
};

struct ViewSpec {
  const FileDeclaration* primary = nullptr;
  std::vector<std::string_view> fields{};  // the projection; empty: every field
  std::vector<ViewJoinSpec> joins{};
};

// One file of a view: the primary (node 0) or a join, in depth-first declaration order,
// which is the order of PROP:ViewFile and of a view position's parts.
struct ViewNode {
  const FileDeclaration* file = nullptr;
  int parent = -1;            // the node it joins to; -1 for the primary
  int key = 0;                // the join's key in file
  std::vector<int> links;     // record field numbers in the parent's file
  bool identifying = true;    // can give several records (not a full unique key)
  bool memoProjected = true;  // the memo is read (unless the filter names it)
  bool blobProjected = true;
};

// Process-wide and immutable; a malformed declaration throws DeclarationError.
class ViewDeclaration {
 public:
  explicit ViewDeclaration(const ViewSpec& spec);
  ViewDeclaration(const ViewDeclaration&) = delete;
  ViewDeclaration& operator=(const ViewDeclaration&) = delete;

  const std::vector<ViewNode>& Nodes() const { return nodes_; }
  // Whether node lies in the subtree of ancestor (a node is not its own descendant).
  bool Descends(int node, int ancestor) const;

 private:
  void AddJoin(const ViewJoinSpec& spec, int parent);

  std::vector<ViewNode> nodes_;
};

class ViewInstance {
 public:
  explicit ViewInstance(const ViewDeclaration& declaration);
  ViewInstance(const ViewInstance&) = delete;
  ViewInstance& operator=(const ViewInstance&) = delete;

  // PROP:ViewFileCount and PROP:ViewFile n (from 1: the primary, then the joins).
  int FileCount() const { return static_cast<int>(files_.size()); }
  FileInstance& File(int n) { return *files_[n - 1]; }

  // Open needs every file of the view open (106); closing twice does nothing.
  bool Open();
  void Close();
  bool IsOpen() const { return open_; }

  // The order: a key of the primary file, or a text naming that key's components in
  // order ("+CLA:CourseNumber,+CLA:ClassNumber"; a leading part names the key). No
  // order reads in record order. Checked at Set (80).
  void SetOrder(const KeyInstance& key);
  void SetOrder(std::string_view text);
  // PROP:Order: the order text as set, verbatim; blank after an order set as a key.
  const std::string& OrderText() const { return orderText_; }
  // PROP:ViewFilter, verbatim; takes effect at the next Set. Blank: no filter.
  const std::string& FilterText() const { return filterText_; }
  void SetFilter(std::string_view text) { filterText_ = text; }
  // Pushdown of filter terms to SQL (on by default); the rows are the same either way.
  void SetPushdown(bool on) { pushdown_ = on; }
  // Joins read in their parent's statement (on by default; takes effect at the next Set);
  // the rows are the same either way.
  void SetFolding(bool on) { folding_ = on; }
  // For a caller asking only whether a row exists and which primary record it is (a tree's
  // check for a first child): Next and Previous deliver the primary's records with every
  // joined file cleared, as an outer join that found nothing. Only where the rows are the
  // same either way: no join may give several records and the filter reads only the
  // primary's fields, else the joins are read (Set decides which). It acts on the very next
  // read; turned off, the reads that follow read the joins again. Reset's row and Reget read
  // them always.
  void SkipJoins(bool on) { skipJoins_ = on; }
  // For a caller asking only whether a row exists, that reads none of its records (a
  // tree's check for a first child whose hooks read nothing): Next and Previous read the
  // row id and the order key's values, which the key's index holds, and leave every file
  // of the view cleared with no current record, as an outer join that found nothing. Only
  // where the rows are the same either way: where SkipJoins could skip the joins and the
  // SQL answers the whole filter; else the records are read (Set decides which). It acts on
  // the very next read; turned off, the reads that follow read the records again. Reset's
  // row and Reget read them always.
  void SkipRecords(bool on) { skipRecords_ = on; }

  // Binds every field of the view's files by label (and each memo), compiles the filter
  // (112 with its position and reason), fixes the order (80) and positions at the start.
  bool Set();
  bool Next() { return Read(false); }
  bool Previous() { return Read(true); }
  // The caller is about to read about rows rows (a page): the batches read ahead take what
  // is still expected instead of starting at one row and doubling. Given after Set and
  // Reset, which drop it; the rows read are the same either way.
  void ExpectRows(int rows) { expected_ = std::clamp(rows, 0, kMaxBatchRows); }
  // The next Next or Previous reads the row at position, then continues; blank or
  // malformed: 33 and unpositioned.
  bool Reset(std::string_view position);
  // The row at position, whatever the filter; 104 when an identifying part is gone. The
  // primary record comes whole, its memo and blob too, so it can be written back.
  bool Reget(std::string_view position);
  // The current row's position: each file's part in PROP:ViewFile order, 16 blanks
  // where an outer join found nothing; "" and 33 without a current row.
  std::string Position();
  // Without joins that can give several rows: the order's records (its pushed-down
  // range when the filter is nothing more); otherwise -1.
  int64_t Records();
  bool Watch();

  // The SQL the current Set reads with, for plan checks.
  std::vector<std::string> StatementTexts() const;

 private:
  enum class State { Unpositioned, Fresh, BeforeFirst, AfterLast, At, Pending };

  bool Ready();
  bool Fail(int code, std::string detail, int node = 0);
  bool Fail(const FileFailure& failure, int node = 0);
  bool Succeed();
  std::optional<int> ResolveOrder();
  bool CompileFilter();
  bool NamesResolveAsCompiled();
  void PushFilterTerms();
  bool FilterOnPrimary() const;
  bool JoinsSkippable() const;
  bool JoinsSkipped() const { return (skipJoins_ || RecordsSkipped()) && joinsSkippable_; }
  bool RecordsSkipped() const { return skipRecords_ && recordsSkippable_; }
  bool Read(bool backward);
  bool StepJoins(bool backward, FileFailure& failure);
  void DropAhead();
  bool AheadIsFresh(bool backward) const;
  bool ReadAhead(bool backward, FileFailure& failure);
  bool NextPrimary(bool backward, FileFailure& failure);
  bool Populate(int from, int changed, bool atEnd, FileFailure& failure, bool foldedGiven = false);
  bool Locate(const std::vector<int64_t>& ids, bool inRange, FileFailure& failure);
  bool ReadPending();
  bool Reject(int code, std::string detail);
  void Snapshot();
  void Restore();
  bool FetchMatches(int node, FileFailure& failure);
  bool LookupIsFresh(int node, const StoredRow& parentRow) const;
  bool MatchesAreFresh(int node) const;
  bool RefetchAround(int node, bool backward, FileFailure& failure);
  int CompareInKey(int node, const StoredRow& a, const StoredRow& b) const;
  void NoteFiles(int node);
  void NoteLinks(int node, const StoredRow& parentRow);
  void ForgetLookups();
  bool FetchRows(const std::string& sql, int node, FileFailure& failure);
  void TakeCarried(int node);
  void TakeLocated(int node);
  bool FillNode(int node, FileFailure& failure);
  struct AheadRow;
  bool FetchPrimary(const std::string& sql, const StoredRow* point, int limit, bool probe,
                    bool& done, FileFailure& failure);
  bool AheadEmpty() const { return aheadFirst_ == aheadEnd_; }
  void CountRepeats(const StoredRow& before, const StoredRow& next);
  void ChooseSeparateJoins();
  bool PlanFolds(bool folding);
  std::vector<FoldedJoin> FoldedJoins(int root) const;
  std::vector<const AttachedFile*> ReadFiles(int root) const;
  void ReadFiles(int root, std::vector<const AttachedFile*>& files) const;
  bool StampsHold(int root, const std::vector<const AttachedFile*>& files,
                  const std::vector<ChangeStamp>& stamps, long tick) const;
  struct CachedSql;
  bool SchemasHold(const CachedSql& cached, int root) const;
  std::vector<std::string> Schemas(int root) const;
  std::size_t ReadFolded(sqlite3_stmt* statement, int root, int column, StoredRow* rows) const;
  const std::string& PrimarySql(bool backward, int segment, bool keys);
  const std::string& ByIdSql(bool inRange);
  const std::string& CountSql();
  std::size_t PrimarySqlSlots() const;
  const std::string& JoinSql(int node);
  void Deliver();
  void EnsureQuery();
  bool FilterAnsweredBySql() const;
  bool FullyPushed(std::size_t terms) const;
  void KeepRowIds();
  bool ReadPrimaryWhole();

  const ViewDeclaration& declaration_;
  std::vector<FileInstance*> files_;
  bool open_ = false;
  int orderKey_ = -1;  // a key number set directly; -1: the text decides
  const FileInstance* orderFile_ = nullptr;
  std::string orderText_;
  std::string filterText_;
  bool pushdown_ = true;
  bool folding_ = true;
  bool skipJoins_ = false;
  bool skipRecords_ = false;

  // Fixed by Set.
  bool set_ = false;
  std::optional<Filter> filter_;
  FilterError filterError_;
  std::vector<BindingGuard> bindings_;
  uint64_t bindingGeneration_ = 0;        // of the thread's binding table when last compiled
  uint64_t namesGeneration_ = 0;          // when filter_'s names last resolved as compiled
  std::vector<std::string> filterNames_;  // the names filter_ reads
  bool filterReadsAny_ = false;           // filter_ reads an ANY slot: compiled at every Set
  bool filterOnPrimary_ = false;          // filter_ reads only the primary's fields
  bool joinsSkippable_ = false;           // SkipJoins leaves the rows as they are
  bool recordsSkippable_ = false;         // SkipRecords leaves the rows as they are
  bool filterAnswered_ = false;           // the statements' terms are the filter, exactly
  std::unique_ptr<ViewQuery> query_;
  bool filterKept_ = false;                // Set kept filter_, only its literals taken anew
  std::vector<PushdownTerm> filterTerms_;  // the filter's terms at the last Set
  std::vector<int> termFields_;            // per term, its primary field; 0: another file's
  bool termsOfFilter_ = false;             // filterTerms_ were read from filter_
  std::vector<PushedTerm> pushed_;         // those of the primary file
  bool pushedIntegers_ = true;             // each of them a number bound as an exact integer
  std::vector<ReadColumns> columns_;       // per node
  // Which statement reads each file: foldRoot_ is -1 for a file read by a statement of its
  // own (the primary, each join that may match several records), else that of the file
  // whose statement reads it, at foldSlot_ among the joins that statement folds (folds_,
  // in depth-first order).
  std::vector<int> foldRoot_;
  bool planned_ = false;  // the plan was made for plannedFolding_, plannedHandles_, separate_
  bool plannedFolding_ = false;
  std::vector<sqlite3*> plannedHandles_;  // per file
  // Per join linked from the primary that could be folded: the primary records read since
  // the last choice, those repeating the link values of the record before, and whether it
  // is read on its own, its lookup serving each run of records that repeat them.
  struct LinkRepeats {
    int records = 0;
    int repeated = 0;
    bool separate = false;
  };
  std::vector<LinkRepeats> repeats_;
  std::vector<bool> plannedSeparate_;
  std::vector<int> foldSlot_;
  std::vector<std::vector<int>> folds_;
  // The SQL of the reads, built when a Set changes the statements and again when a file
  // was reopened under another schema name: per primary direction and segment (-1 the
  // first read), and per join.
  struct CachedSql {
    std::vector<std::string> schemas;  // of the files the statement reads
    std::string sql;
  };
  std::vector<CachedSql> primarySql_;  // per direction and segment, by id (Locate), count
  std::vector<CachedSql> joinSql_;

  State state_ = State::Unpositioned;
  std::vector<std::vector<StoredRow>> matches_;  // per node, for the row in point
  // Per join read on its own: for each of its matches, the records of the joins it folds,
  // folds_[node].size() per match (id 0: no match).
  std::vector<std::vector<StoredRow>> carried_;
  std::vector<int> index_;  // per node; -1: cleared
  // Per join, what its matches were looked up with: the parent's link values, and the
  // ChangeStamps of the files its statement read (its own, then its folded joins') and the
  // tick then. While the links repeat and the read-ahead rule holds, the matches serve
  // again: rows sharing link values look the file up once.
  struct JoinLookup {
    bool valid = false;
    std::vector<int64_t> numbers;
    std::vector<std::string> texts;
    std::vector<const AttachedFile*> files;
    std::vector<ChangeStamp> stamps;
    long tick = 0;
  };
  std::vector<JoinLookup> lookups_;
  std::vector<FileRowState> saved_;  // the files before the read in progress (Snapshot)
  bool snapshot_ = false;            // saved_ holds them
  std::vector<int64_t> pending_;     // Reset: the row's ids per node
  std::vector<StoredRow> located_;   // Locate: the primary's folded joins' records
  std::vector<int64_t> current_;     // the current row's ids; empty: none
  bool currentKeys_ = false;         // matches_[0]'s record holds only its order key
  // Primary records read ahead, after the current one, each with its folded joins'
  // records (id 0: no match); served while fresh (the file cursor's rule for every file
  // read: its ChangeStamp unchanged, younger than kBatchAgeHundredths).
  struct AheadRow {
    StoredRow primary;
    std::vector<StoredRow> joined;  // per folded join
  };
  // Read ahead: the rows from aheadFirst_ to aheadEnd_ are still to be served; each batch
  // reads into the storage of the rows served before (their matches swapped in).
  std::vector<AheadRow> ahead_;
  std::size_t aheadFirst_ = 0;
  std::size_t aheadEnd_ = 0;
  bool aheadDone_ = false;  // the batch reached the end of the order's range
  int aheadLimit_ = 1;
  int expected_ = 0;  // rows the caller still expects to read (ExpectRows)
  bool aheadBackward_ = false;
  bool aheadKeys_ = false;  // the rows read ahead hold only the order key (SkipRecords)
  std::vector<const AttachedFile*> aheadFiles_;  // the primary's, then the folded joins'
  std::vector<ChangeStamp> aheadStamps_;
  long aheadTick_ = 0;
  std::size_t aheadBytes_ = 0;
};

// The calling thread's instance of a view, made on first use; whether it has one.
ViewInstance& ThreadView(const ViewDeclaration& declaration);
bool HasThreadView(const ViewDeclaration& declaration);
// Thread end, before the files close: the thread's views are closed and dropped.
void CloseThreadViews();

}  // namespace rt
