// The relation-tree windows over a sample school of 2 000 courses, 20 000 classes, 20 000
// students and 600 000 enrollments: each tree rebuilt on an activation with nothing open,
// with 20 top-level rows open and with 20 classes open, beside the raw SQLite reads of the
// same rows with one indexed probe per closed row (the target: within 3x); and the rebuilds
// that one navigation loop through five forms causes (the target: the action's own
// rebuilds plus one). The windows run on runtime threads under the headless display; an
// activation is timed until every thread is idle again.
// Flags besides Google Benchmark's: --smoke (a tiny school in a fresh directory, one
// iteration each; checks no time), --data-dir=PATH (where the data directory goes;
// /dev/shm when present, else /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "tests/runtime/ui/window_test_support.h"

#include "bench/bench_main.h"
#include "bench/raw_sql.h"
#include "bench/runtime_thread.h"
#include "bench/school_frame.h"
#include "runtime/files/file.h"
#include "school/dictionary/dictionary.h"
#include "school/dictionary/sample_data.h"
#include "school/windows/relation_tree.h"
#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Statement;
using bench::TableOf;

constexpr uint64_t kSeed = 1;
constexpr int kOpenRows = 20;
constexpr int kLoopForms = 5;
constexpr char kClassTree[] = "Tree List of Classes and Enrollments";
constexpr char kStudentTree[] = "Students and Classes";
constexpr char kAway[] = "Drag Major";
constexpr char kChangeClass[] = "Changing a Classes Record";
constexpr int kList = 1;
constexpr int kCtrlRight = rt::key::Ctrl + rt::key::Right;
constexpr std::chrono::seconds kEndTimeout{300};

school::SchoolSize SampleSize(bool smoke) {
  school::SchoolSize size;
  size.students = smoke ? 60 : 20'000;
  size.enrollmentsPerStudent = smoke ? 5 : 30;
  size.classes = smoke ? 40 : 20'000;
  size.courses = smoke ? 8 : 2'000;
  size.teachers = smoke ? 10 : 1'000;
  size.majors = smoke ? 5 : 40;
  return size;
}

// ---- the program: the test frame, the trees and a small list to activate away to

// The tree running now, for counting its builds once its thread is idle.
std::atomic<school::RelationTreeController*> runningTree{nullptr};

void RunTree(const school::RelationTreeSpec& spec) {
  if (!rt::FindWindowResource(spec.module, school::kRelationTreeLabel))
    rt::RegisterWindowResource(spec.module, school::kRelationTreeLabel, spec.resource());
  school::RelationTreeRow row;
  rt::Queue queue{row};
  rt::Window* window = rt::ConstructMdiWindow(spec.module, school::kRelationTreeLabel,
                                              {{school::kRelationTreeQueue, {}, &queue}});
  school::RelationTreeController controller(spec, window, row, queue);
  runningTree = &controller;
  school::RunWindowProcedure(controller, window);
  runningTree = nullptr;
}

class Program : public bench::SchoolFrame {
 public:
  Program() { StartFrame(); }

  bool Idle(bool done) { return done && driver.WaitIdle(std::chrono::minutes(5)); }
  bool Key(const char* caption, int code) { return Idle(driver.Key(caption, code)); }
  bool Button(int number) { return Idle(driver.ToolbarButton(number)); }
};

Program* program = nullptr;
// ---- the trees, their rows opened as a user opens them

struct Tree {
  const char* name;
  const char* caption;
  const school::RelationTreeSpec& (*spec)();
  int contract;
};

const Tree kClass{"ClassTree", kClassTree, school::ClassTreeSpec, 3};
const Tree kStudent{"StudentTree", kStudentTree, school::StudentTreeSpec, 6};

// What is open: nothing, the first top-level rows, or the first classes of the first
// courses (ClassTree).
enum class Opened { Nothing, TopRows, Classes };

// From the tree as opened: Ctrl+Right on a row, then the next row of its level.
bool OpenRows(const Tree& tree, Opened opened) {
  rt::TestDriver& driver = program->driver;
  if (!program->Idle(driver.Click(tree.caption, tree.contract))) return false;
  if (opened == Opened::Nothing) return true;
  if (!program->Idle(driver.SelectRow(tree.caption, kList, 2))) return false;
  if (opened == Opened::Classes &&
      !(program->Key(tree.caption, kCtrlRight) && program->Button(fw::kToolbarDown))) {
    return false;
  }
  for (int n = 0; n < kOpenRows; ++n) {
    if (!program->Key(tree.caption, kCtrlRight) || !program->Button(fw::kToolbarPageDown))
      return false;
  }
  return true;
}

// Activates the small list, then (timed) the tree, until everything is idle.
bool Reactivated(benchmark::State& state, const Tree& tree) {
  rt::TestDriver& driver = program->driver;
  if (!program->Idle(driver.Activate(kAway))) return false;
  const Clock::time_point start = Clock::now();
  const bool done = program->Idle(driver.Activate(tree.caption));
  state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  return done;
}

