// The school's table classes: one per file, each handing its file, buffer and keys to the
// framework's file manager on the calling thread, with the file's field validation rules.
#pragma once

#include <string_view>

#include "framework/data/file_manager.h"
#include "school/dictionary/files.h"

namespace school {

// What every table does alike: set-up with its label as the file name until the first use,
// which registers the declared keys in order (one of them perhaps numbered automatically).
class SchoolTable : public fw::FileManager {
 public:
  void SetUp() override;
  void SetUpFile() override;

 protected:
  SchoolTable(const rt::FileDeclaration& declaration, std::string_view autoNumberedKey);

  // The value must be found through the other table's key (its single component receives
  // it); the other table's buffer and position are as before afterwards. Message 16 names
  // the other file's word.
  fw::Level VerifyLookup(std::string_view fieldLabel, const rt::ValueRef& value,
                         fw::FileManager* other, std::string_view otherKey,
                         std::string_view otherWord, bool report);
  // A grade lies in 0 .. 100; message 18 otherwise.
  fw::Level VerifyGrade(std::string_view fieldLabel, int grade, fw::Level baseLevel, bool report);

 private:
  std::string_view autoNumberedKey_;
};

class DeptTable : public SchoolTable {
 public:
  DeptTable() : SchoolTable(Dept(), "") {}
  DeptRecord& Rec() { return static_cast<DeptRecord&>(*BUFFER); }
  // The alias of Majors.
  void SetUp() override;
};

// Majors are numbered automatically, so that a new major is found through its key.
class MajorsTable : public SchoolTable {
 public:
  MajorsTable() : SchoolTable(Majors(), "MAJ:KeyNumber") {}
  MajorRecord& Rec() { return static_cast<MajorRecord&>(*BUFFER); }
};

class CoursesTable : public SchoolTable {
 public:
  CoursesTable() : SchoolTable(Courses(), "COU:KeyNumber") {}
  CourseRecord& Rec() { return static_cast<CourseRecord&>(*BUFFER); }
  void RegisterFieldNames() override;
};

class EnrollmentTable : public SchoolTable {
 public:
  EnrollmentTable() : SchoolTable(Enrollment(), "") {}
  EnrollmentRecord& Rec() { return static_cast<EnrollmentRecord&>(*BUFFER); }
  fw::Level VerifyField(int field, bool report) override;
};

class ClassesTable : public SchoolTable {
 public:
  ClassesTable() : SchoolTable(Classes(), "") {}
  ClassRecord& Rec() { return static_cast<ClassRecord&>(*BUFFER); }
  fw::Level VerifyField(int field, bool report) override;
};

class TeachersTable : public SchoolTable {
 public:
  TeachersTable() : SchoolTable(Teachers(), "") {}
  TeacherRecord& Rec() { return static_cast<TeacherRecord&>(*BUFFER); }
  fw::Level VerifyField(int field, bool report) override;
};

class StudentsTable : public SchoolTable {
 public:
  StudentsTable() : SchoolTable(Students(), "") {}
  StudentRecord& Rec() { return static_cast<StudentRecord&>(*BUFFER); }
  fw::Level VerifyField(int field, bool report) override;
};

}  // namespace school
