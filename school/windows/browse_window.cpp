/*
 * Builds the shared browse window from a BrowseSpec and drives it. Resource lays out the window
 * resource, which RegisterBrowseResource registers once per module. BrowseQueueLayout types the
 * list queue after the file fields it copies. BrowseController::SetUp opens the files, sets the
 * BrowseList up over the view, opens the window, then adds sort orders, locators and columns. The
 * queue fields, the spec's queue labels and the columns share one numbering, and the order in
 * which controls are pushed yields the control numbers each spec lists.
 */
#include "school/windows/browse_window.h"

#include <cassert>
#include <cstdio>
#include <string>

#include "runtime/data/error.h"
#include "runtime/ui/window/properties.h"
#include "school/dictionary/dictionary.h"
#include "school/frame/globals.h"
#include "school/windows/resource_parts.h"
#include "school/windows/tab_order.h"

namespace school {
namespace {

constexpr int kMargin = 8;
constexpr int kButtonWidth = 45;
constexpr int kButtonHeight = 14;

// The list sits at y 20 with the spec's size. Its use is kBrowseQueue, the same name RunBrowse
// passes to ConstructMdiWindow with the queue, so the list shows that queue.
rt::ControlResource ListControl(const BrowseSpec& spec) {
  rt::ControlResource list = parts::Control(rt::ControlKind::List, "?BROWSE:1", "",
                                            {kMargin, 20, spec.listWidth, spec.listHeight});
  list.format = spec.format;
  list.use = kBrowseQueue;
  list.message = "Browsing Records";
  return list;
}

// The three buttons end at the list's right edge, 4 units apart. For Classes (260 by 160): y is
// 190, the right edge is 268 and x starts at 268 - 135 - 8 = 125, so the buttons sit at 125, 174
// and 223, and the last one ends at 268.
std::vector<rt::ControlResource> Buttons(const BrowseSpec& spec) {
  const int y = spec.listHeight + 30;
  const int right = kMargin + spec.listWidth;
  std::vector<rt::ControlResource> buttons;
  int x = right - 3 * kButtonWidth - 8;
  for (const auto& [name, text] :
       {std::pair{"?INSERT:2", "&Insert"}, {"?CHANGE:2", "&Change"}, {"?DELETE:2", "&Delete"}}) {
    buttons.push_back(parts::Button(name, text, {x, y, kButtonWidth, kButtonHeight}));
    x += kButtonWidth + 4;
  }
  return buttons;
}

// The push order fixes the numbers the registry gives. Without listOnTab, Classes gets list 1,
// Insert to Delete 2 to 4, sheet 5, Close 6 and Help 7. Named tabs take numbers after the sheet,
// so Students, with three of them, has Close at 9.
rt::WindowResource Resource(const BrowseSpec& spec) {
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = spec.title;
  w.font = {"MS Sans Serif", 8, 400};
  w.helpId = spec.helpId;
  const int width = spec.listWidth + 2 * kMargin;
  const int height = spec.listHeight + 70;
  w.place = {4, 4, width, height};
  std::vector<rt::ControlResource> tabs;
  for (const BrowseTab& tab : spec.tabs)
    tabs.push_back(parts::Tab(std::string(tab.name), std::string(tab.text)));
  // The sheet is 44 units taller than the list and encloses the Insert row. For Classes (window
  // 276 by 230) it ends at y 208, below the buttons at 190 and above Close and Help at 210.
  const rt::PlaceResource sheetPlace = {4, 4, width - 8, spec.listHeight + 44};
  if (spec.listOnTab) {
    // spec.tabs must not be empty here. The list becomes the first tab's child and the buttons
    // precede the sheet, giving Courses buttons 1 to 3, sheet 4, tab 5 and list 6.
    tabs.front().children.push_back(ListControl(spec));
    w.controls = Buttons(spec);
    w.controls.push_back(parts::Sheet("?CURRENTTAB", sheetPlace, std::move(tabs)));
  } else {
    w.controls = {ListControl(spec)};
    for (rt::ControlResource& button : Buttons(spec))
      w.controls.push_back(std::move(button));
    w.controls.push_back(parts::Sheet("?CURRENTTAB", sheetPlace, std::move(tabs)));
  }
  const int y = spec.listHeight + 50;
  // Close and Help line up under Change and Delete, for Classes at x 174 and 223.
  w.controls.push_back(
      parts::Button("?CLOSE", "Close", {width - 2 * kButtonWidth - 12, y, kButtonWidth, 14}));
  w.controls.push_back(parts::HelpButton({width - kButtonWidth - 8, y, kButtonWidth, 14}));
  return w;
}

// The control numbers a browse's entry lists are the ones the registry gave its controls,
// so the code may name the controls by the entry's numbers.
[[maybe_unused]] bool NumberedAsListed(const BrowseSpec& spec) {
  const rt::RegisteredWindowPtr registered = rt::FindWindowResource(spec.module, kBrowseLabel);
  // A name not found gives 0, which fails the comparison.
  const auto number = [&registered](std::string_view name) {
    for (const rt::ResolvedControl& control : registered->controls) {
      if (control.resource->name == name) return control.number;
    }
    return 0;
  };
  return number("?BROWSE:1") == spec.list && number("?INSERT:2") == spec.insert &&
         number("?CHANGE:2") == spec.insert + 1 && number("?DELETE:2") == spec.insert + 2 &&
         number("?CURRENTTAB") == spec.sheet && number("?CLOSE") == spec.close &&
         number("?HELP") == spec.help;
}

// The calling thread's buffers in which a browse finds the fields it copies.
std::vector<rt::Record*> Buffers() {
  return {MajorsTableRef->BUFFER,  CoursesTableRef->BUFFER,  EnrollmentTableRef->BUFFER,
          ClassesTableRef->BUFFER, TeachersTableRef->BUFFER, StudentsTableRef->BUFFER};
}

rt::ValueRef FileField(std::string_view label) {
  // The first buffer, in Buffers' order, that has the label wins; a label none has gives a null
  // reference.
  for (rt::Record* buffer : Buffers()) {
    if (const rt::ValueRef field = buffer->Field(label); !field.IsNull()) return field;
  }
  return {};
}

bool IsText(const rt::FieldType& type) {
  return type.kind == rt::Kind::String || type.kind == rt::Kind::CString;
}

}  // namespace

void RegisterBrowseResource(const BrowseSpec& spec) {
  // Registration happens once per module; later runs return here.
  if (rt::FindWindowResource(spec.module, kBrowseLabel)) return;
  // On failure the registry's error text goes to stderr and the numbering check is skipped. That
  // check only runs when asserts are enabled.
  if (!rt::RegisterWindowResource(spec.module, kBrowseLabel, Resource(spec))) {
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
    return;
  }
  assert(NumberedAsListed(spec));
}

// Queue field n + 1 holds spec.queue[n], a numbering AddOrdersAndColumns relies on. The blank
// local has no file field, so it gets the STRING(20) type local_ has.
rt::LayoutPtr BrowseQueueLayout(const BrowseSpec& spec) {
  std::vector<rt::FieldDesc> fields;
  for (const std::string_view label : spec.queue) {
    const rt::FieldType type =
        label == spec.blankLocal ? rt::TextType(rt::Kind::String, 20) : FileField(label).Type();
    fields.push_back({std::string(label), type});
  }
  fields.push_back({"MARK", rt::SimpleType(rt::Kind::Byte)});
  fields.push_back({"VIEWPOSITION", rt::TextType(rt::Kind::String, 1024)});
  return std::make_shared<const rt::Layout>(std::move(fields));
}

// The list

void BrowseList::SetUp(rt::Queue& queue, fw::WindowController& controller) {
  // Change and Delete take the two numbers after Insert, the order in which Buttons created them.
  fw::BrowseManager::SetUp(spec_.list, queue.Buffer().Field("VIEWPOSITION"),
                           rt::ThreadView(spec_.view()), queue, *spec_.listRelations(), controller);
  INSERTCONTROL = spec_.insert;
  CHANGECONTROL = spec_.insert + 1;
  DELETECONTROL = spec_.insert + 2;
}

void BrowseList::ChooseSortOrder(bool force) {
  // With several orders the sheet's current tab picks the order; with one, the manager's own
  // choice stands.
  if (spec_.orders.size() > 1) {
    ApplyOrderOfTab(*this, spec_.sheet, force);
  } else {
    fw::BrowseManager::ChooseSortOrder(force);
  }
}

void BrowseResizer::SetUpResizer() {
  SetUp(fw::ResizeAutomatic, 0, 0);
  DEFERMOVES = 0;
  PrepareControls();
}

// The window

BrowseController::BrowseController(BrowseParts parts)
    : ProcedureController(parts.spec.procedure), parts_(parts) {}

fw::Level BrowseController::SetUp() {
  if (const fw::Level level = ProcedureController::SetUp(); level != fw::LevelContinue)
    return level;
  const BrowseSpec& spec = parts_.spec;
  FIRSTFIELD = 1;
  // The guard is a member, so the local stays bound under its name until the controller is
  // destroyed.
  if (!spec.blankLocal.empty()) localBinding_ = rt::Bind(spec.blankLocal, local_.Ref());
  AddButton(spec.close,
            REQUEST == fw::RequestSelect ? fw::ResponseCancelled : fw::ResponseCompleted);
  // Files open before the list is set up over the view that reads them. Orders and columns are
  // added only after the window has opened.
  OpenFiles();
  parts_.list.SetUp(parts_.queue, *this);
  OpenWindow(parts_.window);
  AddOrdersAndColumns();
  parts_.resizer.SetUpResizer();
  SetResizer(parts_.resizer);
  if (KeepsWindowPosition(spec.procedure)) {
    RestorePosition();
    parts_.resizer.Resize();
  }
  parts_.list.ASKPROCEDURE = 1;
  parts_.list.AttachToolbar(TOOLBAR);
  parts_.list.TOOLBARITEM->HELPBUTTON = spec.help;
  RegisterAlertKeys();
  if (spec.lineHeight != 0)
    rt::SetControlProperty(spec.list, rt::Prop::LineHeight, spec.lineHeight);
  return fw::LevelContinue;
}

void BrowseController::OpenFiles() {
  const BrowseSpec& spec = parts_.spec;
  fw::RelationManager& opened = *spec.opened();
  if (spec.relatedFiles) opened.RequestRelatedOpen();
  opened.Open();
  for (fw::FileManager* (*table)() : spec.inUse)
    table()->EnsureInUse(2);
  FILESOPENED = 1;
}

rt::ValueRef BrowseController::SourceField(std::string_view label) const {
  return label == parts_.spec.blankLocal ? local_.Ref() : FileField(label);
}

void BrowseController::AddOrdersAndColumns() {
  const BrowseSpec& spec = parts_.spec;
  BrowseList& list = parts_.list;
  rt::FileInstance& file = *spec.listRelations()->ME->FILE;
  // Each order gets a step manager, a text one when lookupMode is non-zero, owned by steps_ while
  // the list holds only the pointer. A located order also gets a locator on its key's first
  // component.
  for (const BrowseOrder& order : spec.orders) {
    if (order.lookupMode != 0) {
      auto steps = std::make_unique<fw::StringStepManager>();
      steps->SetUp(order.steps, order.lookupMode);
      steps_.push_back(std::move(steps));
    } else {
      steps_.push_back(std::make_unique<fw::StepManager>());
      steps_.back()->SetUp(order.steps);
    }
    rt::KeyInstance& key = file.Key(order.key);
    list.AddSortKey(steps_.back().get(), key);
    if (!order.located) continue;
    locators_.push_back(std::make_unique<fw::Locator>());
    list.SetLocator(locators_.back().get());
    locators_.back()->SetUp(0, key.ComponentField(1), true, list);
  }
  const rt::Record& row = parts_.queue.Buffer();
  // Columns follow the queue labels in order, each copying its source into queue field n + 1. A
  // text field's column takes its declared size for both widths, 20 and 20 for a STRING(20).
  for (std::size_t n = 0; n < spec.queue.size(); ++n) {
    const rt::ValueRef source = SourceField(spec.queue[n]);
    const rt::ValueRef target = row.Field(static_cast<int>(n) + 1);
    const rt::FieldType& type = source.Type();
    if (IsText(type)) {
      const int size = static_cast<int>(type.size);
      list.AddTextColumn(source, size, size, target);
    } else if (type.kind == rt::Kind::Long) {
      list.AddNumberColumn(source, target);
    } else {
      list.AddColumn(source, target);
    }
  }
}

fw::Level BrowseController::CallProcedure(int number, int request) {
  ProcedureController::CallProcedure(number, request);
  if (REQUEST == fw::RequestView) return fw::ResponseCancelled;
  // The request is stored before the form runs on this thread, and the answer returned is whatever
  // LastResponse holds afterwards.
  PendingRequest = static_cast<uint8_t>(request);
  parts_.spec.form();
  return LastResponse;
}

// The list's view closes before the files it reads.
void BrowseController::CloseFiles() {
  parts_.list.TearDown();
  parts_.spec.opened()->Close();
}

}  // namespace school
