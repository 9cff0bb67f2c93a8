// The transaction tests' data: records in three files (Students, Classes, Enrollment),
// one transaction's changes to all three, and a text of each file's contents to tell
// "all of the changes" from "none". Shared by the tests and their helper process.
#pragma once

#include <array>
#include <string>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/transaction.h"
#include "runtime/text/text.h"
#include "school/dictionary/files.h"

namespace school {

inline std::array<const rt::FileDeclaration*, 3> ThreeFiles() {
  return {&Students(), &Classes(), &Enrollment()};
}

inline bool OpenThreeFiles() {
  for (const rt::FileDeclaration* file : ThreeFiles()) {
    if (!rt::ThreadFile(*file).Open()) return false;
  }
  return true;
}

inline bool BeginThreeFiles() {
  return rt::BeginTransaction(
      std::chrono::seconds(2),
      {&rt::ThreadFile(Students()), &rt::ThreadFile(Classes()), &rt::ThreadFile(Enrollment())});
}

// Records from..to-1 in each file (more than a page, so commits write several).
inline bool AddToThreeFiles(int from, int to) {
  rt::FileInstance& students = rt::ThreadFile(Students());
  rt::FileInstance& classes = rt::ThreadFile(Classes());
  rt::FileInstance& enrollment = rt::ThreadFile(Enrollment());
  for (int n = from; n < to; ++n) {
    students.Clear();
    auto& stu = students.BufferAs<StudentRecord>();
    stu.Number = n;
    stu.LastName = "Student " + std::to_string(n);
    stu.Address = std::string(20, 'a' + n % 26);
    classes.Clear();
    auto& cla = classes.BufferAs<ClassRecord>();
    cla.ClassNumber = n;
    cla.CourseNumber = n % 7;
    cla.ScheduledTime = "Monday " + std::to_string(n);
    enrollment.Clear();
    auto& enr = enrollment.BufferAs<EnrollmentRecord>();
    enr.StudentNumber = n;
    enr.ClassNumber = n;
    enr.MidtermExam = static_cast<int16_t>(n % 100);
    if (!students.Add() || !classes.Add() || !enrollment.Add()) return false;
  }
  return true;
}

// The fixture: 40 records in each file, each file built in one transaction.
inline bool BuildThreeFiles() {
  if (!OpenThreeFiles()) return false;
  for (const rt::FileDeclaration* declaration : ThreeFiles()) {
    rt::FileInstance& file = rt::ThreadFile(*declaration);
    if (!rt::BeginTransaction(std::chrono::seconds(2), {&file})) return false;
    for (int n = 1; n <= 40; ++n) {
      file.Clear();
      file.Buffer().Field(1).Assign(rt::Cell::OfInteger(n));
      file.Buffer().Field(2).Assign(rt::Cell::OfInteger(n));
      if (!file.Add()) return false;
    }
    if (!rt::Commit()) return false;
  }
  return true;
}

// The changes of one transaction, inside it: each file gets new records, a changed
// record and a deleted one.
inline bool ChangeThreeFiles() {
  if (!AddToThreeFiles(100, 160)) return false;
  for (const rt::FileDeclaration* declaration : ThreeFiles()) {
    rt::FileInstance& file = rt::ThreadFile(*declaration);
    if (!file.Reget("0000000000000003")) return false;
    file.Buffer().Field(2).Assign(rt::Cell::OfInteger(999));
    if (!file.Put() || !file.Reget("0000000000000005") || !file.Delete()) return false;
  }
  return true;
}

// Every record of a file in row id order, as text; opens and closes the file.
inline std::string Contents(const rt::FileDeclaration& declaration) {
  rt::FileInstance& file = rt::ThreadFile(declaration);
  if (!file.Open()) return "cannot open: " + rt::ErrorText();
  std::string text;
  file.Set();
  while (file.Next()) {
    text += file.Position();
    for (int n = 1; n <= file.Buffer().Count(); ++n) {
      text += ' ';
      text += rt::Clip(file.Buffer().Field(n).Text());
    }
    text += '\n';
  }
  if (rt::ErrorCode() != rt::RecordNotAvailable) text += "read failed: " + rt::ErrorText();
  file.Close();
  return text;
}

}  // namespace school
