/*
 * Runs one window procedure from SetUp through an event loop to TearDown. Each event goes to
 * overridable hooks, then to the registered components, and a close is carried out only after the
 * event once it was allowed. For record forms it carries the save path: PrepareUpdate primes
 * fields and records a baseline of each update file's state, and Changed compares against that
 * baseline. The Completed event that ends accept-all mode finishes the insert, change or delete,
 * and OnCloseRequest asks about unsaved changes. A FormToolbarClient turns the frame's buttons
 * into an OK press that also stores a navigation request.
 */
#include "framework/window/window_controller.h"

#include <algorithm>
#include <string_view>

#include "runtime/data/record.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "runtime/ui/window/window.h"

namespace fw {
namespace {

constexpr std::string_view kAddAnother = "Save record and add another";

}  // namespace

WindowController::WindowController() = default;
WindowController::~WindowController() = default;

// Life cycle

Level WindowController::SetUp() {
  // The frame is closing every other window: a new one would keep the program alive.
  if (rt::ProgramEnding()) return LevelFatal;
  // Options return to their defaults on each run. An insert starts with numberPrimed_ set, so a
  // run that ends without a save gives its number back at TearDown.
  RESPONSE = 0;
  ORIGINALREQUEST = REQUEST;
  INSERTACTION = InsertClose;
  CHANGEACTION = ChangeStay;
  DELETEACTION = DeleteAsk;
  CANCELACTION = CancelAskWhenChanged;
  OKCONTROL = 0;
  HISTORYKEY = 0;
  AUTOREFRESH = 1;
  recordsSaved_ = 0;
  numberPrimed_ = REQUEST == RequestInsert;
  savedAndClosing_ = false;
  closeNow_ = false;
  okPending_ = false;
  buttonResponse_ = -1;
  return LevelContinue;
}

int WindowController::Execute() {
  // TearDown runs even when SetUp refused, and a RESPONSE still 0 is reported as
  // ResponseCancelled.
  if (SetUp() == LevelContinue) RunEventLoop();
  TearDown();
  return RESPONSE != 0 ? RESPONSE : ResponseCancelled;
}

void WindowController::RunEventLoop() {
  while (rt::Accept()) {
    const int event = rt::CurrentEvent();
    OnEvent();
    // AfterEvent gets the event read before dispatch and runs after the components have had it.
    AfterEvent(event);
  }
}

void WindowController::AfterEvent(int event) {
  // OK processing that stopped short of completing (a field refused it) saved nothing:
  // a navigation request it carried would move the caller after a save that never was.
  if (okPending_ && event != rt::event::Completed &&
      rt::AsInteger(rt::GetControlProperty(0, rt::Prop::AcceptAll).View()) == 0) {
    // Accept-all mode is off again without a Completed event, so the pending OK is dropped
    // together with any navigation request.
    okPending_ = false;
    ClearNavigation();
  }
  // A close that OnWindowEvent allowed is carried out here, after every handler of the CloseWindow
  // event has run.
  if (closeNow_ && window_) {
    closeNow_ = false;
    rt::CloseWindow(window_);
  }
}

Level WindowController::TearDown() {
  // The list is emptied before the Shutdown calls, so a component that removes itself during
  // Shutdown changes nothing being walked.
  const std::vector<WindowComponent*> components = std::exchange(components_, {});
  for (WindowComponent* component : components)
    component->Shutdown();
  // A window that never saved keeps no number.
  if (REQUEST == RequestInsert && recordsSaved_ == 0) GiveBackNumbers();
  FreeBaseline();
  updateFiles_.clear();
  formClient_.reset();
  toolbar_ = nullptr;
  resizer_ = nullptr;
  recallRecord_ = nullptr;
  recallCopy_ = nullptr;
  recallFields_.clear();
  buttons_.clear();
  if (window_) {
    rt::CloseWindow(window_);
    rt::DisposeWindow(window_);
  }
  return LevelContinue;
}

void WindowController::OpenWindow(rt::Window* window, rt::Window* owner) {
  static_cast<void>(owner);  // the runtime stacks a thread's windows by itself
  // window_ and OPENED are set only when the runtime opened the window, so TearDown never closes a
  // window that did not open.
  if (!window || !rt::OpenWindow(window)) return;
  window_ = window;
  OPENED = 1;
}

void WindowController::AddButton(int control, int response) {
  buttons_[control] = response;
}

void WindowController::CloseWithResponse(int response) {
  RESPONSE = response;
  CloseAfterSave();
}

Level WindowController::CallProcedure(int number, int request) {
  static_cast<void>(number);
  static_cast<void>(request);
  // The base has no procedures and answers LevelProgram for any number and request.
  return LevelProgram;
}

void WindowController::RegisterAlertKeys() {
  if (HISTORYKEY != 0) {
    for (const auto& [control, field] : recallFields_) {
      rt::SetControlProperty(control, rt::Prop::Alrt, HISTORYKEY, rt::kAppendAlert);
    }
  }
  for (WindowComponent* component : components_)
    component->RegisterAlertKeys();
}

// Components

void WindowController::AddComponent(WindowComponent& component) {
  if (std::find(components_.begin(), components_.end(), &component) == components_.end()) {
    components_.push_back(&component);
  }
}

void WindowController::RemoveComponent(WindowComponent& component) {
  std::erase(components_, &component);
}

void WindowController::UpdateComponents() {
  // Walks a copy, so a component that adds or removes components from its handler does not disturb
  // the walk.
  for (WindowComponent* component : std::vector(components_))
    component->UpdateBuffers();
}

void WindowController::Refresh(bool force) {
  for (WindowComponent* component : std::vector(components_)) {
    component->Refresh(force);
    component->UpdateDisplay();
  }
  rt::DisplayControls();
}

// A component added while an event is dispatched sees the next one; one removed is not
// called again.
void WindowController::RunComponents(Level& level) {
  const std::vector<WindowComponent*> components = components_;
  const auto registered = [this](WindowComponent* c) {
    return std::find(components_.begin(), components_.end(), c) != components_.end();
  };
  for (WindowComponent* component : components) {
    if (level != LevelContinue) break;
    // Components run while the level stays LevelContinue. The first one that answers otherwise
    // ends the chain, and the components after it skip this event.
    if (registered(component)) level = component->HandleEvent();
  }
  // The refresh pass runs whatever the level, but only when AUTOREFRESH is 1.
  if (AUTOREFRESH != 1) return;
  for (WindowComponent* component : components) {
    if (registered(component) && component->NeedsRefresh() == 1) component->Refresh(false);
  }
}

Level WindowController::ComponentsAllowClose() {
  for (WindowComponent* component : std::vector(components_)) {
    // The first component that refuses decides, and the ones after it are not asked.
    if (const Level level = component->AllowClose(); level != LevelContinue) return level;
  }
  return LevelContinue;
}

// Registrations

void WindowController::SetToolbar(Toolbar& toolbar) {
  toolbar_ = &toolbar;
}

void WindowController::SetResizer(WindowResizer& resizer) {
  resizer_ = &resizer;
}

FormToolbarClient& WindowController::FormClient() {
  if (!formClient_) formClient_ = std::make_unique<FormToolbarClient>(*this);
  return *formClient_;
}

void WindowController::AttachFormClient() {
  if (!toolbar_) return;
  // The form client is registered as the window's own client at control 0, and then every client
  // gets to try. FormToolbarClient always accepts, so it is current unless a client after it in
  // registration order also accepts.
  toolbar_->AddClient(FormClient(), 0);
  toolbar_->SelectClient(0);
}

void WindowController::RegisterUpdateFile(UpdateFile& file) {
  // A file starts with no baseline, and Changed ignores it until SaveBaseline records a state.
  updateFiles_.emplace_back(&file, 0);
}

// Recall

void WindowController::SetRecallRecords(rt::Record& record, rt::Record& copy) {
  recallRecord_ = &record;
  recallCopy_ = &copy;
}

void WindowController::AddRecallField(int control, int field) {
  recallFields_.emplace_back(control, field);
}

bool WindowController::IsHistoryControl(int control) const {
  return std::any_of(recallFields_.begin(), recallFields_.end(),
                     [control](const auto& f) { return f.first == control; });
}

void WindowController::RecallField(int control) {
  // Only the first registration for the control is used, and the copy's value goes into the
  // record. A null field on either side leaves both the value and the display untouched.
  if (!recallRecord_ || !recallCopy_) return;
  for (const auto& [ctl, field] : recallFields_) {
    if (ctl != control) continue;
    const rt::ValueRef target = recallRecord_->Field(field);
    const rt::ValueRef source = recallCopy_->Field(field);
    if (target.IsNull() || source.IsNull()) return;
    target.Assign(source);
    rt::DisplayControls(control);
    return;
  }
}

// Event routing

Level WindowController::OnEvent() {
  const int event = rt::CurrentEvent();
  const int control = rt::EventControl();
  // The recall runs before the form's own handling of the key (a lookup trigger).
  if (event == rt::event::AlertKey && HISTORYKEY != 0 && rt::EventKeyCode() == HISTORYKEY &&
      IsHistoryControl(control)) {
    RecallField(control);
  }
  Level level = LevelContinue;
  // Control 0 marks an event of the window itself. A control's event reaches at most one of the
  // three typed hooks, and only while OnFieldEvent answers LevelContinue.
  if (control != 0) {
    level = OnFieldEvent();
    if (level == LevelContinue) {
      if (event == rt::event::Accepted) level = OnAccepted();
      if (event == rt::event::Selected) level = OnSelected();
      if (event == rt::event::NewSelection) level = OnNewSelection();
    }
  } else {
    level = OnWindowEvent();
  }
  RunComponents(level);
  return level;
}

Level WindowController::OnFieldEvent() {
  return LevelContinue;
}

Level WindowController::OnNewSelection() {
  return LevelContinue;
}

bool WindowController::OnOwnToolbar(int control) const {
  const rt::Window* window = rt::RunningWindow();
  const rt::Control* c = window ? window->Find(control) : nullptr;
  // A control counts as being on the window's own toolbar when its parent is a control of toolbar
  // kind. A control without a parent, or one missing from the running window, does not count.
  const rt::Control* parent = c && c->parent ? window->Find(c->parent) : nullptr;
  return parent && parent->kind == rt::ControlKind::Toolbar;
}

Level WindowController::OnAccepted() {
  const int control = rt::EventControl();
  if (control == kToolbarHistory) {
    const rt::Window* window = rt::RunningWindow();
    // The history button recalls into the focused control when that is a recall control, and it is
    // reported as handled either way.
    if (window && IsHistoryControl(window->focus)) RecallField(window->focus);
    return LevelNotify;
  }
  if (IsFrameToolbarButton(control) || OnOwnToolbar(control)) {
    return toolbar_ ? toolbar_->OnAccepted(control) : LevelContinue;
  }
  if (const auto button = buttons_.find(control); button != buttons_.end()) {
    // Only the first press before the close is handled records the earlier RESPONSE.
    if (buttonResponse_ < 0) buttonResponse_ = RESPONSE;
    RESPONSE = button->second;
    rt::PostEvent(rt::event::CloseWindow);
    return LevelContinue;
  }
  if (control == OKCONTROL && OKCONTROL != 0) StartAcceptAll();
  return LevelContinue;
}

Level WindowController::OnSelected() {
  if (toolbar_) toolbar_->SelectClient(rt::EventControl());
  return LevelContinue;
}

Level WindowController::OnWindowEvent() {
  switch (rt::CurrentEvent()) {
    case rt::event::OpenWindow:
      if (FIRSTFIELD != 0) rt::SelectControl(FIRSTFIELD);
      return LevelContinue;
    case rt::event::CloseWindow: {
      // Components settle what they hold (a row being edited) before the form is asked.
      Level level = ComponentsAllowClose();
      // Components settle first, and OnCloseRequest is asked only when all of them allow the
      // close.
      if (level == LevelContinue) level = OnCloseRequest();
      // A refused close undoes a button's RESPONSE. Example: RESPONSE 0 and AddButton(7, 9).
      // Pressing 7 saves 0 and sets RESPONSE to 9; if the form is kept, RESPONSE is 0 again. If
      // the close goes ahead, Cancel sees buttonResponse_ set and leaves 9.
      if (buttonResponse_ >= 0 && level != LevelContinue) RESPONSE = buttonResponse_;
      buttonResponse_ = -1;
      closeNow_ = level == LevelContinue;
      return level == LevelContinue ? LevelContinue : LevelNotify;
    }
    case rt::event::Completed:
      // Completion ends the pending OK, so AfterEvent keeps its navigation request.
      okPending_ = false;
      return OnCompleted();
    case rt::event::GainFocus:
      if (toolbar_ && toolbar_->CurrentClient()) {
        // The frame's buttons are reached by every thread, so the current client sets them again
        // on focus. With no current client, the window's clients are asked.
        toolbar_->CurrentClient()->Activate();
      } else if (toolbar_) {
        toolbar_->SelectClient(0);
      }
      return LevelContinue;
    case rt::event::Sized:
      if (resizer_) resizer_->Resize();
      return LevelContinue;
    default:
      return LevelContinue;
  }
}

// Closing and completing

void WindowController::StartAcceptAll() {
  okPending_ = true;
  // okPending_ is set first, so AfterEvent can tell a refused accept-all from one that is still
  // running.
  rt::SetControlProperty(0, rt::Prop::AcceptAll, 1);
}

bool WindowController::Changed() const {
  return std::any_of(updateFiles_.begin(), updateFiles_.end(), [](const auto& f) {
    // Only files with a baseline count, so a file whose state is 0 never makes the form changed.
    return f.second != 0 && f.first->DiffersFromState(f.second);
  });
}

void WindowController::SaveBaseline() {
  // Old states are freed first, so each file holds one saved state at a time.
  FreeBaseline();
  for (auto& [file, state] : updateFiles_)
    state = file->SaveState();
}

void WindowController::FreeBaseline() {
  for (auto& [file, state] : updateFiles_) {
    if (state != 0) file->FreeState(state);
    state = 0;
  }
}

void WindowController::GiveBackNumbers() {
  if (!numberPrimed_) return;
  // The flag is cleared before giving back, so a second call, as in Cancel followed by TearDown,
  // does nothing.
  numberPrimed_ = false;
  for (const auto& [file, state] : updateFiles_)
    file->CancelAutoNumber();
  if (PRIMARY) PRIMARY->CancelAutoNumber();
}

void WindowController::ClearNavigation() {
  if (VCRREQUEST) *VCRREQUEST = 0;
}

void WindowController::Cancel() {
  if (REQUEST == RequestInsert) GiveBackNumbers();
  // A window that saved any record reports ResponseCompleted even when it closes by cancel.
  // Otherwise it reports ResponseCancelled, unless a button close has already set RESPONSE.
  if (recordsSaved_ > 0) {
    RESPONSE = ResponseCompleted;
  } else if (buttonResponse_ < 0) {
    RESPONSE = ResponseCancelled;
  }
  ClearNavigation();
}

void WindowController::CloseAfterSave() {
  // savedAndClosing_ lets the CloseWindow event that follows pass OnCloseRequest without the
  // unsaved-changes question.
  savedAndClosing_ = true;
  rt::PostEvent(rt::event::CloseWindow);
}

Level WindowController::OnCloseRequest() {
  if (savedAndClosing_) return LevelContinue;
  const bool editing = REQUEST == RequestInsert || REQUEST == RequestChange;
  // What the user typed into the field still focused counts as a change too.
  if (editing && window_) rt::UpdateFromControls();
  // Non-editing requests, any CANCELACTION other than CancelAskWhenChanged, and unchanged forms
  // all close as a cancel without asking.
  if (!editing || CANCELACTION != CancelAskWhenChanged || !Changed()) {
    Cancel();
    return LevelContinue;
  }
  switch (ERRORS->Report(msg::SaveChanges)) {
    case LevelContinue:  // Yes: save; the completion closes
      StartAcceptAll();
      return LevelNotify;
    case LevelCancel:  // No
      Cancel();
      return LevelContinue;
    default:  // Cancel: back to the form
      if (FIRSTFIELD != 0) rt::SelectControl(FIRSTFIELD);
      return LevelNotify;
  }
}

Level WindowController::OnCompleted() {
  // Completed values are copied into the recall copy before the save runs, so the next recall
  // offers them.
  if (recallRecord_ && recallCopy_) {
    for (const auto& [control, field] : recallFields_) {
      const rt::ValueRef source = recallRecord_->Field(field);
      const rt::ValueRef target = recallCopy_->Field(field);
      if (!source.IsNull() && !target.IsNull()) target.Assign(source);
    }
  }
  switch (REQUEST) {
    case RequestInsert:
      return FinishInsert();
    case RequestChange:
      return FinishChange();
    case RequestDelete:
      return FinishDelete();
    default:
      return LevelContinue;
  }
}

Level WindowController::PrepareUpdate() {
  if (REQUEST == RequestDelete) {
    // A delete request is carried out at once. RESPONSE holds the outcome, and LevelFatal is
    // answered whatever that outcome was.
    const Level level = PRIMARY ? PRIMARY->Delete(DELETEACTION == DeleteAsk) : LevelProgram;
    RESPONSE = level == LevelContinue ? ResponseCompleted : ResponseCancelled;
    return LevelFatal;
  }
  if (REQUEST == RequestInsert) {
    // This is set before PrepareFields, so a failure there still gives the number back at
    // TearDown.
    numberPrimed_ = true;
    if (PrepareFields() != LevelContinue) return LevelFatal;
  }
  // The baseline is taken after the fields are primed, so primed values alone do not count as a
  // change.
  SaveBaseline();
  return LevelContinue;
}

Level WindowController::PrepareFields() {
  return LevelContinue;
}

Level WindowController::FinishInsert() {
  // Only the first registered update file inserts. With none registered the answer is LevelProgram
  // and the form stays open.
  const Level level = updateFiles_.empty() ? LevelProgram : updateFiles_.front().first->Insert();
  if (level != LevelContinue) {
    if (FIRSTFIELD != 0) rt::SelectControl(FIRSTFIELD);
    ClearNavigation();
    return level;
  }
  ++recordsSaved_;
  numberPrimed_ = false;
  RESPONSE = ResponseCompleted;
  const bool navigating = VCRREQUEST && *VCRREQUEST != 0;
  // A toolbar navigation request, or any INSERTACTION other than InsertAsk, closes the form after
  // the save; InsertAsk asks about another record instead.
  if (navigating || INSERTACTION != InsertAsk) {
    CloseAfterSave();
    return LevelContinue;
  }
  return AskAnotherRecord();
}

// The next record starts from the caller's primed values with a new number.
Level WindowController::AskAnotherRecord() {
  if (ERRORS->Report(msg::RecordAdded) != LevelContinue) {
    CloseAfterSave();
    return LevelContinue;
  }
  for (const auto& [file, state] : updateFiles_) {
    // Each file returns to its baseline state, which holds the values primed before the last
    // record.
    if (state != 0) file->RestoreState(state);
  }
  // This is set before preparing, so GiveBackNumbers acts if a file fails below.
  numberPrimed_ = true;
  for (const auto& [file, state] : updateFiles_) {
    const Level level = file->PrepareNewRecord(true);
    if (level != LevelContinue) {
      GiveBackNumbers();
      CloseAfterSave();
      return level;
    }
  }
  SaveBaseline();
  rt::DisplayControls();
  if (FIRSTFIELD != 0) rt::SelectControl(FIRSTFIELD);
  return LevelContinue;
}

Level WindowController::FinishChange() {
  // The request is read before the update. A navigation request closes the form after saving even
  // under ChangeStay.
  const bool navigating = VCRREQUEST && *VCRREQUEST != 0;
  // With nothing changed, the form completes and closes without calling Update.
  if (!Changed()) {
    RESPONSE = ResponseCompleted;
    CloseAfterSave();
    return LevelContinue;
  }
  const Level level = PRIMARY ? PRIMARY->Update() : LevelProgram;
  if (level != LevelContinue) {
    ClearNavigation();
    return level;
  }
  ++recordsSaved_;
  RESPONSE = ResponseCompleted;
  if (CHANGEACTION == ChangeClose || navigating) {
    CloseAfterSave();
  } else {
    // When the form stays open, the saved values become the new baseline.
    SaveBaseline();
  }
  return LevelContinue;
}

Level WindowController::FinishDelete() {
  const Level level = PRIMARY ? PRIMARY->Delete(DELETEACTION == DeleteAsk) : LevelProgram;
  // A failed delete keeps the window open and drops any navigation request.
  if (level != LevelContinue) {
    ClearNavigation();
    return level;
  }
  RESPONSE = ResponseCompleted;
  CloseAfterSave();
  return LevelContinue;
}

// FormToolbarClient

bool FormToolbarClient::Offers(int button) const {
  // An insert form offers 3001 and 3009, a change form offers 3001 and 3005-3010, and other
  // requests offer none.
  switch (form_.REQUEST) {
    case RequestInsert:
      return button == kToolbarInsert || button == kToolbarDown;
    case RequestChange:
      return button == kToolbarInsert || (button >= kToolbarBottom && button <= kToolbarUp);
    default:
      return false;
  }
}

void FormToolbarClient::Activate() {
  SetFrameTips();
  // Buttons 3001-3011 follow Offers, so 3004 and 3011 always stay disabled; 3012 and 3013 are set
  // separately below.
  for (int button = kToolbarInsert; button <= kToolbarLocate; ++button) {
    EnableButton(button, Offers(button));
  }
  const bool editing = form_.REQUEST == RequestInsert || form_.REQUEST == RequestChange;
  EnableButton(kToolbarHistory, editing && form_.HasHistoryFields());
  EnableButton(kToolbarHelp, HELPBUTTON != 0 && ControlEnabled(HELPBUTTON));
  if (form_.REQUEST == RequestInsert) {
    // These tips follow SetFrameTips, so they replace the frame's wording for the offered buttons.
    SetButtonTip(kToolbarInsert, kAddAnother);
    SetButtonTip(kToolbarDown, kAddAnother);
  } else if (form_.REQUEST == RequestChange) {
    SetButtonTip(kToolbarInsert, kAddAnother);
    SetNavigationTips({"Save changes and go to last record", "Save changes and go to first record",
                       "Save changes and page down to record", "Save changes and page up to record",
                       "Save changes and go to next record",
                       "Save changes and go to previous record"});
  }
}

int FormToolbarClient::ActivateIfVisible() {
  Activate();
  return 1;
}

void FormToolbarClient::OnToolbarButton(int button) {
  if (button == kToolbarHelp) {
    ToolbarClient::OnToolbarButton(button);
    return;
  }
  // Without an OK button nothing would save, and a stored request would move the caller.
  if (!Offers(button) || form_.OKCONTROL == 0) return;
  // The pressed button's number becomes the navigation request, and the OK press starts the save.
  // Example: a change form under ChangeStay with 3009 pressed stores 3009, and FinishChange then
  // closes the form after saving.
  if (form_.VCRREQUEST) *form_.VCRREQUEST = button;
  rt::PostEvent(rt::event::Accepted, form_.OKCONTROL);
}

}  // namespace fw
