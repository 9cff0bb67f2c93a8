// The course tree: every course, its classes with their teacher, room and time, and each
// class's enrollments between a row of column titles and a footer with the enrollment
// count and the grade averages.
#include "framework/data/relation_manager.h"
#include "runtime/files/view.h"
#include "runtime/text/text.h"
#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/quillmark_tree.h"
#include "school/windows/update_forms.h"

namespace school {
namespace {

using namespace quillmark;

// The module, label and procedure name the resource, window and controller are created under.
constexpr char kModule[] = "RUDAZARO$RUDAZARO030";
constexpr char kCaption[] = "Quillmark of Classes and Enrollments";
constexpr char kProcedure[] = "QMClasses";

constexpr int32_t kPaleBlue = 0xFFF0F0;
constexpr int32_t kDarkGrey = 0x707070;
constexpr int32_t kTeal = 0x808000;

// Courses alone, with no joins: the tree's outermost level.
const rt::ViewDeclaration& QMClassesCoursesView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{.primary = &Courses()});
  return view;
}

// Classes joined to Teachers by the teacher key on CLA:TeacherNumber, so each class row carries
// its teacher's fields.
const rt::ViewDeclaration& QMClassesClassesView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &Classes(),
      .joins = {
          {.file = &Teachers(), .key = "TEA:KeyTeacherNumber", .links = {"CLA:TeacherNumber"}}}});
  return view;
}

const rt::ViewDeclaration& QMClassesEnrollmentView() {
  static const rt::ViewDeclaration view(EnrollmentViewSpec());
  return view;
}

// The course level's cache row; Look pairs each field after ITEM with a course field, the memo
// going to the 1000-character description.
struct CourseCacheQueue : rt::Record {
  rt::Long ITEM{this, "ITEM"};
  rt::String<1000> COMPLETEDESCRIPTION{this, "QMCACHE::COU:COMPLETEDESCRIPTION"};
  rt::Long NUMBER{this, "QMCACHE::COU:NUMBER"};
  rt::String<40> DESCRIPTION{this, "QMCACHE::COU:DESCRIPTION"};
};

// The class level's cache row: the class fields and the joined teacher's, each paired with its
// source in the class section's Look.
struct ClassCacheQueue : rt::Record {
  rt::Long ITEM{this, "ITEM"};
  rt::Long CLASSNUMBER{this, "QMCACHE::CLA:CLASSNUMBER"};
  rt::Long COURSENUMBER{this, "QMCACHE::CLA:COURSENUMBER"};
  rt::Long TEACHERNUMBER{this, "QMCACHE::CLA:TEACHERNUMBER"};
  rt::Long ROOMNUMBER{this, "QMCACHE::CLA:ROOMNUMBER"};
  rt::String<20> SCHEDULEDTIME{this, "QMCACHE::CLA:SCHEDULEDTIME"};
  rt::Long NUMBER{this, "QMCACHE::TEA:NUMBER"};
  rt::String<20> FIRSTNAME{this, "QMCACHE::TEA:FIRSTNAME"};
  rt::String<20> LASTNAME{this, "QMCACHE::TEA:LASTNAME"};
  rt::String<20> ADDRESS{this, "QMCACHE::TEA:ADDRESS"};
  rt::String<20> CITY{this, "QMCACHE::TEA:CITY"};
  rt::String<2> STATE{this, "QMCACHE::TEA:STATE"};
  rt::Long ZIP{this, "QMCACHE::TEA:ZIP"};
  rt::String<12> TELEPHONE{this, "QMCACHE::TEA:TELEPHONE"};
  rt::Long DEPARTMENT{this, "QMCACHE::TEA:DEPARTMENT"};
};

// The procedure's variables the enrollment level's totals fill and the footer shows.
struct ClassTotals {
  rt::Long StudentCount;
  rt::Long MidSum, FinalSum, PaperSum;
  rt::DecimalField<7, 2> MidAvg, FinalAvg, PaperAvg;
};

