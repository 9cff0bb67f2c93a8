// The course tree as a user meets it, over a generated school of 2 000 courses, 20 000
// classes and 600 000 enrollments: opening the window (the courses, each probed for a first
// class), opening one class (its enrollments with their students and majors) and exploding
// one course (its classes and all their enrollments). Each BM_X beside BM_X_Baseline, raw
// SQLite reading the same rows with their joins plus one indexed first-child probe per
// closed row shown (target: within 3x); and the opening beside itself on a school with a
// tenth of the enrollments (it must not grow with them).
// Flags besides Google Benchmark's: --smoke (tiny schools in a fresh directory, one
// iteration each; checks no time), --data-dir=PATH (where the data directories go;
// /dev/shm when present, else /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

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
#include "school/windows/quillmark_tree.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kSeed = 1;
constexpr char kTree[] = "Quillmark of Classes and Enrollments";
constexpr int kList = school::quillmark::kList;
constexpr int32_t kExplodeNodeKey = 0x228;   // Ctrl+Down
constexpr int32_t kCollapseNodeKey = 0x226;  // Ctrl+Up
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

// One generated school: its size and directory, the first course shown and its first class.
struct School {
  school::SchoolSize size;
  std::string name;
  std::filesystem::path directory;
  int32_t course = 0;
  int32_t klass = 0;
};

// ---- the program: the test frame, the tree window started beside it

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

  bool Idle() { return driver.WaitIdle(std::chrono::seconds(120)); }
  bool Open() { return rt::StartThread(school::QMClasses, 0) != 0 && Idle(); }
  bool Close() { return driver.Close(kTree) && Idle(); }
  bool ClickBox(int64_t entry) { return driver.ClickExpandBox(kTree, kList, entry) && Idle(); }
  bool OnRow(int64_t entry, int32_t key) {
    return driver.SelectRow(kTree, kList, entry) && driver.Key(kTree, key) && Idle();
  }
  int64_t Rows() const { return driver.FindControl(kTree, kList)->list->entries; }

  rt::TestDriver driver;
};

Program* program = nullptr;

