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
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "bench/runtime_thread.h"
#include "runtime/text/picture.h"

#include "bench/directory_lock.h"
#include "bench/framework_data.h"
#include "framework/data/step_manager.h"
#include "framework/window/browse_manager.h"
#include "framework/window/window_controller.h"
#include "runtime/data/error.h"
#include "runtime/files/connection.h"
#include "runtime/files/file.h"
#include "runtime/files/schema.h"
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
using fw::test::TestFiles;

constexpr char kModule[] = "BENCH$FRAMEWORK";
constexpr char kWindowLabel[] = "CHILDREN";
constexpr int kList = 1;
constexpr int kPageRows = 20;
constexpr int kMeasure = rt::event::FirstProgramEvent;
constexpr int32_t kChildrenPerParent = 1000;
// Far beyond any run; reaching it means a thread hangs, and the state it uses is still live.
constexpr std::chrono::seconds kEndTimeout{600};

struct Sizes {
  int32_t small = 1000;
  int32_t large = 1'000'000;
  int32_t cascade = 10'000;  // children of the deleted parent
};

struct Options {
  bool smoke = false;
  std::filesystem::path root = std::filesystem::is_directory("/dev/shm")
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
};

void Abort(const std::string& message) {
  std::fprintf(stderr, "bench_framework: %s\n", message.c_str());
  std::abort();
}

// Where each data set lives; benchmarks move the working directory there, since the
// dictionary's files are named relative to it.
class DataSets {
 public:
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

// The working directory moved for a scope.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// Runs the body on a runtime thread in the data directory and waits for every runtime
// thread to end (their files close as they end).
// The working directory is restored afterwards: the benchmark library names its output
// file relative to it.
void RunInData(benchmark::State& state, const std::filesystem::path& directory,
               const rt::Procedure& body) {
  const WorkingDirectory inData(directory);
  if (!bench::RunOnRuntimeThread(state, body, kEndTimeout)) Abort("runtime threads did not end");
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string TableOf(const rt::FileDeclaration& declaration) {
  rt::FileInstance& file = rt::ThreadFile(declaration);
  return rt::QuoteIdentifier(file.Attached()->SchemaName()) + "." + std::string(rt::kRecordTable);
}

// ---- the raw side: statements on the driver's own connection

class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // A twin that fell back to a table scan or a sort would make its ratio meaningless.
  bool Prepare(sqlite3* db, const std::string& sql, std::string& error) {
    sqlite3_stmt* plan = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(plan) == SQLITE_ROW) {
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        const bool scansTable =
            detail.starts_with("SCAN") && detail.find("INDEX") == std::string::npos;
        if (scansTable || detail.find("TEMP B-TREE") != std::string::npos)
          error = "raw twin without its index (" + detail + "): " + sql;
      }
      sqlite3_finalize(plan);
    }
    if (error.empty() && sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                            &statement_, nullptr) != SQLITE_OK) {
      error = std::string(sqlite3_errmsg(db)) + ": " + sql;
    }
    return error.empty();
  }
  sqlite3_stmt* operator*() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Text(sqlite3_stmt* statement, int column) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return {data == nullptr ? "" : data,
          static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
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

struct PageCaseInfo {
  PageCase which;
  const char* name;  // BM_Page<name>
  const char* title;
};

constexpr PageCaseInfo kPageCases[] = {
    {PageCase::First, "First", "first page"},
    {PageCase::Last, "Last", "last page"},
    {PageCase::NextFromMiddle, "NextFromMiddle", "next page from middle"},
    {PageCase::LocatedMiddle, "LocatedMiddle", "located in middle"},
    {PageCase::ChildList, "ChildList", "child list of 1,000"},
};

// Where a page of each case starts at a size, and the values that put it there.
struct PagePlan {
  int32_t middle = 0;      // the child located in the middle
  int32_t parent = 0;      // the ranged list's parent
  int32_t firstChild = 0;  // expected first row
  std::string parentCode;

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

struct PageRow : rt::Record {
  rt::Long No{this};
  rt::String<20> Parent{this};
  rt::String<64> Position{this};
};

// Children with their parent looked up by code: the browse's view and the raw twins' join.
const rt::ViewDeclaration& FamilyView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &fw::test::Children(),
      .joins = {
          {.file = &fw::test::Parents(), .key = "PAR:KeyCode", .links = {"CHI:ParentCode"}}}});
  return view;
}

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
  explicit PageWindow(std::function<void(PageWindow&)> measure) : measure_(std::move(measure)) {}

  TestFiles files;
  PageRow row;
  rt::Queue queue{row};
  fw::BrowseManager browse;
  fw::NumberStepManager steps;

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
    browse.AddSortKey(&steps, files.children.FILE->Key("CHI:KeyChildNo"));
    browse.AddSortKey(nullptr, files.children.FILE->Key("CHI:KeyParent"));
    browse.AddRelationRange({}, files.childRelations, files.parentRelations);
    browse.SelectOrder(1);
    browse.AddNumberColumn(files.children.FILE->Field("CHI:ChildNo"), row.No.Ref());
    browse.AddTextColumn(files.parents.FILE->Field("PAR:Name"), 20, 20, row.Parent.Ref());
    rt::PostEvent(kMeasure);
    return fw::LevelContinue;
  }

  fw::Level OnEvent() override {
    if (rt::CurrentEvent() != kMeasure) return fw::WindowController::OnEvent();
    measure_(*this);
    rt::PostEvent(rt::event::CloseWindow);
    return fw::LevelContinue;
  }

  fw::Level TearDown() override {
    browse.TearDown();
    files.TearDown();
    return fw::WindowController::TearDown();
  }

  // The page's first and last child numbers; 0, 0 when it is not a whole page.
  std::pair<int32_t, int32_t> PageSpan() {
    if (queue.Records() != kPageRows) return {0, 0};
    queue.GetAt(1);
    const int32_t first = row.No;
    queue.GetAt(kPageRows);
    return {first, row.No};
  }

 private:
  std::function<void(PageWindow&)> measure_;
};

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
        browse.LocateAt(rt::Cell::OfInteger(plan.middle));
        break;
    }
  };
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

