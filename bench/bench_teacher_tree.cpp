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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
constexpr char kTree[] = "Tree of Teachers, Classes, and Enrollment";
constexpr int kList = school::quillmark::kList;
constexpr int32_t kExplodeNodeKey = 0x228;   // Ctrl+Down
constexpr int32_t kCollapseNodeKey = 0x226;  // Ctrl+Up
constexpr std::chrono::seconds kEndTimeout{300};
constexpr int kFooters = 3;
constexpr int kClassSize = 30;  // the enrollments of the class opened

// One generated school, and what the benchmarks open in it: a teacher (its row, number and
// classes), one of its classes (its row and number) and the rows its explosion adds.
struct School {
  school::SchoolSize size;
  std::string name;
  std::filesystem::path directory;
  int64_t teacherRow = 0;
  int32_t teacher = 0;
  int64_t classes = 0;
  int64_t classRow = 0;
  int32_t klass = 0;
  int64_t enrollments = 0;  // of that class
  int64_t explodedRows = 0;
};

// ---- the program: the test frame, the tree window started beside it

class Program : public bench::SchoolFrame {
 public:
  Program() { StartFrame(); }

  bool Idle() { return driver.WaitIdle(std::chrono::seconds(120)); }
  bool Open() { return rt::StartThread(school::QMTeacher, 0) != 0 && Idle(); }
  bool Close() { return driver.Close(kTree) && Idle(); }
  bool ClickBox(int64_t entry) { return driver.ClickExpandBox(kTree, kList, entry) && Idle(); }
  bool OnRow(int64_t entry, int32_t key) {
    return driver.SelectRow(kTree, kList, entry) && driver.Key(kTree, key) && Idle();
  }
  int64_t Rows() const { return driver.FindControl(kTree, kList)->list->entries; }
  // Scrolls the list, when needed, so that the row is shown.
  bool Show(int64_t entry) {
    const std::vector<int64_t> shown = driver.ListShownEntries(kTree, kList);
    if (std::find(shown.begin(), shown.end(), entry) != shown.end()) return true;
    const rt::ListSnapshotPtr list = driver.FindControl(kTree, kList)->list;
    const int64_t last = std::max<int64_t>(1, list->lines - list->geometry.items + 1);
    return driver.ScrollListTo(kTree, kList, std::min(entry, last)) && Idle();
  }
};

Program* program = nullptr;

// ---- the window

void Open(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  for (auto _ : state) {
    if (!bench::Timed(state, [] { return program->Open(); })) break;
    if (program->Rows() != school.size.teachers) {
      state.SkipWithError("the tree did not show every teacher");
      break;
    }
    program->Close();
  }
}

void ExpandTeacher(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  program->Open();
  for (auto _ : state) {
    program->Show(school.teacherRow);
    if (!bench::Timed(state, [&school] { return program->ClickBox(school.teacherRow); })) break;
    if (program->Rows() != school.size.teachers + school.classes) {
      state.SkipWithError("the teacher did not show its classes");
      break;
    }
    program->ClickBox(school.teacherRow);
  }
  program->Close();
}

// The teacher open; the class opened and closed again, with the footers or without.
void ExpandClass(benchmark::State& state, const School& school, bool footers) {
  InDirectory here(school.directory);
  school::QuillmarkFootersRegistered = footers;
  program->Open();
  program->Show(school.teacherRow);
  program->ClickBox(school.teacherRow);
  const int64_t expected =
      school.size.teachers + school.classes + 1 + school.enrollments + (footers ? kFooters : 0);
  for (auto _ : state) {
    program->Show(school.classRow);
    if (!bench::Timed(state, [&school] { return program->ClickBox(school.classRow); })) break;
    if (program->Rows() != expected) {
      state.SkipWithError("the class did not show its header, enrollments and footers");
      break;
    }
    program->ClickBox(school.classRow);
  }
  program->Close();
  school::QuillmarkFootersRegistered = true;
}

void ExplodeTeacher(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  program->Open();
  for (auto _ : state) {
    program->Show(school.teacherRow);
    if (!bench::Timed(state,
                      [&school] { return program->OnRow(school.teacherRow, kExplodeNodeKey); }))
      break;
    if (program->Rows() != school.size.teachers + school.classes + school.explodedRows) {
      state.SkipWithError("the teacher did not open with every class");
      break;
    }
    program->Show(school.teacherRow);
    program->OnRow(school.teacherRow, kCollapseNodeKey);
  }
  program->Close();
}

// ---- the raw twins on the driver's own connection

struct RawSchool : bench::RawSchoolFiles {
  std::string majorByNumber, classByTeacher, courseByNumber, enrollmentByClass, studentByNumber;

