/*
 * Builds and runs the majors update form. It has a General tab with the description entry and two
 * tabs with child lists, teachers by department and students by major, each with Insert, Change
 * and Delete buttons. UpdateMajors binds the description to the majors table record and binds the
 * two queues by name. UpdateMajorsController passes FormController the spec, the majors table, a
 * per-thread recall record and the relations, then registers both child lists with their view,
 * queue, key, step manager and column function. CallProcedure maps 1 and 2 to UpdateTeachers and
 * UpdateStudents, the same numbers the teacher and student lists are given as `ask`.
 */
#include <cstdio>

#include "runtime/data/error.h"
#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/resource_parts.h"
#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"

namespace school {
namespace {

using namespace majors_form;

// Each queue name is used twice, as the list control's `use` in Resource and as the binding in
// UpdateMajors, so the two must match.
constexpr char kTeachersQueue[] = "QUEUE:BROWSE:2";
constexpr char kStudentsQueue[] = "QUEUE:BROWSE:4";

// The values of the last major completed on this thread.
thread_local MajorRecord UpdateMajorsRecallRecord;

// The list's format shows seven columns, from first name through telephone. Number and Department
// are carried in the row without being displayed.
struct TeachersRow : rt::Record {
  rt::String<20> FirstName{this, "TEA:FIRSTNAME"};
  rt::String<20> LastName{this, "TEA:LASTNAME"};
  rt::String<20> Address{this, "TEA:ADDRESS"};
  rt::String<20> City{this, "TEA:CITY"};
  rt::String<2> State{this, "TEA:STATE"};
  rt::Long Zip{this, "TEA:ZIP"};
  rt::String<12> Telephone{this, "TEA:TELEPHONE"};
  rt::Long Number{this, "TEA:NUMBER"};
  rt::Long Department{this, "TEA:Department"};
  rt::Byte MARK{this, "MARK"};
  rt::String<1024> VIEWPOSITION{this, "VIEWPOSITION"};
};

// The format shows nine columns, from first name through grad year. Number and Major are carried
// but not displayed.
struct StudentsRow : rt::Record {
  rt::String<20> FirstName{this, "STU:FIRSTNAME"};
  rt::String<20> LastName{this, "STU:LASTNAME"};
  rt::String<20> Address{this, "STU:ADDRESS"};
  rt::String<20> Address2{this, "STU:ADDRESS2"};
  rt::String<20> City{this, "STU:CITY"};
  rt::String<2> State{this, "STU:STATE"};
  rt::Long Zip{this, "STU:ZIP"};
  rt::String<12> Telephone{this, "STU:TELEPHONE"};
  rt::Long GradYear{this, "STU:GRADYEAR"};
  rt::Long Number{this, "STU:NUMBER"};
  rt::Long Major{this, "STU:Major"};
  rt::Byte MARK{this, "MARK"};
  rt::String<1024> VIEWPOSITION{this, "VIEWPOSITION"};
};

// Reads the teachers file alone, with no join. TEA:Department is included because the teacher list
// is keyed on TEA:KeyDepartment.
const rt::ViewDeclaration& TeachersView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &Teachers(),
      .fields = {"TEA:FIRSTNAME", "TEA:LASTNAME", "TEA:ADDRESS", "TEA:CITY", "TEA:STATE", "TEA:ZIP",
                 "TEA:TELEPHONE", "TEA:NUMBER", "TEA:Department"}});
  return view;
}

// The photographs are left unread: the list never shows them.
const rt::ViewDeclaration& StudentsView() {
  static const rt::ViewDeclaration view(
      rt::ViewSpec{.primary = &Students(),
                   .fields = {"STU:FIRSTNAME", "STU:LASTNAME", "STU:ADDRESS", "STU:ADDRESS2",
                              "STU:CITY", "STU:STATE", "STU:ZIP", "STU:TELEPHONE", "STU:GRADYEAR",
                              "STU:NUMBER", "STU:Major"}});
  return view;
}

// Both lists share this position and size; only the name, format and queue differ between them.
rt::ControlResource List(std::string name, std::string format, std::string queue) {
  rt::ControlResource list =
      parts::Control(rt::ControlKind::List, std::move(name), "", {10, 22, 376, 112});
  list.format = std::move(format);
  list.use = std::move(queue);
  list.message = "Browsing Records";
  return list;
}

