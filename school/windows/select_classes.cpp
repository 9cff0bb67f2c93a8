/*
 * Builds and runs the lookup list of classes, where each row joins a class to its teacher's last
 * name and its course's description. SelectClasses registers the window resource, builds a queue
 * over SelectClassesRow and binds it to the list, then hands the window to
 * SelectClassesController. During set-up the shared SelectController calls the controller's
 * SetUpList and AddOrdersAndColumns. Dragging or double-clicking a row hands over the class
 * number, formatted as the Class Number column shows it.
 */
#include "runtime/text/picture.h"
#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/resource_parts.h"
#include "school/windows/select_window.h"

namespace school {
namespace {

constexpr char kModule[] = "RUDAZARO$RUDAZARO001";

// One queue row. Each field is bound by name either to a view field or to the list's own MARK and
// VIEWPOSITION entries. AddOrdersAndColumns copies the file buffers into these fields one column
// at a time.
struct SelectClassesRow : rt::Record {
  rt::Long ClassNumber{this, "CLA:ClassNumber"};
  rt::String<40> Description{this, "COU:DESCRIPTION"};
  rt::Long RoomNumber{this, "CLA:ROOMNUMBER"};
  rt::String<20> ScheduledTime{this, "CLA:SCHEDULEDTIME"};
  rt::String<20> LastName{this, "TEA:LASTNAME"};
  rt::Long CourseNumber{this, "CLA:CourseNumber"};
  rt::Long TeacherNumber{this, "CLA:TeacherNumber"};
  rt::Long Teacher{this, "TEA:NUMBER"};
  rt::Long Course{this, "COU:NUMBER"};
  rt::Byte MARK{this, "MARK"};
  rt::String<1024> VIEWPOSITION{this, "VIEWPOSITION"};
};

// Built on the first call and shared by every later run of the window. The Teachers and Courses
// joins follow CLA:TeacherNumber and CLA:CourseNumber to fill in the instructor and the
// description.
const rt::ViewDeclaration& SelectClassesView() {
  static const rt::ViewDeclaration view(
      rt::ViewSpec{.primary = &Classes(),
                   .fields = {"CLA:ClassNumber", "CLA:ROOMNUMBER", "CLA:SCHEDULEDTIME",
                              "CLA:CourseNumber", "CLA:TeacherNumber"},
                   .joins = {{.file = &Teachers(),
                              .key = "TEA:KeyTeacherNumber",
                              .links = {"CLA:TeacherNumber"},
                              .fields = {"TEA:LASTNAME", "TEA:NUMBER"}},
                             {.file = &Courses(),
                              .key = "COU:KeyNumber",
                              .links = {"CLA:CourseNumber"},
                              .fields = {"COU:DESCRIPTION", "COU:NUMBER"}}}});
  return view;
}

SelectLook Look() {
  return {.caption = "Drag Class to Enroll in",
          .helpId = "~SelectClasses",
          .dragId = "Classes",
          .format =
              "[52L(2)|M~Class Number~@P##-#####P@120L(2)|M~Description~@S30@/52C(2)|M~Room~"
              "C(0)@n4@80L(2)|M~Scheduled Time~@s20@80L(2)|M~Instructor~@S20@]|M",
          .tabs = {parts::Tab("", "by Class Number"), parts::Tab("", "by Course Number"),
                   parts::Tab("", "by Teacher Number")}};
}

class SelectClassesController : public SelectController {
 public:
  // The spec opens the relations together with their related files and passes 3 as the toolbar's
  // help button. The final true lets the sheet's tabs choose the order.
  SelectClassesController(rt::Window* window, SelectClassesRow& row, rt::Queue& queue)
      : SelectController({"SelectClasses", ClassesRelationsRef, true, 3}, window, true),
        row_(row),
        queue_(queue) {}

  std::string Signature() const override {
    // Uses the same picture as the list's Class Number column, so the dropped text matches what
    // the row shows.
    return rt::FormatInteger(ClassesTableRef->Rec().ClassNumber, "@P##-#####P");
  }

 protected:
  void SetUpList() override { SetUpBrowse(SelectClassesView(), queue_, row_.VIEWPOSITION.Ref()); }

  void AddOrdersAndColumns() override {
    rt::FileInstance& file = *ClassesTableRef->FILE;
    // All three step managers are set up before AddOrder registers them, as AddOrder expects.
    for (fw::StepManager* steps : {&byCourseSteps_, &byTeacherSteps_, &byClassSteps_})
      steps->SetUp(kStepControls);
    AddOrder(byCourseSteps_, file.Key("CLA:KeyCourseNumber"), byCourse_);
    AddOrder(byTeacherSteps_, file.Key("CLA:KeyTeacherNumber"), byTeacher_);
    AddOrder(byClassSteps_, file.Key("CLA:KeyClassNumber"), byClass_);
    const ClassRecord& klass = ClassesTableRef->Rec();
    // The first five columns follow the list format's five columns in order; the last four have no
    // place in the format.
    BROWSE.AddNumberColumn(klass.ClassNumber.Ref(), row_.ClassNumber.Ref());
    BROWSE.AddTextColumn(CoursesTableRef->Rec().Description.Ref(), 40, 40, row_.Description.Ref());
    BROWSE.AddNumberColumn(klass.RoomNumber.Ref(), row_.RoomNumber.Ref());
    BROWSE.AddTextColumn(klass.ScheduledTime.Ref(), 20, 20, row_.ScheduledTime.Ref());
    BROWSE.AddTextColumn(TeachersTableRef->Rec().LastName.Ref(), 20, 20, row_.LastName.Ref());
    BROWSE.AddNumberColumn(klass.CourseNumber.Ref(), row_.CourseNumber.Ref());
    BROWSE.AddNumberColumn(klass.TeacherNumber.Ref(), row_.TeacherNumber.Ref());
    BROWSE.AddNumberColumn(TeachersTableRef->Rec().Number.Ref(), row_.Teacher.Ref());
    BROWSE.AddNumberColumn(CoursesTableRef->Rec().Number.Ref(), row_.Course.Ref());
  }

 private:
  SelectClassesRow& row_;
  rt::Queue& queue_;
  fw::StepManager byCourseSteps_;
  fw::StepManager byTeacherSteps_;
  fw::StepManager byClassSteps_;
  fw::Locator byCourse_;
  fw::Locator byTeacher_;
  fw::Locator byClass_;
};

}  // namespace

void SelectClasses() {
  RegisterSelectResource(kModule, Look());
  SelectClassesRow row;
  rt::Queue queue{row};
  rt::Window* window = rt::ConstructMdiWindow(kModule, kSelectLabel, {{kSelectQueue, {}, &queue}});
  SelectClassesController controller(window, row, queue);
  RunWindowProcedure(controller, window);
}

}  // namespace school
