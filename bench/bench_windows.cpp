// The school's lookup lists, record forms, grade entry window and students' browse as a user
// meets them, over generated schools of two sizes in one run: each BM_X at the large school
// beside BM_X_Baseline at the small one (the target: within 2x, so every read is an index's),
// and each BM_XOverRaw beside the raw SQLite time of the same reads and write (reported). The
// major form's lists are measured over two one-major schools, of 10 and of 10 000 students.
// The windows run on runtime threads under the headless display; a user's action is timed
// until every thread is idle again.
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
#include <optional>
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
#include "school/frame/globals.h"
#include "school/windows/browse_windows.h"
#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"
#include "school/windows/update_grades.h"

namespace {

namespace enr = school::enrollment_form;
using bench::IndexCondition;
using bench::InDirectory;
using bench::RawIteration;
using bench::Statement;

constexpr uint64_t kSeed = 1;
constexpr char kStudentList[] = "Select Student to Enroll";
constexpr char kClassList[] = "Drag Class to Enroll in";
constexpr char kForm[] = "Adding a Enrollment Record";
constexpr char kStudentForm[] = "Changing a Students Record";
constexpr char kView[] = "View Record";
constexpr std::string_view kStudentsLocated = "SMI";
constexpr std::string_view kClassLocated = "100";  // a class both schools have
constexpr char kGrades[] = "Update Grades for a Class";
constexpr std::chrono::seconds kEndTimeout{120};

// One generated school: its directory, a student and a class not enrolled together, a
// student with a photograph.
struct School {
  int32_t students = 0;
  int32_t majors = 0;  // 0: the default proportions
  std::filesystem::path directory;
  int32_t student = 0;
  int32_t klass = 0;
  int32_t photographed = 0;
};

// ---- the program: the test frame, the windows started beside it

class Program : public bench::SchoolFrame {
 public:
  Program() { StartFrame(); }

  bool Close(const std::string& caption) { return driver.Close(caption) && driver.WaitIdle(); }
  bool Type(const std::string& caption, std::string_view keys) {
    for (const char key : keys) {
      if (!driver.Key(caption, static_cast<unsigned char>(key))) return false;
    }
    return driver.WaitIdle();
  }
  // The locator starts afresh once the text is a second old.
  void Pause() { driver.AdvanceClock(200); }
};

Program* program = nullptr;

// ---- the windows

void StudentsOpen(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  for (auto _ : state) {
    if (!bench::Timed(state, [] { return program->Start(school::SelectStudents); })) break;
    program->Close(kStudentList);
  }
}

void StudentsLocate(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  rt::TestDriver& driver = program->driver;
  program->Start(school::SelectStudents);
  for (auto _ : state) {
    // Another order and back: the list starts again at its first page.
    driver.ChooseTab(kStudentList, school::kSelectSheet, 1);
    driver.ChooseTab(kStudentList, school::kSelectSheet, 2);
    driver.WaitIdle();
    program->Pause();
    if (!bench::Timed(state, [] { return program->Type(kStudentList, kStudentsLocated); })) break;
  }
  program->Close(kStudentList);
}

void ClassesOpen(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  for (auto _ : state) {
    if (!bench::Timed(state, [] { return program->Start(school::SelectClasses); })) break;
    program->Close(kClassList);
  }
}

void ClassesLocate(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  rt::TestDriver& driver = program->driver;
  program->Start(school::SelectClasses);
  for (auto _ : state) {
    driver.ChooseTab(kClassList, school::kSelectSheet, 2);
    driver.ChooseTab(kClassList, school::kSelectSheet, 1);
    driver.WaitIdle();
    program->Pause();
    if (!bench::Timed(state, [] { return program->Type(kClassList, kClassLocated); })) break;
  }
  program->Close(kClassList);
}

// Gives the insert back, so that every iteration adds the same enrollment.
bool RemoveEnrollment(int32_t student, int32_t klass) {
  std::atomic<bool> removed{false};
  program->Start([student, klass, &removed] {
    rt::FileInstance& file = rt::ThreadFile(school::Enrollment());
    auto& record = file.BufferAs<school::EnrollmentRecord>();
    record.StudentNumber = student;
    record.ClassNumber = klass;
    removed = file.Open() && file.Get(file.Key("ENR:StuSeq")) && file.Delete();
  });
  return removed;
}

// From the form's opening (its student list opening beside it) through a completed insert:
// the numbers typed (validated, the class looked up, the display fields read), the grades,
// OK and No to "Record Added".
bool EnrollByHand(const School& school) {
  rt::TestDriver& driver = program->driver;
  const auto typed = [&driver](int entry, const std::string& text) {
    return driver.Click(kForm, entry) && driver.Type(kForm, entry, text) &&
           driver.Key(kForm, rt::key::Tab);
  };
  const bool opened = program->Start([] {
    school::EnrollmentTableRef->PrepareNewRecord(false);
    school::PendingRequest = fw::RequestInsert;
    school::UpdateEnrollment();
  });
  driver.AnswerButton(rt::DisplayRequest::kNo, "Record Added");
  return opened && driver.Activate(kForm) &&
         typed(enr::kStudentNumber, std::to_string(school.student)) &&
         typed(enr::kClassNumber, std::to_string(school.klass)) && typed(enr::kMidterm, "90") &&
         typed(enr::kFinal, "80") && typed(enr::kTermPaper, "70") &&
         driver.Click(kForm, enr::kOk) && driver.WaitIdle();
}

void EnrollmentInsert(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  for (auto _ : state) {
    if (!bench::Timed(state, [&school] { return EnrollByHand(school); })) break;
    if (!RemoveEnrollment(school.student, school.klass)) {
      state.SkipWithError("the enrollment added was not found");
      break;
    }
  }
}

// The student form opening for a change on a student with ten enrollments and a
// photograph: the record, its major, a page of its enrollments, the picture.
void StudentFormOpen(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  const int32_t student = school.photographed;
  for (auto _ : state) {
    const bool opened = bench::Timed(state, [student] {
      return program->Start([student] {
        school::StudentsTableRef->Rec().Number = student;
        if (school::StudentsTableRef->FetchQuietly(
                school::StudentsTableRef->FILE->Key("STU:KeyStudentNumber")) != 0)
          return;
        school::PendingRequest = fw::RequestChange;
        school::UpdateStudents();
      });
    });
    if (!opened || !program->Close(kStudentForm)) break;
  }
}

// The major form viewing the school's one major: its Teachers list and a page of its
// Students list, the tab chosen.
void MajorStudentsPage(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  rt::TestDriver& driver = program->driver;
  for (auto _ : state) {
    const bool shown = bench::Timed(state, [&driver] {
      return program->Start([] {
        school::MajorsTableRef->Rec().Number = 1;
        if (school::MajorsTableRef->FetchQuietly(
                school::MajorsTableRef->FILE->Key("MAJ:KeyNumber")) != 0)
          return;
        school::PendingRequest = fw::RequestView;
        school::UpdateMajors();
      }) && driver.ChooseTab(kView, 1, 3) &&
             driver.WaitIdle() &&
             !driver.ListShownEntries(kView, school::majors_form::kStudents).empty();
    });
    if (!shown || !program->Close(kView)) break;
  }
}

// ---- the grade entry window

bool GradesStarted() {
  return program->Start(school::UpdateGrades);
}

void GradesOpen(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  for (auto _ : state) {
    if (!bench::Timed(state, GradesStarted)) break;
    program->Close(kGrades);
  }
}

// The next page, from the first.
void GradesPage(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  rt::TestDriver& driver = program->driver;
  namespace grades = school::grades_window;
  GradesStarted();
  for (auto _ : state) {
    driver.ScrollList(kGrades, grades::kList, rt::ListScrollAction::Top);
    driver.WaitIdle();
    if (!bench::Timed(state, [&driver] {
          return driver.ScrollList(kGrades, grades::kList, rt::ListScrollAction::PageDown) &&
                 driver.WaitIdle();
        })) {
      break;
    }
  }
  program->Close(kGrades);
}

// A class number typed into the list, one digit a locate.
void GradesLocate(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  rt::TestDriver& driver = program->driver;
  GradesStarted();
  for (auto _ : state) {
    driver.ScrollList(kGrades, school::grades_window::kList, rt::ListScrollAction::Top);
    driver.WaitIdle();
    program->Pause();
    if (!bench::Timed(state, [] { return program->Type(kGrades, kClassLocated); })) break;
  }
  program->Close(kGrades);
}

// The first row's midterm typed, then Down: the row validated and written, and the next
// row in editing. The grade alternates, so every iteration writes.
void GradesWriteDown(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  rt::TestDriver& driver = program->driver;
  namespace grades = school::grades_window;
  GradesStarted();
  int grade = 50;
  for (auto _ : state) {
    const bool editing = driver.SelectRow(kGrades, grades::kList, 1) &&
                         driver.Click(kGrades, grades::kChange) && driver.WaitIdle();
    const auto window = driver.FindWindow(kGrades);
    grade = grade == 50 ? 51 : 50;
    if (!editing || !window || window->focus == grades::kList ||
        !driver.Type(kGrades, window->focus, std::to_string(grade)) || !driver.WaitIdle()) {
      state.SkipWithError("no grade typed");
      break;
    }
    if (!bench::Timed(
            state, [&driver] { return driver.Key(kGrades, rt::key::Down) && driver.WaitIdle(); }))
      break;
    driver.Key(kGrades, rt::key::Escape);
    driver.WaitIdle();
  }
  program->Close(kGrades);
}

// ---- the raw twins: the same reads and write on the driver's own connection

constexpr int kPageRows = 10;  // about what a list's page reads

struct RawSchool : bench::RawSchoolFiles {
  // The partial indexes' WHERE.
  std::string byMajor, byLastName, byClassNumber, byStudentClass, byClassStudent, byDepartment;

