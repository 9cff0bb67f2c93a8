// Declarations, properties, instances, memos, blobs, save/restore, auto-numbers and the
// query plans of every statement on the fixture's keys.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/collation.h"
#include "runtime/files/file.h"
#include "runtime/files/numbering.h"
#include "runtime/files/schema.h"
#include "school/dictionary/files.h"
#include "tests/runtime/files/temp_dir.h"

namespace school {
namespace {

class DeclarationsTest : public TempDirTest {};

TEST(DataFilePath, AddsTheDefaultExtensionOnlyWithoutADot) {
  EXPECT_EQ(rt::DataFilePath("COURSES"), "COURSES.WXM");
  EXPECT_EQ(rt::DataFilePath("majors.wxm"), "majors.wxm");
  EXPECT_EQ(rt::DataFilePath("Enrollment.wxm"), "Enrollment.wxm");
  EXPECT_EQ(rt::DataFilePath("data.dir/STUDENTS"), "data.dir/STUDENTS.WXM");
}

TEST(Declaration, MistakesAreRefusedWhenMade) {
  const std::vector<rt::FileSpec> bad = {
      {.label = "A", .prefix = "MAJ", .name = "a", .attributes = rt::FileCreate},  // no THREAD
      {.label = "A",
       .prefix = "MAJ",
       .name = "a",
       .keys = {{"MAJ:K", {{"MAJ:NOSUCH"}}, 0}},
       .attributes = rt::FileThread},
      {.label = "A",
       .prefix = "MAJ",
       .name = "a",
       .keys = {{"MAJ:K", {{"MAJ:NUMBER"}}, 0}, {"MAJ:k", {{"MAJ:NUMBER"}}, 0}},
       .attributes = rt::FileThread},
      {.label = "A",
       .prefix = "MAJ",
       .name = "a",
       .keys = {{"MAJ:K1", {{"MAJ:NUMBER"}}, rt::KeyPrimary},
                {"MAJ:K2", {{"MAJ:DESCRIPTION"}}, rt::KeyPrimary}},
       .attributes = rt::FileThread},
      {.label = "A",
       .prefix = "MAJ",
       .name = "a",
       .keys = {{"MAJ:K", {}, 0}},
       .attributes = rt::FileThread},
  };
  for (const rt::FileSpec& spec : bad) {
    EXPECT_THROW(
        rt::FileDeclaration(spec, [] { return std::unique_ptr<rt::Record>(new MajorRecord()); }),
        rt::DeclarationError);
  }
  struct RealRecord : rt::Record {
    rt::Real Value{this, "R:VALUE"};
  };
  EXPECT_THROW(rt::FileDeclaration::Of<RealRecord>(
                   {.label = "R", .prefix = "R", .name = "r", .attributes = rt::FileThread}),
               rt::DeclarationError);
}

TEST_F(DeclarationsTest, PropertiesOfEveryFixtureKey) {
  struct KeyCase {
    const rt::FileDeclaration& (*file)();
    const char* key;
    int index;
    bool primary;
    std::vector<std::pair<const char*, bool>> components;  // label, ascending
  };
  const KeyCase cases[] = {
      {Dept, "DEP:KeyNumber", 1, true, {{"DEP:NUMBER", true}}},
      {Dept, "DEP:KeyDescription", 2, false, {{"DEP:DESCRIPTION", true}}},
      {Majors, "MAJ:KeyNumber", 1, true, {{"MAJ:NUMBER", true}}},
      {Majors, "MAJ:KeyDescription", 2, false, {{"MAJ:DESCRIPTION", true}}},
      {Courses, "COU:KeyNumber", 1, true, {{"COU:NUMBER", true}}},
      {Courses, "COU:KeyDescription", 2, false, {{"COU:DESCRIPTION", true}}},
      {Enrollment,
       "ENR:StuSeq",
       1,
       false,
       {{"ENR:StudentNumber", true}, {"ENR:ClassNumber", true}}},
      {Enrollment,
       "ENR:SeqStu",
       2,
       false,
       {{"ENR:ClassNumber", true}, {"ENR:StudentNumber", true}}},
      {Classes, "CLA:KeyClassNumber", 1, true, {{"CLA:ClassNumber", true}}},
      {Classes,
       "CLA:KeyCourseNumber",
       2,
       false,
       {{"CLA:CourseNumber", true}, {"CLA:ClassNumber", true}}},
      {Classes, "CLA:KeyTeacherNumber", 3, false, {{"CLA:TeacherNumber", true}}},
      {Teachers, "TEA:KeyTeacherNumber", 1, true, {{"TEA:NUMBER", true}}},
      {Teachers, "TEA:KeyLastName", 2, false, {{"TEA:LASTNAME", true}}},
      {Teachers, "TEA:KeyDepartment", 3, false, {{"TEA:Department", true}}},
      {Students, "STU:KeyStudentNumber", 1, true, {{"STU:NUMBER", true}}},
      {Students,
       "STU:MajorKey",
       2,
       false,
       {{"STU:Major", true}, {"STU:LASTNAME", true}, {"STU:FIRSTNAME", true}}},
      {Students, "STU:KeyLastName", 3, false, {{"STU:LASTNAME", true}}},
      {Students,
       "STU:KeyGradYear",
       4,
       false,
       {{"STU:GRADYEAR", false}, {"STU:LASTNAME", true}, {"STU:FIRSTNAME", true}}},
      {Students, "STU:DynoKey", 5, false, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    rt::FileInstance& file = rt::ThreadFile(c.file());
    rt::KeyInstance& key = file.Key(c.index);
    EXPECT_EQ(key.Label(), c.key);
    EXPECT_EQ(key.IsPrimary(), c.primary);
    ASSERT_EQ(key.ComponentCount(), static_cast<int>(c.components.size()));
    for (int n = 1; n <= key.ComponentCount(); ++n) {
      EXPECT_EQ(key.ComponentLabel(n), c.components[n - 1].first);
      EXPECT_EQ(key.ComponentAscending(n), c.components[n - 1].second);
      EXPECT_TRUE(key.ComponentField(n) == file.Field(c.components[n - 1].first));
      EXPECT_EQ(key.ComponentIgnoresCase(n), key.ComponentField(n).Type().kind == rt::Kind::String);
    }
  }
  EXPECT_EQ(rt::ThreadFile(Students()).KeyCount(), 5);
  EXPECT_EQ(rt::ThreadFile(Students()).Name(), "STUDENTS");
  EXPECT_EQ(rt::ThreadFile(Students()).Prefix(), "STU");
  EXPECT_FALSE(rt::ThreadFile(Enrollment()).Key(1).IsPrimary());
  EXPECT_TRUE(std::filesystem::is_empty(dir_));  // instances touch no disk
}

TEST_F(DeclarationsTest, DictionaryFieldNumbersPutMemoOrBlobFirst) {
  rt::FileInstance& courses = rt::ThreadFile(Courses());
  EXPECT_EQ(courses.FieldCount(), 3);
  EXPECT_EQ(courses.Field(1).Type(), rt::TextType(rt::Kind::String, 1000));
  EXPECT_TRUE(courses.Field(2) == courses.Field("COU:NUMBER"));
  EXPECT_TRUE(courses.Field(1) == courses.Field("cou:completedescription"));
  rt::FileInstance& students = rt::ThreadFile(Students());
  EXPECT_EQ(students.Field(1).Type().kind, rt::Kind::Blob);
  EXPECT_TRUE(students.Field(12) == students.Field("STU:GRADYEAR"));
}

TEST_F(DeclarationsTest, AliasSharesTheFileWithSeparateCurrentRecords) {
  rt::FileInstance& majors = rt::ThreadFile(Majors());
  rt::FileInstance& dept = rt::ThreadFile(Dept());
  ASSERT_TRUE(majors.Open());
  ASSERT_TRUE(dept.Open());
  EXPECT_EQ(majors.Attached(), dept.Attached());
  auto& maj = majors.BufferAs<MajorRecord>();
  for (int n = 1; n <= 2; ++n) {
    maj.Number = n;
    maj.Description = "Major " + std::to_string(n);
    ASSERT_TRUE(majors.Add());
  }
  ASSERT_TRUE(dept.Set(dept.Key("DEP:KeyNumber")));
  ASSERT_TRUE(dept.Next());
  EXPECT_EQ(dept.BufferAs<DeptRecord>().Number, 1);
  EXPECT_EQ(maj.Number, 2);
  EXPECT_EQ(majors.Position(), "0000000000000002");
  EXPECT_EQ(dept.Position(), "0000000000000001");
}

TEST_F(DeclarationsTest, MemoCutWithoutSplittingACharacterAndBlobSizes) {
  rt::FileInstance& courses = rt::ThreadFile(Courses());
  ASSERT_TRUE(courses.Open());
  auto& record = courses.BufferAs<CourseRecord>();
  record.Number = 1;
  courses.Memo().Assign(rt::Cell::OfText(std::string(999, 'a') + "é and more"));
  ASSERT_TRUE(courses.Add());
  courses.Clear();
  EXPECT_EQ(courses.Memo().Text(), std::string(1000, ' '));
  record.Number = 1;
  ASSERT_TRUE(courses.Get(courses.Key("COU:KeyNumber")));
  EXPECT_EQ(courses.Memo().Text(), std::string(999, 'a') + " ");

  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open());
  auto& stu = students.BufferAs<StudentRecord>();
  const std::size_t sizes[] = {0, 1, 3 * 1024 * 1024 + 7};
  for (const std::size_t size : sizes) {
    stu.Number = static_cast<int32_t>(size + 1);
    students.Blob().assign(size, '\0');
    if (size > 0) students.Blob()[size - 1] = 'z';
    ASSERT_TRUE(students.Add());
    const std::string position = students.Position();
    students.Clear();
    ASSERT_TRUE(students.Reget(position));
    EXPECT_EQ(students.Blob().size(), size);
    if (size > 0) {
      EXPECT_EQ(students.Blob().back(), 'z');
    }
  }
}

TEST_F(DeclarationsTest, SaveAndRestoreState) {
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open());
  auto& stu = students.BufferAs<StudentRecord>();
  for (int n = 1; n <= 3; ++n) {
    stu.Number = n;
    students.Blob() = "photo" + std::to_string(n);
    ASSERT_TRUE(students.Add());
  }
  ASSERT_TRUE(students.Set(students.Key("STU:KeyStudentNumber")));
  ASSERT_TRUE(students.Next());
  const rt::FileState saved = students.SaveState();
  ASSERT_TRUE(students.Next());
  students.Clear();
  students.RestoreState(saved);
  EXPECT_EQ(stu.Number, 1);
  EXPECT_EQ(students.Blob(), "photo1");
  EXPECT_EQ(students.Position(), "0000000000000001");
  ASSERT_TRUE(students.Next());
  EXPECT_EQ(stu.Number, 2);
}

TEST_F(DeclarationsTest, ReservedNumbersAreDistinctAndReleased) {
  rt::FileInstance& courses = rt::ThreadFile(Courses());
  ASSERT_TRUE(courses.Open());
  rt::KeyInstance& number = courses.Key("COU:KeyNumber");
  auto& record = courses.BufferAs<CourseRecord>();
  record.Number = 41;
  ASSERT_TRUE(courses.Add());
  const int32_t first = rt::ReserveNumber(courses, number);
  EXPECT_EQ(first, 42);
  int32_t other = 0;
  std::thread([&] {
    rt::FileInstance& mine = rt::ThreadFile(Courses());
    ASSERT_TRUE(mine.Open());
    other = rt::ReserveNumber(mine, mine.Key("COU:KeyNumber"));
  }).join();
  EXPECT_EQ(other, 43);
  EXPECT_EQ(rt::ReserveNumber(courses, number), 43);  // the ended thread's number is back
  rt::ReleaseNumber(courses, number, 43);
  record.Number = first;
  ASSERT_TRUE(courses.Add());
  EXPECT_EQ(rt::ReserveNumber(courses, number), 43);
  EXPECT_EQ(rt::ReserveNumber(courses, courses.Key("COU:KeyDescription")), 0);
  EXPECT_EQ(rt::ErrorCode(), rt::FunctionNotSupported);
  record.Number = std::numeric_limits<int32_t>::max();
  ASSERT_TRUE(courses.Add());
  EXPECT_EQ(rt::ReserveNumber(courses, number), 0);
  EXPECT_EQ(rt::ErrorText(), "Creates duplicate key: COU:KeyNumber");
}

// Every statement on a key uses the key's index and never sorts.
TEST_F(DeclarationsTest, QueryPlansUseTheKeysIndexWithoutSorting) {
  for (const rt::FileDeclaration* file :
       {&Majors(), &Courses(), &Enrollment(), &Classes(), &Teachers(), &Students()}) {
    rt::FileInstance& instance = rt::ThreadFile(*file);
    ASSERT_TRUE(instance.Open());
    sqlite3* db = rt::ThreadConnection()->Handle();
    const std::string schema = instance.Attached()->SchemaName();
    for (int k = 1; k <= file->KeyCount(); ++k) {
      if (file->Key(k).IsDynamic()) continue;
      const std::string index = "key_" + file->Key(k).BareLabel();
      for (const rt::StatementId& id : file->Schema().KeyStatements(k)) {
        const std::string sql = file->Schema().Sql(id, schema);
        SCOPED_TRACE(sql);
        sqlite3_stmt* plan = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        std::string details;
        while (sqlite3_step(plan) == SQLITE_ROW) {
          details += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
          details += "\n";
        }
        sqlite3_finalize(plan);
        EXPECT_NE(details.find(index), std::string::npos) << details;
        EXPECT_EQ(details.find("TEMP B-TREE"), std::string::npos) << details;
        if (id.kind == rt::StatementKind::Get || id.kind == rt::StatementKind::After ||
            id.kind == rt::StatementKind::Probe) {
          EXPECT_EQ(details.find("SCAN"), std::string::npos) << details;
        }
      }
    }
  }
}

}  // namespace
}  // namespace school
