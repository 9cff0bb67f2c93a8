/*
 * Carries out window and control operations for the calling thread. Construct builds a Window from
 * a registered resource and the caller's bindings, registers it and stores it in the thread's
 * window list; OpenWindow, CloseWindow and DisposeWindow then take it through open, closed and
 * removed. Own resolves a window argument (null means the running window) and OwnControl resolves
 * a control number within it. Both set the thread's error on failure, so most operations start
 * with one of them and then call ClearError. Changes are marked with Touch. Controls numbered
 * kFirstHiddenNumber and up are left out of every range operation.
 */
#include "runtime/ui/window/operations.h"

#include <algorithm>

#include "runtime/data/error.h"
#include "runtime/text/date_time.h"
#include "runtime/text/text.h"
#include "runtime/threads/blocking_wait.h"
#include "runtime/threads/start_lock.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/image_control.h"
#include "runtime/ui/window/publisher.h"
#include "runtime/ui/window/rules.h"
#include "runtime/ui/window/window.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

// Unnamed tabs take no number the program sees; they get one from here so their children
// can name them as parent.
constexpr int kFirstHiddenNumber = 0x40000000;
// Limit for places and sizes the program gives; also the largest item count.
constexpr int kMaxExtent = 32000;

// Use names match without regard to case; the first match wins.
const Binding* FindBinding(const std::vector<Binding>& bindings, std::string_view name) {
  for (const Binding& binding : bindings) {
    if (Upper(binding.name) == Upper(name)) return &binding;
  }
  return nullptr;
}

// Copies the resource's fields into a new control and keeps a pointer back to the resource, which
// DesignedControlPosition reads later. A list control also gets a ListModel from its parsed
// format, sized to its place.
std::unique_ptr<Control> BuildControl(const ControlResource& r, int number) {
  auto c = std::make_unique<Control>();
  c->number = number;
  c->kind = r.kind;
  c->resource = &r;
  c->name = r.name;
  c->text = r.text;
  c->picture = r.picture;
  c->place = {r.place.x, r.place.y, r.place.width, r.place.height};
  c->hidden = r.hidden;
  c->disabled = r.disabled;
  c->readOnly = r.readOnly;
  c->tip = r.tip;
  c->message = r.message;
  c->icon = r.icon;
  c->dragId = r.dragId;
  c->dropId = r.dropId;
  c->helpId = r.helpId;
  c->alerts = r.alerts;
  c->action = r.action;
  if (r.kind == ControlKind::List) {
    ListFormatParse parse = ListFormat::Parse(r.format);
    c->list = std::make_unique<ListModel>(std::move(*parse.format));
    c->list->SetSize(r.place.width, r.place.height);
  }
  return c;
}

// Controls without a use are skipped. An unbound name is appended to missing, separated by commas:
// "A" then "B" gives "A, B". A list binds to the queue, any other control to the variable.
void BindUse(Control& c, const std::vector<Binding>& bindings, std::string& missing) {
  if (!c.resource || c.resource->use.empty()) return;
  const Binding* binding = FindBinding(bindings, c.resource->use);
  if (!binding) {
    missing += (missing.empty() ? "" : ", ") + c.resource->use;
    return;
  }
  if (c.list) {
    c.list->SetQueue(binding->queue);
  } else {
    c.use = binding->value;
  }
}

