// The framework's data half against raw SQLite over the framework tests' dictionary made at
// any size: a browse list filling one page of children joined to their parents (first,
// last, next from the middle, located in the middle, a child list ranged on a parent of
// 1,000 children) at 1,000 and 1,000,000 children, and a relation's cascade delete of a
// parent with 10,000 children, each probed for grandchildren. Each BM_X has its
// BM_X_Baseline; the program ends with a table of times, ratios and targets.
// Flags besides Google Benchmark's: --smoke (tiny data in a fresh directory, one iteration
// each; checks no time), --data-dir=PATH (where the data directory goes; /dev/shm when
// present, else /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "bench/runtime_thread.h"
#include "runtime/text/picture.h"

#include "bench/bench_main.h"
#include "bench/framework_data.h"
#include "bench/generated_data.h"
#include "bench/raw_sql.h"
#include "framework/data/step_manager.h"
#include "framework/window/browse_manager.h"
#include "framework/window/window_controller.h"
#include "runtime/data/error.h"
#include "runtime/files/connection.h"
#include "runtime/files/file.h"
#include "runtime/files/view.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/display/display.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/headless/headless_display.h"
#include "runtime/ui/resource/window_resource.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "tests/framework/test_dictionary.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Statement;
using bench::TableOf;
using bench::Text;
using fw::test::TestFiles;

// kModule and kWindowLabel are the key under which main registers the window resource and under
// which PageWindow::SetUp constructs it; if the two uses ever differ, ConstructWindow fails and
// every framework page benchmark skips.
constexpr char kModule[] = "BENCH$FRAMEWORK";
constexpr char kWindowLabel[] = "CHILDREN";
// The list control's number, passed both to the item-count property and to the browse.
constexpr int kList = 1;
// Rows per page: the list's item count, the raw LIMIT, PageSpan's whole-page test and PagePlan's
// expected starts; at 1,000 children the last page starts at 1000 - 20 + 1 = 981.
constexpr int kPageRows = 20;
// Posted by PageWindow::SetUp once everything is set up; OnEvent recognises it and runs the
// measurement from the event loop.
constexpr int kMeasure = rt::event::FirstProgramEvent;
// Family size for the page data sets, so the ChildList case ranges over a parent holding 1,000
// children.
constexpr int32_t kChildrenPerParent = 1000;
// Far beyond any run; reaching it means a thread hangs, and the state it uses is still live.
constexpr std::chrono::seconds kEndTimeout{600};

// Full-run sizes; Run replaces them with {1000, 2000, 100} under --smoke. Each size is also the
// "/size" suffix PrintTable uses to look up a benchmark's time.
struct Sizes {
  int32_t small = 1000;
  int32_t large = 1'000'000;
  int32_t cascade = 10'000;  // children of the deleted parent
};

// Where each data set lives; benchmarks move the working directory there, since the
// dictionary's files are named relative to it.
class DataSets {
 public:
  // Each size gets its own subdirectory, e.g. base/children-1000 and base/cascade-10000, so data
  // sets of different sizes never share files.
  explicit DataSets(std::filesystem::path base) : base_(std::move(base)) {}
  std::filesystem::path Pages(int32_t children) const {
    return base_ / ("children-" + std::to_string(children));
  }
  std::filesystem::path Cascade(int32_t children) const {
    return base_ / ("cascade-" + std::to_string(children));
  }

 private:
  std::filesystem::path base_;
};

// Elapsed steady-clock seconds since start; every benchmark reports this through SetIterationTime,
// so only the span between start and the call is counted.
double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- the raw side: statements on the driver's own connection

