/*
 * Builds and runs the grade entry window, whose editable list shows one row per enrollment.
 * RegisterResource describes the window once. UpdateGrades owns the row, the locals and the queue,
 * binds the queue by name and hands all three to UpdateGradesController. The controller's SetUp
 * opens the enrollment relations, sets up UpdateGradesBrowser over UpdateGradesView, and adds the
 * sort key, locator, filter and columns. For each fetched row, FillQueueRecord builds the
 * student's name and the cell colours before the row is queued. The controller and the browser
 * hold only references, so everything UpdateGrades creates must stay alive until
 * RunWindowProcedure returns.
 */
#include "school/windows/update_grades.h"

#include <cstdio>
#include <string>
#include <vector>

#include "framework/data/step_manager.h"
#include "framework/window/browse_manager.h"
#include "framework/window/cell_edit_controller.h"
#include "framework/window/locator.h"
#include "runtime/data/error.h"
#include "runtime/filter/binding.h"
#include "runtime/text/text.h"
#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/frame/window_procedure.h"
#include "school/windows/resource_parts.h"

namespace school {
namespace {

using namespace grades_window;

// The list control's `use` and the ConstructMdiWindow binding must name the same queue, so both
// read this constant.
constexpr char kQueue[] = "QUEUE:BROWSE";
constexpr char kFormat[] =
    "67L(1)|_M*~Class~@S30@44L(1)|_M*~Time~@s20@51L(1)|_M*~Student~@s25@33R(8)|_M~Midterm~L(1)"
    "@n3@25R(8)|_M~Final~L(1)@n3@41R(8)_~Term Paper~L(1)@n3@4R(2)_@s1@";
// The read-only cells' text, normal and selected: the system's window-text colour.
constexpr int32_t kCellText = static_cast<int32_t>(0x80000003);
// Colour writes this value into the normal and the selected background of each read-only text
// cell.
constexpr int32_t kDefaultColour = -1;
// The queue fields of the columns no one edits.
constexpr int kClassField = 1, kTimeField = 6, kStudentField = 11, kDummyField = 19;

// The record the queue is built over. Each field is bound by the name it is given. Field positions
// count from 1: Description is 1 and its four colours are 2–5, ScheduledTime is 6 (7–10), FULLNAME
// is 11 (12–15), the three grades are 16–18 and DUMMYCOLUMN is 19. These positions are where
// kClassField, kTimeField, kStudentField and kDummyField come from, so adding or reordering a
// field here shifts them.
struct UpdateGradesRow : rt::Record {
  rt::String<40> Description{this, "COU:DESCRIPTION"};
  rt::Long DescriptionNormalFg{this, "COU:DESCRIPTION_NORMALFG"};
  rt::Long DescriptionNormalBg{this, "COU:DESCRIPTION_NORMALBG"};
  rt::Long DescriptionSelectedFg{this, "COU:DESCRIPTION_SELECTEDFG"};
  rt::Long DescriptionSelectedBg{this, "COU:DESCRIPTION_SELECTEDBG"};
  rt::String<20> ScheduledTime{this, "CLA:SCHEDULEDTIME"};
  rt::Long ScheduledTimeNormalFg{this, "CLA:SCHEDULEDTIME_NORMALFG"};
  rt::Long ScheduledTimeNormalBg{this, "CLA:SCHEDULEDTIME_NORMALBG"};
  rt::Long ScheduledTimeSelectedFg{this, "CLA:SCHEDULEDTIME_SELECTEDFG"};
  rt::Long ScheduledTimeSelectedBg{this, "CLA:SCHEDULEDTIME_SELECTEDBG"};
  rt::String<25> FULLNAME{this, "FULLNAME"};
  rt::Long FullNameNormalFg{this, "FULLNAME_NORMALFG"};
  rt::Long FullNameNormalBg{this, "FULLNAME_NORMALBG"};
  rt::Long FullNameSelectedFg{this, "FULLNAME_SELECTEDFG"};
  rt::Long FullNameSelectedBg{this, "FULLNAME_SELECTEDBG"};
  rt::Short MidtermExam{this, "ENR:MIDTERMEXAM"};
  rt::Short FinalExam{this, "ENR:FINALEXAM"};
  rt::Short TermPaper{this, "ENR:TERMPAPER"};
  rt::String<1> DUMMYCOLUMN{this, "DUMMYCOLUMN"};
  rt::Long EnrollmentClass{this, "ENR:CLASSNUMBER"};
  rt::Long EnrollmentStudent{this, "ENR:STUDENTNUMBER"};
  rt::Long ClassNumber{this, "CLA:CLASSNUMBER"};
  rt::Long CourseNumber{this, "COU:NUMBER"};
  rt::Long StudentNumber{this, "STU:NUMBER"};
  rt::Byte MARK{this, "MARK"};
  // Its reference is handed to BrowseManager::SetUp as the list's position field.
  rt::String<1024> VIEWPOSITION{this, "VIEWPOSITION"};
};

// The procedure's locals, bound by name while its window lives.
struct UpdateGradesLocals : rt::Record {
  // Filled with "Last, First" for each row by FillQueueRecord. AddOrderAndColumns uses it as the
  // source of the student column.
  rt::String<25> FullName{this, "FullName"};
  // UpdateGrades sets it to a single space before the window is built. It is the source of the
  // one-character dummy column.
  rt::String<1> DummyColumn{this, "DummyColumn"};
};

// Registers the window description only if none is found under this module and label, so later
// calls reuse the first registration. A failed registration is only printed to stderr, and
// UpdateGrades still goes on to construct the window.
void RegisterResource() {
  if (rt::FindWindowResource(kUpdateGradesModule, kUpdateGradesLabel)) return;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = kUpdateGradesCaption;
  w.font = {"MS Sans Serif", 8, 400};
  w.helpId = "~UpdateGrades";
  w.place = {20, 10, 292, 176};
  rt::ControlResource list = parts::Control(rt::ControlKind::List, "?LIST", "", {4, 4, 284, 148});
  list.format = kFormat;
  list.use = kQueue;
  list.message = "Browsing Records";
  // The order of the controls gives grades_window's numbers: the list is 1, Change 2, Close 3 and
  // Help 4. Reordering these entries changes which control each constant names.
  w.controls = {list, parts::Button("?CHANGE", "&Change", {148, 158, 42, 14}),
                parts::Button("?CLOSE", "Close", {196, 158, 42, 14}),
                parts::HelpButton({244, 158, 42, 14})};
  if (!rt::RegisterWindowResource(kUpdateGradesModule, kUpdateGradesLabel, std::move(w)))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

// The grade list: a row's student shown as "Last, First" and its read-only cells in the
// window-text colour.
class UpdateGradesBrowser : public fw::BrowseManager {
 public:
  // Holds references only. The row, queue and locals belong to UpdateGrades and outlive this
  // object.
  UpdateGradesBrowser(UpdateGradesRow& row, rt::Queue& queue, UpdateGradesLocals& locals)
      : row_(row), queue_(queue), locals_(locals) {}

  // Must run after the enrollment relations are open, because the base SetUp receives
  // EnrollmentRelationsRef together with a per-thread view of UpdateGradesView. The cell editor is
  // then tied to this browse and stored in EIP.
  void SetUp(fw::WindowController& controller, fw::CellEditController& editor) {
    fw::BrowseManager::SetUp(kList, row_.VIEWPOSITION.Ref(), rt::ThreadView(UpdateGradesView()),
                             queue_, *EnrollmentRelationsRef, controller);
    editor.SetUp(*this);
    EIP = &editor;
    // The class, time, student and dummy fields are registered with a null editor and false, so
    // their cells are not edited in place.
    for (const int field : {kClassField, kTimeField, kStudentField, kDummyField})
      AddEditColumn(nullptr, field, false);
    ARROWACTION = fw::ArrowSave | fw::ArrowMoves | fw::ArrowKeepsColumn;
    DELETEACTION = 1;
    TABACTION = 0;
    ENTERACTION = 0;
    // In view mode no change control is attached. Every other request links the Change button.
    if (controller.REQUEST != fw::RequestView) CHANGECONTROL = kChange;
  }

  void FetchRows(fw::FetchHow how) override { fw::BrowseManager::FetchRows(how); }

  // The name is built before the base fill because that fill copies the column sources into the
  // row, and one of those sources is locals_.FullName. For example, a last name of Lee and a first
  // name of Ann give "Lee, Ann". The clipped last name keeps its trailing padding from landing
  // before the comma.
  void FillQueueRecord() override {
    const StudentRecord& student = StudentsTableRef->Rec();
    locals_.FullName =
        std::string(rt::Clip(student.LastName.Text())) + ", " + student.FirstName.Text();
    fw::BrowseManager::FillQueueRecord();
    Colour(row_.DescriptionNormalFg, row_.DescriptionNormalBg, row_.DescriptionSelectedFg,
           row_.DescriptionSelectedBg);
    Colour(row_.ScheduledTimeNormalFg, row_.ScheduledTimeNormalBg, row_.ScheduledTimeSelectedFg,
           row_.ScheduledTimeSelectedBg);
    Colour(row_.FullNameNormalFg, row_.FullNameNormalBg, row_.FullNameSelectedFg,
           row_.FullNameSelectedBg);
    row_.FULLNAME = locals_.FullName;
  }

 private:
  // Gives a cell the window-text colour for its text and the default colour for its background, in
  // both the normal and the selected state. It is applied only to the course, time and student
  // cells; the grade cells keep their own colours.
  static void Colour(rt::Long& normalText, rt::Long& normalBack, rt::Long& selectedText,
                     rt::Long& selectedBack) {
    normalText = kCellText;
    normalBack = kDefaultColour;
    selectedText = kCellText;
    selectedBack = kDefaultColour;
  }

  UpdateGradesRow& row_;
  rt::Queue& queue_;
  UpdateGradesLocals& locals_;
};

class UpdateGradesController : public ProcedureController {
 public:
  UpdateGradesController(rt::Window* window, UpdateGradesRow& row, rt::Queue& queue,
                         UpdateGradesLocals& locals)
      : ProcedureController("UpdateGrades"),
        window_(window),
        row_(row),
        locals_(locals),
        browse_(row, queue, locals) {}

  // The steps run in this order. If the base SetUp returns anything but LevelContinue, that level
  // is returned before any file is opened. The relations are opened before the browse is set up.
  // The window is opened before the sort key, filter and columns are added. The toolbar is
  // attached last.
  fw::Level SetUp() override {
    if (const fw::Level level = ProcedureController::SetUp(); level != fw::LevelContinue)
      return level;
    FIRSTFIELD = kList;
    // The guards in bindings_ keep the names "FullName" and "DummyColumn" bound to the locals for
    // as long as the controller lives.
    bindings_.push_back(rt::Bind("FullName", locals_.FullName.Ref()));
    bindings_.push_back(rt::Bind("DummyColumn", locals_.DummyColumn.Ref()));
    // When the window was opened to select, Close answers cancelled; for any other request it
    // answers completed.
    AddButton(kClose, REQUEST == fw::RequestSelect ? fw::ResponseCancelled : fw::ResponseCompleted);
    EnrollmentRelationsRef->RequestRelatedOpen();
    EnrollmentRelationsRef->Open();
    FILESOPENED = 1;
    browse_.SetUp(*this, editor_);
    OpenWindow(window_);
    AddOrderAndColumns();
    browse_.AttachToolbar(TOOLBAR);
    browse_.TOOLBARITEM->HELPBUTTON = kHelp;
    RegisterAlertKeys();
    return fw::LevelContinue;
  }

 protected:
  // The list's view closes before the files it reads.
  void CloseFiles() override {
    browse_.TearDown();
    EnrollmentRelationsRef->Close();
  }

 private:
  // Rows are ordered by the ENR:SeqStu key, and the locator searches on that key's first
  // component.
  void AddOrderAndColumns() {
    rt::FileInstance& enrollment = *EnrollmentTableRef->FILE;
    steps_.SetUp(0x4);
    rt::KeyInstance& key = enrollment.Key("ENR:SeqStu");
    browse_.AddSortKey(&steps_, key);
    browse_.SetLocator(&locator_);
    locator_.SetUp(0, key.ComponentField(1), true, browse_);
    // The outer join leaves the class number at 0 when an enrollment's class is missing, so this
    // filter drops those rows.
    browse_.DefineFilter("(CLA:ClassNumber <> 0)");
    const EnrollmentRecord& enr = EnrollmentTableRef->Rec();
    browse_.AddTextColumn(CoursesTableRef->Rec().Description.Ref(), 40, 40, row_.Description.Ref());
    browse_.AddTextColumn(ClassesTableRef->Rec().ScheduledTime.Ref(), 20, 20,
                          row_.ScheduledTime.Ref());
    // This column's source is the local name rather than a file field. That is why FillQueueRecord
    // has to fill the name before it calls the base.
    browse_.AddTextColumn(locals_.FullName.Ref(), 25, 25, row_.FULLNAME.Ref());
    browse_.AddColumn(enr.MidtermExam.Ref(), row_.MidtermExam.Ref());
    browse_.AddColumn(enr.FinalExam.Ref(), row_.FinalExam.Ref());
    browse_.AddColumn(enr.TermPaper.Ref(), row_.TermPaper.Ref());
    browse_.AddTextColumn(locals_.DummyColumn.Ref(), 1, 1, row_.DUMMYCOLUMN.Ref());
    // The remaining number columns carry the key fields of all four files into the row; the list's
    // format shows none of them.
    browse_.AddNumberColumn(enr.ClassNumber.Ref(), row_.EnrollmentClass.Ref());
    browse_.AddNumberColumn(enr.StudentNumber.Ref(), row_.EnrollmentStudent.Ref());
    browse_.AddNumberColumn(ClassesTableRef->Rec().ClassNumber.Ref(), row_.ClassNumber.Ref());
    browse_.AddNumberColumn(CoursesTableRef->Rec().Number.Ref(), row_.CourseNumber.Ref());
    browse_.AddNumberColumn(StudentsTableRef->Rec().Number.Ref(), row_.StudentNumber.Ref());
  }

  rt::Window* window_;
  UpdateGradesRow& row_;
  UpdateGradesLocals& locals_;
  // One guard per name bound in SetUp, released when the controller is destroyed.
  std::vector<rt::BindingGuard> bindings_;
  // What the list refers to outlives it.
  fw::CellEditController editor_;
  fw::StepManager steps_;
  fw::Locator locator_;
  // Declared last so it is destroyed before the editor, step manager and locator it points at.
  UpdateGradesBrowser browse_;
};

}  // namespace

// The view is built once, on the first call; C++ makes that initialization thread-safe, and every
// call returns the same object. Enrollment is joined to Classes on the class number and Classes to
// Courses on the course number. Enrollment is also joined to Students on the student number.
const rt::ViewDeclaration& UpdateGradesView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &Enrollment(),
      .fields = {"ENR:StudentNumber", "ENR:ClassNumber", "ENR:MidtermExam", "ENR:FinalExam",
                 "ENR:TermPaper"},
      .joins = {{.file = &Classes(),
                 .key = "CLA:KeyClassNumber",
                 .links = {"ENR:ClassNumber"},
                 .fields = {"CLA:ClassNumber", "CLA:SCHEDULEDTIME", "CLA:CourseNumber"},
                 .joins = {{.file = &Courses(),
                            .key = "COU:KeyNumber",
                            .links = {"CLA:CourseNumber"},
                            .fields = {"COU:DESCRIPTION", "COU:NUMBER"}}}},
                {.file = &Students(),
                 .key = "STU:KeyStudentNumber",
                 .links = {"ENR:StudentNumber"},
                 .fields = {"STU:LASTNAME", "STU:FIRSTNAME", "STU:NUMBER"}}}});
  return view;
}

// The queue is built over the row, and the window binds it under kQueue. The row, locals and queue
// live on this stack frame until RunWindowProcedure returns, and the controller references all of
// them.
void UpdateGrades() {
  RegisterResource();
  UpdateGradesRow row;
  UpdateGradesLocals locals;
  locals.DummyColumn = " ";
  rt::Queue queue{row};
  rt::Window* window =
      rt::ConstructMdiWindow(kUpdateGradesModule, kUpdateGradesLabel, {{kQueue, {}, &queue}});
  UpdateGradesController controller(window, row, queue, locals);
  RunWindowProcedure(controller, window);
}

}  // namespace school