void BuildControls(Window& w, const std::vector<Binding>& bindings) {
  std::string missing;
  const auto& resolved = w.resource->controls;
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    // A resource control with number 0 gets kFirstHiddenNumber plus its index; index 2 gives
    // 0x40000002. Each number stays unique, and its children can still name it as parent.
    const int number =
        resolved[i].number != 0 ? resolved[i].number : kFirstHiddenNumber + static_cast<int>(i);
    auto c = BuildControl(*resolved[i].resource, number);
    // parentIndex indexes w.controls, which so far holds exactly the entries before i, so a parent
    // must come before its children in the resource.
    if (resolved[i].parentIndex >= 0) c->parent = w.controls[resolved[i].parentIndex]->number;
    BindUse(*c, bindings, missing);
    w.controls.push_back(std::move(c));
  }
  // A sheet starts on choice 1 when any tab is its child, otherwise on 0.
  for (auto& c : w.controls) {
    if (c->kind != ControlKind::Sheet) continue;
    const bool hasTab = std::any_of(w.controls.begin(), w.controls.end(), [&](const auto& tab) {
      return tab->parent == c->number && tab->kind == ControlKind::Tab;
    });
    c->choice = hasTab ? 1 : 0;
  }
  // A resource's picture that cannot be loaded shows nothing; the window is still built.
  for (auto& c : w.controls) {
    if (c->kind == ControlKind::Image && c->resource && !c->resource->imageFile.empty()) {
      LoadImageByName(w, *c, c->resource->imageFile);
    }
  }
  // Clears any error left by image loading above, so only a missing binding is reported.
  ClearError();
  if (!missing.empty()) {
    SetError(MissingBinding, "window resource " + w.resource->module + " " + w.resource->label +
                                 ": nothing bound to " + missing);
  }
}

void ShareFrameToolbar(const WindowResource& r) {
  std::vector<ToolbarButtonState> buttons;
  for (const ToolbarButtonResource& button : r.toolbar) {
    buttons.push_back({button.number, button.icon, button.tip, false, false});
  }
  WindowRegistry::Instance().SetFrameToolbar(std::move(buttons));
}

// Fails with UnknownResource when no resource has this module and label, and with SecondFrame when
// a frame exists already. An MDI child with no frame is built as a plain window. Width and height
// are raised to the minimums, and normal starts equal to place. The id is assigned only after the
// controls are built. The thread's list owns the window, and the returned pointer stays valid
// until DisposeWindow erases it.
Window* Construct(std::string_view module, std::string_view label,
                  const std::vector<Binding>& bindings, WindowKind kind) {
  ClearError();
  RegisteredWindowPtr resource = FindWindowResource(module, label);
  if (!resource) {
    SetError(UnknownResource,
             "no window resource " + std::string(module) + " " + std::string(label));
    return nullptr;
  }
  WindowRegistry& registry = WindowRegistry::Instance();
  if (kind == WindowKind::Frame && registry.Frame() != 0) {
    SetError(SecondFrame);
    return nullptr;
  }
  if (kind == WindowKind::MdiChild && registry.Frame() == 0) kind = WindowKind::Plain;
  const WindowResource& r = resource->resource;
  auto w = std::make_unique<Window>();
  w->thread = CurrentThread();
  w->resource = resource;
  w->kind = kind;
  w->caption = r.caption;
  w->font = r.font;
  w->helpId = r.helpId;
  w->minWidth = r.minWidth;
  w->minHeight = r.minHeight;
  w->place = {r.place.x, r.place.y, std::max(r.place.width, r.minWidth),
              std::max(r.place.height, r.minHeight)};
  w->normal = w->place;
  w->timer = r.timer;
  w->alerts = r.alerts;
  w->statusTexts.assign(r.statusZones.size(), "");
  w->mdiTabs = r.mdiTabs;
  BuildControls(*w, bindings);
  w->id = registry.Add(w->thread, kind);
  if (kind == WindowKind::Frame) {
    ShareFrameToolbar(r);
    registry.SetFrameMenu(resource);
  }
  ThreadWindows& t = CurrentThreadWindows();
  t.windows.push_back(std::move(w));
  return t.windows.back().get();
}

// The window itself if it belongs to the caller; the running one for null.
Window* Own(Window* window) {
  ThreadWindows& t = CurrentThreadWindows();
  if (!window) {
    Window* running = t.Running();
    if (!running) SetError(NoOpenWindow);
    return running;
  }
  // A non-null window must be in the calling thread's list; anything else gives NotOwnWindow.
  for (const auto& own : t.windows) {
    if (own.get() == window) return window;
  }
  SetError(NotOwnWindow);
  return nullptr;
}

