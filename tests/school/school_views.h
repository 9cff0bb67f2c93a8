// The school's files for view tests (the browse and report views are the program's own, from
// school/windows and school/reports): a small data set with the cases that matter (a teacher
// without classes, a class without teacher or enrollment, a course without classes, a student whose
// major is missing, an enrollment of class 0), and a reader collecting a view's rows as text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/view.h"
#include "runtime/text/text.h"
#include "school/dictionary/files.h"
#include "school/reports/report_views.h"
#include "school/windows/browse_views.h"

namespace school::test {

// The six physical files, each through one of its declarations.
inline std::vector<const rt::FileDeclaration*> SchoolFiles() {
  return {&Majors(), &Courses(), &Enrollment(), &Classes(), &Teachers(), &Students()};
}

// Field values of the calling thread's buffers, "|"-separated, texts clipped.
inline std::string Values(const std::vector<std::string>& labels) {
  std::string text;
  for (const std::string& label : labels) {
    if (!text.empty()) text += "|";
    for (const rt::FileDeclaration* file : SchoolFiles()) {
      const rt::ValueRef field = rt::ThreadFile(*file).Field(label);
      if (!field.IsNull()) text += std::string(rt::Clip(field.Text()));
    }
  }
  return text;
}

// Every row from Set on, forwards or backwards; the reading ends with 33.
inline std::vector<std::string> ReadRows(rt::ViewInstance& view,
                                         const std::vector<std::string>& labels,
                                         bool backward = false) {
  std::vector<std::string> rows;
  EXPECT_TRUE(view.Set()) << rt::ErrorText();
  while (backward ? view.Previous() : view.Next())
    rows.push_back(Values(labels));
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotAvailable) << rt::ErrorText();
  return rows;
}

inline void OpenAllFiles() {
  for (const rt::FileDeclaration* file : SchoolFiles()) {
    ASSERT_TRUE(rt::ThreadFile(*file).Open()) << rt::ErrorText();
  }
}

// The small data set, added through the driver.
inline void AddSchool() {
  auto& maj = rt::ThreadFile(Majors());
  for (auto [number, description] : {std::pair{1, "Math"}, {2, "History"}}) {
    maj.Clear();
    maj.BufferAs<MajorRecord>().Number = number;
    maj.BufferAs<MajorRecord>().Description = description;
    ASSERT_TRUE(maj.Add()) << rt::ErrorText();
  }
  struct Teacher {
    int number;
    const char* last;
    int department;
  };
  auto& tea = rt::ThreadFile(Teachers());
  for (const Teacher& t :
       {Teacher{10, "Smith", 1}, {11, "Jones", 2}, {12, "Brown", 9}, {13, "Young", 1}}) {
    tea.Clear();
    auto& record = tea.BufferAs<TeacherRecord>();
    record.Number = t.number;
    record.LastName = t.last;
    record.Department = t.department;
    ASSERT_TRUE(tea.Add()) << rt::ErrorText();
  }
  auto& cou = rt::ThreadFile(Courses());
  for (auto [number, description] :
       {std::pair{100, "Algebra"}, {101, "biology"}, {102, "Chemistry"}}) {
    cou.Clear();
    cou.BufferAs<CourseRecord>().Number = number;
    cou.BufferAs<CourseRecord>().Description = description;
    cou.Memo().Assign(rt::Cell::OfText(std::string("About ") + description));
    ASSERT_TRUE(cou.Add()) << rt::ErrorText();
  }
  struct Class {
    int number;
    int course;
    int teacher;
  };
  auto& cla = rt::ThreadFile(Classes());
  for (const Class& c : {Class{1000, 100, 10}, {1001, 100, 11}, {1002, 101, 0}, {1003, 101, 10}}) {
    cla.Clear();
    auto& record = cla.BufferAs<ClassRecord>();
    record.ClassNumber = c.number;
    record.CourseNumber = c.course;
    record.TeacherNumber = c.teacher;
    record.RoomNumber = c.number - 990;
    ASSERT_TRUE(cla.Add()) << rt::ErrorText();
  }
  struct Student {
    int number;
    const char* last;
    int major;
    int year;
  };
  auto& stu = rt::ThreadFile(Students());
  for (const Student& s : {Student{1, "Adams", 1, 2010},
                           {2, "baker", 2, 2009},
                           {3, "Clark", 7, 2010},
                           {4, "Davis", 1, 2011}}) {
    stu.Clear();
    auto& record = stu.BufferAs<StudentRecord>();
    record.Number = s.number;
    record.LastName = s.last;
    record.Major = s.major;
    record.GradYear = s.year;
    stu.Blob() = std::string("photo of ") + s.last;
    ASSERT_TRUE(stu.Add()) << rt::ErrorText();
  }
  auto& enr = rt::ThreadFile(Enrollment());
  for (auto [student, klass] :
       {std::pair{1, 1000}, {2, 1000}, {1, 1002}, {3, 1001}, {2, 1002}, {4, 0}}) {
    enr.Clear();
    enr.BufferAs<EnrollmentRecord>().StudentNumber = student;
    enr.BufferAs<EnrollmentRecord>().ClassNumber = klass;
    enr.BufferAs<EnrollmentRecord>().MidtermExam = static_cast<int16_t>(student * 10);
    ASSERT_TRUE(enr.Add()) << rt::ErrorText();
  }
}

}  // namespace school::test
