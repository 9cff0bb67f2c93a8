/*
 * Runs the form that updates a teacher record. The form has a General tab of entry fields and a
 * Classes tab listing that teacher's classes. UpdateTeachers registers the window resource once.
 * It binds the controls to the teacher and major record buffers and to a queue of ClassesRow rows,
 * then hands the window to a controller until the window procedure returns. The controller adds a
 * department lookup through SelectMajors and a classes child list keyed on the teacher. It opens
 * UpdateClasses for any child procedure and re-reads the major record so its description shows
 * next to the department.
 */
#include <cstdio>

#include "runtime/data/error.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/resource_parts.h"
#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"

namespace school {
namespace {

using namespace teachers_form;

// The list control's `use` and the queue binding in Bindings both name this key. The two must
// match for the queue to be attached to the list.
constexpr char kQueue[] = "QUEUE:BROWSE:2";

// The values of the last teacher completed on this thread.
thread_local TeacherRecord UpdateTeachersRecallRecord;

// One row of the classes list. The columns lambda fills these fields in the same order.
// VIEWPOSITION is passed to the child list as its position field.
struct ClassesRow : rt::Record {
  rt::Long ClassNumber{this, "CLA:ClassNumber"};
  rt::String<40> Description{this, "COU:DESCRIPTION"};
  rt::Long RoomNumber{this, "CLA:ROOMNUMBER"};
  rt::String<20> ScheduledTime{this, "CLA:SCHEDULEDTIME"};
  rt::Long TeacherNumber{this, "CLA:TeacherNumber"};
  rt::Long CourseNumber{this, "COU:NUMBER"};
  rt::Byte MARK{this, "MARK"};
  rt::String<1024> VIEWPOSITION{this, "VIEWPOSITION"};
};

// The view is built once, on first call, and shared afterwards. It joins each class to its course
// by matching CLA:CourseNumber against COU:KeyNumber, which supplies the course description and
// number.
const rt::ViewDeclaration& ClassesView() {
  static const rt::ViewDeclaration view(
      rt::ViewSpec{.primary = &Classes(),
                   .fields = {"CLA:ClassNumber", "CLA:ROOMNUMBER", "CLA:SCHEDULEDTIME",
                              "CLA:TeacherNumber", "CLA:CourseNumber"},
                   .joins = {{.file = &Courses(),
                              .key = "COU:KeyNumber",
                              .links = {"CLA:CourseNumber"},
                              .fields = {"COU:DESCRIPTION", "COU:NUMBER"}}}});
  return view;
}

std::vector<rt::ControlResource> GeneralTab() {
  using namespace parts;
  // The department entry is built apart so its drop id and F10 alert can be set before it goes
  // into the control list.
  rt::ControlResource department =
      Entry("?TEA:DEPARTMENT", "@n4", "TEA:Department", {64, 135, 30, 12});
  department.dropId = "Majors";
  department.alerts = {rt::key::F10};
  return {
      Prompt("?TEA:NUMBER:PROMPT", "&Number:", {14, 24, 46, 10}),
      Entry("?TEA:NUMBER", "@P###-##-####P", "TEA:NUMBER", {64, 23, 56, 12}),
      Prompt("?TEA:FIRSTNAME:PROMPT", "&First Name:", {14, 40, 46, 10}),
      Entry("?TEA:FIRSTNAME", "@S20", "TEA:FIRSTNAME", {64, 39, 84, 12}),
      Prompt("?TEA:LASTNAME:PROMPT", "&Last Name:", {14, 56, 46, 10}),
      Entry("?TEA:LASTNAME", "@S20", "TEA:LASTNAME", {64, 55, 84, 12}),
      Prompt("?TEA:ADDRESS:PROMPT", "&Address:", {14, 72, 46, 10}),
      Entry("?TEA:ADDRESS", "@S20", "TEA:ADDRESS", {64, 71, 84, 12}),
      Prompt("?TEA:CITY:PROMPT", "&City:", {14, 88, 46, 10}),
      Entry("?TEA:CITY", "@S20", "TEA:CITY", {64, 87, 84, 12}),
      Prompt("?TEA:STATE:PROMPT", "&State:", {14, 104, 46, 10}),
      Entry("?TEA:STATE", "@S2", "TEA:STATE", {64, 103, 16, 12}),
      Prompt("?TEA:ZIP:PROMPT", "&Zip:", {90, 104, 20, 10}),
      Entry("?TEA:ZIP", "@n05", "TEA:ZIP", {112, 103, 36, 12}),
      Prompt("?TEA:TELEPHONE:PROMPT", "&Telephone:", {14, 120, 46, 10}),
      Entry("?TEA:TELEPHONE", "@s12", "TEA:TELEPHONE", {64, 119, 56, 12}),
      Prompt("?TEA:DEPARTMENT:PROMPT", "Department:", {14, 136, 46, 10}),
      department,
      Button("?BUTTON7", "...", {96, 135, 12, 12}),
      Display("?MAJ:DESCRIPTION", "@S15", "MAJ:DESCRIPTION", {112, 136, 70, 10}),
  };
}

rt::WindowResource Resource() {
  using namespace parts;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = "Update the Teachers File";
  w.font = {"Tahoma", 8, 400};
  w.helpId = "~UpdateTeachers";
  w.place = {4, 4, 316, 184};
  rt::ControlResource list = Control(rt::ControlKind::List, "?BROWSE:2", "", {10, 22, 296, 112});
  // The list shows only four columns: class number, description, room and scheduled time. The
  // teacher and course numbers are still filled into each row but are not displayed.
  list.format =
      "52L(2)|M~Class Number~@P##-#####P@120L(2)|M~Description~@S30@48R(2)|M~Room Number~C(0)"
      "@n4@80L(2)|M~Scheduled Time~@s20@";
  list.use = kQueue;
  list.message = "Browsing Records";
  w.controls = {
      Sheet("?CURRENTTAB", {4, 4, 308, 156},
            {Tab("?TAB1", "General", GeneralTab()),
             Tab("?CLASSESTAB", "Classes",
                 {list, Button("?INSERT:3", "&Insert", {160, 138, 45, 14}),
                  Button("?CHANGE:3", "&Change", {208, 138, 45, 14}),
                  Button("?DELETE:3", "&Delete", {256, 138, 45, 14})})}),
      Button("?OK", "OK", {174, 166, 42, 14}),
      Button("?CANCEL", "Cancel", {220, 166, 42, 14}),
      HelpButton({266, 166, 42, 14}),
  };
  return w;
}

void RegisterResource() {
  // Any call after the first returns here, so opening the form again reuses the registered
  // resource.
  if (rt::FindWindowResource(kUpdateTeachersModule, kFormLabel)) return;
  // A failed registration is only reported as error text; UpdateTeachers still goes on to
  // construct the window.
  if (!rt::RegisterWindowResource(kUpdateTeachersModule, kFormLabel, Resource()))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

std::vector<rt::Binding> Bindings(rt::Queue& queue) {
  // The controls bind to the tables' own record buffers, so edits and fetches appear in the window
  // without copying. The final entry attaches the queue to the list through kQueue.
  TeacherRecord& teacher = TeachersTableRef->Rec();
  return {{"TEA:NUMBER", teacher.Number.Ref()},
          {"TEA:FIRSTNAME", teacher.FirstName.Ref()},
          {"TEA:LASTNAME", teacher.LastName.Ref()},
          {"TEA:ADDRESS", teacher.Address.Ref()},
          {"TEA:CITY", teacher.City.Ref()},
          {"TEA:STATE", teacher.State.Ref()},
          {"TEA:ZIP", teacher.Zip.Ref()},
          {"TEA:TELEPHONE", teacher.Telephone.Ref()},
          {"TEA:Department", teacher.Department.Ref()},
          {"MAJ:DESCRIPTION", MajorsTableRef->Rec().Description.Ref()},
          {kQueue, {}, &queue}};
}

FormSpec Spec() {
  return {.procedure = "UpdateTeachers",
          .fileLabel = "Teachers",
          .firstField = kNumberPrompt,
          .okButton = kOk,
          .cancelButton = kCancel,
          .helpButton = kHelp,
          .history = {{kNumber, 1},
                      {kFirstName, 2},
                      {kLastName, 3},
                      {kAddress, 4},
                      {kCity, 5},
                      {kState, 6},
                      {kZip, 7},
                      {kTelephone, 8},
                      {kDepartment, 9}},
          .validated = {{kDepartment, 9}}};
}

class UpdateTeachersController : public FormController {
 public:
  UpdateTeachersController(rt::Window* window, ClassesRow& row, rt::Queue& queue)
      : FormController(Spec(),
                       {*TeachersTableRef, UpdateTeachersRecallRecord, *ClassesRelationsRef,
                        *TeachersRelationsRef},
                       window) {
    // Picking a major through SelectMajors writes its value into the teacher's Department field.
    AddLookup({.entry = kDepartment,
               .button = kDepartmentButton,
               .select = SelectMajors,
               .picture = "",
               .field = TeachersTableRef->Rec().Department.Ref(),
               .tabs = 2});
    // steps_ is set up before AddChildList receives its address.
    steps_.SetUp(kStepControls);
    // Children are found through CLA:KeyTeacherNumber under the current teacher, using the classes
    // and teachers relations given to the base.
    AddChildList({.list = kClasses,
                  .insert = kInsert,
                  .change = kChange,
                  .remove = kDelete,
                  .view = &ClassesView(),
                  .queue = &queue,
                  .position = row.VIEWPOSITION.Ref(),
                  .child = ClassesRelationsRef,
                  .parent = TeachersRelationsRef,
                  .key = "CLA:KeyTeacherNumber",
                  .steps = &steps_,
                  .ask = 1,
                  .columns = [&row](fw::BrowseManager& list) {
                    const ClassRecord& klass = ClassesTableRef->Rec();
                    const CourseRecord& course = CoursesTableRef->Rec();
                    list.AddNumberColumn(klass.ClassNumber.Ref(), row.ClassNumber.Ref());
                    // The widths 40 and 20 match the sizes of the Description and ScheduledTime
                    // strings in ClassesRow.
                    list.AddTextColumn(course.Description.Ref(), 40, 40, row.Description.Ref());
                    list.AddNumberColumn(klass.RoomNumber.Ref(), row.RoomNumber.Ref());
                    list.AddTextColumn(klass.ScheduledTime.Ref(), 20, 20, row.ScheduledTime.Ref());
                    list.AddNumberColumn(klass.TeacherNumber.Ref(), row.TeacherNumber.Ref());
                    list.AddNumberColumn(course.Number.Ref(), row.CourseNumber.Ref());
                  }});
  }

  // Whatever the number, `UpdateClasses` on this thread.
  fw::Level CallProcedure(int number, int request) override {
    FormController::CallProcedure(number, request);
    // The base call still runs, but its level is not returned; the caller gets the level from the
    // UpdateClasses child form instead.
    return CallChildForm(UpdateClasses, request);
  }

 protected:
  void ReadDisplayFields() override {
    // The teacher's department is copied into the major number, and the major is then fetched
    // through MAJ:KeyNumber. This feeds the MAJ:DESCRIPTION display.
    MajorsTableRef->Rec().Number = TeachersTableRef->Rec().Department;
    MajorsTableRef->FetchOrClear(MajorsTableRef->FILE->Key("MAJ:KeyNumber"));
  }

 private:
  fw::StepManager steps_;
};

}  // namespace

// The order of steps matters. The resource must exist before the window is constructed. row and
// queue are declared before the window and controller, which hold references to them, and all of
// them stay alive for the whole window procedure.
void UpdateTeachers() {
  RegisterResource();
  ClassesRow row;
  rt::Queue queue{row};
  rt::Window* window = rt::ConstructMdiWindow(kUpdateTeachersModule, kFormLabel, Bindings(queue));
  UpdateTeachersController controller(window, row, queue);
  RunWindowProcedure(controller, window);
}

}  // namespace school