// Closing the frame closes every other thread's windows first and waits for them; no
// other thread opens a window meanwhile, or the wait could never end. A print preview is
// answered "closed, not printed" (its display takes it away), so its thread goes on to
// its close; a thread waiting in any other request keeps the frame open.
bool CloseOtherThreads() {
  WindowRegistry& registry = WindowRegistry::Instance();
  const int self = CurrentThread();
  // Set before the close events go out, and reset below if the close is abandoned.
  registry.SetProgramEnding(true);
  for (int thread : registry.ThreadsWithWindows()) {
    if (thread == self) continue;
    for (int64_t window : registry.OpenWindowsOf(thread)) {
      registry.PostToWindow(window, Event{event::CloseWindow, 0, 0, {}});
    }
  }
  // This thread's own open previews are given their default answer and dismissed from the display,
  // so its close can go on.
  for (const std::shared_ptr<DisplayRequest>& preview : registry.OpenPreviews(self)) {
    preview->Answer(preview->DefaultAnswer());
    if (Display* display = CurrentDisplay()) display->Dismiss(preview);
  }
  // A thread handed work is busy until it has handled it, so once every other thread is
  // idle a window still open was kept open.
  WaitUntilAllIdle();
  // A thread other than this one that still has windows kept one open, so the ending flag is reset
  // and the frame's close is abandoned.
  const auto threads = registry.ThreadsWithWindows();
  const bool othersLeft =
      std::any_of(threads.begin(), threads.end(), [self](int thread) { return thread != self; });
  if (othersLeft) registry.SetProgramEnding(false);
  return !othersLeft;
}

// Acts only when the window below is open and no window is active. It is activated, and its
// LoseFocus events are dropped from both the queue and the pending list, so the focus it just
// regained is not taken away.
void ReturnTo(ThreadWindows& t, Window& below) {
  WindowRegistry& registry = WindowRegistry::Instance();
  if (!below.open || registry.Active() != 0) return;
  registry.Activate(below.id);
  const int64_t id = below.id;
  DropEvents([id](const Event& e) { return e.window == id && e.number == event::LoseFocus; });
  std::erase_if(t.pending,
                [id](const Event& e) { return e.window == id && e.number == event::LoseFocus; });
  WindowActivated(t, below);
}

// Runs action on every control of the running window numbered first..last, skipping hidden
// numbers, and touches each. Last 0 means first alone, so (5, 0) acts on control 5 only; a last
// below first matches nothing.
template <typename Action>
void ForRange(int first, int last, Action action) {
  Window* w = Own(nullptr);
  if (!w) return;
  ClearError();
  if (last == 0) last = first;
  for (auto& c : w->controls) {
    if (c->number >= first && c->number <= last && c->number < kFirstHiddenNumber) {
      action(*w, *c);
      w->Touch(*c);
    }
  }
}

// Sets InvalidControl, naming the number, when the running window has no such control.
Control* OwnControl(int number) {
  Window* w = Own(nullptr);
  if (!w) return nullptr;
  Control* c = w->Find(number);
  if (!c) SetError(InvalidControl, "no control " + std::to_string(number));
  return c;
}

}  // namespace

Window* ConstructWindow(std::string_view module, std::string_view label,
                        const std::vector<Binding>& bindings) {
  return Construct(module, label, bindings, WindowKind::Plain);
}

Window* ConstructMdiWindow(std::string_view module, std::string_view label,
                           const std::vector<Binding>& bindings) {
  return Construct(module, label, bindings, WindowKind::MdiChild);
}

Window* ConstructApplicationFrame(std::string_view module, std::string_view label) {
  return Construct(module, label, {}, WindowKind::Frame);
}