  bool Open() {
    if (!RawSchoolFiles::Open()) return false;
    byMajor = IndexCondition(db, school::Students(), "key_MajorKey");
    byLastName = IndexCondition(db, school::Students(), "key_KeyLastName");
    byClassNumber = IndexCondition(db, school::Classes(), "key_KeyClassNumber");
    byStudentClass = IndexCondition(db, school::Enrollment(), "key_StuSeq");
    byClassStudent = IndexCondition(db, school::Enrollment(), "key_SeqStu");
    byDepartment = IndexCondition(db, school::Teachers(), "key_KeyDepartment");
    return true;
  }

  // A page of students with their majors in an order, from a bound on.
  std::string StudentsPage(const std::string& order, const std::string& index,
                           const std::string& condition, const std::string& bound) const {
    return R"(SELECT s.id, s."LASTNAME", s."FIRSTNAME", s."NUMBER", s."GRADYEAR", s."Major", )"
           R"(m."DESCRIPTION", m."NUMBER" FROM )" +
           students + " AS s INDEXED BY " + index + " LEFT JOIN " + majors +
           R"( AS m INDEXED BY "key_KeyNumber" ON m."NUMBER" = s."Major" AND m."NUMBER" <> 0 )"
           "WHERE " +
           condition + bound + " ORDER BY " + order + " LIMIT " + std::to_string(kPageRows);
  }
  std::string ClassesPage(const std::string& bound) const {
    return R"(SELECT c.id, c."ClassNumber", c."ROOMNUMBER", c."SCHEDULEDTIME", c."CourseNumber", )"
           R"(c."TeacherNumber", t."LASTNAME", t."NUMBER", o."DESCRIPTION", o."NUMBER" FROM )" +
           classes + R"( AS c INDEXED BY "key_KeyClassNumber" LEFT JOIN )" + teachers +
           R"( AS t INDEXED BY "key_KeyTeacherNumber" ON t."NUMBER" = c."TeacherNumber" AND )"
           R"(t."NUMBER" <> 0 LEFT JOIN )" +
           courses +
           R"( AS o INDEXED BY "key_KeyNumber" ON o."NUMBER" = c."CourseNumber" AND )"
           R"(o."NUMBER" <> 0 WHERE )" +
           byClassNumber + bound + R"( ORDER BY c."ClassNumber", c.id LIMIT )" +
           std::to_string(kPageRows);
  }
};

// The first and the last value of an order (a list's thumb), then its first page.
RawIteration StudentsOpenRaw(RawSchool& raw) {
  const std::string index = R"("key_MajorKey")";
  const std::string order = R"(s."Major", s."LASTNAME", s."FIRSTNAME", s.id)";
  const std::string backward =
      R"(s."Major" DESC, s."LASTNAME" DESC, s."FIRSTNAME" DESC, s.id DESC)";
  auto first = std::make_shared<Statement>(raw.db, raw.StudentsPage(order, index, raw.byMajor, ""));
  auto last =
      std::make_shared<Statement>(raw.db, raw.StudentsPage(backward, index, raw.byMajor, ""));
  return {[first, last] { return first->Run() + last->Run() + first->Run(); }};
}

// Three locates, one a character: a page at or after "S", "SM", "SMI".
RawIteration StudentsLocateRaw(RawSchool& raw) {
  auto page = std::make_shared<Statement>(
      raw.db, raw.StudentsPage(R"(s."LASTNAME", s.id)", R"("key_KeyLastName")", raw.byLastName,
                               R"( AND s."LASTNAME" >= ?1)"));
  return {[page] {
    int rows = 0;
    for (std::size_t n = 1; n <= kStudentsLocated.size(); ++n)
      rows += page->Run({std::string(kStudentsLocated.substr(0, n))});
    return rows;
  }};
}

RawIteration ClassesOpenRaw(RawSchool& raw) {
  auto page = std::make_shared<Statement>(raw.db, raw.ClassesPage(""));
  auto last = std::make_shared<Statement>(
      raw.db, "SELECT \"ClassNumber\" FROM " + raw.classes +
                  " INDEXED BY \"key_KeyClassNumber\" WHERE " + raw.byClassNumber +
                  " ORDER BY \"ClassNumber\" DESC, id DESC LIMIT 1");
  return {[page, last] { return page->Run() + last->Run() + page->Run(); }};
}

RawIteration ClassesLocateRaw(RawSchool& raw) {
  auto page = std::make_shared<Statement>(raw.db, raw.ClassesPage(R"( AND c."ClassNumber" >= ?1)"));
  return {[page] {
    int rows = 0;
    for (std::size_t n = 1; n <= kClassLocated.size(); ++n)
      rows += page->Run({std::string(kClassLocated.substr(0, n))});
    return rows;
  }};
}

// The validation lookups and display reads of the form, then the write, given back after.
RawIteration EnrollmentInsertRaw(RawSchool& raw, const School& school) {
  const std::string student = std::to_string(school.student);
  const std::string klass = std::to_string(school.klass);
  auto students = std::make_shared<Statement>(
      raw.db, "SELECT * FROM " + raw.students +
                  R"( INDEXED BY "key_KeyStudentNumber" WHERE "NUMBER" <> 0 AND "NUMBER" = ?1)");
  auto classes = std::make_shared<Statement>(
      raw.db, "SELECT * FROM " + raw.classes +
                  R"( INDEXED BY "key_KeyClassNumber" WHERE "ClassNumber" <> 0 AND )"
                  R"("ClassNumber" = ?1)");
  auto course = std::make_shared<Statement>(
      raw.db, "SELECT * FROM " + raw.courses +
                  R"( INDEXED BY "key_KeyNumber" WHERE "NUMBER" <> 0 AND "NUMBER" = )"
                  R"((SELECT "CourseNumber" FROM )" +
                  raw.classes +
                  R"( INDEXED BY "key_KeyClassNumber" WHERE "ClassNumber" <> 0 AND )"
                  R"("ClassNumber" = ?1))");
  auto insert = std::make_shared<Statement>(
      raw.db, "INSERT INTO " + raw.enrollment +
                  R"((version, "StudentNumber", "ClassNumber", "MidtermExam", "FinalExam", )"
                  R"("TermPaper") VALUES(1, ?1, ?2, 90, 80, 70))");
  auto remove = std::make_shared<Statement>(
      raw.db, "DELETE FROM " + raw.enrollment + R"( INDEXED BY "key_StuSeq" WHERE )" +
                  raw.byStudentClass + R"( AND "StudentNumber" = ?1 AND "ClassNumber" = ?2)");
  auto begin = std::make_shared<Statement>(raw.db, "BEGIN IMMEDIATE");
  auto commit = std::make_shared<Statement>(raw.db, "COMMIT");
  return {[=] {
            const int read = students->Run({student}) + classes->Run({klass}) +
                             course->Run({klass}) + students->Run({student}) +
                             classes->Run({klass});
            const int wrote = begin->Run() + insert->Run({student, klass}) + commit->Run();
            return read < 0 || wrote < 0 ? -1 : read;
          },
          [=] {
            remove->Run({student, klass});
          }};
}

// The form's reads: the student with his photograph, his major, the enrollments' first
// page with their classes and courses, and the last one (the list's thumb).
RawIteration StudentFormOpenRaw(RawSchool& raw, const School& school) {
  const std::string student = std::to_string(school.photographed);
  auto record = std::make_shared<Statement>(
      raw.db, "SELECT * FROM " + raw.students +
                  R"( INDEXED BY "key_KeyStudentNumber" WHERE "NUMBER" <> 0 AND "NUMBER" = ?1)");
  // The form reads the major by the number the student's record holds.
  std::string majorNumber;
  {
    Statement lookup(raw.db, R"(SELECT "Major" FROM )" + raw.students +
                                 R"( INDEXED BY "key_KeyStudentNumber" WHERE "NUMBER" <> 0 AND )"
                                 R"("NUMBER" = ?1)");
    lookup.Run({student}, [&majorNumber](sqlite3_stmt* row) { majorNumber = bench::Text(row, 0); });
  }
  auto major = std::make_shared<Statement>(
      raw.db, "SELECT * FROM " + raw.majors +
                  R"( INDEXED BY "key_KeyNumber" WHERE "NUMBER" <> 0 AND "NUMBER" = ?1)");
  // The student's enrollments by the key's own condition, then joined.
  const auto page = [&raw](const std::string& direction) {
    return R"(SELECT e.id, e."ClassNumber", e."MidtermExam", e."FinalExam", e."TermPaper", )"
           R"(e."StudentNumber", c."ClassNumber", c."SCHEDULEDTIME", c."CourseNumber", )"
           R"(o."DESCRIPTION", o."NUMBER" FROM (SELECT * FROM )" +
           raw.enrollment + R"( INDEXED BY "key_StuSeq" WHERE )" + raw.byStudentClass +
           R"( AND "StudentNumber" = ?1 ORDER BY "StudentNumber" )" + direction +
           R"(, "ClassNumber" )" + direction + ", id " + direction + " LIMIT " +
           std::to_string(kPageRows) + R"() AS e LEFT JOIN )" + raw.classes +
           R"( AS c INDEXED BY "key_KeyClassNumber" ON c."ClassNumber" = e."ClassNumber" AND )"
           R"(c."ClassNumber" <> 0 LEFT JOIN )" +
           raw.courses +
           R"( AS o INDEXED BY "key_KeyNumber" ON o."NUMBER" = c."CourseNumber" AND )"
           R"(o."NUMBER" <> 0)";
  };
  auto first = std::make_shared<Statement>(raw.db, page("ASC"));
  auto last = std::make_shared<Statement>(raw.db, page("DESC"));
  return {[=] {
    return record->Run({student}) + major->Run({majorNumber}) + first->Run({student}) +
           last->Run({student}) + first->Run({student});
  }};
}

// The major, a page of its teachers, and the first and last page of its students.
RawIteration MajorStudentsPageRaw(RawSchool& raw) {
  auto major = std::make_shared<Statement>(
      raw.db, "SELECT * FROM " + raw.majors +
                  R"( INDEXED BY "key_KeyNumber" WHERE "NUMBER" <> 0 AND "NUMBER" = 1)");
  auto teachers = std::make_shared<Statement>(
      raw.db, "SELECT * FROM " + raw.teachers + R"( INDEXED BY "key_KeyDepartment" WHERE )" +
                  raw.byDepartment + R"( AND "Department" = 1 ORDER BY "Department", id LIMIT )" +
                  std::to_string(kPageRows));
  const auto page = [&raw](const std::string& direction) {
    return R"(SELECT id, "FIRSTNAME", "LASTNAME", "ADDRESS", "ADDRESS2", "CITY", "STATE", )"
           R"("ZIP", "TELEPHONE", "GRADYEAR", "NUMBER", "Major" FROM )" +
           raw.students + R"( INDEXED BY "key_MajorKey" WHERE )" + raw.byMajor +
           R"( AND "Major" = 1 ORDER BY "Major" )" + direction + R"(, "LASTNAME" )" + direction +
           R"(, "FIRSTNAME" )" + direction + ", id " + direction + " LIMIT " +
           std::to_string(kPageRows);
  };
  auto first = std::make_shared<Statement>(raw.db, page("ASC"));
  auto last = std::make_shared<Statement>(raw.db, page("DESC"));
  return {
      [=] { return major->Run() + teachers->Run() + first->Run() + last->Run() + first->Run(); }};
}

// ---- the grade entry window's raw twins

constexpr int kGradesPageRows = 13;  // the rows the grade list shows

// The enrollment index's condition on the enrollments aliased e.
std::string OnEnrollments(std::string condition) {
  for (const std::string column : {"\"ClassNumber\"", "\"StudentNumber\""}) {
    for (std::size_t at = condition.find(column); at != std::string::npos;
         at = condition.find(column, at + column.size() + 2))
      condition.insert(at, "e.");
  }
  return condition;
}

// The grade list's rows: enrollments by class and student with class, course and student,
// the enrollments of a class not stored left out; from a bound on, or one row by id.
std::string GradesRows(const RawSchool& raw, const std::string& where, int rows) {
  return R"(SELECT e.id, e."StudentNumber", e."ClassNumber", e."MidtermExam", e."FinalExam", )"
         R"(e."TermPaper", c."ClassNumber", c."SCHEDULEDTIME", c."CourseNumber", o."DESCRIPTION", )"
         R"(o."NUMBER", s."LASTNAME", s."FIRSTNAME", s."NUMBER" FROM )" +
         raw.enrollment + R"( AS e INDEXED BY "key_SeqStu" LEFT JOIN )" + raw.classes +
         R"( AS c INDEXED BY "key_KeyClassNumber" ON c."ClassNumber" = e."ClassNumber" AND )"
         R"(c."ClassNumber" <> 0 LEFT JOIN )" +
         raw.courses +
         R"( AS o INDEXED BY "key_KeyNumber" ON o."NUMBER" = c."CourseNumber" AND )"
         R"(o."NUMBER" <> 0 LEFT JOIN )" +
         raw.students +
         R"( AS s INDEXED BY "key_KeyStudentNumber" ON s."NUMBER" = e."StudentNumber" AND )"
         R"(s."NUMBER" <> 0 WHERE )" +
         OnEnrollments(raw.byClassStudent) + R"( AND c."ClassNumber" IS NOT NULL )" + where +
         R"( ORDER BY e."ClassNumber", e."StudentNumber", e.id LIMIT )" + std::to_string(rows);
}

// The first and last rows (the thumb's ends), then the first page.
RawIteration GradesOpenRaw(RawSchool& raw) {
  auto first = std::make_shared<Statement>(raw.db, GradesRows(raw, "", kGradesPageRows));
  auto last = std::make_shared<Statement>(
      raw.db, "SELECT \"ClassNumber\", \"StudentNumber\" FROM " + raw.enrollment +
                  " INDEXED BY \"key_SeqStu\" WHERE " + raw.byClassStudent +
                  " ORDER BY \"ClassNumber\" DESC, \"StudentNumber\" DESC, id DESC LIMIT 1");
  return {[first, last] { return first->Run() + last->Run() + first->Run(); }};
}

// The first page's last row read again, then the page after it.
RawIteration GradesPageRaw(RawSchool& raw) {
  auto anchor = std::make_shared<Statement>(raw.db, GradesRows(raw, "AND e.id = ?1", 1));
  auto page = std::make_shared<Statement>(
      raw.db, GradesRows(raw,
                         R"(AND (e."ClassNumber" > ?1 OR (e."ClassNumber" = ?1 AND )"
                         R"(e."StudentNumber" > ?2)))",
                         kGradesPageRows));
  // The first page's last row.
  std::vector<std::string> bound = {"0", "0", "0"};
  sqlite3_stmt* statement = nullptr;
  const std::string sql = GradesRows(raw, "", kGradesPageRows);
  if (sqlite3_prepare_v2(raw.db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int c = 0; c < 3; ++c)
        bound[static_cast<std::size_t>(c)] =
            reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
    }
  }
  sqlite3_finalize(statement);
  return {[anchor, page, bound] {
    return anchor->Run({bound[0]}) + page->Run({bound[2], bound[1]});
  }};
}

