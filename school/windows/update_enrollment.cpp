/*
 * Builds, registers and runs the window that edits one Enrollment record: which student takes
 * which class, plus the midterm, final and term paper grades. UpdateEnrollment registers the
 * window description unless the module already has it, constructs the window bound to the thread's
 * buffers, and runs an UpdateEnrollmentController. The controller adds lookups for the student and
 * class numbers and reads the student, class and course shown beside them. When a typed class
 * number matches no class, it runs SelectClasses on this thread and takes the class left in the
 * buffer.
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

using namespace enrollment_form;

// The values of the last enrollment completed on this thread.
thread_local EnrollmentRecord UpdateEnrollmentRecallRecord;

rt::ControlResource LookupEntry(std::string name, std::string picture, std::string use,
                                std::string dropId, std::string message, rt::PlaceResource place) {
  rt::ControlResource entry =
      parts::Entry(std::move(name), std::move(picture), std::move(use), place);
  entry.dropId = std::move(dropId);
  entry.alerts = {rt::key::F10};
  // The tip takes a copy before the message takes the string by move; in the other order the tip
  // would get a moved-from string.
  entry.tip = message;
  entry.message = std::move(message);
  return entry;
}

rt::WindowResource Resource() {
  using namespace parts;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = "Update the Enrollment File";
  w.font = {"Tahoma", 8, 400};
  w.helpId = "~UpdateEnrollment";
  w.place = {4, 4, 252, 134};
  // There is no sheet here, so enrollment_form numbers start at 1 with the student prompt; each
  // grade entry is one past its prompt, for example the midterm prompt is 10 and its entry is 11.
  w.controls = {
      Prompt("?ENR:STUDENTNUMBER:PROMPT", "&Student Number:", {8, 10, 60, 10}),
      LookupEntry("?ENR:STUDENTNUMBER", "@p###-##-####p", "ENR:StudentNumber", "Students",
                  "Press F10 to drag a Student", {72, 9, 56, 12}),
      Button("?BUTTON4", "...", {130, 9, 12, 12}),
      Display("?STU:LASTNAME", "@S20", "STU:LASTNAME", {148, 10, 96, 10}),
      Prompt("?ENR:CLASSNUMBER:PROMPT", "&Class Number", {8, 28, 60, 10}),
      LookupEntry("?ENR:CLASSNUMBER", "@p##-#####p", "ENR:ClassNumber", "Classes",
                  "Press F10 to drag a Class", {72, 27, 56, 12}),
      Button("?BUTTON5", "...", {130, 27, 12, 12}),
      Display("?COU:DESCRIPTION", "@S30", "COU:DESCRIPTION", {148, 28, 100, 10}),
      Display("?CLA:SCHEDULEDTIME", "@s20", "CLA:SCHEDULEDTIME", {148, 40, 96, 10}),
      Prompt("?ENR:MIDTERMEXAM:PROMPT", "Midterm:", {8, 60, 60, 10}),
      Entry("?ENR:MIDTERMEXAM", "@n3", "ENR:MidtermExam", {72, 59, 24, 12}),
      Prompt("?ENR:FINALEXAM:PROMPT", "Final:", {8, 76, 60, 10}),
      Entry("?ENR:FINALEXAM", "@n3", "ENR:FinalExam", {72, 75, 24, 12}),
      Prompt("?ENR:TERMPAPER:PROMPT", "Term Paper:", {8, 92, 60, 10}),
      Entry("?ENR:TERMPAPER", "@n3", "ENR:TermPaper", {72, 91, 24, 12}),
      Button("?OK", "OK", {110, 114, 42, 14}),
      Button("?CANCEL", "Cancel", {156, 114, 42, 14}),
      HelpButton({202, 114, 42, 14}),
  };
  return w;
}

void RegisterResource() {
  if (rt::FindWindowResource(kUpdateEnrollmentModule, kFormLabel)) return;
  if (!rt::RegisterWindowResource(kUpdateEnrollmentModule, kFormLabel, Resource()))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

std::vector<rt::Binding> Bindings() {
  EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
  // The last three names are display fields, in buffers that ReadDisplayFields fills.
  return {{"ENR:StudentNumber", enrollment.StudentNumber.Ref()},
          {"ENR:ClassNumber", enrollment.ClassNumber.Ref()},
          {"ENR:MidtermExam", enrollment.MidtermExam.Ref()},
          {"ENR:FinalExam", enrollment.FinalExam.Ref()},
          {"ENR:TermPaper", enrollment.TermPaper.Ref()},
          {"STU:LASTNAME", StudentsTableRef->Rec().LastName.Ref()},
          {"COU:DESCRIPTION", CoursesTableRef->Rec().Description.Ref()},
          {"CLA:SCHEDULEDTIME", ClassesTableRef->Rec().ScheduledTime.Ref()}};
}

FormSpec Spec() {
  // All five entries are recalled, and all five are tested by field id when accepted.
  return {.procedure = "UpdateEnrollment",
          .fileLabel = "Enrollment",
          .firstField = kStudentPrompt,
          .okButton = kOk,
          .cancelButton = kCancel,
          .helpButton = kHelp,
          .history =
              {{kStudentNumber, 1}, {kClassNumber, 2}, {kMidterm, 3}, {kFinal, 4}, {kTermPaper, 5}},
          .validated = {
              {kStudentNumber, 1}, {kClassNumber, 2}, {kMidterm, 3}, {kFinal, 4}, {kTermPaper, 5}}};
}

}  // namespace

// The Classes relations are the set opened with its related files, while the Enrollment relations
// are the primary ones.
UpdateEnrollmentController::UpdateEnrollmentController(rt::Window* window)
    : FormController(Spec(),
                     {*EnrollmentTableRef, UpdateEnrollmentRecallRecord, *ClassesRelationsRef,
                      *EnrollmentRelationsRef},
                     window) {
  EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
  // The pictures strip formatting from a dropped signature before the number is assigned; neither
  // lookup closes when its entry is accepted.
  AddLookup({.entry = kStudentNumber,
             .button = kStudentButton,
             .select = SelectStudents,
             .picture = "@P###-##-####P",
             .field = enrollment.StudentNumber.Ref(),
             .tabs = 2});
  AddLookup({.entry = kClassNumber,
             .button = kClassButton,
             .select = SelectClasses,
             .picture = "@P##-#####P",
             .field = enrollment.ClassNumber.Ref(),
             .tabs = 2});
}

void UpdateEnrollmentController::ReadDisplayFields() {
  const EnrollmentRecord& enrollment = EnrollmentTableRef->Rec();
  StudentsTableRef->Rec().Number = enrollment.StudentNumber;
  StudentsTableRef->FetchOrClear(StudentsTableRef->FILE->Key("STU:KeyStudentNumber"));
  // The class must be read before the course, because the course is found by the course number of
  // the class just read.
  ClassesTableRef->Rec().ClassNumber = enrollment.ClassNumber;
  ClassesTableRef->FetchOrClear(ClassesTableRef->FILE->Key("CLA:KeyClassNumber"));
  CoursesTableRef->Rec().Number = ClassesTableRef->Rec().CourseNumber;
  CoursesTableRef->FetchOrClear(CoursesTableRef->FILE->Key("COU:KeyNumber"));
}

fw::Level UpdateEnrollmentController::CallProcedure(int number, int request) {
  // The base call's level is dropped and only SelectClasses' answer is returned; for a view,
  // CallOnThisThread gives ResponseCancelled without running it.
  FormController::CallProcedure(number, request);
  return CallOnThisThread(SelectClasses, request);
}

fw::Level UpdateEnrollmentController::AfterAccepted(int control) {
  // Only the class entry, outside an accept-all pass, is checked here; everything else continues.
  if (control != kClassNumber || InAcceptAllMode()) return fw::LevelContinue;
  ClassRecord& klass = ClassesTableRef->Rec();
  klass.ClassNumber = EnrollmentTableRef->Rec().ClassNumber;
  // A quiet fetch of the typed number; if a class is found, the entry stands.
  if (ClassesTableRef->FetchQuietly(ClassesTableRef->FILE->Key("CLA:KeyClassNumber")) ==
      fw::LevelContinue) {
    return fw::LevelContinue;
  }
  // On completion, the number the list left in the thread's Classes buffer becomes the
  // enrollment's. Otherwise the focus returns to the entry, and LevelNotify ends the event before
  // the refresh and validation.
  if (CallProcedure(1, fw::RequestSelect) == fw::ResponseCompleted) {
    EnrollmentTableRef->Rec().ClassNumber = klass.ClassNumber;
    return fw::LevelContinue;
  }
  rt::SelectControl(kClassNumber);
  return fw::LevelNotify;
}

void UpdateEnrollment() {
  RegisterResource();
  rt::Window* window = rt::ConstructMdiWindow(kUpdateEnrollmentModule, kFormLabel, Bindings());
  UpdateEnrollmentController controller(window);
  RunWindowProcedure(controller, window);
}

}  // namespace school