bool OpenWindow(Window* window) {
  Window* w = Own(window);
  if (!w || w->closed) return false;
  ClearError();
  // Opening an open window succeeds at once. The start lock is released only when this call took
  // it, not when the thread held it before.
  if (w->open) return true;
  const bool heldBefore = StartLockHolder() == CurrentThread();
  TakeStartLock();
  WindowRegistry& registry = WindowRegistry::Instance();
  // A refusal from the registry releases the lock and is reported as ProgramIsEnding.
  if (!registry.Opened(w->id)) {
    if (!heldBefore) ReleaseStartLock();
    SetError(ProgramIsEnding);
    return false;
  }
  ThreadWindows& t = CurrentThreadWindows();
  w->open = true;
  for (auto& c : w->controls)
    RefreshControl(*w, *c);
  w->focus = w->FirstFocus();
  w->timerStart = Clock();
  const int64_t previous = registry.Activate(w->id);
  // The window that was active before is told it lost the focus.
  if (previous != 0) registry.PostToWindow(previous, Event{event::LoseFocus, 0, 0, {}});
  // Both events go to the front, so OpenWindow comes before GainFocus, and both come before
  // anything already pending.
  t.pending.push_front(Event{event::GainFocus, 0, w->id, {}});
  t.pending.push_front(Event{event::OpenWindow, 0, w->id, {}});
  PublishWindows(t);
  if (!heldBefore) ReleaseStartLock();
  return true;
}

bool CloseWindow(Window* window) {
  Window* w = Own(window);
  if (!w || w->closed) return false;
  ClearError();
  // When another thread keeps a window open, the frame's close is abandoned and the frame stays
  // open.
  if (w->kind == WindowKind::Frame && !CloseOtherThreads()) return false;
  ThreadWindows& t = CurrentThreadWindows();
  // A window never opened (its procedure stopped before) never ran: the one below it runs on.
  const bool running = w->open && t.Running() == w;
  const int64_t id = w->id;
  w->closed = true;
  w->open = false;
  WindowRegistry::Instance().Closed(id);
  // All pending events for this window are dropped; closedSignal is raised only when it was the
  // running window.
  std::erase_if(t.pending, [id](const Event& e) { return e.window == id; });
  if (Display* display = CurrentDisplay()) display->Withdraw(id);
  if (running) t.closedSignal = true;
  // Whichever window now runs on this thread gets activation back through ReturnTo.
  if (Window* below = t.Running()) ReturnTo(t, *below);
  return true;
}

// A window not yet closed is closed first. It is then removed from the registry and destroyed by
// erasing it from the thread's list, and the caller's pointer is set to null.
void DisposeWindow(Window*& window) {
  Window* w = Own(window);
  if (!w) return;
  if (!w->closed) CloseWindow(w);
  ThreadWindows& t = CurrentThreadWindows();
  WindowRegistry::Instance().Remove(w->id);
  std::erase_if(t.windows, [w](const auto& own) { return own.get() == w; });
  window = nullptr;
}

void ActivateWindow(Window* window) {
  Window* w = Own(window);
  if (!w || !w->open) return;
  MakeActive(w->id);
}

bool ProgramEnding() {
  return WindowRegistry::Instance().ProgramEnding();
}

Window* RunningWindow() {
  return CurrentThreadWindows().Running();
}

int64_t WindowId(const Window* window) {
  return window ? window->id : 0;
}

void SelectControl(int control, int64_t row) {
  Control* c = OwnControl(control);
  if (!c) return;
  ClearError();
  ThreadWindows& t = CurrentThreadWindows();
  // OwnControl has succeeded, so a running window exists here.
  Window& w = *t.Running();
  if (row > 0 && c->list) {
    c->list->SetSelected(row, true);
    w.Touch(*c);
  }
  // A control that cannot take the focus hands it on to the next one that can; target 0 means no
  // control takes it.
  const int target = w.CanFocus(*c) ? c->number : w.NextFocus(c->number, false);
  // Selecting the control that has the focus already still tells the program it is selected.
  if (target != 0 && target == w.focus) {
    PushEvent(t, w, event::Selected, target);
    return;
  }
  MoveFocus(t, w, target, false);
}

