#include "school/dictionary/relations.h"

#include "school/dictionary/dictionary.h"

namespace school {
namespace {

// Referential changes are framed in one transaction.
constexpr int kUseTransactions = 1;

// A child relation through one pair of LONG link fields.
void AddChild(fw::RelationManager& parent, fw::RelationManager& child, int updateAction,
              int deleteAction, std::string_view childKey, std::string_view parentField,
              std::string_view childField) {
  parent.AddChildRelation(child, updateAction, deleteAction, childKey);
  parent.AddLinkFields(parent.ME->FILE->Field(parentField), child.ME->FILE->Field(childField));
}

// The table goes down first, then the relations.
void TearDownWithTable(fw::RelationManager& relations) {
  if (relations.ME != nullptr) relations.ME->TearDown();
  relations.fw::RelationManager::TearDown();
}

}  // namespace

void DeptRelations::SetUp(DeptTable& table) {
  table.SetUp();
  fw::RelationManager::SetUp(table, kUseTransactions);
  SetAliasOf(*MajorsRelationsRef);
}

void DeptRelations::TearDown() {
  TearDownWithTable(*this);
  DeptRelationsRef = nullptr;
}

void DeptRelations::DeclareRelations() {
  DeclareOwnRelations();
  fw::RelationManager::DeclareRelations();
}

// Teachers' departments are read through Dept, which never acts on them.
void DeptRelations::DeclareOwnRelations() {
  AddChild(*this, *TeachersRelationsRef, fw::RiNone, fw::RiNone, "TEA:KeyDepartment", "DEP:NUMBER",
           "TEA:Department");
}

void MajorsRelations::SetUp(MajorsTable& table) {
  table.SetUp();
  fw::RelationManager::SetUp(table, kUseTransactions);
}

void MajorsRelations::TearDown() {
  TearDownWithTable(*this);
  MajorsRelationsRef = nullptr;
}

void MajorsRelations::DeclareRelations() {
  DeclareOwnRelations();
  fw::RelationManager::DeclareRelations();
}

void MajorsRelations::DeclareOwnRelations() {
  AddChild(*this, *StudentsRelationsRef, fw::RiCascade, fw::RiRestrict, "STU:MajorKey",
           "MAJ:NUMBER", "STU:Major");
  AddChild(*this, *TeachersRelationsRef, fw::RiCascade, fw::RiRestrict, "TEA:KeyDepartment",
           "MAJ:NUMBER", "TEA:Department");
}

void CoursesRelations::SetUp(CoursesTable& table) {
  table.SetUp();
  fw::RelationManager::SetUp(table, kUseTransactions);
}

void CoursesRelations::TearDown() {
  TearDownWithTable(*this);
  CoursesRelationsRef = nullptr;
}

void CoursesRelations::DeclareRelations() {
  DeclareOwnRelations();
  fw::RelationManager::DeclareRelations();
}

void CoursesRelations::DeclareOwnRelations() {
  AddChild(*this, *ClassesRelationsRef, fw::RiCascade, fw::RiRestrict, "CLA:KeyCourseNumber",
           "COU:NUMBER", "CLA:CourseNumber");
}

void EnrollmentRelations::SetUp(EnrollmentTable& table) {
  table.SetUp();
  fw::RelationManager::SetUp(table, kUseTransactions);
}

void EnrollmentRelations::TearDown() {
  TearDownWithTable(*this);
  EnrollmentRelationsRef = nullptr;
}

void EnrollmentRelations::DeclareRelations() {
  DeclareOwnRelations();
  fw::RelationManager::DeclareRelations();
}

void EnrollmentRelations::DeclareOwnRelations() {
  AddParentLink(*StudentsRelationsRef);
  AddParentLink(*ClassesRelationsRef);
}

void ClassesRelations::SetUp(ClassesTable& table) {
  table.SetUp();
  fw::RelationManager::SetUp(table, kUseTransactions);
}

void ClassesRelations::TearDown() {
  TearDownWithTable(*this);
  ClassesRelationsRef = nullptr;
}

void ClassesRelations::DeclareRelations() {
  DeclareOwnRelations();
  fw::RelationManager::DeclareRelations();
}

void ClassesRelations::DeclareOwnRelations() {
  AddParentLink(*CoursesRelationsRef);
  AddChild(*this, *EnrollmentRelationsRef, fw::RiCascade, fw::RiRestrict, "ENR:SeqStu",
           "CLA:ClassNumber", "ENR:ClassNumber");
  AddParentLink(*TeachersRelationsRef);
}

void TeachersRelations::SetUp(TeachersTable& table) {
  table.SetUp();
  fw::RelationManager::SetUp(table, kUseTransactions);
}

void TeachersRelations::TearDown() {
  TearDownWithTable(*this);
  TeachersRelationsRef = nullptr;
}

void TeachersRelations::DeclareRelations() {
  DeclareOwnRelations();
  fw::RelationManager::DeclareRelations();
}

void TeachersRelations::DeclareOwnRelations() {
  AddParentLink(*DeptRelationsRef);
  AddChild(*this, *ClassesRelationsRef, fw::RiCascade, fw::RiRestrict, "CLA:KeyTeacherNumber",
           "TEA:NUMBER", "CLA:TeacherNumber");
  AddParentLink(*MajorsRelationsRef);
}

void StudentsRelations::SetUp(StudentsTable& table) {
  table.SetUp();
  fw::RelationManager::SetUp(table, kUseTransactions);
}

void StudentsRelations::TearDown() {
  TearDownWithTable(*this);
  StudentsRelationsRef = nullptr;
}

void StudentsRelations::DeclareRelations() {
  DeclareOwnRelations();
  fw::RelationManager::DeclareRelations();
}

void StudentsRelations::DeclareOwnRelations() {
  AddChild(*this, *EnrollmentRelationsRef, fw::RiCascade, fw::RiRestrict, "ENR:StuSeq",
           "STU:NUMBER", "ENR:StudentNumber");
  AddParentLink(*MajorsRelationsRef);
}

}  // namespace school
