/*
 * Sets up and tears down each file's relations together with its table, and declares the parent
 * and child links between the school's files. SchoolRelations::DeclareRelations runs a class's own
 * declarations before handing over to the framework. AddChild registers a child relation and then
 * the field pair that joins parent to child, looked up by label in each side's file. The
 * declarations reach other files' relations through the calling thread's references, so every
 * reference must be set before any declarations run. Each link appears twice: the parent uses
 * AddChild and the child uses AddParentLink.
 */
#include "school/dictionary/relations.h"

#include "school/dictionary/references.h"

namespace school {
namespace {

// Referential changes are framed in one transaction.
constexpr int kUseTransactions = 1;

}  // namespace

// The table is set up first, so that the framework's set-up gets a table that is already ready.
void SchoolRelations::SetUp(SchoolTable& table) {
  table.SetUp();
  fw::RelationManager::SetUp(table, kUseTransactions);
}

// The table goes down first, then the relations.
void SchoolRelations::TearDown() {
  if (ME != nullptr) ME->TearDown();
  // The framework's teardown runs last, after the table's own.
  fw::RelationManager::TearDown();
}

void SchoolRelations::DeclareRelations() {
  // Own relations come first, so the framework's step sees them already added.
  DeclareOwnRelations();
  fw::RelationManager::DeclareRelations();
}

void SchoolRelations::AddChild(fw::RelationManager& child, int updateAction, int deleteAction,
                               std::string_view childKey, std::string_view parentField,
                               std::string_view childField) {
  // The update and delete actions pass through unchanged; the child's key is the one used to find
  // its rows under a parent.
  AddChildRelation(child, updateAction, deleteAction, childKey);
  AddLinkFields(ME->FILE->Field(parentField), child.ME->FILE->Field(childField));
}

// Reads MajorsRelationsRef, so the Majors relations object must exist before Dept is set up.
void DeptRelations::SetUp(SchoolTable& table) {
  SchoolRelations::SetUp(table);
  SetAliasOf(*MajorsRelationsRef);
}

// Teachers' departments are read through Dept, which never acts on them.
void DeptRelations::DeclareOwnRelations() {
  AddChild(*TeachersRelationsRef, fw::RiNone, fw::RiNone, "TEA:KeyDepartment", "DEP:NUMBER",
           "TEA:Department");
}

void MajorsRelations::DeclareOwnRelations() {
  // Both children pass RiCascade for updates and RiRestrict for deletes. Teachers appear here and
  // also under Dept, through the same TEA:Department field.
  AddChild(*StudentsRelationsRef, fw::RiCascade, fw::RiRestrict, "STU:MajorKey", "MAJ:NUMBER",
           "STU:Major");
  AddChild(*TeachersRelationsRef, fw::RiCascade, fw::RiRestrict, "TEA:KeyDepartment", "MAJ:NUMBER",
           "TEA:Department");
}

void CoursesRelations::DeclareOwnRelations() {
  // Courses' only child: classes found through CLA:KeyCourseNumber, joined on COU:NUMBER to
  // CLA:CourseNumber.
  AddChild(*ClassesRelationsRef, fw::RiCascade, fw::RiRestrict, "CLA:KeyCourseNumber", "COU:NUMBER",
           "CLA:CourseNumber");
}

void EnrollmentRelations::DeclareOwnRelations() {
  // Enrollment declares no children; it names its two parents, which declare the matching AddChild
  // calls.
  AddParentLink(*StudentsRelationsRef);
  AddParentLink(*ClassesRelationsRef);
}

void ClassesRelations::DeclareOwnRelations() {
  AddParentLink(*CoursesRelationsRef);
  // Classes sit in the middle: a child of Courses and Teachers, and the parent of Enrollment
  // through ENR:SeqStu.
  AddChild(*EnrollmentRelationsRef, fw::RiCascade, fw::RiRestrict, "ENR:SeqStu", "CLA:ClassNumber",
           "ENR:ClassNumber");
  AddParentLink(*TeachersRelationsRef);
}

void TeachersRelations::DeclareOwnRelations() {
  // Teachers name two parents, Dept and Majors, matching the AddChild calls in both classes.
  AddParentLink(*DeptRelationsRef);
  AddChild(*ClassesRelationsRef, fw::RiCascade, fw::RiRestrict, "CLA:KeyTeacherNumber",
           "TEA:NUMBER", "CLA:TeacherNumber");
  AddParentLink(*MajorsRelationsRef);
}

void StudentsRelations::DeclareOwnRelations() {
  // Enrollment records join to a student through ENR:StuSeq, whose first field is
  // ENR:StudentNumber.
  AddChild(*EnrollmentRelationsRef, fw::RiCascade, fw::RiRestrict, "ENR:StuSeq", "STU:NUMBER",
           "ENR:StudentNumber");
  AddParentLink(*MajorsRelationsRef);
}

}  // namespace school
