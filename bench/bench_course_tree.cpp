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

#include <memory>
#include <string>
#include <vector>

// The runtime's picture header must come before the record fields (their type names).
#include "tests/runtime/ui/window_test_support.h"

#include "bench/bench_main.h"
#include "bench/raw_sql.h"
#include "bench/tree_bench.h"
#include "runtime/files/file.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/quillmark_tree.h"

namespace {

using bench::IndexCondition;
using bench::InDirectory;
using bench::Qualified;
using bench::RawIteration;
using bench::Statement;

using bench::kCollapseNodeKey;
using bench::kExplodeNodeKey;
using bench::program;

const bench::TreeWindow kTree{"Quillmark of Classes and Enrollments", school::quillmark::kList,
                              school::QMClasses};

// One generated school: its size and directory, the first course shown and its first class.
struct School : bench::TreeSchool {
  int32_t course = 0;
  int32_t klass = 0;
};

// ---- the window

void Open(benchmark::State& state, const School& school) {
  bench::OpenAndClose(state, school.directory, school.size.courses);
}

// The first course open; its first class opened and closed again.
void ExpandClass(benchmark::State& state, const School& school) {
  bench::OpenRow(
      state, school.directory, 2, bench::Opening::Box,
      [&school](int64_t rows) { return rows > school.size.courses + 3; },
      "the class showed no enrollments", [] { program->ClickBox(1); });
}

void ExplodeCourse(benchmark::State& state, const School& school) {
  bench::OpenRow(
      state, school.directory, 1, bench::Opening::Keys,
      [&school](int64_t rows) { return rows > school.size.courses + 3; },
      "the course did not open");
}

// ---- the raw twins on the driver's own connection

struct RawSchool : bench::RawTreeSchool {
  std::string classByCourse, teacherByNumber;

  bool Open() {
    if (!RawTreeSchool::Open()) return false;
    classByCourse = IndexCondition(db, school::Classes(), "key_KeyCourseNumber");
    teacherByNumber = IndexCondition(db, school::Teachers(), "key_KeyTeacherNumber");
    return true;
  }

  // Every course with its memo, in description order.
  std::string Courses() const {
    return "SELECT * FROM " + courses +
           R"( INDEXED BY "key_KeyDescription" ORDER BY "DESCRIPTION", id)";
  }
  // Whether a course has a class.
  std::string FirstClass() const {
    return FirstChild(classes, "key_KeyCourseNumber", classByCourse, "CourseNumber");
  }
  // A course's classes with their teachers, by class number.
  std::string Classes() const {
    return "SELECT c.*, t.* FROM " + classes + R"( AS c INDEXED BY "key_KeyCourseNumber" )" +
           "LEFT JOIN " + teachers + R"( AS t INDEXED BY "key_KeyTeacherNumber" ON )" +
           Qualified(teacherByNumber, "t") + R"( AND t."NUMBER" = c."TeacherNumber" WHERE )" +
           Qualified(classByCourse, "c") +
           R"( AND c."CourseNumber" = ?1 ORDER BY c."CourseNumber", c."ClassNumber", c.id)";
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

// ---- the schools and the run

// The first course in description order that has a class, and its first class.
bool FindFirstClass(School& school) {
  bench::WithRaw<RawSchool>(school.directory, bench::kTreeEndTimeout, [&school](RawSchool& raw) {
    Statement courses(raw.db, raw.Courses() + " LIMIT 1");
    courses.Run(0, [&school](sqlite3_stmt* row) {
      school.course = static_cast<int32_t>(sqlite3_column_int64(row, 2));
    });
    Statement classes(raw.db, raw.Classes() + " LIMIT 1");
    classes.Run(school.course, [&school](sqlite3_stmt* row) {
      school.klass = static_cast<int32_t>(sqlite3_column_int64(row, 2));
    });
  });
  return school.klass != 0;
}

void Register(const School& tenth, const School& full, const bench::Registrar& benchmarks) {
  bench::AddAgainstRaw<School, RawSchool>(
      benchmarks,
      {{"CourseTreeOpen", Open, [](RawSchool& r, const School&) { return OpenRaw(r); }},
       {"CourseTreeExpandClass", ExpandClass,
        [](RawSchool& r, const School& s) { return bench::ClassRaw(r, s.klass); }},
       {"CourseTreeExplodeCourse", ExplodeCourse,
        [](RawSchool& r, const School& s) {
          return bench::ExplodedRaw(r, r.Classes(), s.course);
        }}},
      full);
  benchmarks.Add("BM_CourseTreeOpenWithAllEnrollments", "about 1x of a tenth of them",
                 [&full](benchmark::State& state) { Open(state, full); });
  benchmarks.Add("BM_CourseTreeOpenWithAllEnrollments_Baseline", "",
                 [&tenth](benchmark::State& state) { Open(state, tenth); });
}

// 20 000 classes and 600 000 enrollments; the tenth has 60 000.
int Run(const bench::Options& options) {
  return bench::RunTreeBenchmarks<School>(
      options, "rudazaro-course-tree-", kTree,
      bench::MakeTreeSchool<School>(options.smoke, 20'000, 6'000, "60k"),
      bench::MakeTreeSchool<School>(options.smoke, 20'000, 60'000, "600k"), FindFirstClass,
      Register);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv, Run);
}