void Rebuild(benchmark::State& state, const Tree& tree, Opened opened) {
  if (!program->Start([&tree] { RunTree(tree.spec()); }) || !OpenRows(tree, opened)) {
    state.SkipWithError("the tree did not open its rows");
    return;
  }
  for (auto _ : state) {
    if (!Reactivated(state, tree)) {
      state.SkipWithError("the tree was not activated");
      break;
    }
  }
  program->driver.Close(tree.caption);
  program->driver.WaitIdle();
}

// A change of a class, then the next similar record four times from the form, then Cancel:
// four changes completed, five forms shown.
void NavigationLoop(benchmark::State& state) {
  rt::TestDriver& driver = program->driver;
  for (auto _ : state) {
    // The first class of the first course.
    if (!program->Start([] { RunTree(school::ClassTreeSpec()); }) ||
        !program->Idle(driver.SelectRow(kClassTree, kList, 2)) ||
        !program->Button(fw::kToolbarDown)) {
      state.SkipWithError("the tree did not open its rows");
      break;
    }
    const int64_t before = runningTree.load()->Builds();
    const Clock::time_point start = Clock::now();
    bool done = program->Button(fw::kToolbarChange);
    for (int form = 1; done && form < kLoopForms; ++form)
      done = program->Idle(driver.Activate(kChangeClass)) && program->Button(fw::kToolbarPageDown);
    done = done && program->Idle(driver.Click(kChangeClass, school::classes_form::kCancel));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["rebuilds"] = static_cast<double>(runningTree.load()->Builds() - before);
    state.counters["own"] = kLoopForms - 1;
    driver.Close(kClassTree);
    driver.WaitIdle();
    if (!done) {
      state.SkipWithError("the loop did not complete");
      break;
    }
  }
}

// ---- the raw twins: the same rows read with SQLite on the driver's own connection

// A key's index and the WHERE of its partial index as the driver made it: a query must
// repeat it to use the index.
std::string Indexed(sqlite3* db, const rt::FileDeclaration& declaration, std::string_view index) {
  const std::string condition = bench::IndexCondition(db, declaration, index);
  return " INDEXED BY \"" + std::string(index) + "\" WHERE " + condition + " AND ";
}

// One level's reads: the rows in order (their link as the first column) and the probe for
// a closed row's first child.
struct RawLevel {
  std::unique_ptr<Statement> rows;
  std::unique_ptr<Statement> probe;
  std::unique_ptr<Statement> related;  // a related record fetched per row, may be null
};

// The reads of a whole tree: every top row, and for the first `open` rows of the level
// that is open their children, probing every closed row.
int64_t ReadTree(std::vector<RawLevel>& levels, int openLevel, int open) {
  int64_t read = 0;
  int opened = 0;
  const std::function<void(std::size_t, int64_t)> level = [&](std::size_t depth, int64_t parent) {
    std::vector<int64_t> keys;
    levels[depth].rows->Run(
        parent, [&keys](sqlite3_stmt* row) { keys.push_back(sqlite3_column_int64(row, 0)); });
    read += static_cast<int64_t>(keys.size());
    for (const int64_t key : keys) {
      if (levels[depth].related) read += levels[depth].related->Run(key);
      if (depth + 1 == levels.size()) continue;
      // A row of the open level is open while fewer than `open` are; its ancestors while
      // rows are still to open.
      const int rowLevel = static_cast<int>(depth) + 1;
      bool isOpen = rowLevel < openLevel && opened < open;
      if (rowLevel == openLevel && opened < open) {
        isOpen = true;
        ++opened;
      }
      if (isOpen) {
        level(depth + 1, key);
      } else {
        read += levels[depth + 1].probe->Run(key);
      }
    }
  };
  level(0, 0);
  return read;
}

std::vector<RawLevel> ClassLevels(sqlite3* db) {
  const std::string courses = TableOf(school::Courses());
  const std::string classes = TableOf(school::Classes());
  const std::string enrollment = TableOf(school::Enrollment());
  const std::string students = TableOf(school::Students());
  const std::string byCourse = Indexed(db, school::Classes(), "key_KeyCourseNumber");
  const std::string byClass = Indexed(db, school::Enrollment(), "key_SeqStu");
  const std::string byNumber = Indexed(db, school::Students(), "key_KeyStudentNumber");
  std::vector<RawLevel> levels(3);
  levels[0].rows = std::make_unique<Statement>(
      db, R"(SELECT "NUMBER", id, "DESCRIPTION" FROM )" + courses + " ORDER BY id");
  levels[1].rows = std::make_unique<Statement>(
      db, R"(SELECT "ClassNumber", id, "SCHEDULEDTIME" FROM )" + classes + byCourse +
              R"("CourseNumber" = ?1 AND "ClassNumber" >= 0 ORDER BY "ClassNumber", id)");
  levels[1].probe = std::make_unique<Statement>(
      db, "SELECT id FROM " + classes + byCourse +
              R"("CourseNumber" = ?1 AND "ClassNumber" >= 0 ORDER BY "ClassNumber" LIMIT 1)");
  levels[2].rows = std::make_unique<Statement>(
      db, R"(SELECT "StudentNumber", id FROM )" + enrollment + byClass +
              R"("ClassNumber" = ?1 AND "StudentNumber" >= 0 ORDER BY "StudentNumber", id)");
  levels[2].probe = std::make_unique<Statement>(
      db, "SELECT id FROM " + enrollment + byClass +
              R"("ClassNumber" = ?1 AND "StudentNumber" >= 0 ORDER BY "StudentNumber" LIMIT 1)");
  levels[2].related =
      std::make_unique<Statement>(db, R"(SELECT "NUMBER", "LASTNAME", "FIRSTNAME" FROM )" +
                                          students + byNumber + R"("NUMBER" = ?1)");
  return levels;
}