bool Exec(sqlite3* db, const char* sql) {
  // True only on SQLITE_OK. The error text is not kept here; callers that need it read
  // sqlite3_errmsg afterwards.
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A view row as the raw twins read it: the child and its parent, every column.
struct FamilyRow {
  int64_t childId = 0;
  int64_t childVersion = 0;
  int32_t childNo = 0;
  std::string parentCode;
  int32_t seq = 0;
  std::string tag;
  int64_t parentId = 0;
  int64_t parentVersion = 0;
  int32_t number = 0;
  std::string code;
  std::string name;
  int32_t grade = 0;
  std::string notes;
  std::string picture;
};

// Columns are read by position in RawPageSql's SELECT order, 0–5 from the child and 6–13 from its
// parent, so the two lists must change together or fields fill with the wrong columns.
void ReadFamilyRow(sqlite3_stmt* statement, FamilyRow& row) {
  row.childId = sqlite3_column_int64(statement, 0);
  row.childVersion = sqlite3_column_int64(statement, 1);
  row.childNo = sqlite3_column_int(statement, 2);
  row.parentCode = Text(statement, 3);
  row.seq = sqlite3_column_int(statement, 4);
  row.tag = Text(statement, 5);
  row.parentId = sqlite3_column_int64(statement, 6);
  row.parentVersion = sqlite3_column_int64(statement, 7);
  row.number = sqlite3_column_int(statement, 8);
  row.code = Text(statement, 9);
  row.name = Text(statement, 10);
  row.grade = sqlite3_column_int(statement, 11);
  row.notes = Text(statement, 12);
  row.picture = Text(statement, 13);
}

// ---- one page

enum class PageCase { First, Last, NextFromMiddle, LocatedMiddle, ChildList };

// name builds the benchmark names (BM_Page<name> and its _Baseline and OverRaw forms); title is
// the row label in the printed table.
struct PageCaseInfo {
  PageCase which;
  const char* name;  // BM_Page<name>
  const char* title;
};

// Registration and table rows both follow this order. Each entry yields six registrations:
// framework at both sizes for the growth ratio, and framework and raw at each size for the raw
// ratios.
constexpr PageCaseInfo kPageCases[] = {
    {PageCase::First, "First", "first page"},
    {PageCase::Last, "Last", "last page"},
    {PageCase::NextFromMiddle, "NextFromMiddle", "next page from middle"},
    {PageCase::LocatedMiddle, "LocatedMiddle", "located in middle"},
    {PageCase::ChildList, "ChildList", "child list of 1,000"},
};

// Where a page of each case starts at a size, and the values that put it there.
struct PagePlan {
  // With 1,000 children, middle is 500.
  int32_t middle = 0;      // the child located in the middle
  int32_t parent = 0;      // the ranged list's parent
  int32_t firstChild = 0;  // expected first row
  std::string parentCode;

  // firstChild is what CheckPage and RawPage compare against. At 1,000 children: First gives 1,
  // Last gives 981, LocatedMiddle gives 500, and NextFromMiddle gives 520, because the located
  // page covers 500–519. parent is one past half the parent count, and parentCode is its key in
  // the child rows.
  PagePlan(PageCase which, int32_t children) : middle(children / 2) {
    bench::FamilySize size{children, kChildrenPerParent};
    parent = size.Parents() / 2 + 1;
    parentCode = bench::FamilyCode(parent);
    switch (which) {
      case PageCase::First:
        firstChild = 1;
        break;
      case PageCase::Last:
        firstChild = children - kPageRows + 1;
        break;
      case PageCase::NextFromMiddle:
        firstChild = middle + kPageRows;
        break;
      case PageCase::LocatedMiddle:
        firstChild = middle;
        break;
      case PageCase::ChildList:
        firstChild = size.FirstChild(parent);
        break;
    }
  }
};

// The queue's record: No gets the child number column, Parent the parent's name cut to 20, and
// Position is handed to the browse as its position field.
struct PageRow : rt::Record {
  rt::Long No{this};
  rt::String<20> Parent{this};
  rt::String<64> Position{this};
};

// Children with their parent looked up by code: the browse's view and the raw twins' join.
const rt::ViewDeclaration& FamilyView() {
  // Built once on first call and shared by every page window; each child is joined to the parent
  // whose PAR:KeyCode matches CHI:ParentCode, the same join RawPageSql writes by hand.
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &fw::test::Children(),
      .joins = {
          {.file = &fw::test::Parents(), .key = "PAR:KeyCode", .links = {"CHI:ParentCode"}}}});
  return view;
}

// One plain window holding a single list. The list's use name PAGEQ must match the binding SetUp
// passes to ConstructWindow, which attaches the list to the queue.
rt::WindowResource PageWindowResource() {
  rt::WindowResource window;
  window.kind = rt::WindowKind::Plain;
  window.caption = "Children";
  window.place = {10, 10, 400, 300};
  rt::ControlResource list;
  list.kind = rt::ControlKind::List;
  list.name = "?CHILDREN";
  list.use = "PAGEQ";
  list.format = "32R(1)|M~No~L(2)@n7@80L(2)|M~Parent~@S20@200L(2)|M~Position~@S64@";
  list.place = {0, 0, 390, 280};
  window.controls = {list};
  return window;
}

// A browse window over the view, ordered by child number (with a number step manager) or
// by parent and sequence (ranged on the parent in the parents' buffer). Once open it runs
// `measure` on its own thread from its event loop, then closes.
class PageWindow : public fw::WindowController {
 public:
  // measure is called once, from OnEvent, with the opened window.
  explicit PageWindow(std::function<void(PageWindow&)> measure) : measure_(std::move(measure)) {}

  // Declaration order matters: queue is constructed from row, so row must be declared before it.
  TestFiles files;
  PageRow row;
  rt::Queue queue{row};
  fw::BrowseManager browse;
  fw::NumberStepManager steps;

  // The order is required: the files are set up before the window opens, and the browse only after
  // the item count is set to kPageRows. A null window returns LevelFatal before kMeasure is
  // posted, so the measure callback never runs and FrameworkPage reports that the window did not
  // open.
  fw::Level SetUp() override {
    fw::WindowController::SetUp();
    files.SetUp();
    rt::Window* window = rt::ConstructWindow(kModule, kWindowLabel, {{"PAGEQ", {}, &queue}});
    if (!window) return fw::LevelFatal;
    OpenWindow(window);
    rt::SetControlProperty(kList, rt::Prop::Items, kPageRows);
    browse.SetUp(kList, row.Position.Ref(), rt::ThreadView(FamilyView()), queue,
                 files.childRelations, *this);
    steps.SetUp(0);
    // Order 1 is by child number, stepped by the number step manager; order 2 is by parent key
    // with no step manager, ranged below on the parent held in the parents' buffer.
    browse.AddSortKey(&steps, files.children.FILE->Key("CHI:KeyChildNo"));
    browse.AddSortKey(nullptr, files.children.FILE->Key("CHI:KeyParent"));
    browse.AddRelationRange({}, files.childRelations, files.parentRelations);
    // The browse opens in child-number order; MeasurePages switches to order 2 only for ChildList.
    browse.SelectOrder(1);
    browse.AddNumberColumn(files.children.FILE->Field("CHI:ChildNo"), row.No.Ref());
    browse.AddTextColumn(files.parents.FILE->Field("PAR:Name"), 20, 20, row.Parent.Ref());
    rt::PostEvent(kMeasure);
    return fw::LevelContinue;
  }