template <typename Action>
bool Timed(benchmark::State& state, Action action) {
  const Clock::time_point start = Clock::now();
  const bool done = action();
  state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  if (!done) state.SkipWithError("the user's action did not complete");
  return done;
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

// ---- the window

void Open(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  for (auto _ : state) {
    if (!Timed(state, [] { return program->Open(); })) break;
    if (program->Rows() != school.size.courses) {
      state.SkipWithError("the tree did not show every course");
      break;
    }
    program->Close();
  }
}

// The first course open; its first class opened and closed again.
void ExpandClass(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  program->Open();
  program->ClickBox(1);
  for (auto _ : state) {
    if (!Timed(state, [] { return program->ClickBox(2); })) break;
    if (program->Rows() <= school.size.courses + 3) {
      state.SkipWithError("the class showed no enrollments");
      break;
    }
    program->ClickBox(2);
  }
  program->Close();
}

void ExplodeCourse(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  program->Open();
  for (auto _ : state) {
    if (!Timed(state, [] { return program->OnRow(1, kExplodeNodeKey); })) break;
    if (program->Rows() <= school.size.courses + 3) {
      state.SkipWithError("the course did not open");
      break;
    }
    program->OnRow(1, kCollapseNodeKey);
  }
  program->Close();
}

// ---- the raw twins on the driver's own connection

std::string TableOf(rt::FileInstance& file) {
  return rt::QuoteIdentifier(file.Attached()->SchemaName()) + "." + std::string(rt::kRecordTable);
}

// The WHERE of a partial index as the driver made it: a query must repeat it to use it.
std::string IndexCondition(sqlite3* db, rt::FileInstance& file, std::string_view index) {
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
  return condition;
}

// The condition's columns named through the alias of their table.
std::string Qualified(const std::string& condition, const std::string& alias) {
  std::string qualified;
  bool inName = false;
  for (const char c : condition) {
    if (c == '"' && !inName) qualified += alias + ".";
    if (c == '"') inName = !inName;
    qualified += c;
  }
  return qualified;
}

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) !=
        SQLITE_OK) {
      std::fprintf(stderr, "bench_course_tree: %s: %s\n", sqlite3_errmsg(db), sql.c_str());
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Each row's columns touched and handed to `row` (may be empty); the rows read, -1 on an
  // error.
  int Run(int64_t value = 0, const std::function<void(sqlite3_stmt*)>& row = {}) {
    if (!statement_) return -1;
    sqlite3_reset(statement_);
    if (sqlite3_bind_parameter_count(statement_) > 0) sqlite3_bind_int64(statement_, 1, value);
    int rows = 0;
    int step;
    while ((step = sqlite3_step(statement_)) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(statement_); ++c)
        benchmark::DoNotOptimize(sqlite3_column_text(statement_, c));
      if (row) row(statement_);
      ++rows;
    }
    return step == SQLITE_DONE ? rows : -1;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

struct RawSchool {
  sqlite3* db = nullptr;
  std::string courses, classes, teachers, enrollment, students, majors;
  std::string classByCourse, teacherByNumber, enrollmentByClass, studentByNumber, majorByNumber;

  bool Open() {
    for (const rt::FileDeclaration* file :
         {&school::Courses(), &school::Classes(), &school::Teachers(), &school::Enrollment(),
          &school::Students(), &school::Majors()}) {
      if (!rt::ThreadFile(*file).Open()) return false;
    }
    db = rt::ThreadConnection()->Handle();
    courses = TableOf(rt::ThreadFile(school::Courses()));
    classes = TableOf(rt::ThreadFile(school::Classes()));
    teachers = TableOf(rt::ThreadFile(school::Teachers()));
    enrollment = TableOf(rt::ThreadFile(school::Enrollment()));
    students = TableOf(rt::ThreadFile(school::Students()));
    majors = TableOf(rt::ThreadFile(school::Majors()));
    classByCourse = IndexCondition(db, rt::ThreadFile(school::Classes()), "key_KeyCourseNumber");
    teacherByNumber =
        IndexCondition(db, rt::ThreadFile(school::Teachers()), "key_KeyTeacherNumber");
    enrollmentByClass = IndexCondition(db, rt::ThreadFile(school::Enrollment()), "key_SeqStu");
    studentByNumber =
        IndexCondition(db, rt::ThreadFile(school::Students()), "key_KeyStudentNumber");
    majorByNumber = IndexCondition(db, rt::ThreadFile(school::Majors()), "key_KeyNumber");
    return true;
  }

  // Every course with its memo, in description order.
  std::string Courses() const {
    return "SELECT * FROM " + courses +
           R"( INDEXED BY "key_KeyDescription" ORDER BY "DESCRIPTION", id)";
  }
  // Whether a course has a class.
  std::string FirstClass() const {
    return "SELECT id FROM " + classes + R"( INDEXED BY "key_KeyCourseNumber" WHERE )" +
           classByCourse + R"( AND "CourseNumber" = ?1 LIMIT 1)";
  }
  // A course's classes with their teachers, by class number.
  std::string Classes() const {
    return "SELECT c.*, t.* FROM " + classes + R"( AS c INDEXED BY "key_KeyCourseNumber" )" +
           "LEFT JOIN " + teachers + R"( AS t INDEXED BY "key_KeyTeacherNumber" ON )" +
           Qualified(teacherByNumber, "t") + R"( AND t."NUMBER" = c."TeacherNumber" WHERE )" +
           Qualified(classByCourse, "c") +
           R"( AND c."CourseNumber" = ?1 ORDER BY c."CourseNumber", c."ClassNumber", c.id)";
  }
  // A class's enrollments with their students and majors.
  std::string Enrollments() const {
    return R"(SELECT e.*, s."NUMBER", s."FIRSTNAME", s."LASTNAME", s."ADDRESS", s."ADDRESS2", )"
           R"(s."CITY", s."STATE", s."ZIP", s."TELEPHONE", s."Major", s."GRADYEAR", m.* FROM )" +
           enrollment + R"( AS e INDEXED BY "key_SeqStu" LEFT JOIN )" + students +
           R"( AS s INDEXED BY "key_KeyStudentNumber" ON )" + Qualified(studentByNumber, "s") +
           R"( AND s."NUMBER" = e."StudentNumber" LEFT JOIN )" + majors +
           R"( AS m INDEXED BY "key_KeyNumber" ON )" + Qualified(majorByNumber, "m") +
           R"( AND m."NUMBER" = s."Major" WHERE )" + Qualified(enrollmentByClass, "e") +
           R"( AND e."ClassNumber" = ?1 ORDER BY e."ClassNumber", e."StudentNumber", e.id)";
  }
};

using RawIteration = std::function<int()>;

void RawOnThread(benchmark::State& state, const School& school,
                 const std::function<RawIteration(RawSchool&)>& prepare) {
  InDirectory here(school.directory);
  std::promise<void> done;
  std::future<void> ended = done.get_future();
  rt::StartThread(
      [&state, &prepare, &done] {
        {
          RawSchool raw;
          if (raw.Open()) {
            const RawIteration timed = prepare(raw);
            for (auto _ : state) {
              const Clock::time_point start = Clock::now();
              const int rows = timed();
              state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
              if (rows < 0) {
                state.SkipWithError(sqlite3_errmsg(raw.db));
                break;
              }
            }
          } else {
            state.SkipWithError("the files did not open");
          }
        }
        rt::CloseThreadFiles();
        done.set_value();
      },
      0);
  if (ended.wait_for(kEndTimeout) != std::future_status::ready) std::abort();
}

// The courses, each probed for a first class (every course row is shown closed).
RawIteration OpenRaw(RawSchool& raw) {
  auto courses = std::make_shared<Statement>(raw.db, raw.Courses());
  auto probe = std::make_shared<Statement>(raw.db, raw.FirstClass());
  return [courses, probe] {
    int rows = 0;
    courses->Run(0, [&probe, &rows](sqlite3_stmt* row) {
      // The course number is the first field, after id and version.
      rows += probe->Run(sqlite3_column_int64(row, 2));
    });
    return rows;
  };
}

RawIteration ExpandClassRaw(RawSchool& raw, const School& school) {
  auto enrollments = std::make_shared<Statement>(raw.db, raw.Enrollments());
  const int32_t klass = school.klass;
  return [enrollments, klass] { return enrollments->Run(klass); };
}

// The course's classes, then each class's enrollments (no row is left closed).
RawIteration ExplodeCourseRaw(RawSchool& raw, const School& school) {
  auto classes = std::make_shared<Statement>(raw.db, raw.Classes());
  auto enrollments = std::make_shared<Statement>(raw.db, raw.Enrollments());
  const int32_t course = school.course;
  return [classes, enrollments, course] {
    std::vector<int64_t> numbers;
    int rows = classes->Run(
        course, [&numbers](sqlite3_stmt* row) { numbers.push_back(sqlite3_column_int64(row, 2)); });
    for (const int64_t klass : numbers)
      rows += enrollments->Run(klass);
    return rows;
  };
}

// ---- the schools and the run

// The first course in description order that has a class, and its first class.
bool FindFirstClass(School& school) {
  InDirectory here(school.directory);
  School* target = &school;
  rt::StartThread(
      [target] {
        {
          // The statements are finalized before the files close: a statement still
          // prepared keeps the connection from closing.
          RawSchool raw;
          if (raw.Open()) {
            Statement courses(raw.db, raw.Courses() + " LIMIT 1");
            courses.Run(0, [target](sqlite3_stmt* row) {
              target->course = static_cast<int32_t>(sqlite3_column_int64(row, 2));
            });
            Statement classes(raw.db, raw.Classes() + " LIMIT 1");
            classes.Run(target->course, [target](sqlite3_stmt* row) {
              target->klass = static_cast<int32_t>(sqlite3_column_int64(row, 2));
            });
          }
        }
        rt::CloseThreadFiles();
      },
      0);
  program->Idle();
  return school.klass != 0;
}

bool Generate(School& school) {
  InDirectory here(school.directory);
  std::string error;
  if (!school::EnsureSchoolData(school.size, kSeed, error)) {
    std::fprintf(stderr, "bench_course_tree: generating %s: %s\n", school.name.c_str(),
                 error.c_str());
    return false;
  }
  rt::CloseThreadFiles();
  return true;
}

void Add(const std::string& name, const char* label, bool smoke,
         std::function<void(benchmark::State&)> body) {
  auto* registered = benchmark::RegisterBenchmark(
      name.c_str(), [label, body = std::move(body)](benchmark::State& state) {
        body(state);
        state.SetLabel(label);
      });
  registered->UseManualTime()->Unit(benchmark::kMillisecond);
  if (smoke) registered->Iterations(1);
}

void Register(const School& tenth, const School& full, bool smoke) {
  using Body = void (*)(benchmark::State&, const School&);
  const struct {
    const char* name;
    Body window;
    std::function<RawIteration(RawSchool&, const School&)> raw;
  } kinds[] = {
      {"CourseTreeOpen", Open, [](RawSchool& r, const School&) { return OpenRaw(r); }},
      {"CourseTreeExpandClass", ExpandClass,
       [](RawSchool& r, const School& s) { return ExpandClassRaw(r, s); }},
      {"CourseTreeExplodeCourse", ExplodeCourse,
       [](RawSchool& r, const School& s) { return ExplodeCourseRaw(r, s); }},
  };
  for (const auto& kind : kinds) {
    const std::string name = std::string("BM_") + kind.name;
    const Body window = kind.window;
    Add(name, "within 3x of raw SQLite", smoke,
        [window, &full](benchmark::State& state) { window(state, full); });
    const auto raw = kind.raw;
    Add(name + "_Baseline", "", smoke, [raw, &full](benchmark::State& state) {
      RawOnThread(state, full, [raw, &full](RawSchool& r) { return raw(r, full); });
    });
  }
  Add("BM_CourseTreeOpenWithAllEnrollments", "about 1x of a tenth of them", smoke,
      [&full](benchmark::State& state) { Open(state, full); });
  Add("BM_CourseTreeOpenWithAllEnrollments_Baseline", "", smoke,
      [&tenth](benchmark::State& state) { Open(state, tenth); });
}

// Shows the runs as the chosen format does and counts those that measured nothing: a smoke
// run fails on them.
class CountingReporter : public benchmark::BenchmarkReporter {
 public:
  explicit CountingReporter(benchmark::BenchmarkReporter* display) : display_(display) {}
  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      errors_ += run.error_occurred || run.iterations == 0 ? 1 : 0;
    display_->ReportRuns(runs);
  }
  void Finalize() override { display_->Finalize(); }
  int Errors() const { return errors_; }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  int errors_ = 0;
};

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

