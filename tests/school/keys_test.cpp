// The dictionary's files and keys on real data files: names, optional keys, uniqueness,
// descending and case-insensitive orders, and the two declarations over one file.
#include <sqlite3.h>

#include <filesystem>
#include <set>

#include "runtime/data/error.h"
#include "runtime/files/collation.h"
#include "tests/school/school_fixture.h"

namespace school::test {
namespace {

namespace fs = std::filesystem;

class KeysTest : public SchoolTest {};

// Opens the file read-only and counts the rows of rz_records directly through SQLite, bypassing
// the driver, so the result shows what is on disk; the runtime's collations are registered on this
// connection before the query.
int64_t RawCount(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  // Stays -1 when the statement cannot be prepared or stepped, so a failed read is told apart from
  // an empty file's 0.
  int64_t count = -1;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  rt::RegisterCollations(db);
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM rz_records", -1, &statement, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    count = sqlite3_column_int64(statement, 0);
  }
  // Finalize and close run on every path, including a failed open or prepare.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}

// Seven managers but six names are expected, because Dept and Majors share majors.wxm; the names
// keep their own case.
TEST_F(KeysTest, EveryFileIsCreatedUnderItsPhysicalNameOnFirstUse) {
  OnThread([] {
    for (fw::FileManager* table : std::vector<fw::FileManager*>{
             DeptTableRef, MajorsTableRef, CoursesTableRef, EnrollmentTableRef, ClassesTableRef,
             TeachersTableRef, StudentsTableRef}) {
      EXPECT_EQ(table->Open(), fw::LevelContinue) << table->FILENAMEVALUE;
      table->Close();
    }
  });
  std::set<std::string> names;
  // Only .wxm and .WXM entries are counted, so any other file in the directory is ignored.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().extension() == ".wxm" || entry.path().extension() == ".WXM")
      names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"majors.wxm", "Enrollment.wxm", "COURSES.WXM",
                                          "CLASSES.WXM", "TEACHERS.WXM", "STUDENTS.WXM"}));
}

// Records whose components in an OPT key are all zero or blank are stored but are in no
// such key; a key without OPT keeps them.
TEST_F(KeysTest, OptionalKeysLeaveOutRecordsWhoseComponentsAreAllEmpty) {
  struct KeyCount {
    const char* key;
    const rt::FileDeclaration& (*file)();
    int64_t inKey;
  };
  // Traced from the adds below: of the three students only number 7 has a non-zero number, so
  // KeyStudentNumber holds 1, while KeyLastName holds all 3 and so keeps empty records; of the two
  // teachers, KeyLastName holds both, one of them with a blank name.
  const std::vector<KeyCount> cases = {
      {"STU:KeyStudentNumber", &Students, 1}, {"STU:MajorKey", &Students, 2},
      {"STU:KeyLastName", &Students, 3},      {"STU:KeyGradYear", &Students, 2},
      {"ENR:StuSeq", &Enrollment, 1},         {"ENR:SeqStu", &Enrollment, 1},
      {"TEA:KeyTeacherNumber", &Teachers, 1}, {"TEA:KeyDepartment", &Teachers, 1},
      {"TEA:KeyLastName", &Teachers, 2},      {"CLA:KeyClassNumber", &Classes, 1},
      {"CLA:KeyTeacherNumber", &Classes, 2},
  };
  OnThread([&cases] {
    // Written through the driver: the key rules are the file's, whatever validation says.
    const auto add = [](fw::FileManager* table, auto fill) {
      ASSERT_EQ(table->EnsureInUse(fw::UseUntilThreadEnds), fw::LevelContinue);
      // Clearing first means no field carries over from the previous add; the second student gets
      // Major 0, not 3.
      table->FILE->Clear();
      fill();
      ASSERT_TRUE(table->FILE->Add()) << rt::ErrorText();
    };
    StudentRecord& student = StudentsTableRef->Rec();
    add(StudentsTableRef,
        [&] { student.Number = 0, student.LastName = "Zero", student.Major = 3; });
    add(StudentsTableRef, [&] { student.Number = 7, student.LastName = "Seven"; });
    add(StudentsTableRef, [] {});
    EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
    add(EnrollmentTableRef, [] {});
    add(EnrollmentTableRef, [] {});  // a second all-zero record is no duplicate
    add(EnrollmentTableRef, [&] { enrollment.StudentNumber = 7; });
    TeacherRecord& teacher = TeachersTableRef->Rec();
    add(TeachersTableRef, [&] { teacher.Number = 0, teacher.LastName = "Nobody"; });
    add(TeachersTableRef, [&] { teacher.Number = 4, teacher.Department = 2; });
    ClassRecord& klass = ClassesTableRef->Rec();
    add(ClassesTableRef, [] {});
    add(ClassesTableRef, [&] { klass.ClassNumber = 9; });

    // ThreadFile gives this thread's instance of each declaration, and Records with a key counts
    // only the entries in that key.
    for (const KeyCount& c : cases) {
      rt::FileInstance& file = rt::ThreadFile(c.file());
      EXPECT_EQ(file.Records(file.Key(c.key)), c.inKey) << c.key;
    }
    // All three enrollments are stored even though each enrollment key holds just one of them.
    EXPECT_EQ(EnrollmentTableRef->FILE->Records(), 3);
    // Number 0 is not found through the key although such students are stored.
    student.Number = 0;
    EXPECT_FALSE(StudentsTableRef->FILE->Get(StudentsTableRef->FILE->Key("STU:KeyStudentNumber")));
    EXPECT_EQ(rt::ErrorCode(), rt::RecordNotFound);
  });
}

