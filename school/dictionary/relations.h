// The school's relations classes: one per file, declaring the file's parents and children
// with their link fields and referential actions, and setting up and tearing down the
// file's table with it on the calling thread.
#pragma once

#include "framework/relation_manager.h"
#include "school/dictionary/tables.h"

namespace school {

class DeptRelations : public fw::RelationManager {
 public:
  void SetUp(DeptTable& table);
  void TearDown() override;
  void DeclareRelations() override;
  void DeclareOwnRelations();
};

class MajorsRelations : public fw::RelationManager {
 public:
  void SetUp(MajorsTable& table);
  void TearDown() override;
  void DeclareRelations() override;
  void DeclareOwnRelations();
};

class CoursesRelations : public fw::RelationManager {
 public:
  void SetUp(CoursesTable& table);
  void TearDown() override;
  void DeclareRelations() override;
  void DeclareOwnRelations();
};

class EnrollmentRelations : public fw::RelationManager {
 public:
  void SetUp(EnrollmentTable& table);
  void TearDown() override;
  void DeclareRelations() override;
  void DeclareOwnRelations();
};

class ClassesRelations : public fw::RelationManager {
 public:
  void SetUp(ClassesTable& table);
  void TearDown() override;
  void DeclareRelations() override;
  void DeclareOwnRelations();
};

class TeachersRelations : public fw::RelationManager {
 public:
  void SetUp(TeachersTable& table);
  void TearDown() override;
  void DeclareRelations() override;
  void DeclareOwnRelations();
};

class StudentsRelations : public fw::RelationManager {
 public:
  void SetUp(StudentsTable& table);
  void TearDown() override;
  void DeclareRelations() override;
  void DeclareOwnRelations();
};

}  // namespace school
