// The school's data model: seven file declarations over six physical files, with their
// records, keys, memo and blob.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/files/declaration.h"

namespace school {

// The school's data model: a record type per file whose fields bind to labelled columns, and an
// accessor per file that returns that file's declaration. Each declaration gives a label, a field
// prefix, a physical name, keys and the shared attributes. Dept and Majors both name majors.wxm,
// so seven declarations cover six physical files. Each accessor builds its declaration once, as a
// function-local static, on the first call on any thread. Callers reach files through these
// accessors.
struct MajorRecord : rt::Record {
  rt::Long Number{this, "MAJ:NUMBER"};
  rt::String<20> Description{this, "MAJ:DESCRIPTION"};
};

// The same layout as MajorRecord under the DEP prefix; both declarations name majors.wxm, so these
// records are the majors' rows read under another label.
struct DeptRecord : rt::Record {
  rt::Long Number{this, "DEP:NUMBER"};
  rt::String<20> Description{this, "DEP:DESCRIPTION"};
};

struct CourseRecord : rt::Record {
  rt::Long Number{this, "COU:NUMBER"};
  rt::String<40> Description{this, "COU:DESCRIPTION"};
};

// StudentNumber and ClassNumber hold the numbers of a student and a class; together they form both
// keys of the Enrollment file.
struct EnrollmentRecord : rt::Record {
  rt::Long StudentNumber{this, "ENR:StudentNumber"};
  rt::Long ClassNumber{this, "ENR:ClassNumber"};
  // The sample data generator fills each of these three scores with a value from 0 to 100.
  rt::Short MidtermExam{this, "ENR:MidtermExam"};
  rt::Short FinalExam{this, "ENR:FinalExam"};
  rt::Short TermPaper{this, "ENR:TermPaper"};
};

// CourseNumber and TeacherNumber hold the numbers of a course and a teacher; relations.cpp links
// them to COU:NUMBER and TEA:NUMBER.
struct ClassRecord : rt::Record {
  rt::Long ClassNumber{this, "CLA:ClassNumber"};
  rt::Long CourseNumber{this, "CLA:CourseNumber"};
  rt::Long TeacherNumber{this, "CLA:TeacherNumber"};
  rt::Long RoomNumber{this, "CLA:ROOMNUMBER"};
  rt::String<20> ScheduledTime{this, "CLA:SCHEDULEDTIME"};
};

struct TeacherRecord : rt::Record {
  rt::Long Number{this, "TEA:NUMBER"};
  rt::String<20> FirstName{this, "TEA:FIRSTNAME"};
  rt::String<20> LastName{this, "TEA:LASTNAME"};
  rt::String<20> Address{this, "TEA:ADDRESS"};
  rt::String<20> City{this, "TEA:CITY"};
  rt::String<2> State{this, "TEA:STATE"};
  rt::Long Zip{this, "TEA:ZIP"};
  rt::String<12> Telephone{this, "TEA:TELEPHONE"};
  // Holds a major number: the sample data draws it from 1 to the number of majors, and
  // relations.cpp links it to both DEP:NUMBER and MAJ:NUMBER.
  rt::Long Department{this, "TEA:Department"};
};

struct StudentRecord : rt::Record {
  rt::Long Number{this, "STU:NUMBER"};
  rt::String<20> FirstName{this, "STU:FIRSTNAME"};
  rt::String<20> LastName{this, "STU:LASTNAME"};
  rt::String<20> Address{this, "STU:ADDRESS"};
  rt::String<20> Address2{this, "STU:ADDRESS2"};
  rt::String<20> City{this, "STU:CITY"};
  rt::String<2> State{this, "STU:STATE"};
  rt::Long Zip{this, "STU:ZIP"};
  rt::String<12> Telephone{this, "STU:TELEPHONE"};
  // A major number; it leads the STU:MajorKey key, which the Majors relations use to find a
  // major's students.
  rt::Long Major{this, "STU:Major"};
  rt::Long GradYear{this, "STU:GRADYEAR"};
};

// Every declaration below uses these same attributes.
constexpr unsigned kFileAttributes = rt::FileCreate | rt::FileThread;
// All four key options include KeyNoCase. kPrimaryOpt is kUniqueOpt with KeyPrimary added, and
// kDupOpt is kDup with KeyOpt added.
constexpr unsigned kUniqueOpt = rt::KeyOpt | rt::KeyNoCase;
constexpr unsigned kPrimaryOpt = rt::KeyPrimary | rt::KeyOpt | rt::KeyNoCase;
constexpr unsigned kDup = rt::KeyDup | rt::KeyNoCase;
constexpr unsigned kDupOpt = rt::KeyDup | rt::KeyOpt | rt::KeyNoCase;

// Dept's physical name is the same as the name Majors declares, majors.wxm.
inline const rt::FileDeclaration& Dept() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<DeptRecord>({
      .label = "Dept",
      .prefix = "DEP",
      .name = "majors.wxm",
      .keys = {{"DEP:KeyNumber", {{"DEP:NUMBER"}}, kPrimaryOpt},
               {"DEP:KeyDescription", {{"DEP:DESCRIPTION"}}, kUniqueOpt}},
      .attributes = kFileAttributes,
  });
  return file;
}

