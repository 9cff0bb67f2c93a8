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

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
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
#include "school/windows/quillmark_tree.h"

namespace {

using bench::IndexCondition;
using bench::InDirectory;
using bench::Qualified;
using bench::RawIteration;
using bench::Statement;

constexpr uint64_t kSeed = 1;
constexpr char kTree[] = "Quillmark of Classes and Enrollments";
constexpr int kList = school::quillmark::kList;
constexpr int32_t kExplodeNodeKey = 0x228;   // Ctrl+Down
constexpr int32_t kCollapseNodeKey = 0x226;  // Ctrl+Up
constexpr std::chrono::seconds kEndTimeout{300};

// One generated school: its size and directory, the first course shown and its first class.
struct School {
  school::SchoolSize size;
  std::string name;
  std::filesystem::path directory;
  int32_t course = 0;
  int32_t klass = 0;
};

// ---- the program: the test frame, the tree window started beside it

class Program : public bench::SchoolFrame {
 public:
  Program() { StartFrame(); }

  bool Idle() { return driver.WaitIdle(std::chrono::seconds(120)); }
  bool Open() { return rt::StartThread(school::QMClasses, 0) != 0 && Idle(); }
  bool Close() { return driver.Close(kTree) && Idle(); }
  bool ClickBox(int64_t entry) { return driver.ClickExpandBox(kTree, kList, entry) && Idle(); }
  bool OnRow(int64_t entry, int32_t key) {
    return driver.SelectRow(kTree, kList, entry) && driver.Key(kTree, key) && Idle();
  }
  int64_t Rows() const { return driver.FindControl(kTree, kList)->list->entries; }
};

Program* program = nullptr;

// ---- the window

void Open(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  for (auto _ : state) {
    if (!bench::Timed(state, [] { return program->Open(); })) break;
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
    if (!bench::Timed(state, [] { return program->ClickBox(2); })) break;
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
    if (!bench::Timed(state, [] { return program->OnRow(1, kExplodeNodeKey); })) break;
    if (program->Rows() <= school.size.courses + 3) {
      state.SkipWithError("the course did not open");
      break;
    }
    program->OnRow(1, kCollapseNodeKey);
  }
  program->Close();
}

// ---- the raw twins on the driver's own connection

struct RawSchool : bench::RawSchoolFiles {
  std::string classByCourse, teacherByNumber, enrollmentByClass, studentByNumber, majorByNumber;

  bool Open() {
    if (!RawSchoolFiles::Open()) return false;
    classByCourse = IndexCondition(db, school::Classes(), "key_KeyCourseNumber");
    teacherByNumber = IndexCondition(db, school::Teachers(), "key_KeyTeacherNumber");
    enrollmentByClass = IndexCondition(db, school::Enrollment(), "key_SeqStu");
    studentByNumber = IndexCondition(db, school::Students(), "key_KeyStudentNumber");
    majorByNumber = IndexCondition(db, school::Majors(), "key_KeyNumber");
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

// The courses, each probed for a first class (every course row is shown closed).
RawIteration OpenRaw(RawSchool& raw) {
  auto courses = std::make_shared<Statement>(raw.db, raw.Courses());
  auto probe = std::make_shared<Statement>(raw.db, raw.FirstClass());
  return {[courses, probe] {
    int rows = 0;
    courses->Run(0, [&probe, &rows](sqlite3_stmt* row) {
      // The course number is the first field, after id and version.
      rows += probe->Run(sqlite3_column_int64(row, 2));
    });
    return rows;
  }};
}

RawIteration ExpandClassRaw(RawSchool& raw, const School& school) {
  auto enrollments = std::make_shared<Statement>(raw.db, raw.Enrollments());
  const int32_t klass = school.klass;
  return {[enrollments, klass] { return enrollments->Run(klass); }};
}

// The course's classes, then each class's enrollments (no row is left closed).
RawIteration ExplodeCourseRaw(RawSchool& raw, const School& school) {
  auto classes = std::make_shared<Statement>(raw.db, raw.Classes());
  auto enrollments = std::make_shared<Statement>(raw.db, raw.Enrollments());
  const int32_t course = school.course;
  return {[classes, enrollments, course] {
    std::vector<int64_t> numbers;
    int rows = classes->Run(
        course, [&numbers](sqlite3_stmt* row) { numbers.push_back(sqlite3_column_int64(row, 2)); });
    for (const int64_t klass : numbers)
      rows += enrollments->Run(klass);
    return rows;
  }};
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

void Register(const School& tenth, const School& full, const bench::Registrar& benchmarks) {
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
    benchmarks.Add(name, "within 3x of raw SQLite",
                   [window, &full](benchmark::State& state) { window(state, full); });
    const auto raw = kind.raw;
    benchmarks.Add(name + "_Baseline", "", [raw, &full](benchmark::State& state) {
      bench::RunRaw<RawSchool>(state, full.directory, kEndTimeout,
                               [raw, &full](RawSchool& r) { return raw(r, full); });
    });
  }
  benchmarks.Add("BM_CourseTreeOpenWithAllEnrollments", "about 1x of a tenth of them",
                 [&full](benchmark::State& state) { Open(state, full); });
  benchmarks.Add("BM_CourseTreeOpenWithAllEnrollments_Baseline", "",
                 [&tenth](benchmark::State& state) { Open(state, tenth); });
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

int Run(const bench::Options& options) {
  School tenth = MakeSchool(options.smoke, 6'000, "60k");
  School full = MakeSchool(options.smoke, 60'000, "600k");
  const bench::DataDirectory tenthData(options, "rudazaro-course-tree-" + tenth.name);
  const bench::DataDirectory fullData(options, "rudazaro-course-tree-" + full.name);
  if (!tenthData.Ready() || !fullData.Ready()) return 1;
  tenth.directory = tenthData.Path();
  full.directory = fullData.Path();
  if (!bench::EnsureSchool(tenth.directory, tenth.size, kSeed) ||
      !bench::EnsureSchool(full.directory, full.size, kSeed)) {
    return 1;
  }
  Program running;
  program = &running;
  int result = 1;
  if (FindFirstClass(full)) {
    Register(tenth, full, bench::Registrar(options, benchmark::kMillisecond));
    result = bench::RunBenchmarks();
  } else {
    std::fprintf(stderr, "bench_course_tree: no course with a class\n");
  }
  program = nullptr;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv, Run);
}
