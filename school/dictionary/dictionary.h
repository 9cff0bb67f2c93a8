// The school dictionary on each thread: its fourteen table and relations objects, made by
// SetUpDictionary and destroyed by TearDownDictionary on the thread that uses them, and
// the thread's references through which windows reach them (null when not set up).
#pragma once

#include "school/dictionary/relations.h"
#include "school/dictionary/tables.h"

namespace school {

// Makes and sets up the calling thread's objects; no file is opened. A second call
// without TearDownDictionary in between does nothing.
void SetUpDictionary();
// Tears down and destroys the calling thread's objects; nothing happens when there are
// none. A thread that ends without it has them torn down when its data goes.
void TearDownDictionary();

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