  fw::Level OnEvent() override {
    // Any other event goes to the base controller. The measurement runs synchronously, and
    // CloseWindow is posted only after it returns, so Execute ends only once measuring is done.
    if (rt::CurrentEvent() != kMeasure) return fw::WindowController::OnEvent();
    measure_(*this);
    rt::PostEvent(rt::event::CloseWindow);
    return fw::LevelContinue;
  }

  // Torn down in reverse order of SetUp: browse, then files, then the controller.
  fw::Level TearDown() override {
    browse.TearDown();
    files.TearDown();
    return fw::WindowController::TearDown();
  }

  // The page's first and last child numbers; 0, 0 when it is not a whole page.
  std::pair<int32_t, int32_t> PageSpan() {
    // GetAt loads the queue entry into row, since the queue is bound to it; positions count from
    // 1. Afterwards row holds the last entry.
    if (queue.Records() != kPageRows) return {0, 0};
    queue.GetAt(1);
    const int32_t first = row.No;
    queue.GetAt(kPageRows);
    return {first, row.No};
  }

 private:
  std::function<void(PageWindow&)> measure_;
};

// The page must hold exactly firstChild .. firstChild+19 in its first and last rows. A short page
// yields 0, 0 and always fails. The runtime's error text is appended to the message.
void CheckPage(benchmark::State& state, PageWindow& window, const PagePlan& plan) {
  const auto [first, last] = window.PageSpan();
  if (first != plan.firstChild || last != plan.firstChild + kPageRows - 1) {
    const std::string message = "page " + std::to_string(first) + "-" + std::to_string(last) +
                                ", expected from " + std::to_string(plan.firstChild) + ": " +
                                rt::ErrorText();
    state.SkipWithError(message.c_str());
  }
}

// Only the fill is timed; what puts the list where the case starts is not.
void MeasurePages(benchmark::State& state, PageWindow& window, PageCase which,
                  const PagePlan& plan) {
  // ChildList switches to order 2 once, before any fill. prepare runs untimed before every fill:
  // NextFromMiddle relocates to the middle so each NextPage starts from the same page instead of
  // paging further each time, and ChildList sets the parent code the relation range reads.
  fw::BrowseManager& browse = window.browse;
  if (which == PageCase::ChildList) browse.SelectOrder(2);
  const auto prepare = [&] {
    if (which == PageCase::NextFromMiddle) browse.LocateAt(rt::Cell::OfInteger(plan.middle));
    if (which == PageCase::ChildList) window.files.parents.Rec().Code = plan.parentCode;
  };
  const auto fill = [&] {
    switch (which) {
      case PageCase::First:
      case PageCase::ChildList:
        browse.FetchRows(fw::FetchHow::FirstPage);
        break;
      case PageCase::Last:
        browse.FetchRows(fw::FetchHow::LastPage);
        break;
      case PageCase::NextFromMiddle:
        browse.FetchRows(fw::FetchHow::NextPage);
        break;
      case PageCase::LocatedMiddle:
        // In this case the locate itself is what fills the page, so it is the timed step.
        browse.LocateAt(rt::Cell::OfInteger(plan.middle));
        break;
    }
  };
  // An untimed warm-up fill is checked before the loop. The check after the loop covers the last
  // timed fill.
  prepare();
  fill();
  CheckPage(state, window, plan);
  for (auto _ : state) {
    prepare();
    const Clock::time_point start = Clock::now();
    fill();
    state.SetIterationTime(Seconds(start));
  }
  CheckPage(state, window, plan);
}

// measured is set only inside the callback, so it stays false when SetUp failed or the event loop
// never delivered kMeasure.
void FrameworkPage(benchmark::State& state, const DataSets& data, PageCase which) {
  const auto children = static_cast<int32_t>(state.range(0));
  const PagePlan plan(which, children);
  bool measured = false;
  bench::RunInData(state, data.Pages(children), kEndTimeout, [&] {
    PageWindow window([&](PageWindow& opened) {
      MeasurePages(state, opened, which, plan);
      measured = true;
    });
    window.Execute();
  });
  if (!measured)
    state.SkipWithError(("the browse window did not open: " + rt::ErrorText()).c_str());
}