// A page at or after each prefix of the class number typed.
RawIteration GradesLocateRaw(RawSchool& raw) {
  auto page = std::make_shared<Statement>(
      raw.db, GradesRows(raw, R"(AND e."ClassNumber" >= ?1)", kGradesPageRows));
  return {[page] {
    int rows = 0;
    for (std::size_t n = 1; n <= kClassLocated.size(); ++n)
      rows += page->Run({std::string(kClassLocated.substr(0, n))});
    return rows;
  }};
}

// Down on an edited first row: the student and class validated, the record read again and
// changed in a transaction, the row read again, and the next row read to edit it.
RawIteration GradesWriteRaw(RawSchool& raw) {
  std::vector<std::string> first = {"0", "0", "0", "0"};  // id, student, class, next id
  sqlite3_stmt* statement = nullptr;
  const std::string sql = GradesRows(raw, "", 2);
  if (sqlite3_prepare_v2(raw.db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    for (int row = 0; sqlite3_step(statement) == SQLITE_ROW; ++row) {
      const auto text = [statement](int c) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
      };
      if (row == 0) {
        first = {text(0), text(1), text(2), "0"};
      } else {
        first[3] = text(0);
      }
    }
  }
  sqlite3_finalize(statement);
  auto student = std::make_shared<Statement>(
      raw.db, "SELECT * FROM " + raw.students +
                  R"( INDEXED BY "key_KeyStudentNumber" WHERE "NUMBER" <> 0 AND "NUMBER" = ?1)");
  auto klass = std::make_shared<Statement>(
      raw.db, "SELECT * FROM " + raw.classes +
                  R"( INDEXED BY "key_KeyClassNumber" WHERE "ClassNumber" <> 0 AND )"
                  R"("ClassNumber" = ?1)");
  auto record =
      std::make_shared<Statement>(raw.db, "SELECT * FROM " + raw.enrollment + " WHERE id = ?1");
  auto update = std::make_shared<Statement>(
      raw.db, "UPDATE " + raw.enrollment +
                  R"( SET "MidtermExam" = ?2, version = version + 1 WHERE id = ?1)");
  auto row = std::make_shared<Statement>(raw.db, GradesRows(raw, "AND e.id = ?1", 1));
  auto begin = std::make_shared<Statement>(raw.db, "BEGIN IMMEDIATE");
  auto commit = std::make_shared<Statement>(raw.db, "COMMIT");
  auto grade = std::make_shared<int>(50);
  return {[=] {
    *grade = *grade == 50 ? 51 : 50;
    const int read = student->Run({first[1]}) + klass->Run({first[2]});
    const int wrote = begin->Run() + record->Run({first[0]}) +
                      update->Run({first[0], std::to_string(*grade)}) + commit->Run();
    const int shown = row->Run({first[0]}) + row->Run({first[3]});
    return read < 0 || wrote < 0 || shown < 0 ? -1 : read + shown;
  }};
}

