// The browse windows: one list of one file, its orders on the tabs of a sheet, and the
// Insert, Change and Delete buttons that run the file's form on the browse's own thread.
// The six browses are one family: each is a BrowseSpec (data only) run by the code here;
// the names each browse gives its objects are thin types over the family's.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/data/step_manager.h"
#include "framework/window/browse_manager.h"
#include "framework/window/locator.h"
#include "framework/window/window_resizer.h"
#include "runtime/data/queue.h"
#include "runtime/files/view.h"
#include "runtime/filter/binding.h"
#include "runtime/ui/events/window_start_sync.h"
#include "runtime/ui/window/operations.h"
#include "school/frame/frame_commands.h"
#include "school/frame/window_procedure.h"

namespace school {

// One sort order: its key, its step manager, and whether typed characters locate on the
// key's first component (ignoring case).
struct BrowseOrder {
  std::string_view key = {};         // "CLA:KeyCourseNumber"
  unsigned steps = fw::StepLetters;  // the step manager's controls
  int lookupMode = 0;                // a text key's step lookup mode; 0: the key is a number
  bool located = true;
};

// A tab of the sheet; an unnamed tab takes no control number.
struct BrowseTab {
  std::string_view name = {};  // "?TAB1" or ""
  std::string_view text = {};
};

// What one browse is.
struct BrowseSpec {
  std::string_view procedure = {};  // "BrowseClasses"
  std::string_view module = {};     // "RUDAZARO$RUDAZARO010"
  std::string_view title = {};
  std::string_view helpId = {};
  // Controls: the list, Insert (Change and Delete follow it), the sheet, Close and Help.
  int list = 0;
  int insert = 0;
  int sheet = 0;
  int close = 0;
  int help = 0;
  bool listOnTab = false;  // the buttons come first and the list sits on the sheet's one tab
  std::vector<BrowseTab> tabs = {};
  int listWidth = 0;  // the list's designed size, dialog units
  int listHeight = 0;
  int lineHeight = 0;  // the list's PROP:LineHeight when not 0
  const rt::ViewDeclaration& (*view)() = nullptr;
  // The queue's fields, shown then hidden, each the label of the file field it copies (or
  // of the blank local); MARK and VIEWPOSITION follow.
  std::vector<std::string_view> queue = {};
  std::string_view format = {};
  std::vector<BrowseOrder> orders = {};  // in declaration order
  fw::RelationManager* (*opened)() = nullptr;
  bool relatedFiles = false;  // opened with its related files
  std::vector<fw::FileManager* (*)()> inUse = {};
  fw::RelationManager* (*listRelations)() = nullptr;
  WindowProcedure form = nullptr;
  // A blank STRING(20) local, bound under its name while the window lives; "" for none.
  std::string_view blankLocal = {};
  bool startSync = false;  // the window opens and gains focus under the start lock
};

// The label of every browse window in its module's resource, and its list's queue.
inline constexpr char kBrowseLabel[] = "P1$QUICKWINDOW";
inline constexpr char kBrowseQueue[] = "QUEUE:BROWSE:1";

// Registers the browse's window resource on first use.
void RegisterBrowseResource(const BrowseSpec& spec);

// The procedure's list queue: the entry's queue fields typed like the fields they copy, then
// MARK and VIEWPOSITION.
rt::LayoutPtr BrowseQueueLayout(const BrowseSpec& spec);

// The list: its orders chosen from the tabs when it has several.
class BrowseList : public fw::BrowseManager {
 public:
  explicit BrowseList(const BrowseSpec& spec) : spec_(spec) {}

  // BrowseManager::SetUp over the browse's view, then the three buttons.
  void SetUp(rt::Queue& queue, fw::WindowController& controller);
  void ChooseSortOrder(bool force) override;

 private:
  const BrowseSpec& spec_;
};

// Lays the controls out with the window's size: every control by its kind, no minimum,
// no maximum.
class BrowseResizer : public fw::WindowResizer {
 public:
  void SetUpResizer();
};

// What a browse procedure owns besides its controller: the window with its queue, the
// list and the resizer, and the start lock's holder where the browse uses one.
struct BrowseParts {
  const BrowseSpec& spec;
  rt::Window* window;
  rt::Queue& queue;
  BrowseList& list;
  BrowseResizer& resizer;
  rt::WindowStartSync* sync;
};

class BrowseController : public ProcedureController {
 public:
  explicit BrowseController(BrowseParts parts);

  fw::Level SetUp() override;
  // The browse's form on this thread with the request; its answer (the number is not looked
  // at); nothing for a browse opened for viewing.
  fw::Level CallProcedure(int number, int request) override;

 protected:
  void CloseFiles() override;
  const BrowseParts& Parts() const { return parts_; }

 private:
  void OpenFiles();
  void AddOrdersAndColumns();
  rt::ValueRef SourceField(std::string_view label) const;

  BrowseParts parts_;
  rt::String<20> local_;
  rt::BindingGuard localBinding_;
  std::vector<std::unique_ptr<fw::StepManager>> steps_;
  std::vector<std::unique_ptr<fw::Locator>> locators_;
};

// The procedure: builds the window with its queue, then (with the start lock taken when
// the browse uses it) the controller of type C with the list of type L and the resizer of
// type R; runs it; releases in reverse, the start lock once the controller is gone.
template <typename C, typename L, typename R>
void RunBrowse(const BrowseSpec& spec) {
  RegisterBrowseResource(spec);
  rt::Queue queue(BrowseQueueLayout(spec));
  rt::Window* window =
      rt::ConstructMdiWindow(spec.module, kBrowseLabel, {{kBrowseQueue, {}, &queue}});
  rt::WindowStartSync sync;
  if (spec.startSync) sync.Take();
  {
    L list(spec);
    R resizer;
    C controller({spec, window, queue, list, resizer, spec.startSync ? &sync : nullptr});
    RunWindowProcedure(controller, window);
  }
  if (spec.startSync) sync.Release();
}

}  // namespace school
