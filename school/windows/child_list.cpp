/*
 * Sets a child list up in stages from its ChildListSpec: SetUpList before the window opens,
 * AddOrderAndColumns after it, then Attach.
 */
#include "school/windows/child_list.h"

#include "framework/data/file_manager.h"
#include "framework/window/window_controller.h"

namespace school {

void ChildList::SetUpList(fw::WindowController& form, bool viewing) {
  fw::BrowseManager::SetUp(spec_.list, spec_.position, rt::ThreadView(*spec_.view), *spec_.queue,
                           *spec_.child, form);
  if (viewing) return;
  INSERTCONTROL = spec_.insert;
  CHANGECONTROL = spec_.change;
  DELETECONTROL = spec_.remove;
}

void ChildList::AddOrderAndColumns() {
  rt::KeyInstance& key = spec_.child->ME->FILE->Key(spec_.key);
  AddSortKey(spec_.steps, key);
  // Limits the rows to those related to the parent's current record through the two relation
  // managers.
  AddRelationRange({}, *spec_.child, *spec_.parent);
  if (spec_.locator) {
    SetLocator(spec_.locator);
    spec_.locator->SetUp(0, key.ComponentField(2), true, *this);
  }
  spec_.columns(*this);
}

void ChildList::Attach(fw::Toolbar& toolbar, int helpButton) {
  ASKPROCEDURE = spec_.ask;
  AttachToolbar(toolbar);
  TOOLBARITEM->HELPBUTTON = helpButton;
}

}  // namespace school
