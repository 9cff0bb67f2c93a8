/*
 * Holds the machinery every lookup list shares: the window resource each one registers, a browse
 * that picks its order from the tab and reacts to double-clicks, and the controller's set-up,
 * hand-over and close. SelectController::SetUp opens the files, calls the subclass's SetUpList
 * before the window opens and AddOrdersAndColumns after it, then restores the list position. A
 * drag or a double-click loads the row into the file buffers before the subclass's Signature reads
 * them.
 */
#include "school/windows/select_window.h"

#include <cstdio>

#include "runtime/data/error.h"
#include "runtime/ui/events/drag_drop.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/operations.h"
#include "school/windows/resource_parts.h"
#include "school/windows/tab_order.h"

namespace school {

void RegisterSelectResource(std::string_view module, const SelectLook& look) {
  // A resource already in the module is kept as it is, so later runs skip the build.
  if (rt::FindWindowResource(module, kSelectLabel)) return;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = look.caption;
  w.font = {"MS Sans Serif", 8, 400};
  w.helpId = look.helpId;
  w.place = {262, 4, 262, 186};
  rt::ControlResource list =
      parts::Control(rt::ControlKind::List, "?BROWSE:1", "", {6, 22, 250, 136});
  list.format = look.format;
  // The list shows the queue that each Select procedure binds to kSelectQueue when it constructs
  // the window.
  list.use = kSelectQueue;
  list.dragId = look.dragId;
  list.message = "Browsing Records";
  w.controls = {list, parts::Sheet("?CURRENTTAB", {4, 4, 254, 156}, look.tabs),
                parts::HelpButton({214, 166, 42, 14})};
  // A failed registration is only reported to stderr; the caller still goes on to construct the
  // window.
  if (!rt::RegisterWindowResource(module, kSelectLabel, std::move(w)))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

// The list

void SelectBrowser::ChooseSortOrder(bool force) {
  if (!ordersByTab_) {
    fw::BrowseManager::ChooseSortOrder(force);
    return;
  }
  ApplyOrderOfTab(*this, kSelectSheet, force);
}

fw::Level SelectBrowser::OnListKey(int key) {
  // Only a list with rows posts a drop. The key still goes to the base handler either way.
  if (key == rt::key::MouseLeft2 && ListQueue().Records() > 0) window_.DropOnCaller();
  return fw::BrowseManager::OnListKey(key);
}

// The window

SelectController::SelectController(SelectSpec spec, rt::Window* window, bool ordersByTab)
    : ProcedureController(spec.procedure),
      BROWSE(*this, ordersByTab),
      spec_(spec),
      window_(window) {}

fw::Level SelectController::SetUp() {
  // If the base set-up returns any level other than continue, set-up stops here, before any file
  // is opened.
  if (const fw::Level level = ProcedureController::SetUp(); level != fw::LevelContinue) {
    return level;
  }
  FIRSTFIELD = kSelectList;
  caller_ = TakeLookupCaller();
  // Opening of related files is requested before Open, and only for specs that ask for it.
  if (spec_.relatedFiles) spec_.relations->RequestRelatedOpen();
  spec_.relations->Open();
  FILESOPENED = 1;
  SetUpList();
  OpenWindow(window_);
  AddOrdersAndColumns();
  RestorePosition();
  BROWSE.AttachToolbar(TOOLBAR);
  BROWSE.TOOLBARITEM->HELPBUTTON = spec_.helpButton;
  RegisterAlertKeys();
  return fw::LevelContinue;
}

void SelectController::SetUpBrowse(const rt::ViewDeclaration& view, rt::Queue& queue,
                                   const rt::ValueRef& position) {
  BROWSE.SetUp(kSelectList, position, rt::ThreadView(view), queue, *spec_.relations, *this);
}

void SelectController::AddOrder(fw::StepManager& steps, rt::KeyInstance& key,
                                fw::Locator& locator) {
  BROWSE.AddSortKey(&steps, key);
  BROWSE.SetLocator(&locator);
  locator.SetUp(0, key.ComponentField(1), true, BROWSE);
}

fw::Level SelectController::OnFieldEvent() {
  if (rt::EventControl() == kSelectList && rt::CurrentEvent() == rt::event::Drag) HandOver();
  return ProcedureController::OnFieldEvent();
}

void SelectController::HandOver() {
  // OnNewSelection must come first, because Signature reads the file buffers it fills.
  BROWSE.OnNewSelection();
  rt::SetDropSignature(Signature());
}

void SelectController::DropOnCaller() {
  HandOver();
  if (caller_.thread != 0) rt::PostEvent(rt::event::Drop, caller_.control, caller_.thread);
}

fw::Level SelectController::OnWindowEvent() {
  if (rt::CurrentEvent() == rt::event::CloseWindow) ForgetLookup(caller_);
  return ProcedureController::OnWindowEvent();
}

// The list's view closes before the files it reads.
void SelectController::CloseFiles() {
  BROWSE.TearDown();
  spec_.relations->Close();
}

}  // namespace school
