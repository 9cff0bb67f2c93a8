/*
 * Runs the lookup list of courses, read from the Courses file alone and sorted by description,
 * with the same set-up as the other Select windows through SelectController. Because it has only
 * one order, the tabs do not pick the order, and the signature is the plain course number.
 */
#include <string>

#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/resource_parts.h"
#include "school/windows/select_window.h"

namespace school {
namespace {

constexpr char kModule[] = "RUDAZARO$RUDAZARO005";

struct SelectCoursesRow : rt::Record {
  rt::String<40> Description{this, "COU:DESCRIPTION"};
  rt::Long Number{this, "COU:NUMBER"};
  rt::Byte MARK{this, "MARK"};
  rt::String<1024> VIEWPOSITION{this, "VIEWPOSITION"};
};

const rt::ViewDeclaration& SelectCoursesView() {
  static const rt::ViewDeclaration view(
      rt::ViewSpec{.primary = &Courses(), .fields = {"COU:DESCRIPTION", "COU:NUMBER"}});
  return view;
}

SelectLook Look() {
  return {.caption = "Drag Course",
          .helpId = "~SelectCourses",
          .dragId = "Courses",
          .format = "80L(2)|M~Description~L(2)@S30@",
          .tabs = {parts::Tab("", "by Course Description")}};
}

class SelectCoursesController : public SelectController {
 public:
  // Passes false for ordersByTab, so ChooseSortOrder falls back to the base browse choice and uses
  // the single description order.
  SelectCoursesController(rt::Window* window, SelectCoursesRow& row, rt::Queue& queue)
      : SelectController({"SelectCourses", CoursesRelationsRef, true, 3}, window, false),
        row_(row),
        queue_(queue) {}

  // The number is unformatted: course 42 gives "42".
  std::string Signature() const override { return std::to_string(CoursesTableRef->Rec().Number); }

 protected:
  void SetUpList() override { SetUpBrowse(SelectCoursesView(), queue_, row_.VIEWPOSITION.Ref()); }

  void AddOrdersAndColumns() override {
    byDescriptionSteps_.SetUp(kStepControls, fw::StepLookupFrequency);
    AddOrder(byDescriptionSteps_, CoursesTableRef->FILE->Key("COU:KeyDescription"), byDescription_);
    const CourseRecord& course = CoursesTableRef->Rec();
    BROWSE.AddTextColumn(course.Description.Ref(), 40, 40, row_.Description.Ref());
    BROWSE.AddNumberColumn(course.Number.Ref(), row_.Number.Ref());
  }

 private:
  SelectCoursesRow& row_;
  rt::Queue& queue_;
  fw::StringStepManager byDescriptionSteps_;
  fw::Locator byDescription_;
};

}  // namespace

// row and queue are declared before controller, so they are destroyed after it; the controller and
// its browse hold references to both.
void SelectCourses() {
  RegisterSelectResource(kModule, Look());
  SelectCoursesRow row;
  rt::Queue queue{row};
  rt::Window* window = rt::ConstructMdiWindow(kModule, kSelectLabel, {{kSelectQueue, {}, &queue}});
  SelectCoursesController controller(window, row, queue);
  RunWindowProcedure(controller, window);
}

}  // namespace school
