/*
 * Builds, registers and runs the window that edits one Courses record: a short description, and a
 * complete description held in the file's memo. UpdateCourses registers the window description
 * unless the module already has it, then constructs the window with the two bindings. It runs a
 * FormController subclass that adds nothing, so recall, validation and the save path are
 * FormController's alone.
 */
#include <cstdio>

#include "runtime/data/error.h"
#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/resource_parts.h"
#include "school/windows/update_forms.h"

namespace school {
namespace {

using namespace courses_form;

// The values of the last course completed on this thread.
thread_local CourseRecord UpdateCoursesRecallRecord;

rt::WindowResource Resource() {
  using namespace parts;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = "Update the Courses File";
  w.font = {"Tahoma", 8, 400};
  w.helpId = "~UpdateCourses";
  w.place = {4, 4, 244, 150};
  // The memo is a Text control, built bare and then given its use name so that the binding to the
  // file's memo reaches it.
  rt::ControlResource memo =
      Control(rt::ControlKind::Text, "?COU:COMPLETEDESCRIPTION", "", {14, 52, 216, 58});
  memo.use = "COU:CompleteDescription";
  // Control numbers in courses_form follow this order: sheet 1, tab 2, description prompt 3 and
  // entry 4, memo 6, then OK, Cancel and Help as 7 to 9.
  w.controls = {
      Sheet("?CURRENTTAB", {4, 4, 236, 120},
            {Tab("?TAB1", "General",
                 {Prompt("?COU:DESCRIPTION:PROMPT", "&Description:", {14, 24, 50, 10}),
                  Entry("?COU:DESCRIPTION", "@S30", "COU:DESCRIPTION", {68, 23, 124, 12}),
                  Prompt("?COU:COMPLETEDESCRIPTION:PROMPT",
                         "Complete Description:", {14, 40, 90, 10}),
                  memo})}),
      Button("?OK", "OK", {102, 130, 42, 14}),
      Button("?CANCEL", "Cancel", {148, 130, 42, 14}),
      HelpButton({194, 130, 42, 14}),
  };
  return w;
}

void RegisterResource() {
  if (rt::FindWindowResource(kUpdateCoursesModule, kFormLabel)) return;
  if (!rt::RegisterWindowResource(kUpdateCoursesModule, kFormLabel, Resource()))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

std::vector<rt::Binding> Bindings() {
  // The complete description binds to the file's memo rather than to a record field.
  return {{"COU:DESCRIPTION", CoursesTableRef->Rec().Description.Ref()},
          {"COU:CompleteDescription", CoursesTableRef->FILE->Memo()}};
}

FormSpec Spec() {
  // Only the description is recalled, as record field 2, and nothing is tested on accept.
  return {.procedure = "UpdateCourses",
          .fileLabel = "Courses",
          .firstField = kDescriptionPrompt,
          .okButton = kOk,
          .cancelButton = kCancel,
          .helpButton = kHelp,
          .history = {{kDescription, 2}},
          .validated = {}};
}

// Nothing particular: no lookup, no display field, no child list.
class UpdateCoursesController : public FormController {
 public:
  explicit UpdateCoursesController(rt::Window* window)
      : FormController(Spec(),
                       {*CoursesTableRef, UpdateCoursesRecallRecord, *CoursesRelationsRef,
                        *CoursesRelationsRef},
                       window) {}
};

}  // namespace

void UpdateCourses() {
  RegisterResource();
  rt::Window* window = rt::ConstructMdiWindow(kUpdateCoursesModule, kFormLabel, Bindings());
  UpdateCoursesController controller(window);
  RunWindowProcedure(controller, window);
}

}  // namespace school
