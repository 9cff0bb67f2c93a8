// The teacher tree: every teacher with the department, the classes each gives by their
// schedule, and each class's enrollments between a row of column titles and three footers:
// the enrollment count with the grade averages, the lowest grades and the highest.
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

// kModule is the key both for registering the window resource and for constructing the MDI window.
// kProcedure names the procedure the controller runs.
constexpr char kModule[] = "RUDAZARO$RUDAZARO031";
constexpr char kCaption[] = "Tree of Teachers, Classes, and Enrollment";
constexpr char kProcedure[] = "QMTeacher";

constexpr int32_t kDarkBlue = 0x7F0000;
constexpr int32_t kSteelBlue = 0xC08000;
constexpr int32_t kPaleYellow = 0xDBFFFF;
constexpr int32_t kTeal = 0xB5B500;
constexpr int32_t kTeacherText = 0xA00000;

// Built once, on first call. Each teacher row joins the department whose DEP:KeyNumber matches
// TEA:Department.
const rt::ViewDeclaration& QMTeacherTeachersView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &Teachers(),
      .joins = {{.file = &Dept(), .key = "DEP:KeyNumber", .links = {"TEA:Department"}}}});
  return view;
}

// Each class row joins the course whose COU:KeyNumber matches CLA:CourseNumber.
const rt::ViewDeclaration& QMTeacherClassesView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &Classes(),
      .joins = {{.file = &Courses(), .key = "COU:KeyNumber", .links = {"CLA:CourseNumber"}}}});
  return view;
}

const rt::ViewDeclaration& QMTeacherEnrollmentView() {
  // The enrollment level uses the shared EnrollmentViewSpec, so its joins match every other tree
  // built on the enrollment section.
  static const rt::ViewDeclaration view(EnrollmentViewSpec());
  return view;
}

// One cached teacher row, with ITEM plus a field for each teacher and department column. Look
// pairs every record field except ITEM with its field here.
struct TeacherCacheQueue : rt::Record {
  rt::Long ITEM{this, "ITEM"};
  rt::Long NUMBER{this, "QMCACHE::TEA:NUMBER"};
  rt::String<20> FIRSTNAME{this, "QMCACHE::TEA:FIRSTNAME"};
  rt::String<20> LASTNAME{this, "QMCACHE::TEA:LASTNAME"};
  rt::String<20> ADDRESS{this, "QMCACHE::TEA:ADDRESS"};
  rt::String<20> CITY{this, "QMCACHE::TEA:CITY"};
  rt::String<2> STATE{this, "QMCACHE::TEA:STATE"};
  rt::Long ZIP{this, "QMCACHE::TEA:ZIP"};
  rt::String<12> TELEPHONE{this, "QMCACHE::TEA:TELEPHONE"};
  rt::Long DEPARTMENT{this, "QMCACHE::TEA:DEPARTMENT"};
  rt::Long DEPNUMBER{this, "QMCACHE::DEP:NUMBER"};
  rt::String<20> DEPDESCRIPTION{this, "QMCACHE::DEP:DESCRIPTION"};
};

// COMPLETEDESCRIPTION is paired with the course file's memo, not with a record field. It holds up
// to 1000 characters.
struct ClassCacheQueue : rt::Record {
  rt::Long ITEM{this, "ITEM"};
  rt::Long CLASSNUMBER{this, "QMCACHE::CLA:CLASSNUMBER"};
  rt::Long COURSENUMBER{this, "QMCACHE::CLA:COURSENUMBER"};
  rt::Long TEACHERNUMBER{this, "QMCACHE::CLA:TEACHERNUMBER"};
  rt::Long ROOMNUMBER{this, "QMCACHE::CLA:ROOMNUMBER"};
  rt::String<20> SCHEDULEDTIME{this, "QMCACHE::CLA:SCHEDULEDTIME"};
  rt::String<1000> COMPLETEDESCRIPTION{this, "QMCACHE::COU:COMPLETEDESCRIPTION"};
  rt::Long NUMBER{this, "QMCACHE::COU:NUMBER"};
  rt::String<40> DESCRIPTION{this, "QMCACHE::COU:DESCRIPTION"};
};