// ---- the students' browse: its tabs, its page moves, its thumb and its locators

constexpr char kBrowse[] = "Browse the Students File";
constexpr int kBrowseList = 1, kBrowseSheet = 5;
constexpr int kByMajor = 1, kByLastName = 2, kByGradYear = 3;
constexpr std::string_view kGradYearLocated = "2012";  // a year both schools have
constexpr int kPageDowns = 10;

// The rows a page of the browse holds, as its list shows them once open.
int browsePage = 0;

bool Toolbar(int button) {
  return program->driver.ToolbarButton(button) && program->driver.WaitIdle();
}

bool ChooseTab(int tab) {
  return program->driver.ChooseTab(kBrowse, kBrowseSheet, tab) && program->driver.WaitIdle();
}

bool PageDowns(int count) {
  for (int n = 0; n < count; ++n) {
    if (!program->driver.ToolbarButton(fw::kToolbarPageDown)) return false;
  }
  return program->driver.WaitIdle();
}

// An action on the browse open on a tab: `prepare` (untimed) sets the list where the
// action starts. The queue's rows are counted after each run: one page at any size.
struct BrowseAction {
  int tab;
  std::function<bool()> prepare;
  std::function<bool()> action;
};

void RunBrowse(benchmark::State& state, const School& school, const BrowseAction& browse) {
  InDirectory here(school.directory);
  if (!program->Start(school::BrowseStudents) || !ChooseTab(browse.tab)) {
    state.SkipWithError("the browse did not open");
    return;
  }
  int64_t rows = 0;
  for (auto _ : state) {
    if (browse.prepare && !browse.prepare()) {
      state.SkipWithError("the list could not be prepared");
      break;
    }
    program->Pause();
    if (!bench::Timed(state, browse.action)) break;
    rows = program->driver.FindControl(kBrowse, kBrowseList)->list->entries;
  }
  state.counters["queue_rows"] = static_cast<double>(rows);
  program->Close(kBrowse);
}