// The buttons string becomes the suffix of every button name; for example, "3" gives ?INSERT:3,
// ?CHANGE:3 and ?DELETE:3. The result holds exactly one tab, which the caller moves into its tab
// list.
std::vector<rt::ControlResource> ListTab(std::string tab, std::string text,
                                         rt::ControlResource list, const std::string& buttons) {
  using namespace parts;
  return {Tab(std::move(tab), std::move(text),
              {std::move(list), Button("?INSERT:" + buttons, "&Insert", {240, 138, 45, 14}),
               Button("?CHANGE:" + buttons, "&Change", {288, 138, 45, 14}),
               Button("?DELETE:" + buttons, "&Delete", {336, 138, 45, 14})})};
}

rt::WindowResource Resource() {
  using namespace parts;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = "Update the Majors File";
  w.font = {"Tahoma", 8, 400};
  w.helpId = "~UpdateMajors";
  w.place = {4, 4, 396, 184};
  std::vector<rt::ControlResource> tabs = {
      Tab("?TAB1", "General",
          {Prompt("?MAJ:DESCRIPTION:PROMPT", "&Description:", {14, 24, 50, 10}),
           Entry("?MAJ:DESCRIPTION", "@S20", "MAJ:DESCRIPTION", {68, 23, 84, 12})})};
  // Moves the single tab ListTab returns into the sheet's tabs, after General.
  for (rt::ControlResource& tab :
       ListTab("?TEACHERSTAB", "Teachers",
               List("?BROWSE:2",
                    "80L(2)|M~First Name~L(2)@S20@80L(2)|M~Last Name~L(2)@S20@80L(2)|M~Address~"
                    "L(2)@S20@80L(2)|M~City~L(2)@S20@24L(2)|M~State~L(2)@S2@24R(2)|M~Zip~C(0)"
                    "@n05@52L(2)|M~Telephone~L(2)@s12@",
                    kTeachersQueue),
               "3"))
    tabs.push_back(std::move(tab));
  for (rt::ControlResource& tab :
       ListTab("?STUDENTSTAB", "Students",
               List("?BROWSE:4",
                    "80L(2)|M~First Name~L(2)@S20@80L(2)|M~Last Name~L(2)@S20@80L(2)|M~Address~"
                    "L(2)@S20@80L(2)|M~Address 2~L(2)@s20@80L(2)|M~City~L(2)@S20@24L(2)|M~State~"
                    "L(2)@S2@24R(2)|M~Zip~C(0)@n05@52L(2)|M~Telephone~L(2)@s12@40R(2)|M~Grad "
                    "Year~C(0)@n4@",
                    kStudentsQueue),
               "5"))
    tabs.push_back(std::move(tab));
  w.controls = {
      Sheet("?CURRENTTAB", {4, 4, 388, 156}, std::move(tabs)),
      Button("?OK", "OK", {254, 166, 42, 14}),
      Button("?CANCEL", "Cancel", {300, 166, 42, 14}),
      HelpButton({346, 166, 42, 14}),
  };
  return w;
}

