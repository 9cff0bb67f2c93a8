// The lookup lists a form opens beside itself: one list of one file in its sort orders,
// each order on a tab, with a locator; the chosen record's number is handed back as the
// drag-and-drop signature, dragged onto the form's entry or double-clicked. Run directly
// with request 4 a list completes with the chosen record in its buffer instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/data/relation_manager.h"
#include "framework/data/step_manager.h"
#include "framework/window/browse_manager.h"
#include "framework/window/locator.h"
#include "runtime/files/view.h"
#include "runtime/ui/resource/window_resource.h"
#include "school/frame/window_procedure.h"
#include "school/windows/lookup.h"

namespace school {

// The controls every lookup list has.
inline constexpr int kSelectList = 1;
inline constexpr int kSelectSheet = 2;
// The step managers' controls: every order's, and a descending order's.
inline constexpr unsigned kStepControls = 0x1;
inline constexpr unsigned kDescendingStepControls = 0x11;

class SelectController;

// The list of a lookup window: the tab chooses the order, a double-click hands the row's
// number over.
class SelectBrowser : public fw::BrowseManager {
 public:
  // A list with one order takes it whatever the tab.
  SelectBrowser(SelectController& window, bool ordersByTab)
      : window_(window), ordersByTab_(ordersByTab) {}

  // By the selected tab (tab_order.h).
  void ChooseSortOrder(bool force) override;
  fw::Level OnListKey(int key) override;

 private:
  SelectController& window_;
  bool ordersByTab_;
};

// What a lookup window is, besides its list's orders and columns.
struct SelectSpec {
  std::string_view procedure;  // "SelectClasses"
  fw::RelationManager* relations = nullptr;
  bool relatedFiles = false;  // opened with its related files
  int helpButton = 0;
};

class SelectController : public ProcedureController {
 public:
  SelectController(SelectSpec spec, rt::Window* window, bool ordersByTab);

  // Takes its caller from its thread's start: none when run directly on the caller's own
  // thread, which then neither posts drops nor clears a record.
  fw::Level SetUp() override;
  // A drag from the list carries the row's number.
  fw::Level OnFieldEvent() override;
  // Closing, however it comes, clears the caller's record of this lookup.
  fw::Level OnWindowEvent() override;

  // The number of the record in the buffers, as the form takes it.
  virtual std::string Signature() const = 0;
  // The row's record into the buffers and its number into the signature.
  void HandOver();
  // A double-click: handed over and dropped on the caller's entry.
  void DropOnCaller();

  SelectBrowser BROWSE;

 protected:
  // The list's set-up: its view, queue and position field.
  virtual void SetUpList() = 0;
  // The list's orders (step managers, locators) and columns, after the window opened.
  virtual void AddOrdersAndColumns() = 0;
  void SetUpBrowse(const rt::ViewDeclaration& view, rt::Queue& queue, const rt::ValueRef& position);
  // One sort order: its step manager (set up already), its key, and a locator on the key's
  // first component that ignores case.
  void AddOrder(fw::StepManager& steps, rt::KeyInstance& key, fw::Locator& locator);
  void CloseFiles() override;

 private:
  SelectSpec spec_;
  rt::Window* window_;
  LookupCaller caller_;
};

// The label of every lookup window in its module's resource, and its list's queue.
inline constexpr char kSelectLabel[] = "P1$QUICKWINDOW";
inline constexpr char kSelectQueue[] = "QUEUE:BROWSE:1";

// A lookup window's resource: the list (its rows dragged with `dragId`), the sheet holding
// one tab per order, the Help button; registered on first use.
struct SelectLook {
  std::string caption;
  std::string helpId;
  std::string dragId;
  std::string format;
  std::vector<rt::ControlResource> tabs;
};
void RegisterSelectResource(std::string_view module, const SelectLook& look);

// The five lookup windows, each a procedure without parameters.
void SelectClasses();
void SelectStudents();
void SelectCourses();
void SelectTeachers();
void SelectMajors();

}  // namespace school
