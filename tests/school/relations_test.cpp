// Referential integrity across the school files: number changes cascade to every child,
// deletes of referenced records are refused, all in one transaction, and the Dept alias
// acts on nothing.
#include <sqlite3.h>

#include "runtime/data/error.h"
#include "runtime/files/collation.h"
#include "tests/school/school_fixture.h"

namespace school::test {
namespace {

class RelationsTest : public SchoolTest {};

// Majors 1 and 2; courses 1 and 2; teachers 5 (department 1) and 6 (department 2); classes 10
// and 11 (course 1, teacher 5) and 20 (course 2, teacher 6); students 100 (major 1) in
// classes 10 and 11 and 200 (major 2) in classes 11 and 20.
void AddSchool() {
  ASSERT_EQ(AddMajor("History"), fw::LevelContinue);
  ASSERT_EQ(AddMajor("Physics"), fw::LevelContinue);
  ASSERT_EQ(AddCourse("Statistics"), fw::LevelContinue);
  ASSERT_EQ(AddCourse("Optics"), fw::LevelContinue);
  ASSERT_EQ(AddTeacher(5, "Five", 1), fw::LevelContinue);
  ASSERT_EQ(AddTeacher(6, "Six", 2), fw::LevelContinue);
  ASSERT_EQ(AddClass(10, 1, 5), fw::LevelContinue);
  ASSERT_EQ(AddClass(11, 1, 5), fw::LevelContinue);
  ASSERT_EQ(AddClass(20, 2, 6), fw::LevelContinue);
  ASSERT_EQ(AddStudent(100, "Student", "One", 1), fw::LevelContinue);
  ASSERT_EQ(AddStudent(200, "Student", "Two", 2), fw::LevelContinue);
  ASSERT_EQ(AddEnrollment(100, 10), fw::LevelContinue);
  ASSERT_EQ(AddEnrollment(100, 11), fw::LevelContinue);
  ASSERT_EQ(AddEnrollment(200, 11), fw::LevelContinue);
  ASSERT_EQ(AddEnrollment(200, 20), fw::LevelContinue);
}

// Reads the record whose key's single number is given; false when there is none.
bool Fetch(fw::FileManager& table, std::string_view key, int32_t number) {
  rt::KeyInstance& instance = table.FILE->Key(key);
  instance.ComponentField(1).Assign(rt::Cell::OfInteger(number));
  return table.FetchQuietly(instance) == fw::LevelContinue;
}

// The stored link numbers of a file, as "a/b" per record in row order.
std::vector<std::string> Links(const std::string& path, const std::string& columns) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  rt::RegisterCollations(db);
  sqlite3_stmt* statement = nullptr;
  std::vector<std::string> rows;
  const std::string sql = "SELECT " + columns + " FROM rz_records ORDER BY id";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c)
        row += (c > 0 ? "/" : "") + std::to_string(sqlite3_column_int64(statement, c));
      rows.push_back(row);
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

using Rows = std::vector<std::string>;

// Every stored link of the school, file by file.
Rows Stored() {
  Rows rows;
  const auto add = [&rows](const char* tag, const std::string& path, const std::string& columns) {
    for (const std::string& row : Links(path, columns))
      rows.push_back(tag + row);
  };
  add("M ", "majors.wxm", "NUMBER");
  add("T ", "TEACHERS.WXM", "NUMBER, Department");
  add("C ", "CLASSES.WXM", "ClassNumber, CourseNumber, TeacherNumber");
  add("S ", "STUDENTS.WXM", "NUMBER, Major");
  add("E ", "Enrollment.wxm", "StudentNumber, ClassNumber");
  return rows;
}

const Rows kSchool = {"M 1",      "M 2",      "T 5/1",   "T 6/2",   "C 10/1/5",
                      "C 11/1/5", "C 20/2/6", "S 100/1", "S 200/2", "E 100/10",
                      "E 100/11", "E 200/11", "E 200/20"};

// Changes the number of the record found through the key by its relations object.
fw::Level Renumber(const rt::FileDeclaration& file, std::string_view key, int32_t from,
                   int32_t to) {
  fw::RelationManager& relations = *fw::FindRelationManager(file);
  fw::FileManager& table = *relations.ME;
  if (!Fetch(table, key, from)) return fw::LevelFatal;
  table.FILE->Key(key).ComponentField(1).Assign(rt::Cell::OfInteger(to));
  return relations.Update();
}

fw::Level Remove(const rt::FileDeclaration& file, std::string_view key, int32_t number) {
  fw::RelationManager& relations = *fw::FindRelationManager(file);
  if (!Fetch(*relations.ME, key, number)) return fw::LevelFatal;
  return relations.Delete(false);
}

// One change after the other on one school, each checked against every stored link.
TEST_F(RelationsTest, ANewNumberCascadesToEveryChildAndNothingElse) {
  struct Change {
    const rt::FileDeclaration& (*file)();
    const char* key;
    int32_t from;
    int32_t to;
    Rows expected;
  };
  const std::vector<Change> changes = {
      {&school::Students,
       "STU:KeyStudentNumber",
       100,
       101,
       {"M 1", "M 2", "T 5/1", "T 6/2", "C 10/1/5", "C 11/1/5", "C 20/2/6", "S 101/1", "S 200/2",
        "E 101/10", "E 101/11", "E 200/11", "E 200/20"}},
      {&school::Classes,
       "CLA:KeyClassNumber",
       11,
       12,
       {"M 1", "M 2", "T 5/1", "T 6/2", "C 10/1/5", "C 12/1/5", "C 20/2/6", "S 101/1", "S 200/2",
        "E 101/10", "E 101/12", "E 200/12", "E 200/20"}},
      {&school::Courses,
       "COU:KeyNumber",
       1,
       3,
       {"M 1", "M 2", "T 5/1", "T 6/2", "C 10/3/5", "C 12/3/5", "C 20/2/6", "S 101/1", "S 200/2",
        "E 101/10", "E 101/12", "E 200/12", "E 200/20"}},
      {&school::Teachers,
       "TEA:KeyTeacherNumber",
       5,
       7,
       {"M 1", "M 2", "T 7/1", "T 6/2", "C 10/3/7", "C 12/3/7", "C 20/2/6", "S 101/1", "S 200/2",
        "E 101/10", "E 101/12", "E 200/12", "E 200/20"}},
      {&school::Majors,
       "MAJ:KeyNumber",
       1,
       4,
       {"M 4", "M 2", "T 7/4", "T 6/2", "C 10/3/7", "C 12/3/7", "C 20/2/6", "S 101/4", "S 200/2",
        "E 101/10", "E 101/12", "E 200/12", "E 200/20"}},
  };
  std::vector<fw::Level> levels;
  std::vector<Rows> stored;
  OnThread([&] {
    AddSchool();
    for (const Change& change : changes) {
      levels.push_back(Renumber(change.file(), change.key, change.from, change.to));
      stored.push_back(Stored());
    }
  });
  ASSERT_EQ(stored.size(), changes.size());
  for (std::size_t n = 0; n < changes.size(); ++n) {
    SCOPED_TRACE(changes[n].key);
    EXPECT_EQ(levels[n], fw::LevelContinue);
    EXPECT_EQ(stored[n], changes[n].expected);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(RelationsTest, ARecordStillReferencedIsNotDeleted) {
  struct Refused {
    const rt::FileDeclaration& (*file)();
    const char* key;
    int32_t number;
    const char* childFile;
  };
  const std::vector<Refused> cases = {
      {&school::Majors, "MAJ:KeyNumber", 1, "STUDENTS"},
      {&school::Courses, "COU:KeyNumber", 1, "CLASSES"},
      {&school::Teachers, "TEA:KeyTeacherNumber", 5, "CLASSES"},
      {&school::Classes, "CLA:KeyClassNumber", 11, "Enrollment.wxm"},
      {&school::Students, "STU:KeyStudentNumber", 200, "Enrollment.wxm"},
  };
  for (const Refused& c : cases) {
    driver.AnswerButton(rt::DisplayRequest::kOk, "Referential Integrity Delete Error",
                        std::string("This record is referenced from the file ") + c.childFile +
                            ". This record cannot be deleted while these references exist.");
  }
  std::vector<fw::Level> levels;
  Rows after;
  OnThread([&] {
    AddSchool();
    for (const Refused& c : cases)
      levels.push_back(Remove(c.file(), c.key, c.number));
    after = Stored();
  });
  EXPECT_EQ(after, kSchool);
  for (std::size_t n = 0; n < cases.size(); ++n)
    EXPECT_NE(levels[n], fw::LevelContinue) << cases[n].key;
  EXPECT_EQ(Messages().size(), cases.size());
}

TEST_F(RelationsTest, ARecordNoLongerReferencedIsDeleted) {
  Rows after;
  OnThread([&] {
    AddSchool();
    for (const int32_t student : {100, 200}) {
      EnrollmentTableRef->Rec().StudentNumber = student;
      for (const int32_t klass : {10, 11, 20}) {
        EnrollmentTableRef->Rec().ClassNumber = klass;
        if (EnrollmentTableRef->FetchQuietly(EnrollmentTableRef->FILE->Key("ENR:StuSeq")) == 0) {
          ASSERT_EQ(EnrollmentRelationsRef->Delete(false), fw::LevelContinue);
        }
      }
    }
    EXPECT_EQ(Remove(school::Students(), "STU:KeyStudentNumber", 200), fw::LevelContinue);
    EXPECT_EQ(Remove(school::Classes(), "CLA:KeyClassNumber", 20), fw::LevelContinue);
    after = Stored();
  });
  EXPECT_EQ(after, (Rows{"M 1", "M 2", "T 5/1", "T 6/2", "C 10/1/5", "C 11/1/5", "S 100/1"}));
  EXPECT_TRUE(Messages().empty());
}

// The second enrollment's new key is taken: the first one's change and the student's are
// undone with it.
TEST_F(RelationsTest, AFailureHalfWayLeavesEveryFileAsItWas) {
  driver.AnswerButton(rt::DisplayRequest::kOk);
  Rows before;
  Rows after;
  fw::Level level = fw::LevelContinue;
  OnThread([&] {
    AddSchool();
    // An enrollment of a student 101 that does not exist, written past the validation.
    rt::FileInstance& enrollment = *EnrollmentTableRef->FILE;
    enrollment.Clear();
    EnrollmentTableRef->Rec().StudentNumber = 101;
    EnrollmentTableRef->Rec().ClassNumber = 11;
    ASSERT_TRUE(enrollment.Add());
    before = Stored();
    level = Renumber(school::Students(), "STU:KeyStudentNumber", 100, 101);
    after = Stored();
  });
  EXPECT_NE(level, fw::LevelContinue);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Messages().size(), 1u);
}

// Dept records the teachers' link for reading only: no change or delete through it
// reaches a teacher, nor is refused because of one.
TEST_F(RelationsTest, TheDeptAliasActsOnNoTeacher) {
  Rows after;
  OnThread([&] {
    AddSchool();
    EXPECT_EQ(Renumber(school::Dept(), "DEP:KeyNumber", 1, 8), fw::LevelContinue);
    EXPECT_EQ(Remove(school::Dept(), "DEP:KeyNumber", 2), fw::LevelContinue);
    after = Stored();
  });
  EXPECT_EQ(after, (Rows{"M 8", "T 5/1", "T 6/2", "C 10/1/5", "C 11/1/5", "C 20/2/6", "S 100/1",
                         "S 200/2", "E 100/10", "E 100/11", "E 200/11", "E 200/20"}));
  EXPECT_TRUE(Messages().empty());
}

// A major stored with number 0 is in no key; neither are the teachers of department 0,
// so they neither restrict its deletion nor follow its new number.
TEST_F(RelationsTest, CascadesAndRestrictionsSkipWhatAnOptionalKeyLeavesOut) {
  Rows renumbered;
  Rows deleted;
  OnThread([&] {
    ASSERT_EQ(MajorsTableRef->EnsureInUse(fw::UseUntilThreadEnds), fw::LevelContinue);
    ASSERT_EQ(TeachersTableRef->EnsureInUse(fw::UseUntilThreadEnds), fw::LevelContinue);
    MajorsTableRef->FILE->Clear();
    MajorsTableRef->Rec().Description = "Undeclared";
    ASSERT_TRUE(MajorsTableRef->FILE->Add());
    TeachersTableRef->FILE->Clear();
    TeachersTableRef->Rec().Number = 5;
    ASSERT_TRUE(TeachersTableRef->FILE->Add());
    rt::FileInstance& majors = *MajorsTableRef->FILE;
    MajorsTableRef->Rec().Description = "Undeclared";
    ASSERT_TRUE(majors.Get(majors.Key("MAJ:KeyDescription")));
    MajorsTableRef->Rec().Number = 3;
    ASSERT_EQ(MajorsRelationsRef->Update(), fw::LevelContinue);
    renumbered = Stored();
    MajorsTableRef->Rec().Number = 0;
    ASSERT_EQ(MajorsRelationsRef->Update(), fw::LevelContinue);
    ASSERT_EQ(MajorsRelationsRef->Delete(false), fw::LevelContinue);
    deleted = Stored();
  });
  EXPECT_EQ(renumbered, (Rows{"M 3", "T 5/0"}));
  EXPECT_EQ(deleted, (Rows{"T 5/0"}));
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace school::test
