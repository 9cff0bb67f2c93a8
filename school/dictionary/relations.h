// The school's relations classes: one per file, declaring the file's parents and children
// with their link fields and referential actions, and setting up and tearing down the
// file's table with it on the calling thread.
#pragma once

#include <string_view>

#include "framework/data/relation_manager.h"
#include "school/dictionary/tables.h"

namespace school {

// What every relations class does alike: the table is set up before the relations and torn
// down before them; changes are framed in one transaction; the relations are the class's
// own, declared at the first need.
class SchoolRelations : public fw::RelationManager {
 public:
  virtual void SetUp(SchoolTable& table);
  void TearDown() override;
  void DeclareRelations() override;
  virtual void DeclareOwnRelations() = 0;

 protected:
  // A child relation through one pair of LONG link fields.
  void AddChild(fw::RelationManager& child, int updateAction, int deleteAction,
                std::string_view childKey, std::string_view parentField,
                std::string_view childField);
};

// The alias of Majors.
class DeptRelations : public SchoolRelations {
 public:
  void SetUp(SchoolTable& table) override;
  void DeclareOwnRelations() override;
};

class MajorsRelations : public SchoolRelations {
 public:
  void DeclareOwnRelations() override;
};

class CoursesRelations : public SchoolRelations {
 public:
  void DeclareOwnRelations() override;
};

class EnrollmentRelations : public SchoolRelations {
 public:
  void DeclareOwnRelations() override;
};

class ClassesRelations : public SchoolRelations {
 public:
  void DeclareOwnRelations() override;
};

class TeachersRelations : public SchoolRelations {
 public:
  void DeclareOwnRelations() override;
};

class StudentsRelations : public SchoolRelations {
 public:
  void DeclareOwnRelations() override;
};

}  // namespace school