// The same rows through the same index and join, read into a plain struct.
std::string RawPageSql(PageCase which) {
  // INDEXED BY forces the raw statements onto the named keys, so they read through the same
  // indexes the browse orders by.
  const std::string children = TableOf(fw::test::Children());
  const std::string parents = TableOf(fw::test::Parents());
  const std::string select =
      R"(SELECT c.id, c.version, c."ChildNo", c."ParentCode", c."Seq", c."Tag", p.id, )"
      R"(p.version, p."Number", p."Code", p."Name", p."Grade", p."Notes", p."Picture" FROM )" +
      children;
  const std::string join = " LEFT JOIN " + parents +
                           R"( AS p INDEXED BY "key_KeyCode" ON p."Code" = c."ParentCode" AND )"
                           R"(p."Code" <> '')";
  const std::string byNumber = R"( AS c INDEXED BY "key_KeyChildNo")" + join;
  const std::string limit = " LIMIT " + std::to_string(kPageRows);
  switch (which) {
    case PageCase::First:
      return select + byNumber + R"( ORDER BY c."ChildNo", c.id)" + limit;
    case PageCase::Last:
      // Rows come back in descending order, so RawPage finds the page's first child number in the
      // last row.
      return select + byNumber + R"( ORDER BY c."ChildNo" DESC, c.id DESC)" + limit;
    // Keyset resume: the row value (ChildNo, id) > (?1, ?2) starts strictly after the anchor
    // child, even when child numbers repeat.
    case PageCase::NextFromMiddle:
      return select + byNumber + R"( WHERE (c."ChildNo", c.id) > (?1, ?2))" +
             R"( ORDER BY c."ChildNo", c.id)" + limit;
    case PageCase::LocatedMiddle:
      return select + byNumber + R"( WHERE c."ChildNo" >= ?1 ORDER BY c."ChildNo", c.id)" + limit;
    case PageCase::ChildList:
      return select + R"( AS c INDEXED BY "key_KeyParent")" + join +
             R"( WHERE c."ParentCode" = ?3 AND (c."ParentCode" <> '' OR c."Seq" <> 0))" +
             R"( ORDER BY c."ParentCode", c."Seq", c.id)" + limit;
  }
  // Reached only for a value outside the enum.
  return {};
}

// The row id of a child, for the next page's resume point.
int64_t ChildId(sqlite3* db, int32_t childNo) {
  // Returns 0 when the statement fails to prepare or no child has that number; the preparation
  // error text is dropped.
  Statement find;
  std::string ignored;
  if (!find.PrepareIndexed(db,
                           "SELECT id FROM " + TableOf(fw::test::Children()) +
                               R"( INDEXED BY "key_KeyChildNo" WHERE "ChildNo" = ?1)",
                           ignored)) {
    return 0;
  }
  sqlite3_bind_int(*find, 1, childNo);
  return sqlite3_step(*find) == SQLITE_ROW ? sqlite3_column_int64(*find, 0) : 0;
}

// Bound once, before the timing loop; sqlite3_reset keeps the bindings, so every iteration reruns
// the same page. First and Last take no parameters.
void BindPage(sqlite3* db, sqlite3_stmt* statement, PageCase which, const PagePlan& plan) {
  switch (which) {
    case PageCase::NextFromMiddle: {
      // The page located in the middle ends here; the next one resumes after it.
      const int32_t anchor = plan.middle + kPageRows - 1;
      sqlite3_bind_int(statement, 1, anchor);
      sqlite3_bind_int64(statement, 2, ChildId(db, anchor));
      break;
    }
    case PageCase::LocatedMiddle:
      sqlite3_bind_int(statement, 1, plan.middle);
      break;
    case PageCase::ChildList:
      sqlite3_bind_text(statement, 3, plan.parentCode.c_str(), -1, SQLITE_TRANSIENT);
      break;
    default:
      break;
  }
}

void RawPage(benchmark::State& state, const DataSets& data, PageCase which) {
  const auto children = static_cast<int32_t>(state.range(0));
  const PagePlan plan(which, children);
  bench::RunInData(state, data.Pages(children), kEndTimeout, [&] {
    // One connection holding both files the join needs.
    sqlite3* db = bench::OpenFiles({&fw::test::Children(), &fw::test::Parents()});
    if (!db) return state.SkipWithError(rt::ErrorText().c_str());
    Statement page;
    std::string error;
    if (!page.PrepareIndexed(db, RawPageSql(which), error))
      return state.SkipWithError(error.c_str());
    BindPage(db, *page, which, plan);
    // Sized once to kPageRows; the LIMIT keeps count within it, so the index never runs past the
    // end.
    std::vector<FamilyRow> rows(kPageRows);
    int count = 0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      count = 0;
      while (sqlite3_step(*page) == SQLITE_ROW)
        ReadFamilyRow(*page, rows[static_cast<std::size_t>(count++)]);
      // Reset after each pass so the next iteration starts the query over with the same bindings.
      sqlite3_reset(*page);
      state.SetIterationTime(Seconds(start));
    }
    // Only the last iteration's rows are checked. For Last the lowest number is in rows[19], e.g.
    // 981.
    const bool reversed = which == PageCase::Last;
    const int32_t first = count == kPageRows ? rows[reversed ? kPageRows - 1 : 0].childNo : 0;
    if (first != plan.firstChild) {
      state.SkipWithError(("raw page starts at " + std::to_string(first)).c_str());
    }
  });
}

// ---- the cascade delete