// The enrollment level's totals: a count into StudentCount and three averages. Each average is
// given its Avg field as target, the current enrollment record's grade field as source, and its
// Sum field.
std::vector<EnrollmentTotal> Totals(ClassTotals& t) {
  const EnrollmentRecord& e = EnrollmentTableRef->Rec();
  return {
      {"StudentCount", treelib::TotalCount, t.StudentCount.Ref(), t.StudentCount.Ref()},
      {"MidAvg", treelib::TotalAverage, t.MidAvg.Ref(), e.MidtermExam.Ref(), t.MidSum.Ref(), true},
      {"FinalAvg", treelib::TotalAverage, t.FinalAvg.Ref(), e.FinalExam.Ref(), t.FinalSum.Ref(),
       true},
      {"PaperAvg", treelib::TotalAverage, t.PaperAvg.Ref(), e.TermPaper.Ref(), t.PaperSum.Ref(),
       true}};
}

class QMClassesCourseSection : public QuillmarkFileSection {
 public:
  explicit QMClassesCourseSection(CourseCacheQueue& c) : QuillmarkFileSection(Look(c)) {}

 protected:
  // The course line shows the description in the first text column and the filler text in the
  // filler column.
  void FormatColumns(int /*leaf*/) override {
    SetText(rt::Cell::OfText(CoursesTableRef->Rec().Description.View()), kColumnText[0], 1);
    SetText(rt::Cell::OfText(FillerText()), kFiller, 1);
  }

 private:
  static LevelLook Look(CourseCacheQueue& c) {
    const CourseRecord& course = CoursesTableRef->Rec();
    LevelLook look;
    look.files = {CoursesTableRef};
    // Each pair runs from a file field to its cache field; the course file's memo fills the long
    // description.
    look.cache = {{CoursesTableRef->FILE->Memo(), c.COMPLETEDESCRIPTION.Ref()},
                  {course.Number.Ref(), c.NUMBER.Ref()},
                  {course.Description.Ref(), c.DESCRIPTION.Ref()}};
    look.text = kBlack;
    look.background = kPaleBlue;
    look.columns = {{kFiller, kWhite, kWhite}};
    look.form = UpdateCourses;
    return look;
  }
};

class QMClassesClassSection : public QuillmarkFileSection {
 public:
  explicit QMClassesClassSection(ClassCacheQueue& c) : QuillmarkFileSection(Look(c)) {}

 protected:
  // The class line names the instructor, the room and the scheduled time; a non-zero leaf from the
  // tree also puts None Enrolled in the fifth text column.
  void FormatColumns(int leaf) override {
    const TeacherRecord& teacher = TeachersTableRef->Rec();
    const ClassRecord& klass = ClassesTableRef->Rec();
    SetText(rt::Cell::OfText(
                FullName("Instructor: ", teacher.FirstName.View(), teacher.LastName.View())),
            kColumnText[0], 1);
    SetText(rt::Cell::OfText("Room " + klass.RoomNumber.Text()), kColumnText[1], 1);
    SetText(rt::Cell::OfText(klass.ScheduledTime.View()), kColumnText[2], 1);
    if (leaf != 0) SetText(rt::Cell::OfText("None Enrolled"), kColumnText[4], 1);
  }

