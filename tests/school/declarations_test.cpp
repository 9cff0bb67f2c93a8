// The school's declared keys as the file driver reports them, and the query plans of
// every statement the driver runs on them.
#include <gtest/gtest.h>

#include <filesystem>

#include "school/dictionary/files.h"
#include "tests/runtime/files/key_checks.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/school/school_views.h"

namespace school::test {
namespace {

using rt::test::KeyCase;

class DeclarationsTest : public rt::test::TempDirTest {};

// Checks each declared key's name, number, flag and components with their direction; in
// STU:KeyGradYear the false on STU:GRADYEAR marks it descending, as the views' "-STU:GRADYEAR"
// order uses it. STU:DynoKey declares no components.
TEST_F(DeclarationsTest, PropertiesOfEveryKey) {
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
  // One check per key; each check opens no file.
  for (const KeyCase& c : cases)
    rt::test::ExpectKeyProperties(c);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));  // instances touch no disk
}

// Checks that each school file's key statements read through their own index with no sort step.
TEST_F(DeclarationsTest, QueryPlansUseTheKeysIndexWithoutSorting) {
  for (const rt::FileDeclaration* file : SchoolFiles())
    rt::test::ExpectKeyStatementsUseTheirIndex(*file);
}

}  // namespace
}  // namespace school::test
