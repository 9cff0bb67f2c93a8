// A form's list of the children of its record, on a tab of its own: ranged on the parent
// record through the relation between the two files, its rows inserted, changed and
// deleted by the child's form run on the form's thread.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "framework/data/relation_manager.h"
#include "framework/data/step_manager.h"
#include "framework/window/browse_manager.h"
#include "framework/window/locator.h"
#include "framework/window/toolbar.h"
#include "runtime/files/view.h"

namespace school {

// What one child list is.
struct ChildListSpec {
  int list = 0;
  int insert = 0;  // the tab's three buttons
  int change = 0;
  int remove = 0;
  const rt::ViewDeclaration* view = nullptr;
  rt::Queue* queue = nullptr;
  rt::ValueRef position;  // the queue's VIEWPOSITION
  fw::RelationManager* child = nullptr;
  fw::RelationManager* parent = nullptr;
  std::string_view key;              // the one sort order
  fw::StepManager* steps = nullptr;  // set up already
  fw::Locator* locator = nullptr;    // on the key's second component, or none
  int ask = 0;                       // the number the form's CallProcedure maps to the child form
  // The columns, visible then hidden links, then MARK and VIEWPOSITION.
  std::function<void(fw::BrowseManager&)> columns;
};

class ChildList : public fw::BrowseManager {
 public:
  explicit ChildList(ChildListSpec spec) : spec_(std::move(spec)) {}

  // Before the window opens; a form opened for viewing leaves the buttons unattached, so
  // they, the keys and the popup start nothing.
  void SetUpList(fw::WindowController& form, bool viewing);
  // After the window has opened: the order, its range on the parent, the columns.
  void AddOrderAndColumns();
  // The child form's number, the toolbar and the form's Help button.
  void Attach(fw::Toolbar& toolbar, int helpButton);

 private:
  ChildListSpec spec_;
};

}  // namespace school