TEST_F(KeysTest, UniqueKeysRefuseDuplicatesAndWriteNothing) {
  struct Duplicate {
    const char* name;
    fw::Level (*second)();
    const char* key;  // the key the message names; null: allowed
    const char* path;
    int64_t records;  // in the file afterwards
  };
  // Courses have no key refusing a second title, so that add succeeds and leaves 2 records; every
  // other case must be refused and leave the single original.
  const std::vector<Duplicate> cases = {
      {"an enrollment of the same student in the same class", [] { return AddEnrollment(100, 10); },
       "ENR:StuSeq", "Enrollment.wxm", 1},
      {"a major whose name differs only in case", [] { return AddMajor("HISTORY"); },
       "MAJ:KeyDescription", "majors.wxm", 1},
      {"a student with a number taken", [] { return AddStudent(100, "Other", "Name", 1); },
       "STU:KeyStudentNumber", "STUDENTS.WXM", 1},
      {"a teacher with a number taken", [] { return AddTeacher(5, "Other", 1); },
       "TEA:KeyTeacherNumber", "TEACHERS.WXM", 1},
      {"a class with a number taken", [] { return AddClass(10, 1, 5); }, "CLA:KeyClassNumber",
       "CLASSES.WXM", 1},
      {"a course with the same title", [] { return AddCourse("Statistics"); }, nullptr,
       "COURSES.WXM", 2},
  };
  for (const Duplicate& c : cases) {
    // One OK answer is queued per refused case, naming its key, which gives the five messages
    // counted at the end.
    if (c.key != nullptr) {
      driver.AnswerButton(
          rt::DisplayRequest::kOk, "Duplicate Key Error",
          std::string("Adding this record creates a duplicate entry for the key: ") + c.key);
    }
  }
  std::vector<fw::Level> levels;
  OnThread([&] {
    // These base records give each duplicate below something to collide with; the majors case
    // differs only in case, so MAJ:KeyDescription must compare without case.
    ASSERT_EQ(AddMajor("History"), fw::LevelContinue);
    ASSERT_EQ(AddCourse("Statistics"), fw::LevelContinue);
    ASSERT_EQ(AddTeacher(5, "Teacher", 1), fw::LevelContinue);
    ASSERT_EQ(AddClass(10, 1, 5), fw::LevelContinue);
    ASSERT_EQ(AddStudent(100, "Student", "One", 1), fw::LevelContinue);
    ASSERT_EQ(AddEnrollment(100, 10), fw::LevelContinue);
    // The levels are collected on the worker thread in case order and checked after it ends.
    for (const Duplicate& c : cases)
      levels.push_back(c.second());
  });
  // Guards against an ASSERT inside the thread having returned before every case ran.
  ASSERT_EQ(levels.size(), cases.size());
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(cases[n].name);
    // A refused duplicate ends at LevelUser, and an allowed one at LevelContinue.
    EXPECT_EQ(levels[n], cases[n].key != nullptr ? fw::LevelUser : fw::LevelContinue);
    EXPECT_EQ(RawCount(cases[n].path), cases[n].records);
  }
  EXPECT_EQ(Messages().size(), 5u);
}