// The family the delete takes, made again before each iteration, and the raw checks.
class CascadeFamily {
 public:
  // writer_ is constructed first, and each later preparation runs only while error_ is still
  // empty, so error_ holds the first failure and the later statements stay unprepared.
  CascadeFamily(sqlite3* db, int32_t children)
      : db_(db),
        children_(children),
        writer_(db, TableOf(fw::test::Parents()), TableOf(fw::test::Children())) {
    error_ = writer_.Error();
    if (error_.empty()) {
      count_.PrepareIndexed(db,
                            "SELECT count(*) FROM " + TableOf(fw::test::Children()) +
                                R"( INDEXED BY "key_KeyParent" WHERE "ParentCode" = ?1 AND )"
                                R"(("ParentCode" <> '' OR "Seq" <> 0))",
                            error_);
    }
    if (error_.empty()) {
      parent_.PrepareIndexed(db,
                             "SELECT id, version FROM " + TableOf(fw::test::Parents()) +
                                 R"( INDEXED BY "key_KeyCode" WHERE "Code" = ?1 AND "Code" <> '')",
                             error_);
    }
  }

  const std::string& Error() const { return error_; }
  static const std::string& Code() {
    // Parent 1's code, computed once and shared by restore, lookup, count and both raw deletes.
    static const std::string code = bench::FamilyCode(1);
    return code;
  }

  // Parent 1 with its children, whatever an earlier run left.
  bool Restore() {
    // Removal and re-adding share one transaction, so a family left whole, partly deleted or
    // missing by an earlier iteration becomes the same fresh family. On failure the error records
    // writer and SQLite messages before the rollback.
    const bool made = Exec(db_, "BEGIN") && writer_.RemoveFamily(Code()) &&
                      writer_.AddFamily(1, 1, children_) && Exec(db_, "COMMIT");
    if (!made) {
      error_ = "restoring the family: " + writer_.Error() + sqlite3_errmsg(db_);
      Exec(db_, "ROLLBACK");
    }
    return made;
  }
  // The parent's row id and version; 0 when it is gone.
  std::pair<int64_t, int64_t> Parent() {
    // The statement is reset after each use, so it can be bound and stepped again on the next
    // call.
    sqlite3_bind_text(*parent_, 1, Code().c_str(), -1, SQLITE_TRANSIENT);
    std::pair<int64_t, int64_t> found{0, 0};
    if (sqlite3_step(*parent_) == SQLITE_ROW)
      found = {sqlite3_column_int64(*parent_, 0), sqlite3_column_int64(*parent_, 1)};
    sqlite3_reset(*parent_);
    return found;
  }
  int64_t Children() {
    sqlite3_bind_text(*count_, 1, Code().c_str(), -1, SQLITE_TRANSIENT);
    const int64_t count =
        sqlite3_step(*count_) == SQLITE_ROW ? sqlite3_column_int64(*count_, 0) : -1;
    sqlite3_reset(*count_);
    return count;
  }
  // Everything went: false, with the reason, when anything is left.
  bool Gone() {
    const int64_t left = Children();
    // Success needs both no children and no parent row.
    if (left == 0 && Parent().first == 0) return true;
    error_ = "after the delete " + std::to_string(left) + " children are left";
    return false;
  }

 private:
  sqlite3* db_;
  int32_t children_;
  bench::FamilyWriter writer_;
  Statement count_;
  Statement parent_;
  std::string error_;
};

// Deletes the family as often as the state asks, making it again untimed before each
// delete; its raw statements end here, before the files close.
void DeleteFamilies(benchmark::State& state, TestFiles& files, int32_t children) {
  // Uses the runtime thread's own connection, so the untimed restore writes through the same
  // connection as the framework's files.
  CascadeFamily family(rt::ThreadConnection()->Handle(), children);
  std::string error = family.Error();
  if (!error.empty()) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    // The code goes into the parents' record buffer before Restore; FetchQuietly by PAR:KeyCode
    // then loads the fresh parent row into that buffer, and Delete acts on it.
    files.parents.Rec().Code = CascadeFamily::Code();
    if (!family.Restore() ||
        files.parents.FetchQuietly(files.parents.FILE->Key("PAR:KeyCode")) != fw::LevelContinue) {
      error = "reading the parent: " + family.Error() + rt::ErrorText();
    } else {
      const Clock::time_point start = Clock::now();
      // Only the relation delete is timed; the restore, the fetch and the Gone check after it are
      // not.
      const fw::Level level = files.parentRelations.Delete(false);
      state.SetIterationTime(Seconds(start));
      if (level != fw::LevelContinue) error = "delete answered " + std::to_string(level);
      if (error.empty() && !family.Gone()) error = family.Error();
    }
    // The first failure skips the benchmark and ends the loop, so no later iteration reports a
    // time over a broken family.
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
}