void FrameworkPage(benchmark::State& state, const DataSets& data, PageCase which) {
  const auto children = static_cast<int32_t>(state.range(0));
  const PagePlan plan(which, children);
  bool measured = false;
  RunInData(state, data.Pages(children), [&] {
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
      return select + byNumber + R"( ORDER BY c."ChildNo" DESC, c.id DESC)" + limit;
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
  return {};
}

// The row id of a child, for the next page's resume point.
int64_t ChildId(sqlite3* db, int32_t childNo) {
  Statement find;
  std::string ignored;
  if (!find.Prepare(db,
                    "SELECT id FROM " + TableOf(fw::test::Children()) +
                        R"( INDEXED BY "key_KeyChildNo" WHERE "ChildNo" = ?1)",
                    ignored)) {
    return 0;
  }
  sqlite3_bind_int(*find, 1, childNo);
  return sqlite3_step(*find) == SQLITE_ROW ? sqlite3_column_int64(*find, 0) : 0;
}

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
  RunInData(state, data.Pages(children), [&] {
    for (const rt::FileDeclaration* file : {&fw::test::Children(), &fw::test::Parents()}) {
      if (!rt::ThreadFile(*file).Open()) return state.SkipWithError(rt::ErrorText().c_str());
    }
    sqlite3* db = rt::ThreadConnection()->Handle();
    Statement page;
    std::string error;
    if (!page.Prepare(db, RawPageSql(which), error)) return state.SkipWithError(error.c_str());
    BindPage(db, *page, which, plan);
    std::vector<FamilyRow> rows(kPageRows);
    int count = 0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      count = 0;
      while (sqlite3_step(*page) == SQLITE_ROW)
        ReadFamilyRow(*page, rows[static_cast<std::size_t>(count++)]);
      sqlite3_reset(*page);
      state.SetIterationTime(Seconds(start));
    }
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
  CascadeFamily(sqlite3* db, int32_t children)
      : db_(db),
        children_(children),
        writer_(db, TableOf(fw::test::Parents()), TableOf(fw::test::Children())) {
    error_ = writer_.Error();
    if (error_.empty()) {
      count_.Prepare(db,
                     "SELECT count(*) FROM " + TableOf(fw::test::Children()) +
                         R"( INDEXED BY "key_KeyParent" WHERE "ParentCode" = ?1 AND )"
                         R"(("ParentCode" <> '' OR "Seq" <> 0))",
                     error_);
    }
    if (error_.empty()) {
      parent_.Prepare(db,
                      "SELECT id, version FROM " + TableOf(fw::test::Parents()) +
                          R"( INDEXED BY "key_KeyCode" WHERE "Code" = ?1 AND "Code" <> '')",
                      error_);
    }
  }

  const std::string& Error() const { return error_; }
  static const std::string& Code() {
    static const std::string code = bench::FamilyCode(1);
    return code;
  }

  // Parent 1 with its children, whatever an earlier run left.
  bool Restore() {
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
  CascadeFamily family(rt::ThreadConnection()->Handle(), children);
  std::string error = family.Error();
  if (!error.empty()) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    files.parents.Rec().Code = CascadeFamily::Code();
    if (!family.Restore() ||
        files.parents.FetchQuietly(files.parents.FILE->Key("PAR:KeyCode")) != fw::LevelContinue) {
      error = "reading the parent: " + family.Error() + rt::ErrorText();
    } else {
      const Clock::time_point start = Clock::now();
      const fw::Level level = files.parentRelations.Delete(false);
      state.SetIterationTime(Seconds(start));
      if (level != fw::LevelContinue) error = "delete answered " + std::to_string(level);
      if (error.empty() && !family.Gone()) error = family.Error();
    }
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
}

// The relations object's delete of parent 1: cascade to its children, each restricted by
// its grandchildren (there are none), all in one transaction.
void FrameworkCascade(benchmark::State& state, const DataSets& data) {
  const auto children = static_cast<int32_t>(state.range(0));
  RunInData(state, data.Cascade(children), [&] {
    TestFiles files;
    files.SetUp();
    files.parentRelations.childDelete = fw::RiCascade;
    files.childRelations.grandchildDelete = fw::RiRestrict;
    // Held open throughout, so the raw restore finds them attached.
    const std::vector<fw::FileManager*> held = {&files.parents, &files.children,
                                                &files.grandchildren};
    std::size_t opened = 0;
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
  Statement readParent;
  Statement readChildren;
  Statement probe;
  Statement deleteChild;
  Statement deleteParent;
  Statement deleteChildren;

  bool Prepare(sqlite3* db, std::string& error) {
    const std::string parents = TableOf(fw::test::Parents());
    const std::string children = TableOf(fw::test::Children());
    const std::string grandchildren = TableOf(fw::test::Grandchildren());
    const std::string ofParent =
        R"( WHERE "ParentCode" = ?1 AND ("ParentCode" <> '' OR "Seq" <> 0))";
    return readParent.Prepare(db,
                              R"(SELECT id, version, "Number", "Code", "Name", "Grade", "Notes", )"
                              R"("Picture" FROM )" +
                                  parents + " WHERE id = ?1",
                              error) &&
           readChildren.Prepare(
               db,
               R"(SELECT id, version, "ChildNo", "ParentCode", "Seq", "Tag" FROM )" + children +
                   R"( INDEXED BY "key_KeyParent")" + ofParent +
                   R"( ORDER BY "ParentCode", "Seq", id)",
               error) &&
           probe.Prepare(db,
                         "SELECT 1 FROM " + grandchildren +
                             R"( INDEXED BY "key_KeyChild" WHERE "ParentCode" = ?1 AND "Seq" = ?2 )"
                             R"(AND ("ParentCode" <> '' OR "Seq" <> 0 OR "Line" <> 0) LIMIT 1)",
                         error) &&
           deleteChild.Prepare(db, "DELETE FROM " + children + " WHERE id = ?1 AND version = ?2",
                               error) &&
           deleteParent.Prepare(db, "DELETE FROM " + parents + " WHERE id = ?1 AND version = ?2",
                                error) &&
           deleteChildren.Prepare(db, "DELETE FROM " + children + ofParent, error);
  }
};

struct ChildKey {
  int64_t id = 0;
  int64_t version = 0;
  std::string code;
  int32_t seq = 0;
};

bool StepDone(sqlite3_stmt* statement) {
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return done;
}

bool DeleteParent(RawCascade& raw, sqlite3* db, std::pair<int64_t, int64_t> parent) {
  sqlite3_bind_int64(*raw.deleteParent, 1, parent.first);
  sqlite3_bind_int64(*raw.deleteParent, 2, parent.second);
  return StepDone(*raw.deleteParent) && sqlite3_changes(db) == 1;
}

// What the relation does, by hand: the parent read again, its children found through
// their key, each probed for grandchildren and deleted by id and version, then the parent.
bool ProbingDelete(RawCascade& raw, sqlite3* db, std::pair<int64_t, int64_t> parent,
                   std::vector<ChildKey>& keys) {
  if (!Exec(db, "BEGIN IMMEDIATE")) return false;
  sqlite3_bind_int64(*raw.readParent, 1, parent.first);
  bool done = sqlite3_step(*raw.readParent) == SQLITE_ROW;
  benchmark::DoNotOptimize(Text(*raw.readParent, 4));
  sqlite3_reset(*raw.readParent);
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
    if (!done) break;
    sqlite3_bind_text(*raw.probe, 1, key.code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(*raw.probe, 2, key.seq);
    done = sqlite3_step(*raw.probe) == SQLITE_DONE;  // no grandchild restricts it
    sqlite3_reset(*raw.probe);
    sqlite3_bind_int64(*raw.deleteChild, 1, key.id);
    sqlite3_bind_int64(*raw.deleteChild, 2, key.version);
    done = done && StepDone(*raw.deleteChild) && sqlite3_changes(db) == 1;
  }
  done = done && DeleteParent(raw, db, parent);
  return Exec(db, done ? "COMMIT" : "ROLLBACK") && done;
}

bool BulkDelete(RawCascade& raw, sqlite3* db, std::pair<int64_t, int64_t> parent) {
  if (!Exec(db, "BEGIN IMMEDIATE")) return false;
  sqlite3_bind_text(*raw.deleteChildren, 1, CascadeFamily::Code().c_str(), -1, SQLITE_TRANSIENT);
  const bool done = StepDone(*raw.deleteChildren) && DeleteParent(raw, db, parent);
  return Exec(db, done ? "COMMIT" : "ROLLBACK") && done;
}

void RawCascadeDelete(benchmark::State& state, const DataSets& data, bool bulk) {
  const auto children = static_cast<int32_t>(state.range(0));
  RunInData(state, data.Cascade(children), [&] {
    for (const rt::FileDeclaration* file :
         {&fw::test::Parents(), &fw::test::Children(), &fw::test::Grandchildren()}) {
      if (!rt::ThreadFile(*file).Open()) return state.SkipWithError(rt::ErrorText().c_str());
    }
    sqlite3* db = rt::ThreadConnection()->Handle();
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
        const std::pair<int64_t, int64_t> parent = family.Parent();
        const Clock::time_point start = Clock::now();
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

void Register(const DataSets& data, const Sizes& sizes, bool smoke) {
  const auto add = [smoke](const std::string& name, int64_t size, const char* label,
                           std::function<void(benchmark::State&)> body) {
    auto* registered = benchmark::RegisterBenchmark(
        name.c_str(), [label, body = std::move(body)](benchmark::State& state) {
          body(state);
          state.SetLabel(label);
        });
    registered->Arg(size)->UseManualTime()->Unit(benchmark::kMicrosecond);
    if (smoke) registered->Iterations(1);
  };
  for (const PageCaseInfo& info : kPageCases) {
    const std::string name = std::string("BM_Page") + info.name;
    const PageCase which = info.which;
    const auto framework = [&data, which](benchmark::State& state) {
      FrameworkPage(state, data, which);
    };
    const auto raw = [&data, which](benchmark::State& state) { RawPage(state, data, which); };
    add(name + "_Baseline", sizes.small, "", framework);
    add(name, sizes.large, "1M within 2x of 1k", framework);
    for (const int32_t size : {sizes.small, sizes.large}) {
      add(name + "OverRaw", size, "reported", framework);
      add(name + "OverRaw_Baseline", size, "", raw);
    }
  }
  const auto framework = [&data](benchmark::State& state) { FrameworkCascade(state, data); };
  add("BM_CascadeDelete", sizes.cascade, "within 3x of raw probes", framework);
  add("BM_CascadeDelete_Baseline", sizes.cascade, "",
      [&data](benchmark::State& state) { RawCascadeDelete(state, data, false); });
  add("BM_CascadeDeleteOverBulk", sizes.cascade, "reported", framework);
  add("BM_CascadeDeleteOverBulk_Baseline", sizes.cascade, "",
      [&data](benchmark::State& state) { RawCascadeDelete(state, data, true); });
}

// Shows the runs as the chosen format does and keeps each one's time per iteration.
class SummaryReporter : public benchmark::BenchmarkReporter {
 public:
  explicit SummaryReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        ++errors_;
      } else if ((run.run_type == Run::RT_Iteration || run.aggregate_name == "median") &&
                 run.iterations > 0) {
        seconds_[run.run_name.function_name + "/" + run.run_name.args] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    display_->ReportRuns(runs);
  }

  void Finalize() override { display_->Finalize(); }

  int Errors() const { return errors_; }

  void PrintTable(std::FILE* out, const Sizes& sizes) const {
    const std::string small = "/" + std::to_string(sizes.small);
    const std::string large = "/" + std::to_string(sizes.large);
    std::fprintf(out, "\none page of %d rows, %d and %d children (microseconds)\n", kPageRows,
                 sizes.small, sizes.large);
    std::fprintf(out, "%-24s %9s %9s %7s %-14s %9s %7s %9s %7s\n", "case", "fw small", "fw large",
                 "ratio", "target <= 2x", "raw small", "fw/raw", "raw large", "fw/raw");
    for (const PageCaseInfo& info : kPageCases) {
      const std::string name = std::string("BM_Page") + info.name;
      const double fwSmall = Micros(name + "_Baseline" + small);
      const double fwLarge = Micros(name + large);
      const double ratio = Ratio(fwLarge, fwSmall);
      std::fprintf(
          out, "%-24s %9.1f %9.1f %7.2f %-14s %9.1f %7.2f %9.1f %7.2f\n", info.title, fwSmall,
          fwLarge, ratio, Verdict(ratio, 2.0), Micros(name + "OverRaw_Baseline" + small),
          Ratio(Micros(name + "OverRaw" + small), Micros(name + "OverRaw_Baseline" + small)),
          Micros(name + "OverRaw_Baseline" + large),
          Ratio(Micros(name + "OverRaw" + large), Micros(name + "OverRaw_Baseline" + large)));
    }
    const std::string cascade = "/" + std::to_string(sizes.cascade);
    const double framework = Micros("BM_CascadeDelete" + cascade) / 1000;
    const double probes = Micros("BM_CascadeDelete_Baseline" + cascade) / 1000;
    const double bulk = Micros("BM_CascadeDeleteOverBulk_Baseline" + cascade) / 1000;
    const double ratio = Ratio(framework, probes);
    std::fprintf(out, "\ncascade delete of a parent with %d children (milliseconds)\n",
                 sizes.cascade);
    std::fprintf(out, "%-24s %9s %9s %7s %-14s %9s %7s\n", "", "framework", "raw probe", "ratio",
                 "target <= 3x", "raw bulk", "fw/bulk");
    std::fprintf(out, "%-24s %9.1f %9.1f %7.2f %-14s %9.1f %7.2f\n", "relation delete", framework,
                 probes, ratio, Verdict(ratio, 3.0), bulk,
                 Ratio(Micros("BM_CascadeDeleteOverBulk" + cascade), bulk * 1000));
  }

 private:
  double Micros(const std::string& name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : found->second * 1e6;
  }
  static double Ratio(double time, double baseline) { return baseline > 0 ? time / baseline : 0; }
  static const char* Verdict(double ratio, double limit) {
    return ratio == 0 ? "not measured" : ratio <= limit ? "met" : "MISSED";
  }

  benchmark::BenchmarkReporter* display_;
  std::map<std::string, double> seconds_;  // per iteration, by benchmark
  int errors_ = 0;
};

// ---- set-up

bool EnsureData(const std::filesystem::path& directory, const bench::FamilySize& size) {
  std::error_code failed;
  std::filesystem::create_directories(directory, failed);
  std::string error;
  if (!failed) {
    const WorkingDirectory inData(directory);
    const Clock::time_point start = Clock::now();
    if (bench::EnsureFamilyData(size, error)) {
      std::printf("data: %d children, %d per parent, in %s (%.1f s)\n", size.children,
                  size.perParent, directory.c_str(), Seconds(start));
      return true;
    }
  }
  std::fprintf(stderr, "bench_framework: data in %s: %s\n", directory.c_str(),
               failed ? failed.message().c_str() : error.c_str());
  return false;
}

int RunIn(const std::filesystem::path& base, const Sizes& sizes, bool smoke) {
  const DataSets data(base);
  if (!EnsureData(data.Pages(sizes.small), {sizes.small, kChildrenPerParent}) ||
      !EnsureData(data.Pages(sizes.large), {sizes.large, kChildrenPerParent}) ||
      !EnsureData(data.Cascade(sizes.cascade), {sizes.cascade, sizes.cascade})) {
    return 1;
  }
  std::fflush(stdout);
  Register(data, sizes, smoke);
  SummaryReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  reporter.PrintTable(stdout, sizes);
  return reporter.Errors() == 0 ? 0 : 1;
}

std::filesystem::path DataDirectory(const Options& options) {
  if (!options.smoke) return options.root / "rudazaro-framework-data";
  std::string pattern = (options.root / "rudazaro-fwbench-smoke-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

int Run(const Options& options) {
  const Sizes sizes = options.smoke ? Sizes{1000, 2000, 100} : Sizes{};
  const std::filesystem::path directory = DataDirectory(options);
  std::error_code failed;
  if (directory.empty() || (std::filesystem::create_directories(directory, failed), failed)) {
    std::fprintf(stderr, "bench_framework: cannot make a data directory in %s\n",
                 options.root.c_str());
    return 1;
  }
  int result;
  {
    bench::DirectoryLock lock(directory);
    result = lock.Held() ? RunIn(directory, sizes, options.smoke) : 1;
  }
  if (options.smoke) std::filesystem::remove_all(directory, failed);
  return result;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int n = 1; n < argc; ++n) {
    const std::string_view argument = argv[n];
    if (argument == "--smoke") {
      options.smoke = true;
    } else if (argument.starts_with("--data-dir=")) {
      options.root = argv[n] + std::string_view("--data-dir=").size();
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: bench_framework [benchmark flags] [--smoke] [--data-dir=PATH]\n");
    return 2;
  }
  if (!rt::RegisterWindowResource(kModule, kWindowLabel, PageWindowResource()))
    Abort(rt::ErrorText());
  rt::HeadlessDisplay display([](const std::string& message) { Abort(message); });
  rt::SetDisplay(&display);
  const int result = Run(options);
  rt::SetDisplay(nullptr);
  benchmark::Shutdown();
  return result;
}
