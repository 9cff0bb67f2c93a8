// Field validation of the school tables: lookups in the related files and grade ranges,
// with their messages, levels and the looked-up file left as it was.
#include <barrier>
#include <chrono>

#include "runtime/data/error.h"
#include "tests/school/school_fixture.h"

namespace school::test {
namespace {

class ValidationTest : public SchoolTest {};

// Major 1, course 1, teacher 5, class 10 and students 100 and 200.
void AddSmallSchool() {
  // ASSERT_EQ inside a void helper returns only from this helper, so a failed step leaves the
  // caller with a partial school. The order matters: the teacher's department is looked up in
  // Majors, and the class's course and teacher are looked up in Courses and Teachers, so each must
  // exist before it is referred to.
  ASSERT_EQ(AddMajor("History"), fw::LevelContinue);
  ASSERT_EQ(AddCourse("Statistics"), fw::LevelContinue);
  ASSERT_EQ(AddTeacher(5, "Teacher", 1), fw::LevelContinue);
  ASSERT_EQ(AddClass(10, 1, 5), fw::LevelContinue);
  ASSERT_EQ(AddStudent(100, "Student", "One", 1), fw::LevelContinue);
  ASSERT_EQ(AddStudent(200, "Student", "Two", 1), fw::LevelContinue);
}

// One field case: the table to check, a setter that writes one value into that table's record
// buffer, and the message parts expected when the value is rejected.
struct Rule {
  const char* name;
  // A function rather than the pointer itself, so the table is fetched each time a rule runs, not
  // once when the static list is first built.
  fw::FileManager* (*table)();
  int field;  // the dictionary number
  // A captureless lambda converts to this plain function pointer.
  void (*set)();
  // When invalid: the message's field and %Message; valid when null.
  const char* label;
  const char* word;
  // Chooses the range wording and the "Range Error" title instead of the lookup wording and "Field
  // contents error".
  bool range = false;
};

// Each accessor reads its TableRef only when it is called, which lets Rule hold a plain function
// pointer.
fw::FileManager* Enrollments() {
  return EnrollmentTableRef;
}
fw::FileManager* Classes() {
  return ClassesTableRef;
}
fw::FileManager* Teachers() {
  return TeachersTableRef;
}
fw::FileManager* Students() {
  return StudentsTableRef;
}
fw::FileManager* Dept() {
  return DeptTableRef;
}
fw::FileManager* Majors() {
  return MajorsTableRef;
}
fw::FileManager* Courses() {
  return CoursesTableRef;
}

EnrollmentRecord& Enr() {
  return EnrollmentTableRef->Rec();
}

// The list is built once, on first call. The tests pair the nth level with the nth rule, so the
// order must stay fixed. The bounds show here: midterm 100 and final 0 pass, while 101 and -1
// fail, so 0..100 is inclusive. Major 0 fails like any number that is not a major.
const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      {"unknown student", &Enrollments, 1, [] { Enr().StudentNumber = 999; }, "ENR:StudentNumber",
       "Students"},
      {"known student", &Enrollments, 1, [] { Enr().StudentNumber = 100; }, nullptr, nullptr},
      {"unknown class", &Enrollments, 2, [] { Enr().ClassNumber = 11; }, "ENR:ClassNumber",
       "Classes"},
      {"known class", &Enrollments, 2, [] { Enr().ClassNumber = 10; }, nullptr, nullptr},
      {"midterm 100", &Enrollments, 3, [] { Enr().MidtermExam = 100; }, nullptr, nullptr},
      {"midterm 101", &Enrollments, 3, [] { Enr().MidtermExam = 101; }, "ENR:MidtermExam",
       "0 .. 100", true},
      {"final 0", &Enrollments, 4, [] { Enr().FinalExam = 0; }, nullptr, nullptr},
      {"final -1", &Enrollments, 4, [] { Enr().FinalExam = -1; }, "ENR:FinalExam", "0 .. 100",
       true},
      {"term paper -32768", &Enrollments, 5, [] { Enr().TermPaper = -32768; }, "ENR:TermPaper",
       "0 .. 100", true},
      {"term paper 101", &Enrollments, 5, [] { Enr().TermPaper = 101; }, "ENR:TermPaper",
       "0 .. 100", true},
      {"unknown course", &Classes, 2, [] { ClassesTableRef->Rec().CourseNumber = 2; },
       "CLA:CourseNumber", "Courses"},
      {"known course", &Classes, 2, [] { ClassesTableRef->Rec().CourseNumber = 1; }, nullptr,
       nullptr},
      {"unknown teacher", &Classes, 3, [] { ClassesTableRef->Rec().TeacherNumber = 6; },
       "CLA:TeacherNumber", "Teachers"},
      {"known teacher", &Classes, 3, [] { ClassesTableRef->Rec().TeacherNumber = 5; }, nullptr,
       nullptr},
      {"unknown department", &Teachers, 9, [] { TeachersTableRef->Rec().Department = 4; },
       "TEA:Department", "Majors"},
      {"known department", &Teachers, 9, [] { TeachersTableRef->Rec().Department = 1; }, nullptr,
       nullptr},
      {"major 0", &Students, 11, [] { StudentsTableRef->Rec().Major = 0; }, "STU:Major", "Majors"},
      {"unknown major", &Students, 11, [] { StudentsTableRef->Rec().Major = 2; }, "STU:Major",
       "Majors"},
      {"known major", &Students, 11, [] { StudentsTableRef->Rec().Major = 1; }, nullptr, nullptr},
      // Fields without rules, an alias's fields included.
      {"student's grad year", &Students, 12, [] { StudentsTableRef->Rec().GradYear = -5; }, nullptr,
       nullptr},
      {"department number", &Dept, 1, [] { DeptTableRef->Rec().Number = 999; }, nullptr, nullptr},
      {"department name", &Dept, 2, [] { DeptTableRef->Rec().Description = ""; }, nullptr, nullptr},
      {"major number", &Majors, 1, [] { MajorsTableRef->Rec().Number = 0; }, nullptr, nullptr},
      {"course memo", &Courses, 1,
       [] { CoursesTableRef->FILE->Memo().Assign(rt::Cell::OfText("")); }, nullptr, nullptr},
  };
  return rules;
}