int64_t ListChoice(int control) {
  Control* c = OwnControl(control);
  if (!c) return 0;
  ClearError();
  // A list answers its selected row, a sheet its chosen tab, and any other control 0.
  if (c->list) return c->list->Selected();
  return c->kind == ControlKind::Sheet ? c->choice : 0;
}

void HideControls(int first, int last) {
  ForRange(first, last, [](Window&, Control& c) { c.hidden = true; });
}

void UnhideControls(int first, int last) {
  ForRange(first, last, [](Window&, Control& c) { c.hidden = false; });
}

void EnableControls(int first, int last) {
  ForRange(first, last, [](Window&, Control& c) { c.disabled = false; });
}

void DisableControls(int first, int last) {
  ForRange(first, last, [](Window&, Control& c) { c.disabled = true; });
}

void DestroyControls(int first, int last) {
  Window* w = Own(nullptr);
  if (!w) return;
  ClearError();
  if (last == 0) last = first;
  // Matching controls are destroyed; a focus left on a destroyed control is reset to 0.
  std::erase_if(w->controls, [&](const auto& c) {
    return c->number >= first && c->number <= last && c->number < kFirstHiddenNumber;
  });
  if (!w->Find(w->focus)) w->focus = 0;
  w->Touch();
}

Rect DesignedControlPosition(int control) {
  Control* c = OwnControl(control);
  if (!c) return {};
  ClearError();
  if (!c->resource) {
    SetError(InvalidControl, "control " + std::to_string(control) + " was made at run time");
    return {};
  }
  const PlaceResource& p = c->resource->place;
  return {p.x, p.y, p.width, p.height};
}

Rect GetControlPosition(int control) {
  Control* c = OwnControl(control);
  if (!c) return {};
  ClearError();
  return c->place;
}

void SetControlPosition(int control, const Rect& place) {
  Control* c = OwnControl(control);
  if (!c) return;
  ClearError();
  // x and y are clamped to -32000..32000, width and height to 0..32000. The clamped place is kept,
  // and any change sets ValueClamped; a width of -10 becomes 0.
  c->place = {std::clamp(place.x, -kMaxExtent, kMaxExtent),
              std::clamp(place.y, -kMaxExtent, kMaxExtent), std::clamp(place.width, 0, kMaxExtent),
              std::clamp(place.height, 0, kMaxExtent)};
  if (!(c->place == place)) SetError(ValueClamped);
  if (c->list) c->list->SetSize(c->place.width, c->place.height);
  RunningWindow()->Touch(*c);
}

int CreateControl(int number, ControlKind kind, int parent) {
  Window* w = Own(nullptr);
  if (!w) return 0;
  ClearError();
  if (kind != ControlKind::Progress && kind != ControlKind::Entry) {
    SetError(InvalidControl, "only progress bars and entries are made at run time");
    return 0;
  }
  // Number 0 takes the lowest free number from 1 upward. A number given must be positive, below
  // kFirstHiddenNumber and unused.
  if (number == 0) {
    number = 1;
    while (w->Find(number))
      ++number;
  } else if (number < 0 || number >= kFirstHiddenNumber || w->Find(number)) {
    SetError(ControlNumberInUse);
    return 0;
  }
  auto c = std::make_unique<Control>();
  c->number = number;
  c->kind = kind;
  // An unknown parent becomes 0. The control starts hidden, with an empty place.
  c->parent = w->Find(parent) ? parent : 0;
  c->hidden = true;
  w->controls.push_back(std::move(c));
  w->Touch();
  return number;
}

