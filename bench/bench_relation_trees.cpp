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
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "tests/runtime/ui/window_test_support.h"

#include "bench/directory_lock.h"
#include "framework/base/error_manager.h"
#include "runtime/files/connection.h"
#include "runtime/files/file.h"
#include "runtime/files/schema.h"
#include "school/dictionary/dictionary.h"
#include "school/dictionary/sample_data.h"
#include "school/frame/program.h"
#include "school/windows/relation_tree.h"
#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"

namespace {

using Clock = std::chrono::steady_clock;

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

std::filesystem::path DefaultDataRoot() {
  std::error_code ignored;
  return std::filesystem::is_directory("/dev/shm", ignored)
             ? std::filesystem::path("/dev/shm")
             : std::filesystem::temp_directory_path();
}

struct Options {
  bool smoke = false;
  std::filesystem::path root = DefaultDataRoot();
};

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

class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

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

class Program {
 public:
  Program() {
    rt::test::RegisterFrame();
    school::InstallThreadHooks();
    fw::AppErrorHandler.SetUp();
    driver.Run([] {
      rt::Window* frame = rt::ConstructApplicationFrame(rt::test::kModule, "FRAME");
      rt::OpenWindow(frame);
      rt::test::EventLog log;
      rt::test::RunLoop(frame, log);
    });
    driver.WaitIdle();
  }
  ~Program() {
    driver.Close("Frame");
    driver.WaitEnd();
    fw::AppErrorHandler.TearDown();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Start(rt::Procedure procedure) {
    return rt::StartThread(std::move(procedure), 0) != 0 && driver.WaitIdle();
  }
  bool Idle(bool done) { return done && driver.WaitIdle(std::chrono::minutes(5)); }
  bool Key(const char* caption, int code) { return Idle(driver.Key(caption, code)); }
  bool Button(int number) { return Idle(driver.ToolbarButton(number)); }

  rt::TestDriver driver;
};

Program* program = nullptr;
// Whether a benchmark ended with an error: the run then fails.
std::atomic<bool> anyFailed{false};

void Fail(benchmark::State& state, const char* why) {
  anyFailed = true;
  state.SkipWithError(why);
}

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
    Fail(state, "the tree did not open its rows");
    return;
  }
  for (auto _ : state) {
    if (!Reactivated(state, tree)) {
      Fail(state, "the tree was not activated");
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
      Fail(state, "the tree did not open its rows");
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
      Fail(state, "the loop did not complete");
      break;
    }
  }
}

// ---- the raw twins: the same rows read with SQLite on the driver's own connection

std::string TableOf(const rt::FileDeclaration& declaration) {
  rt::FileInstance& file = rt::ThreadFile(declaration);
  return rt::QuoteIdentifier(file.Attached()->SchemaName()) + "." + std::string(rt::kRecordTable);
}