void BrowseOpen(benchmark::State& state, const School& school) {
  InDirectory here(school.directory);
  for (auto _ : state) {
    if (!bench::Timed(state, [] { return program->Start(school::BrowseStudents); })) break;
    program->Close(kBrowse);
  }
}

// The other tab, then this one from its first record.
BrowseAction TabChosen(int tab) {
  return {kByMajor, [tab] { return ChooseTab(tab == kByMajor ? kByLastName : kByMajor); },
          [tab] { return ChooseTab(tab); }};
}
BrowseAction PageDownTen(int tab) {
  return {tab, [] { return Toolbar(fw::kToolbarTop); }, [] { return PageDowns(kPageDowns); }};
}
BrowseAction PageUp(int tab) {
  return {tab, [] { return Toolbar(fw::kToolbarTop) && PageDowns(kPageDowns); },
          [] { return Toolbar(fw::kToolbarPageUp); }};
}
BrowseAction LastPage(int tab) {
  return {tab, [] { return Toolbar(fw::kToolbarTop); }, [] { return Toolbar(fw::kToolbarBottom); }};
}
BrowseAction FirstPage(int tab) {
  return {tab, [] { return Toolbar(fw::kToolbarBottom); }, [] { return Toolbar(fw::kToolbarTop); }};
}
BrowseAction ThumbAtHalf(int tab) {
  return {tab, [] { return Toolbar(fw::kToolbarTop); },
          [] {
            return program->driver.ScrollList(kBrowse, kBrowseList, rt::ListScrollAction::Thumb,
                                              50) &&
                   program->driver.WaitIdle();
          }};
}
BrowseAction Located(int tab, std::string_view typed) {
  return {tab, [] { return Toolbar(fw::kToolbarTop); },
          [typed] { return program->Type(kBrowse, typed); }};
}

