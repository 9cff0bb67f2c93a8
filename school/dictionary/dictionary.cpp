#include "school/dictionary/dictionary.h"

#include <memory>

#include "runtime/threads/thread_data.h"

namespace school {

thread_local DeptTable* DeptTableRef = nullptr;
thread_local MajorsTable* MajorsTableRef = nullptr;
thread_local CoursesTable* CoursesTableRef = nullptr;
thread_local EnrollmentTable* EnrollmentTableRef = nullptr;
thread_local ClassesTable* ClassesTableRef = nullptr;
thread_local TeachersTable* TeachersTableRef = nullptr;
thread_local StudentsTable* StudentsTableRef = nullptr;

thread_local DeptRelations* DeptRelationsRef = nullptr;
thread_local MajorsRelations* MajorsRelationsRef = nullptr;
thread_local CoursesRelations* CoursesRelationsRef = nullptr;
thread_local EnrollmentRelations* EnrollmentRelationsRef = nullptr;
thread_local ClassesRelations* ClassesRelationsRef = nullptr;
thread_local TeachersRelations* TeachersRelationsRef = nullptr;
thread_local StudentsRelations* StudentsRelationsRef = nullptr;

namespace {

// One file's pair of objects, owned by the thread that made them, and the thread's
// references to them, which point at them exactly while they exist.
template <typename Table, typename Relations>
struct Pair {
  Pair(Table*& tableReference, Relations*& relationsReference)
      : tableRef(tableReference), relationsRef(relationsReference) {}

  Table*& tableRef;
  Relations*& relationsRef;
  std::unique_ptr<Table> table;
  std::unique_ptr<Relations> relations;

  void Create() {
    table = std::make_unique<Table>();
    relations = std::make_unique<Relations>();
    tableRef = table.get();
    relationsRef = relations.get();
  }
  void SetUp() { relations->SetUp(*table); }
  // Tearing the relations down tears the table down with it, and closes the sets they
  // opened, which reach the other files' objects.
  void TearDown() {
    if (relations) relations->TearDown();
  }
  void Destroy() {
    relationsRef = nullptr;
    tableRef = nullptr;
    relations.reset();
    table.reset();
  }
};

// The calling thread's objects. A thread that ends without TearDownDictionary has them
// torn down when its data goes (the runtime's threads do so before their files close).
struct DictionaryObjects {
  Pair<StudentsTable, StudentsRelations> students{StudentsTableRef, StudentsRelationsRef};
  Pair<TeachersTable, TeachersRelations> teachers{TeachersTableRef, TeachersRelationsRef};
  Pair<ClassesTable, ClassesRelations> classes{ClassesTableRef, ClassesRelationsRef};
  Pair<EnrollmentTable, EnrollmentRelations> enrollment{EnrollmentTableRef, EnrollmentRelationsRef};
  Pair<CoursesTable, CoursesRelations> courses{CoursesTableRef, CoursesRelationsRef};
  Pair<MajorsTable, MajorsRelations> majors{MajorsTableRef, MajorsRelationsRef};
  Pair<DeptTable, DeptRelations> dept{DeptTableRef, DeptRelationsRef};
  bool created = false;

  DictionaryObjects() = default;
  DictionaryObjects(const DictionaryObjects&) = delete;
  DictionaryObjects& operator=(const DictionaryObjects&) = delete;
  ~DictionaryObjects() { Destroy(); }

  void Create() {
    students.Create();
    teachers.Create();
    classes.Create();
    enrollment.Create();
    courses.Create();
    majors.Create();
    dept.Create();
    created = true;
  }

  // Every object exists before the first is set up: set-ups read each other's references.
  void Init() {
    students.SetUp();
    teachers.SetUp();
    classes.SetUp();
    enrollment.SetUp();
    courses.SetUp();
    majors.SetUp();
    dept.SetUp();
  }

  // Every object is torn down before the first is freed: an open set of related files
  // closes through the other files' objects.
  void Destroy() {
    if (!created) return;
    students.TearDown();
    teachers.TearDown();
    classes.TearDown();
    enrollment.TearDown();
    courses.TearDown();
    majors.TearDown();
    dept.TearDown();
    students.Destroy();
    teachers.Destroy();
    classes.Destroy();
    enrollment.Destroy();
    courses.Destroy();
    majors.Destroy();
    dept.Destroy();
    created = false;
  }
};

}  // namespace

void SetUpDictionary() {
  DictionaryObjects& objects = rt::ThreadData<DictionaryObjects>();
  if (objects.created) return;
  objects.Create();
  objects.Init();
}

void TearDownDictionary() {
  rt::ThreadData<DictionaryObjects>().Destroy();
}

}  // namespace school
