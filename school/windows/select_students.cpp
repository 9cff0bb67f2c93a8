/*
 * Runs the lookup list of students, with each row joined through STU:Major to its major's
 * description and three orders picked by tab. Its spec opens the related files and passes 6 for
 * the toolbar's help button, where the other lists pass 3. A dragged or double-clicked row hands
 * over the student number in the same picture as its Number column.
 */
#include "runtime/text/picture.h"
#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/resource_parts.h"
#include "school/windows/select_window.h"

namespace school {
namespace {

constexpr char kModule[] = "RUDAZARO$RUDAZARO003";

// MajorNumber holds the student's own link field and Major2 the joined major's number. Major is
// the joined description, not a number.
struct SelectStudentsRow : rt::Record {
  rt::String<20> LastName{this, "STU:LASTNAME"};
  rt::String<20> FirstName{this, "STU:FIRSTNAME"};
  rt::Long Number{this, "STU:NUMBER"};
  rt::String<20> Major{this, "MAJ:DESCRIPTION"};
  rt::Long GradYear{this, "STU:GRADYEAR"};
  rt::Long MajorNumber{this, "STU:Major"};
  rt::Long Major2{this, "MAJ:NUMBER"};
  rt::Byte MARK{this, "MARK"};
  rt::String<1024> VIEWPOSITION{this, "VIEWPOSITION"};
};

// The join fills MAJ:DESCRIPTION and MAJ:NUMBER from the Majors record whose MAJ:KeyNumber matches
// STU:Major.
const rt::ViewDeclaration& SelectStudentsView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &Students(),
      .fields = {"STU:LASTNAME", "STU:FIRSTNAME", "STU:NUMBER", "STU:GRADYEAR", "STU:Major"},
      .joins = {{.file = &Majors(),
                 .key = "MAJ:KeyNumber",
                 .links = {"STU:Major"},
                 .fields = {"MAJ:DESCRIPTION", "MAJ:NUMBER"}}}});
  return view;
}

SelectLook Look() {
  return {.caption = "Select Student to Enroll",
          .helpId = "~SelectStudents",
          .dragId = "Students",
          .format =
              "[80L(2)|M~Last Name~@S20@80L(2)|M~First Name~@S20@/80C(1)|M~Number~C(0)@P###-"
              "##-####P@93C(3)|M~Major~C(0)@S20@40C(2)|M~Grad Year~@n4@]|M",
          .tabs = {parts::Tab("?TAB1", "by Major"), parts::Tab("?TAB2", "by Last Name"),
                   parts::Tab("?TAB3", "by Grad Year")}};
}

class SelectStudentsController : public SelectController {
 public:
  SelectStudentsController(rt::Window* window, SelectStudentsRow& row, rt::Queue& queue)
      : SelectController({"SelectStudents", StudentsRelationsRef, true, 6}, window, true),
        row_(row),
        queue_(queue) {}

  std::string Signature() const override {
    // The picture matches the Number column in the list format, so the dropped text looks like the
    // row.
    return rt::FormatInteger(StudentsTableRef->Rec().Number, "@P###-##-####P");
  }

 protected:
  void SetUpList() override { SetUpBrowse(SelectStudentsView(), queue_, row_.VIEWPOSITION.Ref()); }

  void AddOrdersAndColumns() override {
    rt::FileInstance& file = *StudentsTableRef->FILE;
    byLastNameSteps_.SetUp(kStepControls, fw::StepLookupRuntime);
    // The graduation year steps use the descending controls (0x11) instead of kStepControls (0x1).
    byGradYearSteps_.SetUp(kDescendingStepControls);
    byMajorSteps_.SetUp(kStepControls);
    AddOrder(byLastNameSteps_, file.Key("STU:KeyLastName"), byLastName_);
    AddOrder(byGradYearSteps_, file.Key("STU:KeyGradYear"), byGradYear_);
    AddOrder(byMajorSteps_, file.Key("STU:MajorKey"), byMajor_);
    const StudentRecord& student = StudentsTableRef->Rec();
    const MajorRecord& major = MajorsTableRef->Rec();
    // The first five columns line up with the five in the list format: last name, first name,
    // number, major and grad year. The two numbers after them have no column in the format.
    BROWSE.AddTextColumn(student.LastName.Ref(), 20, 20, row_.LastName.Ref());
    BROWSE.AddTextColumn(student.FirstName.Ref(), 20, 20, row_.FirstName.Ref());
    BROWSE.AddNumberColumn(student.Number.Ref(), row_.Number.Ref());
    BROWSE.AddTextColumn(major.Description.Ref(), 20, 20, row_.Major.Ref());
    BROWSE.AddNumberColumn(student.GradYear.Ref(), row_.GradYear.Ref());
    BROWSE.AddNumberColumn(student.Major.Ref(), row_.MajorNumber.Ref());
    BROWSE.AddNumberColumn(major.Number.Ref(), row_.Major2.Ref());
  }

 private:
  SelectStudentsRow& row_;
  rt::Queue& queue_;
  fw::StringStepManager byLastNameSteps_;
  fw::StepManager byGradYearSteps_;
  fw::StepManager byMajorSteps_;
  fw::Locator byLastName_;
  fw::Locator byGradYear_;
  fw::Locator byMajor_;
};

}  // namespace

// The controller is declared last, so it is destroyed before the queue and row it refers to.
void SelectStudents() {
  RegisterSelectResource(kModule, Look());
  SelectStudentsRow row;
  rt::Queue queue{row};
  rt::Window* window = rt::ConstructMdiWindow(kModule, kSelectLabel, {{kSelectQueue, {}, &queue}});
  SelectStudentsController controller(window, row, queue);
  RunWindowProcedure(controller, window);
}

}  // namespace school
