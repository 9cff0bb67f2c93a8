// The teacher tree as a user meets it, over a generated school of 1 000 teachers, 20 000
// classes and 600 000 enrollments: opening the window (the teachers, each probed for a first
// class), opening one teacher (the classes with their courses, each probed for a first
// enrollment), opening one class of 30 enrollments (with their students and majors, the
// header and the three footers) and exploding one teacher (its classes and all their
// enrollments). Each BM_X beside BM_X_Baseline, raw SQLite reading the same rows with their
// joins plus one indexed first-child probe per closed row shown (target: within 3x); the
// class opened with its footers beside the same without them (within 5%); and the opening
// beside itself on a school with a tenth of the classes and enrollments (it must not grow
// with them).
// Flags besides Google Benchmark's: --smoke (tiny schools in a fresh directory, one
// iteration each; checks no time), --data-dir=PATH (where the data directories go;
// /dev/shm when present, else /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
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
using bench::Number;
using bench::program;

const bench::TreeWindow kTree{"Tree of Teachers, Classes, and Enrollment", school::quillmark::kList,
                              school::QMTeacher};
constexpr int kFooters = 3;
constexpr int kClassSize = 30;  // the enrollments of the class opened

// One generated school, and what the benchmarks open in it: a teacher (its row, number and
// classes), one of its classes (its row and number) and the rows its explosion adds.
struct School : bench::TreeSchool {
  int64_t teacherRow = 0;
  int32_t teacher = 0;
  int64_t classes = 0;
  int64_t classRow = 0;
  int32_t klass = 0;
  int64_t enrollments = 0;  // of that class
  int64_t explodedRows = 0;
};

// ---- the window

void Open(benchmark::State& state, const School& school) {
  bench::OpenAndClose(state, school.directory, school.size.teachers);
}

void ExpandTeacher(benchmark::State& state, const School& school) {
  bench::OpenRow(
      state, school.directory, school.teacherRow, bench::Opening::Box,
      [&school](int64_t rows) { return rows == school.size.teachers + school.classes; },
      "the teacher did not show its classes");
}

// The teacher open; the class opened and closed again, with the footers or without.
void ExpandClass(benchmark::State& state, const School& school, bool footers) {
  school::QuillmarkFootersRegistered = footers;
  const int64_t expected =
      school.size.teachers + school.classes + 1 + school.enrollments + (footers ? kFooters : 0);
  bench::OpenRow(
      state, school.directory, school.classRow, bench::Opening::Box,
      [expected](int64_t rows) { return rows == expected; },
      "the class did not show its header, enrollments and footers",
      [&school] {
        program->Show(school.teacherRow);
        program->ClickBox(school.teacherRow);
      });
  school::QuillmarkFootersRegistered = true;
}

void ExplodeTeacher(benchmark::State& state, const School& school) {
  const int64_t expected = school.size.teachers + school.classes + school.explodedRows;
  bench::OpenRow(
      state, school.directory, school.teacherRow, bench::Opening::Keys,
      [expected](int64_t rows) { return rows == expected; },
      "the teacher did not open with every class");
}

// ---- the raw twins on the driver's own connection

struct RawSchool : bench::RawTreeSchool {
  std::string classByTeacher, courseByNumber;

  bool Open() {
    if (!RawTreeSchool::Open()) return false;
    classByTeacher = IndexCondition(db, school::Classes(), "key_KeyTeacherNumber");
    courseByNumber = IndexCondition(db, school::Courses(), "key_KeyNumber");
    return true;
  }

  // Every teacher with the department (a major), by last name whatever its case.
  std::string Teachers() const {
    return "SELECT t.*, d.* FROM " + teachers + R"( AS t INDEXED BY "key_KeyLastName" )" +
           "LEFT JOIN " + majors + R"( AS d INDEXED BY "key_KeyNumber" ON )" +
           Qualified(majorByNumber, "d") +
           R"( AND d."NUMBER" = t."Department" ORDER BY t."LASTNAME", t.id)";
  }
  // Whether a teacher gives a class.
  std::string FirstClass() const {
    return FirstChild(classes, "key_KeyTeacherNumber", classByTeacher, "TeacherNumber");
  }
  // A teacher's classes with their courses, in key order.
  std::string Classes() const {
    return "SELECT c.*, co.* FROM " + classes + R"( AS c INDEXED BY "key_KeyTeacherNumber" )" +
           "LEFT JOIN " + courses + R"( AS co INDEXED BY "key_KeyNumber" ON )" +
           Qualified(courseByNumber, "co") + R"( AND co."NUMBER" = c."CourseNumber" WHERE )" +
           Qualified(classByTeacher, "c") +
           R"( AND c."TeacherNumber" = ?1 ORDER BY c."TeacherNumber", c.id)";
  }
  // Whether a class has an enrollment.
  std::string FirstEnrollment() const {
    return FirstChild(enrollment, "key_SeqStu", enrollmentByClass, "ClassNumber");
  }
};

// The teachers, each probed for a first class (every teacher row is shown closed).
RawIteration OpenRaw(RawSchool& raw) {
  auto teachers = std::make_shared<Statement>(raw.db, raw.Teachers());
  auto probe = std::make_shared<Statement>(raw.db, raw.FirstClass());
  return {[teachers, probe] {
    int rows = 0;
    teachers->Run(0, [&probe, &rows](sqlite3_stmt* row) { rows += probe->Run(Number(row)); });
    return rows;
  }};
}