// The relations object's delete of parent 1: cascade to its children, each restricted by
// its grandchildren (there are none), all in one transaction.
void FrameworkCascade(benchmark::State& state, const DataSets& data) {
  // With cascade on children and restrict on grandchildren, deleting the parent deletes each child
  // only after finding it has no grandchildren.
  const auto children = static_cast<int32_t>(state.range(0));
  bench::RunInData(state, data.Cascade(children), kEndTimeout, [&] {
    TestFiles files;
    files.SetUp();
    files.parentRelations.childDelete = fw::RiCascade;
    files.childRelations.grandchildDelete = fw::RiRestrict;
    // Held open throughout, so the raw restore finds them attached.
    const std::vector<fw::FileManager*> held = {&files.parents, &files.children,
                                                &files.grandchildren};
    std::size_t opened = 0;
    // Files open in order and stop at the first failure; opened counts how many succeeded, so only
    // those are closed below.
    while (opened < held.size() && held[opened]->Open() == fw::LevelContinue)
      ++opened;
    if (opened == held.size()) {
      DeleteFamilies(state, files, children);
    } else {
      state.SkipWithError(("opening: " + rt::ErrorText()).c_str());
    }
    for (std::size_t n = 0; n < opened; ++n)
      held[n]->Close();
    files.TearDown();
  });
}

// The raw twins' statements over the driver's attached files.
struct RawCascade {
  // readParent fetches by row id; readChildren walks the parent's children in key order; probe
  // tests one child for any grandchild with LIMIT 1; deleteChild and deleteParent delete by id and
  // version; deleteChildren deletes every child of the code in one statement.
  Statement readParent;
  Statement readChildren;
  Statement probe;
  Statement deleteChild;
  Statement deleteParent;
  Statement deleteChildren;

  // The && chain stops at the first failed preparation, leaving error set and later statements
  // unprepared.
  bool Prepare(sqlite3* db, std::string& error) {
    const std::string parents = TableOf(fw::test::Parents());
    const std::string children = TableOf(fw::test::Children());
    const std::string grandchildren = TableOf(fw::test::Grandchildren());
    const std::string ofParent =
        R"( WHERE "ParentCode" = ?1 AND ("ParentCode" <> '' OR "Seq" <> 0))";
    return readParent.PrepareIndexed(
               db,
               R"(SELECT id, version, "Number", "Code", "Name", "Grade", "Notes", )"
               R"("Picture" FROM )" +
                   parents + " WHERE id = ?1",
               error) &&
           readChildren.PrepareIndexed(
               db,
               R"(SELECT id, version, "ChildNo", "ParentCode", "Seq", "Tag" FROM )" + children +
                   R"( INDEXED BY "key_KeyParent")" + ofParent +
                   R"( ORDER BY "ParentCode", "Seq", id)",
               error) &&
           probe.PrepareIndexed(
               db,
               "SELECT 1 FROM " + grandchildren +
                   R"( INDEXED BY "key_KeyChild" WHERE "ParentCode" = ?1 AND "Seq" = ?2 )"
                   R"(AND ("ParentCode" <> '' OR "Seq" <> 0 OR "Line" <> 0) LIMIT 1)",
               error) &&
           deleteChild.PrepareIndexed(
               db, "DELETE FROM " + children + " WHERE id = ?1 AND version = ?2", error) &&
           deleteParent.PrepareIndexed(
               db, "DELETE FROM " + parents + " WHERE id = ?1 AND version = ?2", error) &&
           deleteChildren.PrepareIndexed(db, "DELETE FROM " + children + ofParent, error);
  }
};

struct ChildKey {
  int64_t id = 0;
  int64_t version = 0;
  std::string code;
  int32_t seq = 0;
};

// Resets in every case so the statement can be stepped again; true only when it ran to
// SQLITE_DONE.
bool StepDone(sqlite3_stmt* statement) {
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return done;
}

// Exactly one changed row is required, so a stale version or a missing row counts as failure.
bool DeleteParent(RawCascade& raw, sqlite3* db, std::pair<int64_t, int64_t> parent) {
  sqlite3_bind_int64(*raw.deleteParent, 1, parent.first);
  sqlite3_bind_int64(*raw.deleteParent, 2, parent.second);
  return StepDone(*raw.deleteParent) && sqlite3_changes(db) == 1;
}