// Registers the description once per module and label. A failure is only printed to stderr.
void RegisterResource() {
  if (rt::FindWindowResource(kUpdateMajorsModule, kFormLabel)) return;
  if (!rt::RegisterWindowResource(kUpdateMajorsModule, kFormLabel, Resource()))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

// The spec pairs the description entry with history slot 2. Unlike the UpdateStudents spec,
// .validated is empty.
FormSpec Spec() {
  return {.procedure = "UpdateMajors",
          .fileLabel = "Majors",
          .firstField = kDescriptionPrompt,
          .okButton = kOk,
          .cancelButton = kCancel,
          .helpButton = kHelp,
          .history = {{kDescription, 2}},
          .validated = {}};
}

// Each column pairs a teacher table field with the row field of the same name. The text lengths,
// 20, 2 and 12, equal the sizes of the row's strings.
void TeacherColumns(fw::BrowseManager& list, TeachersRow& row) {
  const TeacherRecord& t = TeachersTableRef->Rec();
  list.AddTextColumn(t.FirstName.Ref(), 20, 20, row.FirstName.Ref());
  list.AddTextColumn(t.LastName.Ref(), 20, 20, row.LastName.Ref());
  list.AddTextColumn(t.Address.Ref(), 20, 20, row.Address.Ref());
  list.AddTextColumn(t.City.Ref(), 20, 20, row.City.Ref());
  list.AddTextColumn(t.State.Ref(), 2, 2, row.State.Ref());
  list.AddNumberColumn(t.Zip.Ref(), row.Zip.Ref());
  list.AddTextColumn(t.Telephone.Ref(), 12, 12, row.Telephone.Ref());
  list.AddNumberColumn(t.Number.Ref(), row.Number.Ref());
  list.AddNumberColumn(t.Department.Ref(), row.Department.Ref());
}

// Same pairing for students. The number columns for GradYear, Number and Major sit alongside the
// text columns.
void StudentColumns(fw::BrowseManager& list, StudentsRow& row) {
  const StudentRecord& s = StudentsTableRef->Rec();
  list.AddTextColumn(s.FirstName.Ref(), 20, 20, row.FirstName.Ref());
  list.AddTextColumn(s.LastName.Ref(), 20, 20, row.LastName.Ref());
  list.AddTextColumn(s.Address.Ref(), 20, 20, row.Address.Ref());
  list.AddTextColumn(s.Address2.Ref(), 20, 20, row.Address2.Ref());
  list.AddTextColumn(s.City.Ref(), 20, 20, row.City.Ref());
  list.AddTextColumn(s.State.Ref(), 2, 2, row.State.Ref());
  list.AddNumberColumn(s.Zip.Ref(), row.Zip.Ref());
  list.AddTextColumn(s.Telephone.Ref(), 12, 12, row.Telephone.Ref());
  list.AddNumberColumn(s.GradYear.Ref(), row.GradYear.Ref());
  list.AddNumberColumn(s.Number.Ref(), row.Number.Ref());
  list.AddNumberColumn(s.Major.Ref(), row.Major.Ref());
}

// Rows of the two lists and their queues, locals of the procedure.
struct MajorsLists {
  // Each queue is declared after its row so that the row already exists when the queue is built
  // over it.
  TeachersRow teacher;
  rt::Queue teachers{teacher};
  StudentsRow student;
  rt::Queue students{student};
};

class UpdateMajorsController : public FormController {
 public:
  // Both step managers are set up with kStepControls; the student one is also given
  // StepLookupRuntime. Only the student list gets a locator, lastName_. The column lambdas capture
  // `lists` by reference, so `lists` must outlive this controller, which UpdateMajors ensures.
  UpdateMajorsController(rt::Window* window, MajorsLists& lists)
      : FormController(
            Spec(),
            {*MajorsTableRef, UpdateMajorsRecallRecord, *MajorsRelationsRef, *MajorsRelationsRef},
            window) {
    teacherSteps_.SetUp(kStepControls);
    studentSteps_.SetUp(kStepControls, fw::StepLookupRuntime);
    AddChildList({.list = kTeachers,
                  .insert = kInsertTeacher,
                  .change = kChangeTeacher,
                  .remove = kDeleteTeacher,
                  .view = &TeachersView(),
                  .queue = &lists.teachers,
                  .position = lists.teacher.VIEWPOSITION.Ref(),
                  .child = TeachersRelationsRef,
                  .parent = MajorsRelationsRef,
                  .key = "TEA:KeyDepartment",
                  .steps = &teacherSteps_,
                  .ask = 1,
                  .columns = [&lists](fw::BrowseManager& l) { TeacherColumns(l, lists.teacher); }});
    AddChildList({.list = kStudents,
                  .insert = kInsertStudent,
                  .change = kChangeStudent,
                  .remove = kDeleteStudent,
                  .view = &StudentsView(),
                  .queue = &lists.students,
                  .position = lists.student.VIEWPOSITION.Ref(),
                  .child = StudentsRelationsRef,
                  .parent = MajorsRelationsRef,
                  .key = "STU:MajorKey",
                  .steps = &studentSteps_,
                  .locator = &lastName_,
                  .ask = 2,
                  .columns = [&lists](fw::BrowseManager& l) { StudentColumns(l, lists.student); }});
  }

  // 1: `UpdateTeachers`, 2: `UpdateStudents`, on this thread.
  fw::Level CallProcedure(int number, int request) override {
    // The base call runs first and its result is discarded. Any number other than 1 or 2 answers
    // cancelled.
    FormController::CallProcedure(number, request);
    if (number == 1) return CallChildForm(UpdateTeachers, request);
    if (number == 2) return CallChildForm(UpdateStudents, request);
    return fw::ResponseCancelled;
  }

 private:
  // The child lists hold pointers to these three members, so they must live as long as the
  // controller.
  fw::StepManager teacherSteps_;
  fw::StringStepManager studentSteps_;
  fw::Locator lastName_;
};

}  // namespace

// The description entry is bound straight to the majors table record's field. The two queues are
// bound under the names their lists use.
void UpdateMajors() {
  RegisterResource();
  MajorsLists lists;
  MajorRecord& major = MajorsTableRef->Rec();
  rt::Window* window = rt::ConstructMdiWindow(kUpdateMajorsModule, kFormLabel,
                                              {{"MAJ:DESCRIPTION", major.Description.Ref()},
                                               {kTeachersQueue, {}, &lists.teachers},
                                               {kStudentsQueue, {}, &lists.students}});
  UpdateMajorsController controller(window, lists);
  RunWindowProcedure(controller, window);
}

}  // namespace school