// The teacher's classes, each probed for a first enrollment.
RawIteration ExpandTeacherRaw(RawSchool& raw, const School& school) {
  auto classes = std::make_shared<Statement>(raw.db, raw.Classes());
  auto probe = std::make_shared<Statement>(raw.db, raw.FirstEnrollment());
  const int32_t teacher = school.teacher;
  return {[classes, probe, teacher] {
    int rows = 0;
    classes->Run(teacher, [&probe, &rows](sqlite3_stmt* row) { rows += probe->Run(Number(row)); });
    return rows;
  }};
}

// ---- the schools and the run

// How near a class comes to the size wanted, 0 the nearest.
int64_t Distance(int64_t enrollments) {
  return std::abs(enrollments - kClassSize);
}

// The rows a class adds opened: its header, enrollments and footers; none when it is empty.
int64_t OpenedRows(int64_t enrollments) {
  return enrollments == 0 ? 0 : 1 + enrollments + kFooters;
}

// Among the first teachers in the tree's order, the first class of 30 enrollments (else the
// nearest to 30), with its teacher; on the baseline's connection.
void FindClassIn(RawSchool& raw, School& school) {
  constexpr int kTeachersSearched = 50;
  Statement teachers(raw.db, raw.Teachers() + " LIMIT " + std::to_string(kTeachersSearched));
  Statement classes(raw.db, raw.Classes());
  Statement enrollments(raw.db, raw.Enrollments());
  std::vector<int64_t> numbers;
  teachers.Run(0, [&numbers](sqlite3_stmt* row) { numbers.push_back(Number(row)); });
  for (size_t n = 0; n < numbers.size() && Distance(school.enrollments) != 0; ++n) {
    std::vector<int64_t> given;
    classes.Run(numbers[n], [&given](sqlite3_stmt* row) { given.push_back(Number(row)); });
    std::vector<int64_t> sizes;
    for (const int64_t klass : given)
      sizes.push_back(enrollments.Run(klass));
    for (size_t k = 0; k < given.size(); ++k) {
      if (school.klass != 0 && Distance(sizes[k]) >= Distance(school.enrollments)) continue;
      school.teacherRow = static_cast<int64_t>(n) + 1;
      school.teacher = static_cast<int32_t>(numbers[n]);
      school.classes = static_cast<int64_t>(given.size());
      school.classRow = school.teacherRow + 1 + static_cast<int64_t>(k);
      school.klass = static_cast<int32_t>(given[k]);
      school.enrollments = sizes[k];
      school.explodedRows = 0;
      for (const int64_t size : sizes)
        school.explodedRows += OpenedRows(size);
    }
  }
}

bool FindClass(School& school) {
  bench::WithRaw<RawSchool>(school.directory, bench::kTreeEndTimeout,
                            [&school](RawSchool& raw) { FindClassIn(raw, school); });
  return school.enrollments > 0;
}

void Register(const School& tenth, const School& full, const bench::Registrar& benchmarks) {
  bench::AddAgainstRaw<School, RawSchool>(
      benchmarks,
      {{"TeacherTreeOpen", Open, [](RawSchool& r, const School&) { return OpenRaw(r); }},
       {"TeacherTreeExpandTeacher", ExpandTeacher,
        [](RawSchool& r, const School& s) { return ExpandTeacherRaw(r, s); }},
       {"TeacherTreeExpandClass",
        [](benchmark::State& state, const School& s) { ExpandClass(state, s, true); },
        [](RawSchool& r, const School& s) { return bench::ClassRaw(r, s.klass); }},
       {"TeacherTreeExplodeTeacher", ExplodeTeacher,
        [](RawSchool& r, const School& s) {
          return bench::ExplodedRaw(r, r.Classes(), s.teacher);
        }}},
      full);
  benchmarks.Add("BM_TeacherTreeExpandClassFooters", "within 1.05x of the class without footers",
                 [&full](benchmark::State& state) { ExpandClass(state, full, true); });
  benchmarks.Add("BM_TeacherTreeExpandClassFooters_Baseline", "",
                 [&full](benchmark::State& state) { ExpandClass(state, full, false); });
  benchmarks.Add("BM_TeacherTreeOpenWithAllClasses", "about 1x of a tenth of the classes",
                 [&full](benchmark::State& state) { Open(state, full); });
  benchmarks.Add("BM_TeacherTreeOpenWithAllClasses_Baseline", "",
                 [&tenth](benchmark::State& state) { Open(state, tenth); });
}

// 1 000 teachers, 20 000 classes and 600 000 enrollments; the tenth has the same teachers
// with 2 000 classes and 60 000 enrollments.
int Run(const bench::Options& options) {
  return bench::RunTreeBenchmarks<School>(
      options, "rudazaro-teacher-tree-", kTree,
      bench::MakeTreeSchool<School>(options.smoke, 2'000, 6'000, "tenth"),
      bench::MakeTreeSchool<School>(options.smoke, 20'000, 60'000, "full"), FindClass, Register);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv, Run);
}