// The procedure's variables the enrollment level's totals fill and the footers show.
struct ClassTotals {
  // Target of the count total; the average footer shows it after "Enrollment: ".
  rt::Long StudentCount;
  // Running sums for the averages. The low and high footers also read them, so a column whose sum
  // is zero shows blank in all three footers.
  rt::Long MidSum, FinalSum, PaperSum;
  rt::DecimalField<7, 2> MidAvg, FinalAvg, PaperAvg;
  // Bytes filled by the minimum and maximum totals.
  rt::Byte MidMin, MidMax, FinalMin, FinalMax, PaperMin, PaperMax;
};

// References bind to the fields of t and to the enrollment record buffer, so t must outlive the
// section that keeps them. QMTeacherRun declares totals before enrollment for this reason. Every
// entry but the count is marked true, so a row enters a grade total only when that grade is above
// zero.
std::vector<EnrollmentTotal> Totals(ClassTotals& t) {
  const EnrollmentRecord& e = EnrollmentTableRef->Rec();
  using treelib::TotalAverage, treelib::TotalMaximum, treelib::TotalMinimum;
  return {{"StudentCount", treelib::TotalCount, t.StudentCount.Ref(), t.StudentCount.Ref()},
          {"MidAvg", TotalAverage, t.MidAvg.Ref(), e.MidtermExam.Ref(), t.MidSum.Ref(), true},
          {"FinalAvg", TotalAverage, t.FinalAvg.Ref(), e.FinalExam.Ref(), t.FinalSum.Ref(), true},
          {"PaperAvg", TotalAverage, t.PaperAvg.Ref(), e.TermPaper.Ref(), t.PaperSum.Ref(), true},
          {"MidMin", TotalMinimum, t.MidMin.Ref(), e.MidtermExam.Ref(), {}, true},
          {"MidMax", TotalMaximum, t.MidMax.Ref(), e.MidtermExam.Ref(), {}, true},
          {"FinalMin", TotalMinimum, t.FinalMin.Ref(), e.FinalExam.Ref(), {}, true},
          {"FinalMax", TotalMaximum, t.FinalMax.Ref(), e.FinalExam.Ref(), {}, true},
          {"PaperMin", TotalMinimum, t.PaperMin.Ref(), e.TermPaper.Ref(), {}, true},
          {"PaperMax", TotalMaximum, t.PaperMax.Ref(), e.TermPaper.Ref(), {}, true}};
}

class QMTeacherTeacherSection : public QuillmarkFileSection {
 public:
  // Look runs before the base is constructed. The section keeps references into c, which must live
  // as long as the section.
  explicit QMTeacherTeacherSection(TeacherCacheQueue& c) : QuillmarkFileSection(Look(c)) {}

 protected:
  // Reads the current teacher and department buffers. Column 0 gets the full name, column 2 the
  // department's description, and column 1 is left unset.
  void FormatColumns(int /*leaf*/) override {
    const TeacherRecord& teacher = TeachersTableRef->Rec();
    SetText(rt::Cell::OfText(FullName("", teacher.FirstName.View(), teacher.LastName.View())),
            kColumnText[0], 1);
    SetText(rt::Cell::OfText(DeptTableRef->Rec().Description.View()), kColumnText[2], 1);
  }
  // Paints the filler cell white after the level's colours are applied.
  void ColourCells() override { SetColor(kFiller, kWhite, 2); }
  // Only the name column gets the "Teacher" style (Arial 11 bold in kTeacherText). Every other
  // column gets an empty style name.
  std::string StyleOf(int32_t field) const override {
    return field == kColumnText[0] ? "Teacher" : "";
  }