// A key's index and the WHERE of its partial index as the driver made it: a query must
// repeat it to use the index.
std::string Indexed(sqlite3* db, const rt::FileDeclaration& declaration, std::string_view index) {
  rt::FileInstance& file = rt::ThreadFile(declaration);
  const std::string sql = "SELECT sql FROM " + rt::QuoteIdentifier(file.Attached()->SchemaName()) +
                          ".sqlite_master WHERE name = '" + std::string(index) + "'";
  sqlite3_stmt* statement = nullptr;
  std::string condition = "1";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const std::string text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    if (const std::size_t where = text.find(" WHERE "); where != std::string::npos)
      condition = text.substr(where + 7);
  }
  sqlite3_finalize(statement);
  return " INDEXED BY \"" + std::string(index) + "\" WHERE " + condition + " AND ";
}

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) !=
        SQLITE_OK) {
      std::fprintf(stderr, "bench_relation_trees: %s: %s\n", sqlite3_errmsg(db), sql.c_str());
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Each row's first column as a number, every column touched; false on an error.
  bool Run(std::vector<int64_t>& firsts, int64_t bound = 0, int limit = -1) {
    if (!statement_) return false;
    sqlite3_reset(statement_);
    if (sqlite3_bind_parameter_count(statement_) >= 1) sqlite3_bind_int64(statement_, 1, bound);
    int step;
    while ((limit < 0 || static_cast<int>(firsts.size()) < limit) &&
           (step = sqlite3_step(statement_)) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(statement_); ++c)
        benchmark::DoNotOptimize(sqlite3_column_text(statement_, c));
      firsts.push_back(sqlite3_column_int64(statement_, 0));
    }
    return true;
  }
  int64_t Count(int64_t bound) {
    std::vector<int64_t> rows;
    return Run(rows, bound) ? static_cast<int64_t>(rows.size()) : -1;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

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
    levels[depth].rows->Run(keys, parent);
    read += static_cast<int64_t>(keys.size());
    for (const int64_t key : keys) {
      if (levels[depth].related) read += levels[depth].related->Count(key);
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
        read += levels[depth + 1].probe->Count(key);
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
  std::promise<void> done;
  std::future<void> ended = done.get_future();
  rt::StartThread(
      [&] {
        bool ready = true;
        for (const rt::FileDeclaration* file :
             {&school::Courses(), &school::Classes(), &school::Enrollment(), &school::Students()})
          ready = ready && rt::ThreadFile(*file).Open();
        if (ready) {
          sqlite3* db = rt::ThreadConnection()->Handle();
          std::vector<RawLevel> levels = &tree == &kClass ? ClassLevels(db) : StudentLevels(db);
          const int openLevel = opened == Opened::Nothing ? 0 : opened == Opened::TopRows ? 1 : 2;
          for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(ReadTree(levels, openLevel, kOpenRows));
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
          }
        } else {
          Fail(state, "the files did not open");
        }
        rt::CloseThreadFiles();
        done.set_value();
      },
      0);
  if (ended.wait_for(kEndTimeout) != std::future_status::ready) std::abort();
}

// ---- the run

void Register(bool smoke) {
  const auto add = [smoke](const std::string& name, const char* label,
                           std::function<void(benchmark::State&)> body) {
    auto* registered = benchmark::RegisterBenchmark(
        name.c_str(), [label, body = std::move(body)](benchmark::State& state) {
          body(state);
          state.SetLabel(label);
        });
    registered->UseManualTime()->Unit(benchmark::kMillisecond);
    if (smoke) registered->Iterations(1);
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

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int n = 1; n < argc; ++n) {
    const std::string_view argument = argv[n];
    if (argument == "--smoke") {
      options.smoke = true;
    } else if (argument.starts_with("--data-dir=")) {
      options.root = std::string(argument.substr(11));
    } else {
      return false;
    }
  }
  return true;
}

std::filesystem::path DataDirectory(const Options& options) {
  if (!options.smoke) return options.root / "rudazaro-relation-trees";
  std::string pattern = (options.root / "rudazaro-relation-trees-smoke-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

int Run(const Options& options) {
  const std::filesystem::path directory = DataDirectory(options);
  std::error_code failed;
  if (directory.empty() || (std::filesystem::create_directories(directory, failed), failed)) {
    std::fprintf(stderr, "bench_relation_trees: cannot make a data directory in %s\n",
                 options.root.c_str());
    return 1;
  }
  int result = 1;
  {
    bench::DirectoryLock lock(directory);
    InDirectory here(directory);
    std::string error;
    if (!lock.Held() || !school::EnsureSchoolData(SampleSize(options.smoke), kSeed, error)) {
      std::fprintf(stderr, "bench_relation_trees: generating the school: %s\n", error.c_str());
    } else {
      rt::CloseThreadFiles();
      Program running;
      program = &running;
      if (running.Start(school::SelectMajors)) {
        Register(options.smoke);
        benchmark::RunSpecifiedBenchmarks();
        result = anyFailed ? 1 : 0;
      }
      program = nullptr;
    }
  }
  if (options.smoke) std::filesystem::remove_all(directory, failed);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: bench_relation_trees [--smoke] [--data-dir=PATH]\n");
    return 2;
  }
  return Run(options);
}
