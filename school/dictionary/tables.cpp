/*
 * Sets up the school's tables and checks their fields. Each table's SetUp names the file by its
 * label and installs the application error handler before the framework's own set-up runs.
 * SetUpFile then registers the declared keys in declaration order. The VerifyField overrides
 * always run the base check first. For a field that refers to another table they replace that
 * verdict with a lookup there; for a grade they keep it only while the grade is in range.
 */
#include "school/dictionary/tables.h"

#include "school/dictionary/references.h"

namespace school {
namespace {

// The level a grade outside 0 .. 100 gets when no message is to be shown.
constexpr fw::Level kInvalid = fw::LevelNotify;
constexpr int kMessageNotFound = 16;
constexpr int kMessageRange = 18;

}  // namespace

// Only a view of the key label is kept, so the text must outlive the table; every subclass passes
// a string literal.
SchoolTable::SchoolTable(const rt::FileDeclaration& declaration, std::string_view autoNumberedKey)
    : FileManager(declaration), autoNumberedKey_(autoNumberedKey) {}

// Until the first use, messages name the file by its label; SetUpFile puts the physical
// name in its place.
void SchoolTable::SetUp() {
  INITIALIZED = 0;
  FILENAMEVALUE = Declaration().Label();
  SetErrorManager(fw::AppErrorHandler);
  FileManager::SetUp();
}

void SchoolTable::SetUpFile() {
  FileManager::SetUpFile();
  // Keys are counted from 1 to KeyCount inclusive, and a key is flagged only when its label equals
  // the one given to the constructor.
  for (int n = 1; n <= Declaration().KeyCount(); ++n) {
    const std::string& label = Declaration().Key(n).Label();
    RegisterKey(FILE->Key(n), label, label == autoNumberedKey_);
  }
}

fw::Level SchoolTable::VerifyLookup(std::string_view fieldLabel, const rt::ValueRef& value,
                                    fw::FileManager* other, std::string_view otherKey,
                                    std::string_view otherWord, bool report) {
  ERRORS->SetFieldName(fieldLabel);
  // A missing table, or a state that could not be saved (handle 0), yields LevelProgram with no
  // message and leaves the other table untouched.
  if (other == nullptr) return fw::LevelProgram;
  const int state = other->SaveState();
  if (state == 0) return fw::LevelProgram;
  rt::KeyInstance& key = other->FILE->Key(otherKey);
  key.ComponentField(1).Assign(value);
  fw::Level level = other->FetchQuietly(key);
  // Without report, the fetch's own level is returned as it is.
  if (level != fw::LevelContinue && report)
    level = ERRORS->ReportWithText(kMessageNotFound, otherWord);
  // The saved state is restored before its handle is freed, on the found and the not-found path
  // alike.
  other->RestoreState(state);
  other->FreeState(state);
  return level;
}

fw::Level SchoolTable::VerifyGrade(std::string_view fieldLabel, int grade, fw::Level baseLevel,
                                   bool report) {
  ERRORS->SetFieldName(fieldLabel);
  // Both ends count: 0 and 100 pass with the base verdict, while 101 or -1 give message 18 or
  // kInvalid.
  if (grade >= 0 && grade <= 100) return baseLevel;
  return report ? ERRORS->ReportWithText(kMessageRange, "0 .. 100") : kInvalid;
}

void DeptTable::SetUp() {
  // The alias is in place before the base set-up assigns the label and handler and calls the
  // framework's set-up.
  ALIASEDFILE = MajorsTableRef;
  SchoolTable::SetUp();
}

void CoursesTable::RegisterFieldNames() {
  SchoolTable::RegisterFieldNames();
  AddFieldName("COU:CompleteDescription", FILE->Memo());
}

fw::Level EnrollmentTable::VerifyField(int field, bool report) {
  const fw::Level base = SchoolTable::VerifyField(field, report);
  EnrollmentRecord& record = Rec();
  // Lookup fields return the lookup's level and drop base; grade fields keep base only when in
  // range. The value looked up is read from the file's field by its label, not from Rec().
  if (field == DictionaryField(record.StudentNumber)) {
    return VerifyLookup("ENR:StudentNumber", FILE->Field("ENR:StudentNumber"), StudentsTableRef,
                        "STU:KeyStudentNumber", "Students", report);
  }
  if (field == DictionaryField(record.ClassNumber)) {
    return VerifyLookup("ENR:ClassNumber", FILE->Field("ENR:ClassNumber"), ClassesTableRef,
                        "CLA:KeyClassNumber", "Classes", report);
  }
  if (field == DictionaryField(record.MidtermExam)) {
    return VerifyGrade("ENR:MidtermExam", record.MidtermExam, base, report);
  }
  if (field == DictionaryField(record.FinalExam)) {
    return VerifyGrade("ENR:FinalExam", record.FinalExam, base, report);
  }
  if (field == DictionaryField(record.TermPaper)) {
    return VerifyGrade("ENR:TermPaper", record.TermPaper, base, report);
  }
  return base;
}

fw::Level ClassesTable::VerifyField(int field, bool report) {
  const fw::Level base = SchoolTable::VerifyField(field, report);
  if (field == DictionaryField(Rec().CourseNumber)) {
    return VerifyLookup("CLA:CourseNumber", FILE->Field("CLA:CourseNumber"), CoursesTableRef,
                        "COU:KeyNumber", "Courses", report);
  }
  if (field == DictionaryField(Rec().TeacherNumber)) {
    return VerifyLookup("CLA:TeacherNumber", FILE->Field("CLA:TeacherNumber"), TeachersTableRef,
                        "TEA:KeyTeacherNumber", "Teachers", report);
  }
  return base;
}

fw::Level TeachersTable::VerifyField(int field, bool report) {
  const fw::Level base = SchoolTable::VerifyField(field, report);
  if (field == DictionaryField(Rec().Department)) {
    return VerifyLookup("TEA:Department", FILE->Field("TEA:Department"), MajorsTableRef,
                        "MAJ:KeyNumber", "Majors", report);
  }
  return base;
}

fw::Level StudentsTable::VerifyField(int field, bool report) {
  const fw::Level base = SchoolTable::VerifyField(field, report);
  if (field == DictionaryField(Rec().Major)) {
    return VerifyLookup("STU:Major", FILE->Field("STU:Major"), MajorsTableRef, "MAJ:KeyNumber",
                        "Majors", report);
  }
  return base;
}

}  // namespace school