// What the relation does, by hand: the parent read again, its children found through
// their key, each probed for grandchildren and deleted by id and version, then the parent.
bool ProbingDelete(RawCascade& raw, sqlite3* db, std::pair<int64_t, int64_t> parent,
                   std::vector<ChildKey>& keys) {
  // BEGIN IMMEDIATE takes the write lock up front, before any read.
  if (!Exec(db, "BEGIN IMMEDIATE")) return false;
  sqlite3_bind_int64(*raw.readParent, 1, parent.first);
  bool done = sqlite3_step(*raw.readParent) == SQLITE_ROW;
  // The text is read and passed to DoNotOptimize so the raw side fetches the parent's name, as a
  // real read would.
  benchmark::DoNotOptimize(Text(*raw.readParent, 4));
  sqlite3_reset(*raw.readParent);
  // All child keys are collected, and readChildren reset, before any delete runs, so no delete
  // happens while that statement is still stepping. keys belongs to the caller and is cleared
  // here, so it is reused across iterations.
  keys.clear();
  sqlite3_bind_text(*raw.readChildren, 1, CascadeFamily::Code().c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(*raw.readChildren) == SQLITE_ROW) {
    keys.push_back({sqlite3_column_int64(*raw.readChildren, 0),
                    sqlite3_column_int64(*raw.readChildren, 1), Text(*raw.readChildren, 3),
                    sqlite3_column_int(*raw.readChildren, 4)});
    benchmark::DoNotOptimize(Text(*raw.readChildren, 5));
  }
  sqlite3_reset(*raw.readChildren);
  for (const ChildKey& key : keys) {
    // A failed parent read, a grandchild found or a failed delete stops work at the next key.
    if (!done) break;
    sqlite3_bind_text(*raw.probe, 1, key.code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(*raw.probe, 2, key.seq);
    // SQLITE_DONE means the probe found no row.
    done = sqlite3_step(*raw.probe) == SQLITE_DONE;  // no grandchild restricts it
    sqlite3_reset(*raw.probe);
    sqlite3_bind_int64(*raw.deleteChild, 1, key.id);
    sqlite3_bind_int64(*raw.deleteChild, 2, key.version);
    done = done && StepDone(*raw.deleteChild) && sqlite3_changes(db) == 1;
  }
  done = done && DeleteParent(raw, db, parent);
  // Commits only when every step succeeded, otherwise rolls back; the result is true only if done
  // held and the COMMIT or ROLLBACK itself succeeded.
  return Exec(db, done ? "COMMIT" : "ROLLBACK") && done;
}

// The bulk variant: one statement deletes every child of the code with no per-child probe, then
// the parent is deleted by id and version.
bool BulkDelete(RawCascade& raw, sqlite3* db, std::pair<int64_t, int64_t> parent) {
  if (!Exec(db, "BEGIN IMMEDIATE")) return false;
  sqlite3_bind_text(*raw.deleteChildren, 1, CascadeFamily::Code().c_str(), -1, SQLITE_TRANSIENT);
  const bool done = StepDone(*raw.deleteChildren) && DeleteParent(raw, db, parent);
  return Exec(db, done ? "COMMIT" : "ROLLBACK") && done;
}

void RawCascadeDelete(benchmark::State& state, const DataSets& data, bool bulk) {
  const auto children = static_cast<int32_t>(state.range(0));
  bench::RunInData(state, data.Cascade(children), kEndTimeout, [&] {
    sqlite3* db =
        bench::OpenFiles({&fw::test::Parents(), &fw::test::Children(), &fw::test::Grandchildren()});
    if (!db) return state.SkipWithError(rt::ErrorText().c_str());
    // The restore, its checks and the raw deletes share this one connection.
    CascadeFamily family(db, children);
    RawCascade raw;
    std::string error = family.Error();
    if (error.empty()) raw.Prepare(db, error);
    std::vector<ChildKey> keys;
    if (!error.empty()) state.SkipWithError(error.c_str());
    for (auto _ : state) {
      if (!family.Restore()) {
        error = family.Error();
      } else {
        // Read untimed after each restore; the id and version of the new parent row are what
        // DeleteParent matches against.
        const std::pair<int64_t, int64_t> parent = family.Parent();
        const Clock::time_point start = Clock::now();
        // Timing covers the whole transaction, BEGIN and COMMIT included.
        const bool done = bulk ? BulkDelete(raw, db, parent) : ProbingDelete(raw, db, parent, keys);
        state.SetIterationTime(Seconds(start));
        if (!done) error = std::string("raw delete failed: ") + sqlite3_errmsg(db);
        if (error.empty() && !family.Gone()) error = family.Error();
      }
      if (!error.empty()) {
        state.SkipWithError(error.c_str());
        break;
      }
    }
  });
}

// ---- registration and the table printed at the end

void Register(const DataSets& data, const Sizes& sizes, const bench::Registrar& benchmarks) {
  // Each registration is named name/size after Arg(size). The label carries the target shown in
  // the output, and an empty label marks a baseline.
  const auto add = [&benchmarks](const std::string& name, int64_t size, const char* label,
                                 bench::Body body) {
    benchmarks.Add(name, label, std::move(body))->Arg(size);
  };
  for (const PageCaseInfo& info : kPageCases) {
    const std::string name = std::string("BM_Page") + info.name;
    const PageCase which = info.which;
    // The lambdas capture data by reference, which holds because RunBenchmarks runs inside Run,
    // while data is alive.
    const auto framework = [&data, which](benchmark::State& state) {
      FrameworkPage(state, data, which);
    };
    const auto raw = [&data, which](benchmark::State& state) { RawPage(state, data, which); };
    // _Baseline at 1k and the plain name at 1M both run the framework; their ratio is the
    // 1M-within-2x-of-1k target.
    add(name + "_Baseline", sizes.small, "", framework);
    add(name, sizes.large, "1M within 2x of 1k", framework);
    for (const int32_t size : {sizes.small, sizes.large}) {
      add(name + "OverRaw", size, "reported", framework);
      add(name + "OverRaw_Baseline", size, "", raw);
    }
  }
  const auto framework = [&data](benchmark::State& state) { FrameworkCascade(state, data); };
  // Framework against the probing raw delete carries the 3x target; framework against the bulk
  // delete is only reported.
  add("BM_CascadeDelete", sizes.cascade, "within 3x of raw probes", framework);
  add("BM_CascadeDelete_Baseline", sizes.cascade, "",
      [&data](benchmark::State& state) { RawCascadeDelete(state, data, false); });
  add("BM_CascadeDeleteOverBulk", sizes.cascade, "reported", framework);
  add("BM_CascadeDeleteOverBulk_Baseline", sizes.cascade, "",
      [&data](benchmark::State& state) { RawCascadeDelete(state, data, true); });
}

// Prints the table of times, ratios and targets.
void PrintTable(std::FILE* out, const bench::Reporter& reporter, const Sizes& sizes) {
  // Looked-up names are the registered name plus "/size", e.g. BM_PageFirst_Baseline/1000, as Arg
  // names them.
  const auto micros = [&reporter](const std::string& name) { return reporter.Seconds(name) * 1e6; };
  const std::string small = "/" + std::to_string(sizes.small);
  const std::string large = "/" + std::to_string(sizes.large);
  std::fprintf(out, "\none page of %d rows, %d and %d children (microseconds)\n", kPageRows,
               sizes.small, sizes.large);
  std::fprintf(out, "%-24s %9s %9s %7s %-14s %9s %7s %9s %7s\n", "case", "fw small", "fw large",
               "ratio", "target <= 2x", "raw small", "fw/raw", "raw large", "fw/raw");
  for (const PageCaseInfo& info : kPageCases) {
    const std::string name = std::string("BM_Page") + info.name;
    const double fwSmall = micros(name + "_Baseline" + small);
    const double fwLarge = micros(name + large);
    const double ratio = bench::Ratio(fwLarge, fwSmall);
    std::fprintf(
        out, "%-24s %9.1f %9.1f %7.2f %-14s %9.1f %7.2f %9.1f %7.2f\n", info.title, fwSmall,
        fwLarge, ratio, bench::Verdict(ratio, 2.0), micros(name + "OverRaw_Baseline" + small),
        bench::Ratio(micros(name + "OverRaw" + small), micros(name + "OverRaw_Baseline" + small)),
        micros(name + "OverRaw_Baseline" + large),
        bench::Ratio(micros(name + "OverRaw" + large), micros(name + "OverRaw_Baseline" + large)));
  }
  const std::string cascade = "/" + std::to_string(sizes.cascade);
  // Cascade times are shown in milliseconds, hence the division by 1000.
  const double framework = micros("BM_CascadeDelete" + cascade) / 1000;
  const double probes = micros("BM_CascadeDelete_Baseline" + cascade) / 1000;
  const double bulk = micros("BM_CascadeDeleteOverBulk_Baseline" + cascade) / 1000;
  const double ratio = bench::Ratio(framework, probes);
  std::fprintf(out, "\ncascade delete of a parent with %d children (milliseconds)\n",
               sizes.cascade);
  std::fprintf(out, "%-24s %9s %9s %7s %-14s %9s %7s\n", "", "framework", "raw probe", "ratio",
               "target <= 3x", "raw bulk", "fw/bulk");
  // The fw/bulk ratio passes bulk * 1000 so both sides are in microseconds.
  std::fprintf(out, "%-24s %9.1f %9.1f %7.2f %-14s %9.1f %7.2f\n", "relation delete", framework,
               probes, ratio, bench::Verdict(ratio, 3.0), bulk,
               bench::Ratio(micros("BM_CascadeDeleteOverBulk" + cascade), bulk * 1000));
}

// ---- set-up

bool EnsureData(const std::filesystem::path& directory, const bench::FamilySize& size) {
  // The description names the data set, e.g. "1000 children, 1000 per parent".
  return bench::EnsureDataIn(
      directory,
      std::to_string(size.children) + " children, " + std::to_string(size.perParent) +
          " per parent",
      [&size](std::string& error) { return bench::EnsureFamilyData(size, error); });
}

int Run(const bench::Options& options) {
  // Smoke sizes keep the large page set at 2,000 children and the cascade at 100.
  const Sizes sizes = options.smoke ? Sizes{1000, 2000, 100} : Sizes{};
  const bench::DataDirectory directory(options, "rudazaro-framework-data");
  if (!directory.Ready()) return 1;
  const DataSets data(directory.Path());
  // In the cascade set perParent equals the total, so its children form a single family, the one
  // CascadeFamily rebuilds.
  if (!EnsureData(data.Pages(sizes.small), {sizes.small, kChildrenPerParent}) ||
      !EnsureData(data.Pages(sizes.large), {sizes.large, kChildrenPerParent}) ||
      !EnsureData(data.Cascade(sizes.cascade), {sizes.cascade, sizes.cascade})) {
    return 1;
  }
  // Registration uses the data sets prepared above, so no benchmark runs before all three exist.
  Register(data, sizes, bench::Registrar(options, benchmark::kMicrosecond));
  bench::Reporter reporter;
  const int result = bench::RunBenchmarks(reporter);
  // The table is printed whatever RunBenchmarks returned.
  PrintTable(stdout, reporter, sizes);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv, [](const bench::Options& options) {
    // Registered before Run, because PageWindow::SetUp constructs this resource by module and
    // label.
    if (!rt::RegisterWindowResource(kModule, kWindowLabel, PageWindowResource()))
      bench::Abort(rt::ErrorText());
    // A headless display backs the windows, and any message it raises aborts the program.
    // SetDisplay(nullptr) clears it before the display goes out of scope.
    rt::HeadlessDisplay display([](const std::string& message) { bench::Abort(message); });
    rt::SetDisplay(&display);
    const int result = Run(options);
    rt::SetDisplay(nullptr);
    return result;
  });
}