inline const rt::FileDeclaration& Majors() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<MajorRecord>({
      .label = "Majors",
      .prefix = "MAJ",
      .name = "majors.wxm",
      .keys = {{"MAJ:KeyNumber", {{"MAJ:NUMBER"}}, kPrimaryOpt},
               {"MAJ:KeyDescription", {{"MAJ:DESCRIPTION"}}, kUniqueOpt}},
      .attributes = kFileAttributes,
  });
  return file;
}

// The description key is declared with kDup, and the sample data can give two courses the same
// level and subject. Each record also has a memo of up to 1000, labelled COU:CompleteDescription.
inline const rt::FileDeclaration& Courses() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<CourseRecord>({
      .label = "Courses",
      .prefix = "COU",
      .name = "COURSES",
      .memoLabel = "COU:CompleteDescription",
      .memoSize = 1000,
      .keys = {{"COU:KeyNumber", {{"COU:NUMBER"}}, kPrimaryOpt},
               {"COU:KeyDescription", {{"COU:DESCRIPTION"}}, kDup}},
      .attributes = kFileAttributes,
  });
  return file;
}

// Both keys cover the same two fields in opposite orders, so a record can be reached from its
// student or from its class. The Students relations use ENR:StuSeq and the Classes relations use
// ENR:SeqStu.
inline const rt::FileDeclaration& Enrollment() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<EnrollmentRecord>({
      .label = "Enrollment",
      .prefix = "ENR",
      .name = "Enrollment.wxm",
      .keys = {{"ENR:StuSeq", {{"ENR:StudentNumber"}, {"ENR:ClassNumber"}}, kUniqueOpt},
               {"ENR:SeqStu", {{"ENR:ClassNumber"}, {"ENR:StudentNumber"}}, kUniqueOpt}},
      .attributes = kFileAttributes,
  });
  return file;
}

// The course key follows CourseNumber with ClassNumber, and the Courses relations use it to find a
// course's classes. The teacher key has only TeacherNumber, and the Teachers relations use it.
inline const rt::FileDeclaration& Classes() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<ClassRecord>({
      .label = "Classes",
      .prefix = "CLA",
      .name = "CLASSES",
      .keys = {{"CLA:KeyClassNumber", {{"CLA:ClassNumber"}}, kPrimaryOpt},
               {"CLA:KeyCourseNumber", {{"CLA:CourseNumber"}, {"CLA:ClassNumber"}}, kDup},
               {"CLA:KeyTeacherNumber", {{"CLA:TeacherNumber"}}, kDup}},
      .attributes = kFileAttributes,
  });
  return file;
}

inline const rt::FileDeclaration& Teachers() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<TeacherRecord>({
      .label = "Teachers",
      .prefix = "TEA",
      .name = "TEACHERS",
      .keys = {{"TEA:KeyTeacherNumber", {{"TEA:NUMBER"}}, kPrimaryOpt},
               {"TEA:KeyLastName", {{"TEA:LASTNAME"}}, kDup},
               {"TEA:KeyDepartment", {{"TEA:Department"}}, kDupOpt}},
      .attributes = kFileAttributes,
  });
  return file;
}

// Each record carries a blob labelled STU:PHOTOGRAPH, which the sample data fills with a small
// bitmap. STU:DynoKey lists no fields, and its flags add KeyDynamic to kDup.
inline const rt::FileDeclaration& Students() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<StudentRecord>({
      .label = "Students",
      .prefix = "STU",
      .name = "STUDENTS",
      .blobLabel = "STU:PHOTOGRAPH",
      .keys = {{"STU:KeyStudentNumber", {{"STU:NUMBER"}}, kPrimaryOpt},
               {"STU:MajorKey", {{"STU:Major"}, {"STU:LASTNAME"}, {"STU:FIRSTNAME"}}, kDupOpt},
               {"STU:KeyLastName", {{"STU:LASTNAME"}}, kDup},
               {"STU:KeyGradYear",
                {{"STU:GRADYEAR", false}, {"STU:LASTNAME"}, {"STU:FIRSTNAME"}},
                kDupOpt},
               {"STU:DynoKey", {}, rt::KeyDynamic | kDup}},
      .attributes = kFileAttributes,
  });
  return file;
}

}  // namespace school