  bool Open() {
    if (!RawSchoolFiles::Open()) return false;
    majorByNumber = IndexCondition(db, school::Majors(), "key_KeyNumber");
    classByTeacher = IndexCondition(db, school::Classes(), "key_KeyTeacherNumber");
    courseByNumber = IndexCondition(db, school::Courses(), "key_KeyNumber");
    enrollmentByClass = IndexCondition(db, school::Enrollment(), "key_SeqStu");
    studentByNumber = IndexCondition(db, school::Students(), "key_KeyStudentNumber");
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
    return "SELECT id FROM " + classes + R"( INDEXED BY "key_KeyTeacherNumber" WHERE )" +
           classByTeacher + R"( AND "TeacherNumber" = ?1 LIMIT 1)";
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
    return "SELECT id FROM " + enrollment + R"( INDEXED BY "key_SeqStu" WHERE )" +
           enrollmentByClass + R"( AND "ClassNumber" = ?1 LIMIT 1)";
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

// The number, first after id and version, of a record read whole.
int64_t Number(sqlite3_stmt* row) {
  return sqlite3_column_int64(row, 2);
}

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

RawIteration ExpandClassRaw(RawSchool& raw, const School& school) {
  auto enrollments = std::make_shared<Statement>(raw.db, raw.Enrollments());
  const int32_t klass = school.klass;
  return {[enrollments, klass] { return enrollments->Run(klass); }};
}

// The teacher's classes, then each class's enrollments (no row is left closed).
RawIteration ExplodeTeacherRaw(RawSchool& raw, const School& school) {
  auto classes = std::make_shared<Statement>(raw.db, raw.Classes());
  auto enrollments = std::make_shared<Statement>(raw.db, raw.Enrollments());
  const int32_t teacher = school.teacher;
  return {[classes, enrollments, teacher] {
    std::vector<int64_t> numbers;
    int rows =
        classes->Run(teacher, [&numbers](sqlite3_stmt* row) { numbers.push_back(Number(row)); });
    for (const int64_t klass : numbers)
      rows += enrollments->Run(klass);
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
  const InDirectory here(school.directory);
  const bool ended = bench::RunOnThread(
      [&school] {
        {
          // The statements are finalized before the files close: a statement still
          // prepared keeps the connection from closing.
          RawSchool raw;
          if (raw.Open()) FindClassIn(raw, school);
        }
        rt::CloseThreadFiles();
      },
      kEndTimeout);
  return ended && school.enrollments > 0;
}

void Register(const School& tenth, const School& full, const bench::Registrar& benchmarks) {
  using Body = void (*)(benchmark::State&, const School&);
  const struct {
    const char* name;
    Body window;
    std::function<RawIteration(RawSchool&, const School&)> raw;
  } kinds[] = {
      {"TeacherTreeOpen", Open, [](RawSchool& r, const School&) { return OpenRaw(r); }},
      {"TeacherTreeExpandTeacher", ExpandTeacher,
       [](RawSchool& r, const School& s) { return ExpandTeacherRaw(r, s); }},
      {"TeacherTreeExpandClass",
       [](benchmark::State& state, const School& s) { ExpandClass(state, s, true); },
       [](RawSchool& r, const School& s) { return ExpandClassRaw(r, s); }},
      {"TeacherTreeExplodeTeacher", ExplodeTeacher,
       [](RawSchool& r, const School& s) { return ExplodeTeacherRaw(r, s); }},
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
School MakeSchool(bool smoke, int32_t classes, int32_t students, const std::string& name) {
  School school;
  school.name = name;
  school.size.students = smoke ? students / 1000 : students;
  school.size.classes = smoke ? classes / 500 : classes;
  school.size.enrollmentsPerStudent = std::min(10, school.size.classes);
  school.size.courses = smoke ? 8 : 2'000;
  school.size.teachers = smoke ? 10 : 1'000;
  school.size.majors = smoke ? 4 : 40;
  return school;
}

int Run(const bench::Options& options) {
  School tenth = MakeSchool(options.smoke, 2'000, 6'000, "tenth");
  School full = MakeSchool(options.smoke, 20'000, 60'000, "full");
  const bench::DataDirectory tenthData(options, "rudazaro-teacher-tree-" + tenth.name);
  const bench::DataDirectory fullData(options, "rudazaro-teacher-tree-" + full.name);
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
  if (FindClass(full)) {
    Register(tenth, full, bench::Registrar(options, benchmark::kMillisecond));
    result = bench::RunBenchmarks();
  } else {
    std::fprintf(stderr, "bench_teacher_tree: no teacher with a class of enrollments\n");
  }
  program = nullptr;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv, Run);
}