 private:
  // Declares the teacher and department files, pairs their fields with the cache row, and sets the
  // dark-blue-on-pale-yellow colours and the form that Insert, Change and Delete open.
  static LevelLook Look(TeacherCacheQueue& c) {
    const TeacherRecord& t = TeachersTableRef->Rec();
    const DeptRecord& d = DeptTableRef->Rec();
    LevelLook look;
    look.files = {TeachersTableRef, DeptTableRef};
    look.cache = {{t.Number.Ref(), c.NUMBER.Ref()},
                  {t.FirstName.Ref(), c.FIRSTNAME.Ref()},
                  {t.LastName.Ref(), c.LASTNAME.Ref()},
                  {t.Address.Ref(), c.ADDRESS.Ref()},
                  {t.City.Ref(), c.CITY.Ref()},
                  {t.State.Ref(), c.STATE.Ref()},
                  {t.Zip.Ref(), c.ZIP.Ref()},
                  {t.Telephone.Ref(), c.TELEPHONE.Ref()},
                  {t.Department.Ref(), c.DEPARTMENT.Ref()},
                  {d.Number.Ref(), c.DEPNUMBER.Ref()},
                  {d.Description.Ref(), c.DEPDESCRIPTION.Ref()}};
    look.text = kDarkBlue;
    look.background = kPaleYellow;
    look.form = UpdateTeachers;
    return look;
  }
};

class QMTeacherClassSection : public QuillmarkFileSection {
 public:
  explicit QMTeacherClassSection(ClassCacheQueue& c) : QuillmarkFileSection(Look(c)) {}

 protected:
  void FormatColumns(int /*leaf*/) override {
    // A class node shows only its scheduled time, in the first column.
    SetText(rt::Cell::OfText(ClassesTableRef->Rec().ScheduledTime.View()), kColumnText[0], 1);
  }
  void ColourCells() override { SetColor(kFiller, kWhite, 2); }

 private:
  // Same shape as the teacher Look, for classes joined to courses. The course memo is cached
  // alongside the record fields.
  static LevelLook Look(ClassCacheQueue& c) {
    const ClassRecord& k = ClassesTableRef->Rec();
    const CourseRecord& course = CoursesTableRef->Rec();
    LevelLook look;
    look.files = {ClassesTableRef, CoursesTableRef};
    look.cache = {{k.ClassNumber.Ref(), c.CLASSNUMBER.Ref()},
                  {k.CourseNumber.Ref(), c.COURSENUMBER.Ref()},
                  {k.TeacherNumber.Ref(), c.TEACHERNUMBER.Ref()},
                  {k.RoomNumber.Ref(), c.ROOMNUMBER.Ref()},
                  {k.ScheduledTime.Ref(), c.SCHEDULEDTIME.Ref()},
                  {CoursesTableRef->FILE->Memo(), c.COMPLETEDESCRIPTION.Ref()},
                  {course.Number.Ref(), c.NUMBER.Ref()},
                  {course.Description.Ref(), c.DESCRIPTION.Ref()}};
    look.text = kSteelBlue;
    look.background = kPaleYellow;
    look.form = UpdateClasses;
    return look;
  }
};

// Enrollment rows are the course tree's; on an enrollment, Insert adds a sibling.
using QMTeacherEnrollmentSection = QuillmarkEnrollmentSection;
using QMTeacherStudentHeader = QuillmarkStudentHeader;

// The label of a footer: right-justified in 12 characters, padded to 15.
std::string FooterLabel(std::string_view text) {
  // For example, "Avg Score:" has 10 characters, so it gets 2 leading spaces plus 3 trailing ones.
  // A text longer than 12 characters is not cut.
  return RightJustified(text, 12) + "   ";
}