 private:
  static LevelLook Look(ClassCacheQueue& c) {
    const ClassRecord& k = ClassesTableRef->Rec();
    const TeacherRecord& t = TeachersTableRef->Rec();
    LevelLook look;
    // Both Classes and Teachers are the level's files, so the joined teacher fields are cached
    // with the class's.
    look.files = {ClassesTableRef, TeachersTableRef};
    look.cache = {{k.ClassNumber.Ref(), c.CLASSNUMBER.Ref()},
                  {k.CourseNumber.Ref(), c.COURSENUMBER.Ref()},
                  {k.TeacherNumber.Ref(), c.TEACHERNUMBER.Ref()},
                  {k.RoomNumber.Ref(), c.ROOMNUMBER.Ref()},
                  {k.ScheduledTime.Ref(), c.SCHEDULEDTIME.Ref()},
                  {t.Number.Ref(), c.NUMBER.Ref()},
                  {t.FirstName.Ref(), c.FIRSTNAME.Ref()},
                  {t.LastName.Ref(), c.LASTNAME.Ref()},
                  {t.Address.Ref(), c.ADDRESS.Ref()},
                  {t.City.Ref(), c.CITY.Ref()},
                  {t.State.Ref(), c.STATE.Ref()},
                  {t.Zip.Ref(), c.ZIP.Ref()},
                  {t.Telephone.Ref(), c.TELEPHONE.Ref()},
                  {t.Department.Ref(), c.DEPARTMENT.Ref()}};
    look.text = kWhite;
    look.background = kDarkGrey;
    look.columns = {{kFiller, kWhite, kWhite}};
    look.form = UpdateClasses;
    return look;
  }
};

using QMClassesEnrollmentSection = QuillmarkEnrollmentSection;

using QMClassesStudentHeader = QuillmarkStudentHeader;

// The footer of a class: the enrollment count and the grade averages.
FooterLook AveragesFooterLook(const ClassTotals& t) {
  // The label is right-justified to 15 characters, and each grade pairs a sum with the average
  // field the totals fill.
  return {.count = &t.StudentCount,
          .label = RightJustified("Averages:", 15),
          .grades = {{{&t.MidSum, t.MidAvg.Ref()},
                      {&t.FinalSum, t.FinalAvg.Ref()},
                      {&t.PaperSum, t.PaperAvg.Ref()}}},
          .band = kTeal,
          .firstBanded = 1,
          .fillerText = kListColour,
          .styledFiller = true};
}

class QMClassesStyles : public QuillmarkStyles {
 public:
  // Three named styles, all Tahoma 9, with the student header and footer in bold.
  QMClassesStyles()
      : QuillmarkStyles({{"Student Header", "Tahoma", 9, treelib::FontWeightBold},
                         {"Student Footer", "Tahoma", 9, treelib::FontWeightBold},
                         {"Global Default", "Tahoma", 9, treelib::FontWeightNormal}}) {}
};

using QMClassesCourseLoader = QuillmarkLoader;
using QMClassesClassLoader = QuillmarkLoader;
using QMClassesEnrollmentLoader = QuillmarkLoader;
using QMClassesTree = QuillmarkTree;

class QMClassesController : public QuillmarkController {
 public:
  using QuillmarkController::QuillmarkController;

 protected:
  void OpenFiles() override {
    // Related files are requested before Open, and the Teachers, Students and Majors tables are
    // each kept in use with UseUntilThreadEnds.
    ClassesRelationsRef->RequestRelatedOpen();
    ClassesRelationsRef->Open();
    for (fw::FileManager* file : std::initializer_list<fw::FileManager*>{
             TeachersTableRef, StudentsTableRef, MajorsTableRef}) {
      file->EnsureInUse(fw::UseUntilThreadEnds);
    }
  }
  // Only the Classes relations opened in OpenFiles are closed here.
  void CloseFiles() override { ClassesRelationsRef->Close(); }
};

