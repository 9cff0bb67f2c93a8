// The calling thread's school dictionary objects, through which windows reach them: set
// by SetUpDictionary and cleared by TearDownDictionary (dictionary.h); null on a thread
// without them.
#pragma once

namespace school {

class DeptTable;
class MajorsTable;
class CoursesTable;
class EnrollmentTable;
class ClassesTable;
class TeachersTable;
class StudentsTable;

class DeptRelations;
class MajorsRelations;
class CoursesRelations;
class EnrollmentRelations;
class ClassesRelations;
class TeachersRelations;
class StudentsRelations;

extern thread_local DeptTable* DeptTableRef;
extern thread_local MajorsTable* MajorsTableRef;
extern thread_local CoursesTable* CoursesTableRef;
extern thread_local EnrollmentTable* EnrollmentTableRef;
extern thread_local ClassesTable* ClassesTableRef;
extern thread_local TeachersTable* TeachersTableRef;
extern thread_local StudentsTable* StudentsTableRef;

extern thread_local DeptRelations* DeptRelationsRef;
extern thread_local MajorsRelations* MajorsRelationsRef;
extern thread_local CoursesRelations* CoursesRelationsRef;
extern thread_local EnrollmentRelations* EnrollmentRelationsRef;
extern thread_local ClassesRelations* ClassesRelationsRef;
extern thread_local TeachersRelations* TeachersRelationsRef;
extern thread_local StudentsRelations* StudentsRelationsRef;

}  // namespace school