// This is the only footer with a count. firstBanded 1 bands every column except the filler.
FooterLook AverageFooterLook(const ClassTotals& t) {
  return {.count = &t.StudentCount,
          .label = FooterLabel("Avg Score:"),
          .grades = {{{&t.MidSum, t.MidAvg.Ref()},
                      {&t.FinalSum, t.FinalAvg.Ref()},
                      {&t.PaperSum, t.PaperAvg.Ref()}}},
          .band = kTeal,
          .firstBanded = 1,
          .fillerText = kWhite,
          .styledFiller = false};
}

// The low and high footers band columns 5-8 only.
FooterLook ScoreFooterLook(std::string_view label, const ClassTotals& t, const rt::Byte& mid,
                           const rt::Byte& final, const rt::Byte& paper) {
  // There is no count. The sums are the class's own, so a low or high score cell shows blank
  // whenever that grade's sum is zero.
  return {
      .count = nullptr,
      .label = FooterLabel(label),
      .grades = {{{&t.MidSum, mid.Ref()}, {&t.FinalSum, final.Ref()}, {&t.PaperSum, paper.Ref()}}},
      .band = kTeal,
      .firstBanded = 5,
      .fillerText = kWhite,
      .styledFiller = false};
}

class QMTeacherStyles : public QuillmarkStyles {
 public:
  QMTeacherStyles()
      : QuillmarkStyles(
            {{"Student Header", "Tahoma", 7, treelib::FontWeightBold | treelib::FontItalic},
             {"Student Footer", "Tahoma", 9, treelib::FontWeightBold},
             {"Global Default", "Tahoma", 9, treelib::FontWeightNormal},
             {"Teacher", "Arial", 11, treelib::FontWeightBold, kTeacherText}}) {}
};

using QMTeacherTeacherLoader = QuillmarkLoader;
using QMTeacherClassLoader = QuillmarkLoader;
using QMTeacherEnrollmentLoader = QuillmarkLoader;
using QMTeacherTree = QuillmarkTree;

class QMTeacherController : public QuillmarkController {
 public:
  using QuillmarkController::QuillmarkController;

 protected:
  // The classes relation is asked to open its related files before it is opened. The four files
  // stay in use until the thread ends, independent of CloseFiles.
  void OpenFiles() override {
    ClassesRelationsRef->RequestRelatedOpen();
    ClassesRelationsRef->Open();
    DeptRelationsRef->Open();
    for (fw::FileManager* file : std::initializer_list<fw::FileManager*>{
             CoursesTableRef, StudentsTableRef, MajorsTableRef, DeptTableRef}) {
      file->EnsureInUse(fw::UseUntilThreadEnds);
    }
  }
  void CloseFiles() override {
    // Only the two relations are closed. Files marked with EnsureInUse are released when the
    // thread ends.
    ClassesRelationsRef->Close();
    DeptRelationsRef->Close();
  }
};