TEST_F(ValidationTest, EveryRuleAnswersItsLevelQuietlyAndWithItsMessage) {
  for (const Rule& rule : Rules()) {
    if (rule.label == nullptr) continue;
    // For "midterm 101" this gives "The value of ENR:MidtermExam must be in range 0 .. 100."; for
    // "unknown student" it gives "... must be found in the Students file."
    const std::string text = rule.range ? std::string("The value of ") + rule.label +
                                              " must be in range " + rule.word + "."
                                        : std::string("The value of ") + rule.label +
                                              " must be found in the " + rule.word + " file.";
    // One answer is queued for each invalid rule, in rule order, before the thread starts.
    driver.AnswerButton(rt::DisplayRequest::kOk,
                        rule.range ? "Range Error" : "Field contents error", text);
  }
  struct Levels {
    fw::Level quiet;
    fw::Level reported;
  };
  std::vector<Levels> levels;
  OnThread([&levels] {
    AddSmallSchool();
    for (const Rule& rule : Rules()) {
      fw::FileManager& table = *rule.table();
      // Clearing first leaves the rule's own field as the only value set, so a value from the
      // previous rule cannot carry over.
      table.FILE->Clear();
      rule.set();
      // TestField is called before CheckField on the same buffer, so both levels judge the same
      // value.
      const fw::Level quiet = table.TestField(rule.field);
      levels.push_back({quiet, table.CheckField(rule.field)});
    }
  });
  // Checked before indexing, so an assertion that stopped the thread loop early cannot lead to
  // reading past the vector's end.
  ASSERT_EQ(levels.size(), Rules().size());
  for (std::size_t n = 0; n < levels.size(); ++n) {
    const Rule& rule = Rules()[n];
    SCOPED_TRACE(rule.name);
    const fw::Level expected = rule.label != nullptr ? fw::LevelNotify : fw::LevelContinue;
    EXPECT_EQ(levels[n].quiet, expected);
    EXPECT_EQ(levels[n].reported, expected);
  }
}