std::filesystem::path DataDirectory(const Options& options, const std::string& name) {
  if (!options.smoke) return options.root / ("rudazaro-course-tree-" + name);
  std::string pattern = (options.root / "rudazaro-course-tree-smoke-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// 2 000 courses, 20 000 classes and 600 000 enrollments; the tenth has 60 000.
School MakeSchool(bool smoke, int32_t students, const std::string& name) {
  School school;
  school.name = name;
  school.size.students = smoke ? students / 1000 : students;
  school.size.enrollmentsPerStudent = 10;
  school.size.classes = smoke ? 40 : 20'000;
  school.size.courses = smoke ? 8 : 2'000;
  school.size.teachers = smoke ? 10 : 1'000;
  school.size.majors = smoke ? 4 : 40;
  return school;
}

int Run(const Options& options) {
  School tenth = MakeSchool(options.smoke, 6'000, "60k");
  School full = MakeSchool(options.smoke, 60'000, "600k");
  for (School* school : {&tenth, &full}) {
    school->directory = DataDirectory(options, school->name);
    std::error_code failed;
    if (school->directory.empty() ||
        (std::filesystem::create_directories(school->directory, failed), failed)) {
      std::fprintf(stderr, "bench_course_tree: cannot make a data directory in %s\n",
                   options.root.c_str());
      return 1;
    }
  }
  int result = 1;
  {
    bench::DirectoryLock tenthLock(tenth.directory);
    bench::DirectoryLock fullLock(full.directory);
    if (tenthLock.Held() && fullLock.Held() && Generate(tenth) && Generate(full)) {
      Program running;
      program = &running;
      if (FindFirstClass(full)) {
        Register(tenth, full, options.smoke);
        CountingReporter reporter(benchmark::CreateDefaultDisplayReporter());
        benchmark::RunSpecifiedBenchmarks(&reporter);
        result = reporter.Errors() == 0 ? 0 : 1;
      } else {
        std::fprintf(stderr, "bench_course_tree: no course with a class\n");
      }
      program = nullptr;
    }
  }
  if (options.smoke) {
    std::error_code ignored;
    for (const School* school : {&tenth, &full})
      std::filesystem::remove_all(school->directory, ignored);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: bench_course_tree [benchmark flags] [--smoke] [--data-dir=PATH]\n");
    return 2;
  }
  const int result = Run(options);
  benchmark::Shutdown();
  return result;
}