// Everything one run of the window builds, in the order it is built; Destroy releases
// what the library asks to be released by hand.
struct QMClassesRun {
  // Members are initialized in declaration order and destroyed in reverse. So each row precedes
  // the queue built on it, the cache rows and totals precede the sections and footer that take
  // them, and the tree comes last.
  TreeDisplayQueue displayRow;
  rt::Queue display{displayRow};
  TreeLoadQueue courseLoadRow, classLoadRow;
  EnrollmentLoadQueue enrollmentLoadRow;
  rt::Queue courseLoad{courseLoadRow}, classLoad{classLoadRow}, enrollmentLoad{enrollmentLoadRow};
  CourseCacheQueue courseCacheRow;
  ClassCacheQueue classCacheRow;
  EnrollmentCacheQueue enrollmentCacheRow;
  rt::Queue courseCache{courseCacheRow}, classCache{classCacheRow},
      enrollmentCache{enrollmentCacheRow};
  ClassTotals totals;
  fw::PopupMenu popup;
  treelib::TreeProgress progress;
  QMClassesCourseSection courses{courseCacheRow};
  QMClassesClassSection classes{classCacheRow};
  QMClassesEnrollmentSection enrollment{EnrollmentLook(enrollmentCacheRow), enrollmentLoadRow,
                                        Totals(totals)};
  // Courses load in description order.
  QMClassesCourseLoader courseLoader{CoursesTableRef->FILE->Key("COU:KeyDescription")};
  // Classes load in course-number order, linked to their course through CourseNumber and the
  // Classes and Courses relation managers.
  QMClassesClassLoader classLoader{ClassesTableRef->FILE->Key("CLA:KeyCourseNumber"),
                                   ClassesRelationsRef, CoursesRelationsRef,
                                   ClassesTableRef->Rec().CourseNumber.Ref()};
  // Enrollments load by ENR:SeqStu, linked to their class through ClassNumber.
  QMClassesEnrollmentLoader enrollmentLoader{EnrollmentTableRef->FILE->Key("ENR:SeqStu"),
                                             EnrollmentRelationsRef, ClassesRelationsRef,
                                             EnrollmentTableRef->Rec().ClassNumber.Ref()};
  QMClassesStudentHeader header{{.icons = false, .fillerText = kWhite}};
  QuillmarkFooter footer{AveragesFooterLook(totals)};
  QMClassesStyles styles;
  // Three levels, outermost first, each with its section, relation manager, load and cache queues,
  // this thread's view and its loader.
  QMClassesTree tree{QuillmarkParts{
      .levels = {{{&courses, CoursesRelationsRef, &courseLoad, &courseCache,
                   &rt::ThreadView(QMClassesCoursesView()), &courseLoader},
                  {&classes, ClassesRelationsRef, &classLoad, &classCache,
                   &rt::ThreadView(QMClassesClassesView()), &classLoader},
                  {&enrollment, EnrollmentRelationsRef, &enrollmentLoad, &enrollmentCache,
                   &rt::ThreadView(QMClassesEnrollmentView()), &enrollmentLoader}}},
      .header = &header,
      .footers = {&footer},
      .styles = &styles,
      .options = {.lastLevelInserts = 0, .selectAfterRefresh = 0}}};

  // Releases the tree's parts, then the progress object.
  void Destroy() {
    tree.DestructParts();
    progress.Destruct();
  }
};

}  // namespace

void QMClasses() {
  // The resource is registered for this module before the window is constructed from it.
  RegisterQuillmarkResource(
      {.module = kModule, .caption = kCaption, .helpId = "~QMClasses", .gradeIndent = 2});
  QMClassesRun run;
  // The display queue is handed to the window under the name TREEQ.
  rt::Window* window =
      rt::ConstructMdiWindow(kModule, kQuillmarkLabel, {{"TREEQ", {}, &run.display}});
  // The controller gets this run's tree, display queue, popup and progress, and one entry for each
  // of the seven buttons.
  QMClassesController controller(kProcedure, window, run.tree, run.display, run.popup, run.progress,
                                 {{kInsert, 0x204, 3},
                                  {kChange, 0x204, 3},
                                  {kDelete, 0x204, 3},
                                  {kList, 0x101, 0xC},
                                  {kClose, 0x202, 3},
                                  {kHelp, 0x202, 3},
                                  {kView, 0x204, 3}});
  RunWindowProcedure(controller, window);
  // Runs after the window procedure has returned, before run goes out of scope.
  run.Destroy();
}

}  // namespace school