// A failing rule's insert writes nothing; the first invalid field is the one reported.
TEST_F(ValidationTest, AnInvalidRecordIsNotAdded) {
  driver.AnswerButton(rt::DisplayRequest::kOk, "Field contents error",
                      "The value of ENR:ClassNumber must be found in the Classes file.");
  // Starts at -1 so that a thread stopping before the count is taken fails the check against 0.
  int64_t records = -1;
  OnThread([&records] {
    AddSmallSchool();
    // Student 100 exists and class 11 does not, so the class message is the one expected.
    EXPECT_EQ(AddEnrollment(100, 11, 120), fw::LevelNotify);
    // Puts the file in use on this thread before Records is read, since the failed add may have
    // left it unopened.
    ASSERT_EQ(EnrollmentTableRef->EnsureInUse(fw::UseUntilThreadEnds), fw::LevelContinue);
    records = EnrollmentTableRef->FILE->Records();
  });
  EXPECT_EQ(records, 0);
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(ValidationTest, ALookupLeavesTheLookedUpFileAsItWas) {
  // Only the lookup of 999 fails, because student 200 exists; so one answer is enough.
  driver.AnswerButton(rt::DisplayRequest::kOk, "Field contents error");
  OnThread([] {
    AddSmallSchool();
    rt::FileInstance& students = *StudentsTableRef->FILE;
    ASSERT_TRUE(students.Set(students.Key("STU:KeyStudentNumber")));
    ASSERT_TRUE(students.Next());                 // student 100, the read goes on from here
    StudentsTableRef->Rec().LastName = "Edited";  // not written
    // The snapshot holds the unwritten "Edited" name and the current record id, and both must
    // survive each lookup.
    const rt::FileState before = students.SaveState();
    for (const int32_t student : {200, 999}) {
      Enr().StudentNumber = student;
      EnrollmentTableRef->CheckField(1);
      const rt::FileState after = students.SaveState();
      EXPECT_EQ(after.fields, before.fields) << student;
      EXPECT_EQ(after.currentId, before.currentId) << student;
    }
    // Reaching 200 next shows that the sequential read continued from 100 and was not moved by the
    // lookup of 200.
    ASSERT_TRUE(students.Next());
    EXPECT_EQ(StudentsTableRef->Rec().Number, 200);
  });
}

// Each thread's messages name its own field, however the two threads' validations
// interleave.
TEST_F(ValidationTest, TwoThreadsValidatingAtOnceEachReportTheirOwnField) {
  // Each thread fails every round: 999 is not a student and 9 is not a major. So 2 * kRounds
  // answers are needed.
  constexpr int kRounds = 20;
  for (int n = 0; n < 2 * kRounds; ++n)
    driver.AnswerButton(rt::DisplayRequest::kOk, "Field contents error");
  // The school is added once, before either validating thread exists.
  OnThread(AddSmallSchool);
  // Both threads wait here, so that their loops start together and their validations overlap.
  std::barrier start(2);
  driver.Run([&start] {
    // Each thread sets up its own dictionary before touching the table refs and tears it down at
    // the end.
    SetUpDictionary();
    start.arrive_and_wait();
    for (int n = 0; n < kRounds; ++n) {
      Enr().StudentNumber = 999;
      EnrollmentTableRef->CheckField(1);
    }
    TearDownDictionary();
  });
  driver.Run([&start] {
    SetUpDictionary();
    start.arrive_and_wait();
    for (int n = 0; n < kRounds; ++n) {
      TeachersTableRef->Rec().Department = 9;
      TeachersTableRef->CheckField(9);
    }
    TearDownDictionary();
  });
  ASSERT_TRUE(driver.WaitEnd(std::chrono::seconds(60)));
  int students = 0;
  int majors = 0;
  // Counting each field's message, and requiring exactly kRounds of each, shows that no thread's
  // message named the other thread's field.
  for (const std::string& message : Messages()) {
    students +=
        message.ends_with("The value of ENR:StudentNumber must be found in the Students file.");
    majors += message.ends_with("The value of TEA:Department must be found in the Majors file.");
  }
  EXPECT_EQ(students, kRounds);
  EXPECT_EQ(majors, kRounds);
}

}  // namespace
}  // namespace school::test