std::vector<RawLevel> StudentLevels(sqlite3* db) {
  const std::string students = TableOf(school::Students());
  const std::string enrollment = TableOf(school::Enrollment());
  const std::string classes = TableOf(school::Classes());
  const std::string courses = TableOf(school::Courses());
  const std::string byStudent = Indexed(db, school::Enrollment(), "key_StuSeq");
  const std::string byClass = Indexed(db, school::Classes(), "key_KeyClassNumber");
  const std::string byNumber = Indexed(db, school::Courses(), "key_KeyNumber");
  std::vector<RawLevel> levels(2);
  levels[0].rows = std::make_unique<Statement>(
      db, R"(SELECT "NUMBER", id, "LASTNAME", "FIRSTNAME" FROM )" + students + " ORDER BY id");
  levels[1].rows = std::make_unique<Statement>(
      db, R"(SELECT "ClassNumber", id, "MidtermExam", "FinalExam", "TermPaper" FROM )" +
              enrollment + byStudent +
              R"("StudentNumber" = ?1 AND "ClassNumber" >= 0 ORDER BY "ClassNumber", id)");
  levels[1].probe = std::make_unique<Statement>(
      db, "SELECT id FROM " + enrollment + byStudent +
              R"("StudentNumber" = ?1 AND "ClassNumber" >= 0 ORDER BY "ClassNumber" LIMIT 1)");
  // The class, then its course, as two reads.
  levels[1].related = std::make_unique<Statement>(
      db,
      R"(SELECT o."NUMBER", o."DESCRIPTION" FROM (SELECT "CourseNumber", "SCHEDULEDTIME" FROM )" +
          classes + byClass + R"("ClassNumber" = ?1) AS c JOIN )" + courses + " AS o" + byNumber +
          R"(o."NUMBER" = c."CourseNumber")");
  return levels;
}

void RawTree(benchmark::State& state, const Tree& tree, Opened opened) {
  const bool ended = bench::RunOnThread(
      [&] {
        if (sqlite3* db = bench::OpenFiles({&school::Courses(), &school::Classes(),
                                            &school::Enrollment(), &school::Students()})) {
          std::vector<RawLevel> levels = &tree == &kClass ? ClassLevels(db) : StudentLevels(db);
          const int openLevel = opened == Opened::Nothing ? 0 : opened == Opened::TopRows ? 1 : 2;
          for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(ReadTree(levels, openLevel, kOpenRows));
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
          }
        } else {
          state.SkipWithError("the files did not open");
        }
        rt::CloseThreadFiles();
      },
      kEndTimeout);
  if (!ended) std::abort();
}

// ---- the run

void Register(const bench::Registrar& benchmarks) {
  const auto add = [&benchmarks](const std::string& name, const char* label, bench::Body body) {
    benchmarks.Add(name, label, std::move(body));
  };
  const struct {
    const Tree* tree;
    Opened opened;
    const char* what;
  } cases[] = {
      {&kClass, Opened::Nothing, "NothingOpen"},      {&kClass, Opened::TopRows, "20CoursesOpen"},
      {&kClass, Opened::Classes, "20ClassesOpen"},    {&kStudent, Opened::Nothing, "NothingOpen"},
      {&kStudent, Opened::TopRows, "20StudentsOpen"},
  };
  for (const auto& c : cases) {
    const std::string name = std::string("BM_") + c.tree->name + "Rebuild" + c.what;
    add(name, "within 3x of raw reads and probes",
        [c](benchmark::State& state) { Rebuild(state, *c.tree, c.opened); });
    add(name + "_Baseline", "",
        [c](benchmark::State& state) { RawTree(state, *c.tree, c.opened); });
  }
  add("BM_NavigationLoopThroughFiveForms", "rebuilds: the target is own + 1", NavigationLoop);
}

int Run(const bench::Options& options) {
  const bench::DataDirectory data(options, "rudazaro-relation-trees");
  if (!data.Ready()) return 1;
  if (!bench::EnsureSchool(data.Path(), SampleSize(options.smoke), kSeed)) return 1;
  const bench::InDirectory here(data.Path());
  Program running;
  program = &running;
  int result = 1;
  if (running.Start(school::SelectMajors)) {
    Register(bench::Registrar(options, benchmark::kMillisecond));
    result = bench::RunBenchmarks();
  }
  program = nullptr;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv, Run);
}
