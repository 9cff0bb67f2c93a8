/*
 * Builds, registers and runs the window that edits one Classes record, whose course and teacher
 * numbers can be filled from lookup lists. UpdateClasses registers the window description unless
 * the module already has it, constructs the window with its controls bound to the thread's record
 * buffers, and runs an UpdateClassesController over it. The controller hands the form spec and its
 * files to FormController and adds the two lookups. Its ReadDisplayFields fills the course
 * description and teacher last name shown beside the numbers.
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

using namespace classes_form;

// The values of the last class completed on this thread.
thread_local ClassRecord UpdateClassesRecallRecord;

// Builds an entry that takes drops of the given drag id and treats F10 as an alert key, which
// FormController answers by starting the entry's lookup.
rt::ControlResource LookupEntry(std::string name, std::string picture, std::string use,
                                std::string dropId, rt::PlaceResource place) {
  rt::ControlResource entry =
      parts::Entry(std::move(name), std::move(picture), std::move(use), place);
  entry.dropId = std::move(dropId);
  entry.alerts = {rt::key::F10};
  return entry;
}

std::vector<rt::ControlResource> GeneralTab() {
  using namespace parts;
  // The order here fixes the numbers in classes_form: after the sheet (1) and its tab (2), the
  // class prompt is 3. The teacher prompt is 11, after its entry and button, and the scheduled
  // time entry is 16. Adding a control here shifts every later constant.
  return {
      Prompt("?CLA:CLASSNUMBER:PROMPT", "&Class Number:", {14, 24, 62, 10}),
      Entry("?CLA:CLASSNUMBER", "@P##-#####P", "CLA:ClassNumber", {80, 23, 50, 12}),
      Prompt("?CLA:COURSENUMBER:PROMPT", "&Course Number:", {14, 40, 62, 10}),
      LookupEntry("?CLA:COURSENUMBER", "@n4", "CLA:CourseNumber", "Courses", {80, 39, 30, 12}),
      Button("?BUTTON7", "...", {112, 39, 12, 12}),
      Display("?COU:DESCRIPTION", "@S20", "COU:DESCRIPTION", {128, 40, 90, 10}),
      LookupEntry("?CLA:TEACHERNUMBER", "@p###-##-####p", "CLA:TeacherNumber", "Teachers",
                  {80, 55, 50, 12}),
      Button("?BUTTON7:2", "...", {132, 55, 12, 12}),
      Prompt("?CLA:TEACHERNUMBER:PROMPT", "&Teacher Number:", {14, 56, 62, 10}),
      Display("?TEA:LASTNAME", "@S20", "TEA:LASTNAME", {148, 56, 80, 10}),
      Prompt("?CLA:ROOMNUMBER:PROMPT", "Room Number:", {14, 72, 62, 10}),
      Entry("?CLA:ROOMNUMBER", "@n4", "CLA:ROOMNUMBER", {80, 71, 30, 12}),
      Prompt("?CLA:SCHEDULEDTIME:PROMPT", "Scheduled Time:", {14, 88, 62, 10}),
      Entry("?CLA:SCHEDULEDTIME", "@s20", "CLA:SCHEDULEDTIME", {80, 87, 90, 12}),
  };
}

rt::WindowResource Resource() {
  using namespace parts;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = "Update the Classes File";
  w.font = {"Tahoma", 8, 400};
  w.helpId = "~UpdateClasses";
  w.place = {4, 4, 244, 140};
  w.controls = {
      Sheet("?CURRENTTAB", {4, 4, 236, 110}, {Tab("?TAB1", "General", GeneralTab())}),
      Button("?OK", "OK", {102, 120, 42, 14}),
      Button("?CANCEL", "Cancel", {148, 120, 42, 14}),
      HelpButton({194, 120, 42, 14}),
  };
  return w;
}

void RegisterResource() {
  // Registration runs once per module and label; a failure is only printed, and UpdateClasses
  // still goes on to construct the window.
  if (rt::FindWindowResource(kUpdateClassesModule, kFormLabel)) return;
  if (!rt::RegisterWindowResource(kUpdateClassesModule, kFormLabel, Resource()))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

// Binds each use name of the resource to a field of the thread's buffers; the two display names
// point into the Courses and Teachers buffers that ReadDisplayFields refills.
std::vector<rt::Binding> Bindings() {
  ClassRecord& klass = ClassesTableRef->Rec();
  return {{"CLA:ClassNumber", klass.ClassNumber.Ref()},
          {"CLA:CourseNumber", klass.CourseNumber.Ref()},
          {"CLA:TeacherNumber", klass.TeacherNumber.Ref()},
          {"CLA:ROOMNUMBER", klass.RoomNumber.Ref()},
          {"CLA:SCHEDULEDTIME", klass.ScheduledTime.Ref()},
          {"COU:DESCRIPTION", CoursesTableRef->Rec().Description.Ref()},
          {"TEA:LASTNAME", TeachersTableRef->Rec().LastName.Ref()}};
}

FormSpec Spec() {
  // History numbers are the fields' places in the record, 1 to 5; only the course and teacher
  // numbers are tested when accepted.
  return {.procedure = "UpdateClasses",
          .fileLabel = "Classes",
          .firstField = kClassPrompt,
          .okButton = kOk,
          .cancelButton = kCancel,
          .helpButton = kHelp,
          .history = {{kClassNumber, 1},
                      {kCourseNumber, 2},
                      {kTeacherNumber, 3},
                      {kRoomNumber, 4},
                      {kScheduledTime, 5}},
          .validated = {{kCourseNumber, 2}, {kTeacherNumber, 3}}};
}

}  // namespace

// The Classes relations serve both as the set opened with its related files and as the primary
// relations.
UpdateClassesController::UpdateClassesController(rt::Window* window)
    : FormController(
          Spec(),
          {*ClassesTableRef, UpdateClassesRecallRecord, *ClassesRelationsRef, *ClassesRelationsRef},
          window) {
  ClassRecord& klass = ClassesTableRef->Rec();
  // With no picture, a dropped signature is taken as the number unchanged; two Tab keys follow a
  // drop, and accepting the entry closes a running course list.
  AddLookup({.entry = kCourseNumber,
             .button = kCourseButton,
             .select = SelectCourses,
             .picture = "",
             .field = klass.CourseNumber.Ref(),
             .tabs = 2,
             .closesWhenAccepted = true});
  AddLookup({.entry = kTeacherNumber,
             .button = kTeacherButton,
             .select = SelectTeachers,
             .picture = "",
             .field = klass.TeacherNumber.Ref(),
             .tabs = 2,
             .closesWhenAccepted = true});
}

// Each link is copied into the related buffer's key field before the fetch by that key, so the
// display fields show the teacher and course of the current class.
void UpdateClassesController::ReadDisplayFields() {
  const ClassRecord& klass = ClassesTableRef->Rec();
  TeachersTableRef->Rec().Number = klass.TeacherNumber;
  TeachersTableRef->FetchOrClear(TeachersTableRef->FILE->Key("TEA:KeyTeacherNumber"));
  CoursesTableRef->Rec().Number = klass.CourseNumber;
  CoursesTableRef->FetchOrClear(CoursesTableRef->FILE->Key("COU:KeyNumber"));
}

void UpdateClasses() {
  RegisterResource();
  rt::Window* window = rt::ConstructMdiWindow(kUpdateClassesModule, kFormLabel, Bindings());
  UpdateClassesController controller(window);
  RunWindowProcedure(controller, window);
}

}  // namespace school
