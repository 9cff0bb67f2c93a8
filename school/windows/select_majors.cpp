/*
 * Runs the lookup list of majors, read from the Majors file alone, with two orders chosen by the
 * sheet's tabs. Unlike the class and student lists, it opens its relations without their related
 * files. The signature is the plain major number.
 */
#include <string>

#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/windows/resource_parts.h"
#include "school/windows/select_window.h"

namespace school {
namespace {

constexpr char kModule[] = "RUDAZARO$RUDAZARO014";

struct SelectMajorsRow : rt::Record {
  rt::String<20> Description{this, "MAJ:DESCRIPTION"};
  rt::Long Number{this, "MAJ:NUMBER"};
  rt::Byte MARK{this, "MARK"};
  rt::String<1024> VIEWPOSITION{this, "VIEWPOSITION"};
};

const rt::ViewDeclaration& SelectMajorsView() {
  static const rt::ViewDeclaration view(
      rt::ViewSpec{.primary = &Majors(), .fields = {"MAJ:DESCRIPTION", "MAJ:NUMBER"}});
  return view;
}

SelectLook Look() {
  return {.caption = "Drag Major",
          .helpId = "~SelectMajors",
          .dragId = "Majors",
          .format = "80L(2)|M~Description~L(2)@S20@",
          .tabs = {parts::Tab("", "by Major Number"), parts::Tab("", "by Major Description")}};
}

class SelectMajorsController : public SelectController {
 public:
  // false means only the Majors relations open; true means the tab selects between the description
  // order and the number order.
  SelectMajorsController(rt::Window* window, SelectMajorsRow& row, rt::Queue& queue)
      : SelectController({"SelectMajors", MajorsRelationsRef, false, 3}, window, true),
        row_(row),
        queue_(queue) {}

  // Reads the Majors buffer that HandOver has just filled from the chosen row.
  std::string Signature() const override { return std::to_string(MajorsTableRef->Rec().Number); }

 protected:
  void SetUpList() override { SetUpBrowse(SelectMajorsView(), queue_, row_.VIEWPOSITION.Ref()); }

  void AddOrdersAndColumns() override {
    rt::FileInstance& file = *MajorsTableRef->FILE;
    byDescriptionSteps_.SetUp(kStepControls, fw::StepLookupRuntime);
    byNumberSteps_.SetUp(kStepControls);
    // The description order is registered before the number order, and each order gets its own
    // locator on the first component of its key.
    AddOrder(byDescriptionSteps_, file.Key("MAJ:KeyDescription"), byDescription_);
    AddOrder(byNumberSteps_, file.Key("MAJ:KeyNumber"), byNumber_);
    const MajorRecord& major = MajorsTableRef->Rec();
    // The description column is 20 characters wide, matching the @S20@ picture in the format and
    // the row's String<20>.
    BROWSE.AddTextColumn(major.Description.Ref(), 20, 20, row_.Description.Ref());
    BROWSE.AddNumberColumn(major.Number.Ref(), row_.Number.Ref());
  }

 private:
  SelectMajorsRow& row_;
  rt::Queue& queue_;
  fw::StringStepManager byDescriptionSteps_;
  fw::StepManager byNumberSteps_;
  fw::Locator byDescription_;
  fw::Locator byNumber_;
};

}  // namespace

// Registration is skipped when the module already holds the resource, so only the first run builds
// it.
void SelectMajors() {
  RegisterSelectResource(kModule, Look());
  SelectMajorsRow row;
  rt::Queue queue{row};
  rt::Window* window = rt::ConstructMdiWindow(kModule, kSelectLabel, {{kSelectQueue, {}, &queue}});
  SelectMajorsController controller(window, row, queue);
  RunWindowProcedure(controller, window);
}

}  // namespace school
