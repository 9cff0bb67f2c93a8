// The school tests' fixture: a fresh working directory, the error manager answering
// through the headless display, and bodies run on runtime threads that have the
// dictionary set up as the program's threads have it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/error_manager.h"
#include "runtime/data/value.h"
#include "runtime/ui/headless/test_driver.h"
#include "school/dictionary/dictionary.h"
#include "tests/runtime/files/temp_dir.h"

namespace school::test {

class SchoolTest : public rt::test::TempDirTest {
 protected:
  void SetUp() override {
    rt::test::TempDirTest::SetUp();
    fw::AppErrorHandler.SetUp();
  }
  void TearDown() override {
    fw::AppErrorHandler.TearDown();
    rt::test::TempDirTest::TearDown();
  }

  // Runs the body on a runtime thread between SetUpDictionary and TearDownDictionary.
  void OnThread(const std::function<void()>& body) {
    driver.Run([body] {
      SetUpDictionary();
      body();
      TearDownDictionary();
    });
    ASSERT_TRUE(driver.WaitEnd());
  }
  // The messages shown so far, as "caption: text".
  std::vector<std::string> Messages() const { return driver.Requests(); }

  rt::TestDriver driver;
};

// Additions through the tables, as the forms make them: validated, and numbered where the
// key is. Each answers the level of the insert.
inline fw::Level AddMajor(const std::string& description) {
  if (const fw::Level level = MajorsTableRef->PrepareNewRecord(false); level != 0) return level;
  MajorsTableRef->Rec().Description = description;
  return MajorsTableRef->Insert();
}

inline fw::Level AddCourse(const std::string& description) {
  if (const fw::Level level = CoursesTableRef->PrepareNewRecord(false); level != 0) return level;
  CoursesTableRef->Rec().Description = description;
  return CoursesTableRef->Insert();
}

inline fw::Level AddTeacher(int32_t number, const std::string& lastName, int32_t department) {
  TeachersTableRef->FILE->Clear();
  TeacherRecord& teacher = TeachersTableRef->Rec();
  teacher.Number = number;
  teacher.LastName = lastName;
  teacher.Department = department;
  return TeachersTableRef->Insert();
}

// A class's fields in the table's buffer, the others cleared.
inline void FillClass(int32_t number, int32_t course, int32_t teacher, int32_t room = 0,
                      const std::string& time = "") {
  ClassesTableRef->FILE->Clear();
  ClassRecord& klass = ClassesTableRef->Rec();
  klass.ClassNumber = number;
  klass.CourseNumber = course;
  klass.TeacherNumber = teacher;
  klass.RoomNumber = room;
  klass.ScheduledTime = time;
}

inline fw::Level AddClass(int32_t number, int32_t course, int32_t teacher) {
  FillClass(number, course, teacher);
  return ClassesTableRef->Insert();
}

inline fw::Level AddStudent(int32_t number, const std::string& lastName,
                            const std::string& firstName, int32_t major, int32_t gradYear = 2010) {
  StudentsTableRef->FILE->Clear();
  StudentRecord& student = StudentsTableRef->Rec();
  student.Number = number;
  student.LastName = lastName;
  student.FirstName = firstName;
  student.Major = major;
  student.GradYear = gradYear;
  return StudentsTableRef->Insert();
}

inline fw::Level AddEnrollment(int32_t student, int32_t klass, int16_t grade = 80) {
  EnrollmentTableRef->FILE->Clear();
  EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
  enrollment.StudentNumber = student;
  enrollment.ClassNumber = klass;
  enrollment.MidtermExam = grade;
  enrollment.FinalExam = grade;
  enrollment.TermPaper = grade;
  return EnrollmentTableRef->Insert();
}

// One field's texts (trailing blanks cut) of every record in a key's order.
inline std::vector<std::string> InKeyOrder(fw::FileManager& table, std::string_view key,
                                           std::string_view field) {
  std::vector<std::string> values;
  rt::FileInstance& file = *table.FILE;
  if (!file.Set(file.Key(key))) return {"?"};
  while (file.Next()) {
    std::string text = rt::AsText(file.Field(field).Read());
    text.erase(text.find_last_not_of(' ') + 1);
    values.push_back(text);
  }
  return values;
}

}  // namespace school::test