// The raw twin of an order: the view's fields, its joins and its order, a page at a time.
struct RawBrowseOrder {
  const char* index;
  const char* forward;    // ORDER BY
  const char* backward;   // ORDER BY, reversed
  const char* after;      // the rows after the bound key (?1 ...)
  const char* before;     // the rows before it
  std::vector<int> keys;  // the select list's columns holding the key, id last
  const char* located;    // at or after a value (?1)
  // With a descending first component, after and before stay within the bound's first
  // value and these read on past it (?1 the first value): each part seeks in the index.
  const char* afterRest = "";
  const char* beforeRest = "";
};

const RawBrowseOrder kRawByMajor = {
    R"("key_MajorKey")",
    R"(s."Major", s."LASTNAME", s."FIRSTNAME", s.id)",
    R"(s."Major" DESC, s."LASTNAME" DESC, s."FIRSTNAME" DESC, s.id DESC)",
    R"((s."Major", s."LASTNAME", s."FIRSTNAME", s.id) > (?1, ?2, ?3, ?4))",
    R"((s."Major", s."LASTNAME", s."FIRSTNAME", s.id) < (?1, ?2, ?3, ?4))",
    {11, 1, 2, 0},
    R"(s."Major" >= ?1)"};
const RawBrowseOrder kRawByLastName = {R"("key_KeyLastName")",
                                       R"(s."LASTNAME", s.id)",
                                       R"(s."LASTNAME" DESC, s.id DESC)",
                                       R"((s."LASTNAME", s.id) > (?1, ?2))",
                                       R"((s."LASTNAME", s.id) < (?1, ?2))",
                                       {1, 0},
                                       R"(s."LASTNAME" >= ?1)"};
const RawBrowseOrder kRawByGradYear = {
    R"("key_KeyGradYear")",
    R"(s."GRADYEAR" DESC, s."LASTNAME", s."FIRSTNAME", s.id)",
    R"(s."GRADYEAR", s."LASTNAME" DESC, s."FIRSTNAME" DESC, s.id DESC)",
    R"(s."GRADYEAR" = ?1 AND (s."LASTNAME", s."FIRSTNAME", s.id) > (?2, ?3, ?4))",
    R"(s."GRADYEAR" = ?1 AND (s."LASTNAME", s."FIRSTNAME", s.id) < (?2, ?3, ?4))",
    {3, 1, 2, 0},
    R"(s."GRADYEAR" <= ?1)",
    R"(s."GRADYEAR" < ?1)",
    R"(s."GRADYEAR" > ?1)"};

const RawBrowseOrder& RawOrderOf(int tab) {
  return tab == kByMajor ? kRawByMajor : tab == kByLastName ? kRawByLastName : kRawByGradYear;
}

// The statements of one order's pages over the browse's view.
class RawBrowse {
 public:
  RawBrowse(RawSchool& raw, const RawBrowseOrder& order) : order_(order) {
    const auto page = [&raw, &order](const char* condition, const char* sort) {
      const std::string quoted = order.index;
      std::string where =
          IndexCondition(raw.db, school::Students(), quoted.substr(1, quoted.size() - 2));
      if (*condition) where += std::string(" AND ") + condition;
      return std::make_shared<Statement>(
          raw.db,
          R"(SELECT s.id, s."LASTNAME", s."FIRSTNAME", s."GRADYEAR", s."ADDRESS", s."ADDRESS2", )"
          R"(s."CITY", s."STATE", s."ZIP", s."TELEPHONE", s."NUMBER", s."Major", )"
          R"(m."DESCRIPTION", m."NUMBER" FROM )" +
              raw.students + " AS s INDEXED BY " + order.index + " LEFT JOIN " + raw.majors +
              R"( AS m INDEXED BY "key_KeyNumber" ON m."NUMBER" = s."Major" AND )"
              R"(m."NUMBER" <> 0 WHERE )" +
              where + " ORDER BY " + sort + " LIMIT " + std::to_string(browsePage));
    };
    first_ = page("", order.forward);
    last_ = page("", order.backward);
    after_ = page(order.after, order.forward);
    before_ = page(order.before, order.backward);
    located_ = page(order.located, order.forward);
    if (*order.afterRest) afterRest_ = page(order.afterRest, order.forward);
    if (*order.beforeRest) beforeRest_ = page(order.beforeRest, order.backward);
  }