TEST_F(KeysTest, StudentOrdersListTheLatestYearFirstAndNamesRegardlessOfCase) {
  std::vector<std::string> byYear;
  std::vector<std::string> byName;
  std::vector<std::string> byMajor;
  OnThread([&] {
    ASSERT_EQ(AddMajor("History"), fw::LevelContinue);
    ASSERT_EQ(AddMajor("Physics"), fw::LevelContinue);
    ASSERT_EQ(AddStudent(1, "carter", "Ann", 1, 2009), fw::LevelContinue);
    ASSERT_EQ(AddStudent(2, "Baker", "zoe", 2, 2010), fw::LevelContinue);
    ASSERT_EQ(AddStudent(3, "ADAMS", "Eve", 1, 2009), fw::LevelContinue);
    ASSERT_EQ(AddStudent(4, "baker", "Al", 1, 2010), fw::LevelContinue);
    // Each call walks the key and returns the named field of every record in key order.
    byYear = InKeyOrder(*StudentsTableRef, "STU:KeyGradYear", "STU:NUMBER");
    byName = InKeyOrder(*StudentsTableRef, "STU:KeyLastName", "STU:LASTNAME");
    byMajor = InKeyOrder(*StudentsTableRef, "STU:MajorKey", "STU:NUMBER");
  });
  // Both 2010 students, 4 and 2, come before the 2009 students, 3 and 1, so the year component
  // descends.
  EXPECT_EQ(byYear, (std::vector<std::string>{"4", "2", "3", "1"}));
  EXPECT_EQ(byName[0], "ADAMS");
  EXPECT_EQ(byName[3], "carter");
  // Major 1's students 3, 4 and 1 come before student 2, the only one in major 2.
  EXPECT_EQ(byMajor, (std::vector<std::string>{"3", "4", "1", "2"}));
}

TEST_F(KeysTest, MajorsAndDeptOverOneFileKeepSeparateCurrentRecords) {
  OnThread([] {
    ASSERT_EQ(AddMajor("History"), fw::LevelContinue);
    ASSERT_EQ(AddMajor("Physics"), fw::LevelContinue);
    ASSERT_EQ(AddMajor("Music"), fw::LevelContinue);
    // Dept is a second declaration over majors.wxm and needs its own use on this thread.
    ASSERT_EQ(DeptTableRef->EnsureInUse(fw::UseUntilThreadEnds), fw::LevelContinue);
    rt::FileInstance& majors = *MajorsTableRef->FILE;
    rt::FileInstance& dept = *DeptTableRef->FILE;
    // Set on MAJ:KeyNumber followed by Next reads the lowest number, History.
    ASSERT_TRUE(majors.Set(majors.Key("MAJ:KeyNumber")));
    ASSERT_TRUE(majors.Next());
    // Number 3 is Music, the third major added.
    DeptTableRef->Rec().Number = 3;
    ASSERT_EQ(DeptTableRef->FetchQuietly(dept.Key("DEP:KeyNumber")), fw::LevelContinue);
    // The description comes back padded with blanks to 20 characters.
    EXPECT_EQ(DeptTableRef->Rec().Description.Text(), "Music               ");
    // The Dept fetch left the Majors buffer at the record it read.
    EXPECT_EQ(MajorsTableRef->Rec().Description.Text(), "History             ");
    ASSERT_TRUE(majors.Next());  // the majors' read goes on from its own place
    EXPECT_EQ(MajorsTableRef->Rec().Number, 2);
    // Each declaration holds its own position in the shared file.
    EXPECT_NE(majors.Position(), dept.Position());
  });
}

}  // namespace
}  // namespace school::test