// Everything one run of the window builds, in the order it is built; Destroy releases
// what the library asks to be released by hand.
struct QMTeacherRun {
  // Members are constructed in declaration order. Each row comes before the queue bound to it,
  // totals comes before the enrollment section and the footers that reference it, and every part
  // comes before the tree that points at it.
  TreeDisplayQueue displayRow;
  rt::Queue display{displayRow};
  TreeLoadQueue teacherLoadRow, classLoadRow;
  EnrollmentLoadQueue enrollmentLoadRow;
  rt::Queue teacherLoad{teacherLoadRow}, classLoad{classLoadRow}, enrollmentLoad{enrollmentLoadRow};
  TeacherCacheQueue teacherCacheRow;
  ClassCacheQueue classCacheRow;
  EnrollmentCacheQueue enrollmentCacheRow;
  rt::Queue teacherCache{teacherCacheRow}, classCache{classCacheRow},
      enrollmentCache{enrollmentCacheRow};
  ClassTotals totals;
  fw::PopupMenu popup;
  treelib::TreeProgress progress;
  QMTeacherTeacherSection teachers{teacherCacheRow};
  QMTeacherClassSection classes{classCacheRow};
  // The enrollment section receives the totals list built over this run's totals, which holds the
  // sum, average, minimum and maximum targets.
  QMTeacherEnrollmentSection enrollment{EnrollmentLook(enrollmentCacheRow), enrollmentLoadRow,
                                        Totals(totals)};
  // This loader has a key only and no relation range, so every teacher is loaded, ordered by last
  // name.
  QMTeacherTeacherLoader teacherLoader{TeachersTableRef->FILE->Key("TEA:KeyLastName")};
  // Classes are loaded by teacher number and ranged to the teacher above them through the classes
  // and teachers relations.
  QMTeacherClassLoader classLoader{ClassesTableRef->FILE->Key("CLA:KeyTeacherNumber"),
                                   ClassesRelationsRef, TeachersRelationsRef,
                                   ClassesTableRef->Rec().TeacherNumber.Ref()};
  // Enrollments are ranged by class number under their class and ordered by the ENR:SeqStu key.
  // The section then adds its own sort on student last name.
  QMTeacherEnrollmentLoader enrollmentLoader{EnrollmentTableRef->FILE->Key("ENR:SeqStu"),
                                             EnrollmentRelationsRef, ClassesRelationsRef,
                                             EnrollmentTableRef->Rec().ClassNumber.Ref()};
  QMTeacherStudentHeader header{{.icons = true, .fillerText = kBlack}};
  QuillmarkFooter averageFooter{AverageFooterLook(totals)};
  // The low and high footers share the average footer's sums but show the minimum or maximum
  // fields in their place.
  QuillmarkFooter lowScoreFooter{
      ScoreFooterLook("Low Score:", totals, totals.MidMin, totals.FinalMin, totals.PaperMin)};
  QuillmarkFooter highScoreFooter{
      ScoreFooterLook("High Score:", totals, totals.MidMax, totals.FinalMax, totals.PaperMax)};
  QMTeacherStyles styles;
  // The level order is teacher, class, enrollment. QuillmarkTree::SetUp relies on index 2 for the
  // header, the footers and insert links. lastLevelInserts lets Insert work on enrollment rows.
  QMTeacherTree tree{QuillmarkParts{
      .levels = {{{&teachers, TeachersRelationsRef, &teacherLoad, &teacherCache,
                   &rt::ThreadView(QMTeacherTeachersView()), &teacherLoader},
                  {&classes, ClassesRelationsRef, &classLoad, &classCache,
                   &rt::ThreadView(QMTeacherClassesView()), &classLoader},
                  {&enrollment, EnrollmentRelationsRef, &enrollmentLoad, &enrollmentCache,
                   &rt::ThreadView(QMTeacherEnrollmentView()), &enrollmentLoader}}},
      .header = &header,
      .footers = {&averageFooter, &lowScoreFooter, &highScoreFooter},
      .styles = &styles,
      .options = {.lastLevelInserts = 1, .selectAfterRefresh = 1}}};

  // Must run before the run goes out of scope. It releases the tree's footers, header, loaders and
  // sections, then the progress object.
  void Destroy() {
    tree.DestructParts();
    progress.Destruct();
  }
};

}  // namespace

// Registers the window resource if the module lacks it, then builds the run and window. "TREEQ"
// must match the list's use name so the list shows run.display. Destroy runs only after the window
// procedure returns.
void QMTeacher() {
  RegisterQuillmarkResource(
      {.module = kModule, .caption = kCaption, .helpId = "~QMTeacher", .gradeIndent = 4});
  QMTeacherRun run;
  rt::Window* window =
      rt::ConstructMdiWindow(kModule, kQuillmarkLabel, {{"TREEQ", {}, &run.display}});
  // The list alone has a rule; the other controls follow the resizer's own strategy.
  QMTeacherController controller(kProcedure, window, run.tree, run.display, run.popup, run.progress,
                                 {{kList, 0x101, 0xC}});
  RunWindowProcedure(controller, window);
  run.Destroy();
}

}  // namespace school