  int First() { return Keep(*first_, {}); }
  int Last() { return Keep(*last_, {}); }
  int Next() { return Move(*after_, afterRest_.get()); }
  int Prior() { return Move(*before_, beforeRest_.get()); }
  int At(const std::string& value) { return Keep(*located_, {value}); }

 private:
  // A page on from the bound: within its first value, then past it.
  int Move(Statement& within, Statement* past) {
    const std::vector<std::string> bound = bound_;
    const int rows = Keep(within, bound);
    if (!past || rows < 0 || rows >= browsePage || bound.empty()) return rows;
    const int more = Keep(*past, {bound.front()});
    return more < 0 ? more : rows + more;
  }

  // Runs a page and keeps its last row's key as the bound of the next.
  int Keep(Statement& statement, const std::vector<std::string>& values) {
    const int rows = statement.Run(values, [this](sqlite3_stmt* row) {
      row_.resize(static_cast<std::size_t>(sqlite3_column_count(row)));
      for (std::size_t c = 0; c < row_.size(); ++c)
        row_[c] = bench::Text(row, static_cast<int>(c));
    });
    if (!row_.empty()) {
      bound_.clear();
      for (const int key : order_.keys)
        bound_.push_back(row_[static_cast<std::size_t>(key)]);
    }
    return rows;
  }

  const RawBrowseOrder& order_;
  std::shared_ptr<Statement> first_, last_, after_, before_, located_, afterRest_, beforeRest_;
  std::vector<std::string> row_;
  std::vector<std::string> bound_;
};

// Raw twins: the page reads each action makes.
RawIteration RawBrowseRun(RawSchool& raw, int tab, std::function<int(RawBrowse&)> timed,
                          std::function<void(RawBrowse&)> prepare = {}) {
  auto browse = std::make_shared<RawBrowse>(raw, RawOrderOf(tab));
  if (prepare) prepare(*browse);
  return {[browse, timed] { return timed(*browse); },
          [browse, prepare] {
            if (prepare) prepare(*browse);
          }};
}

// ---- the schools and the run

// A student and a class the school does not have together.
bool FindNewEnrollment(School& school) {
  InDirectory here(school.directory);
  School* target = &school;
  program->Start([target] {
    rt::FileInstance& file = rt::ThreadFile(school::Enrollment());
    auto& record = file.BufferAs<school::EnrollmentRecord>();
    if (!file.Open()) return;
    target->student = target->students / 2;
    for (int32_t klass = 1; target->klass == 0; ++klass) {
      record.StudentNumber = target->student;
      record.ClassNumber = klass;
      if (!file.Get(file.Key("ENR:StuSeq"))) target->klass = klass;
    }
    rt::FileInstance& students = rt::ThreadFile(school::Students());
    auto& student = students.BufferAs<school::StudentRecord>();
    if (!students.Open()) return;
    for (int32_t number = target->student; target->photographed == 0; ++number) {
      student.Number = number;
      if (!students.Get(students.Key("STU:KeyStudentNumber"))) break;
      if (!students.Blob().empty()) target->photographed = number;
    }
  });
  return school.klass != 0 && school.photographed != 0;
}

// The rows a page of the students' browse holds: its raw twins read as many.
bool MeasureBrowsePage(const School& school) {
  InDirectory here(school.directory);
  if (!program->Start(school::BrowseStudents)) return false;
  const auto list = program->driver.FindControl(kBrowse, kBrowseList);
  browsePage = list && list->list ? list->list->geometry.items : 0;
  program->Close(kBrowse);
  return browsePage > 0;
}

bool Generate(const School& school) {
  school::SchoolSize size = school::SchoolSize::ForStudents(school.students);
  if (school.majors != 0) size.majors = school.majors;
  return bench::EnsureSchool(school.directory, size, kSeed);
}

using WindowsBody = std::function<void(benchmark::State&, const School&)>;

struct Kind {
  std::string name;
  WindowsBody windows;
  std::function<RawIteration(RawSchool&, const School&)> raw;
};

const Kind kFormKinds[] = {
    {"StudentsOpen", StudentsOpen, [](RawSchool& r, const School&) { return StudentsOpenRaw(r); }},
    {"StudentsLocateSmi", StudentsLocate,
     [](RawSchool& r, const School&) { return StudentsLocateRaw(r); }},
    {"ClassesOpen", ClassesOpen, [](RawSchool& r, const School&) { return ClassesOpenRaw(r); }},
    {"ClassesLocate", ClassesLocate,
     [](RawSchool& r, const School&) { return ClassesLocateRaw(r); }},
    {"EnrollmentInsert", EnrollmentInsert,
     [](RawSchool& r, const School& school) { return EnrollmentInsertRaw(r, school); }},
    {"StudentFormOpen", StudentFormOpen,
     [](RawSchool& r, const School& school) { return StudentFormOpenRaw(r, school); }},
    {"GradesOpen", GradesOpen, [](RawSchool& r, const School&) { return GradesOpenRaw(r); }},
    {"GradesPage", GradesPage, [](RawSchool& r, const School&) { return GradesPageRaw(r); }},
    {"GradesLocate", GradesLocate, [](RawSchool& r, const School&) { return GradesLocateRaw(r); }},
    {"GradesWriteDown", GradesWriteDown,
     [](RawSchool& r, const School&) { return GradesWriteRaw(r); }},
};

