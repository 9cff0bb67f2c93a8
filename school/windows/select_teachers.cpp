/*
 * Runs the lookup list of teachers, with each teacher joined through TEA:Department to the Majors
 * description that the list shows as the department. It opens its relations without related files
 * and orders by department or by last name through the sheet's tabs. The signature is the plain
 * teacher number.
 */
#include <string>

#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/resource_parts.h"
#include "school/windows/select_window.h"

namespace school {
namespace {

constexpr char kModule[] = "RUDAZARO$RUDAZARO006";

// Department holds the joined major's description. DepartmentNumber is the teacher's link field,
// and Major is the joined major's number.
struct SelectTeachersRow : rt::Record {
  rt::String<20> LastName{this, "TEA:LASTNAME"};
  rt::String<20> FirstName{this, "TEA:FIRSTNAME"};
  rt::String<20> Department{this, "MAJ:DESCRIPTION"};
  rt::Long Number{this, "TEA:NUMBER"};
  rt::Long DepartmentNumber{this, "TEA:Department"};
  rt::Long Major{this, "MAJ:NUMBER"};
  rt::Byte MARK{this, "MARK"};
  rt::String<1024> VIEWPOSITION{this, "VIEWPOSITION"};
};

// Each teacher's TEA:Department is looked up in Majors by MAJ:KeyNumber.
const rt::ViewDeclaration& SelectTeachersView() {
  static const rt::ViewDeclaration view(
      rt::ViewSpec{.primary = &Teachers(),
                   .fields = {"TEA:LASTNAME", "TEA:FIRSTNAME", "TEA:NUMBER", "TEA:Department"},
                   .joins = {{.file = &Majors(),
                              .key = "MAJ:KeyNumber",
                              .links = {"TEA:Department"},
                              .fields = {"MAJ:DESCRIPTION", "MAJ:NUMBER"}}}});
  return view;
}

SelectLook Look() {
  return {.caption = "Drag a Teacher",
          .helpId = "~SelectTeachers",
          .dragId = "Teachers",
          .format = "80L(2)|M~Last Name~@S20@80L(2)|M~First Name~@S20@80L(2)|M~Department~@S20@",
          .tabs = {parts::Tab("", "by Last Name"), parts::Tab("", "by Department")}};
}

class SelectTeachersController : public SelectController {
 public:
  SelectTeachersController(rt::Window* window, SelectTeachersRow& row, rt::Queue& queue)
      : SelectController({"SelectTeachers", TeachersRelationsRef, false, 3}, window, true),
        row_(row),
        queue_(queue) {}

  // The number is plain: teacher 7 gives "7", and the list format has no number column for it.
  std::string Signature() const override { return std::to_string(TeachersTableRef->Rec().Number); }

 protected:
  void SetUpList() override { SetUpBrowse(SelectTeachersView(), queue_, row_.VIEWPOSITION.Ref()); }

  void AddOrdersAndColumns() override {
    rt::FileInstance& file = *TeachersTableRef->FILE;
    byDepartmentSteps_.SetUp(kStepControls);
    // The last name order uses the linear lookup, where the student and major lists use the
    // runtime lookup.
    byLastNameSteps_.SetUp(kStepControls, fw::StepLookupLinear);
    AddOrder(byDepartmentSteps_, file.Key("TEA:KeyDepartment"), byDepartment_);
    AddOrder(byLastNameSteps_, file.Key("TEA:KeyLastName"), byLastName_);
    const TeacherRecord& teacher = TeachersTableRef->Rec();
    const MajorRecord& major = MajorsTableRef->Rec();
    // The three shown columns follow the format's three; the teacher, department and major numbers
    // come after them.
    BROWSE.AddTextColumn(teacher.LastName.Ref(), 20, 20, row_.LastName.Ref());
    BROWSE.AddTextColumn(teacher.FirstName.Ref(), 20, 20, row_.FirstName.Ref());
    BROWSE.AddTextColumn(major.Description.Ref(), 20, 20, row_.Department.Ref());
    BROWSE.AddNumberColumn(teacher.Number.Ref(), row_.Number.Ref());
    BROWSE.AddNumberColumn(teacher.Department.Ref(), row_.DepartmentNumber.Ref());
    BROWSE.AddNumberColumn(major.Number.Ref(), row_.Major.Ref());
  }

 private:
  SelectTeachersRow& row_;
  rt::Queue& queue_;
  fw::StepManager byDepartmentSteps_;
  fw::StringStepManager byLastNameSteps_;
  fw::Locator byDepartment_;
  fw::Locator byLastName_;
};

}  // namespace

// Follows the same sequence as the other Select procedures: register the resource, build the row
// and the queue bound to kSelectQueue, then create the controller that runs the window.
void SelectTeachers() {
  RegisterSelectResource(kModule, Look());
  SelectTeachersRow row;
  rt::Queue queue{row};
  rt::Window* window = rt::ConstructMdiWindow(kModule, kSelectLabel, {{kSelectQueue, {}, &queue}});
  SelectTeachersController controller(window, row, queue);
  RunWindowProcedure(controller, window);
}

}  // namespace school