void BindControl(int control, const ValueRef& use, std::string_view picture) {
  Control* c = OwnControl(control);
  if (!c) return;
  ClearError();
  c->use = use;
  c->picture = picture;
  // Refreshes the control at once so it shows the newly bound use.
  RefreshControl(*RunningWindow(), *c);
}

void DisplayControls(int control) {
  Window* w = Own(nullptr);
  if (!w) return;
  ClearError();
  ThreadWindows& t = CurrentThreadWindows();
  for (auto& c : w->controls) {
    // Control 0 refreshes every control; the thread's windows are published afterwards.
    if (control == 0 || c->number == control) RefreshControl(*w, *c);
  }
  PublishWindows(t);
}

void UpdateFromControls(int control) {
  Window* w = Own(nullptr);
  if (!w) return;
  ClearError();
  for (auto& c : w->controls) {
    // The opposite direction to DisplayControls: controls store their contents back into their
    // uses.
    if (control == 0 || c->number == control) StoreControl(*w, *c);
  }
}

WindowState GetWindowState(Window* window) {
  Window* w = Own(window);
  if (!w) return {};
  ClearError();
  return {w->normal, w->maximized, w->minimized};
}

void SetWindowState(Window* window, const WindowState& state) {
  Window* w = Own(window);
  if (!w) return;
  ClearError();
  w->maximized = state.maximized;
  // Maximized wins when both flags are given.
  w->minimized = state.minimized && !state.maximized;
  ApplySize(CurrentThreadWindows(), *w, state.normal.width, state.normal.height);
  // Out of reach (a screen since made smaller, a damaged INI file): the whole window on the
  // screen when it fits, else its top-left corner.
  Display* display = CurrentDisplay();
  const DisplayMetrics metrics = display ? display->Metrics(w->font) : DisplayMetrics{};
  // Screen size in dialog units. The divisor is floored at 0.01, so metrics that give zero, as
  // when there is no display, cannot divide by zero. 1920 pixels at 1.5 pixels per unit give 1280
  // units, so a window 400 wide has its x clamped to 0..880.
  const int areaWidth =
      static_cast<int>(metrics.screenWidth / std::max(metrics.pixelsPerDialogUnitX, 0.01));
  const int areaHeight =
      static_cast<int>(metrics.screenHeight / std::max(metrics.pixelsPerDialogUnitY, 0.01));
  w->normal.x = std::clamp(state.normal.x, 0, std::max(0, areaWidth - w->normal.width));
  w->normal.y = std::clamp(state.normal.y, 0, std::max(0, areaHeight - w->normal.height));
  if (!w->maximized && !w->minimized) w->place = w->normal;
  // Raising a size to the window's minimum is no fault; an absurd size or place is.
  const auto absurd = [](int size) { return size < 1 || size > kMaxExtent; };
  if (w->normal.x != state.normal.x || w->normal.y != state.normal.y ||
      absurd(state.normal.width) || absurd(state.normal.height)) {
    SetError(ValueClamped);
  }
}

double WindowLineUnit(Window* window) {
  Window* w = Own(window);
  // Without a window the answer is 96/72 and the error from Own stays set.
  if (!w) return 96.0 / 72.0;
  ClearError();
  Display* display = CurrentDisplay();
  const DisplayMetrics metrics = display ? display->Metrics(w->font) : DisplayMetrics{};
  // Points per dialog unit: dpi/72 gives pixels per point, which is divided by pixels per unit. At
  // 96 dpi and 2 pixels per unit, 96/72/2 is about 0.667. Metrics that give nothing positive
  // answer 1.0.
  const double unit = metrics.dpi / 72.0 / std::max(metrics.pixelsPerDialogUnitY, 0.01);
  return unit > 0 ? unit : 1.0;
}

void SetMouseCursor(int cursor) {
  Window* w = Own(nullptr);
  if (!w) return;
  ClearError();
  // The cursor is stored on the running window and the window is touched, so the change is marked
  // like the others.
  w->cursor = cursor;
  w->Touch();
}

}  // namespace rt