// The students' browse on each tab: the tab chosen, ten pages down, a page up, the last and
// the first page, the thumb at the middle; locating typed text on two tabs.
std::vector<Kind> BrowseKinds() {
  std::vector<Kind> kinds = {
      {"BrowseStudentsOpen", BrowseOpen,
       [](RawSchool& r, const School&) {
         return RawBrowseRun(r, kByMajor, [](RawBrowse& b) { return b.First(); });
       }},
  };
  const struct {
    const char* name;
    int tab;
    const char* middle;  // a value half way along the order, for the raw thumb
  } tabs[] = {{"ByMajor", kByMajor, "20"},
              {"ByLastName", kByLastName, "M"},
              {"ByGradYear", kByGradYear, "2010"}};
  for (const auto& tab : tabs) {
    const int t = tab.tab;
    const std::string middle = tab.middle;
    const auto add = [&kinds, &tab](const std::string& what, BrowseAction action,
                                    std::function<int(RawBrowse&)> raw,
                                    std::function<void(RawBrowse&)> prepare = {}) {
      kinds.push_back({std::string("BrowseStudents") + tab.name + what,
                       [action](benchmark::State& state, const School& school) {
                         RunBrowse(state, school, action);
                       },
                       [t = tab.tab, raw, prepare](RawSchool& r, const School&) {
                         return RawBrowseRun(r, t, raw, prepare);
                       }});
    };
    add("Tab", TabChosen(t), [](RawBrowse& b) { return b.First(); });
    add(
        "PageDown10", PageDownTen(t),
        [](RawBrowse& b) {
          int rows = 0;
          for (int n = 0; n < kPageDowns; ++n)
            rows += b.Next();
          return rows;
        },
        [](RawBrowse& b) { b.First(); });
    add(
        "PageUp", PageUp(t), [](RawBrowse& b) { return b.Prior(); },
        [](RawBrowse& b) {
          b.First();
          for (int n = 0; n < kPageDowns; ++n)
            b.Next();
        });
    add("LastPage", LastPage(t), [](RawBrowse& b) { return b.Last(); });
    add("FirstPage", FirstPage(t), [](RawBrowse& b) { return b.First(); });
    add("Thumb50", ThumbAtHalf(t), [middle](RawBrowse& b) { return b.At(middle); });
  }
  const auto typed = [](std::string_view text) {
    return [text](RawBrowse& b) {
      int rows = 0;
      for (std::size_t n = 1; n <= text.size(); ++n)
        rows += b.At(std::string(text.substr(0, n)));
      return rows;
    };
  };
  kinds.push_back({"BrowseStudentsByLastNameLocateSmi",
                   [](benchmark::State& state, const School& school) {
                     RunBrowse(state, school, Located(kByLastName, kStudentsLocated));
                   },
                   [typed](RawSchool& r, const School&) {
                     return RawBrowseRun(r, kByLastName, typed(kStudentsLocated));
                   }});
  kinds.push_back({"BrowseStudentsByGradYearLocateYear",
                   [](benchmark::State& state, const School& school) {
                     RunBrowse(state, school, Located(kByGradYear, kGradYearLocated));
                   },
                   [typed](RawSchool& r, const School&) {
                     return RawBrowseRun(r, kByGradYear, typed(kGradYearLocated));
                   }});
  return kinds;
}

const Kind kMajorKind = {"MajorStudentsPage", MajorStudentsPage,
                         [](RawSchool& r, const School&) { return MajorStudentsPageRaw(r); }};

void Register(const Kind& kind, const School& small, const School& large, const char* target,
              const bench::Registrar& benchmarks) {
  const auto add = [&benchmarks](const std::string& name, const School& school, const char* label,
                                 bench::Body body) {
    benchmarks.Add(name, label, std::move(body))->Arg(school.students);
  };
  const std::string name = std::string("BM_") + kind.name;
  const auto windows = [&kind](const School& school) {
    return [&kind, &school](benchmark::State& state) { kind.windows(state, school); };
  };
  add(name + "_Baseline", small, "", windows(small));
  add(name, large, target, windows(large));
  for (const School* school : {&small, &large}) {
    add(name + "OverRaw", *school, "reported", windows(*school));
    add(name + "OverRaw_Baseline", *school, "", [&kind, school](benchmark::State& state) {
      bench::RunRaw<RawSchool>(state, school->directory, kEndTimeout,
                               [&kind, school](RawSchool& raw) { return kind.raw(raw, *school); });
    });
  }
}

// The data directory of a school, named by its size.
std::string DataName(const School& school) {
  return "rudazaro-windows-" + std::to_string(school.students) +
         (school.majors != 0 ? "-majors-" + std::to_string(school.majors) : "");
}

int Run(const bench::Options& options) {
  School small;
  small.students = options.smoke ? 60 : 1'000;
  School large;
  large.students = options.smoke ? 120 : 100'000;
  School oneMajorSmall;
  oneMajorSmall.students = 10;
  oneMajorSmall.majors = 1;
  School oneMajorLarge;
  oneMajorLarge.students = options.smoke ? 120 : 10'000;
  oneMajorLarge.majors = 1;
  std::vector<std::unique_ptr<bench::DataDirectory>> data;
  for (School* school : {&small, &large, &oneMajorSmall, &oneMajorLarge}) {
    data.push_back(std::make_unique<bench::DataDirectory>(options, DataName(*school)));
    if (!data.back()->Ready()) return 1;
    school->directory = data.back()->Path();
    if (!Generate(*school)) return 1;
  }
  Program running;
  program = &running;
  static const std::vector<Kind> browseKinds = BrowseKinds();
  int result = 1;
  if (FindNewEnrollment(small) && FindNewEnrollment(large) && MeasureBrowsePage(small)) {
    const bench::Registrar benchmarks(options, benchmark::kMicrosecond);
    for (const Kind& kind : kFormKinds)
      Register(kind, small, large, "100k within 2x of 1k", benchmarks);
    for (const Kind& kind : browseKinds)
      Register(kind, small, large, "100k within 2x of 1k", benchmarks);
    Register(kMajorKind, oneMajorSmall, oneMajorLarge, "10 000 within 2x of 10", benchmarks);
    result = bench::RunBenchmarks();
  }
  program = nullptr;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv, Run);
}
