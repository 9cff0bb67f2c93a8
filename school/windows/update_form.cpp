/*
 * Holds the behaviour shared by the record forms, driven by the FormSpec and FormFiles given at
 * construction. SetUp configures recall, the update file and the framework's actions by request,
 * then opens the files and window and attaches child lists and the toolbar client; CloseFiles
 * undoes the lists and relations. An accepted control passes through BeforeAccepted, the base
 * handling, the AfterAccepted hook, a refresh of the display fields and validation. Each
 * LookupEntry's cell holds the thread of its running lookup, nonzero while one runs, which decides
 * whether a lookup is started or closed.
 */
#include "school/windows/update_form.h"

#include <algorithm>
#include <utility>

#include "runtime/data/value.h"
#include "runtime/text/picture.h"
#include "runtime/ui/events/drag_drop.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "school/frame/globals.h"

namespace school {

FormController::FormController(FormSpec spec, FormFiles files, rt::Window* window)
    : ProcedureController(spec.procedure), spec_(std::move(spec)), files_(files), window_(window) {}

void FormController::AddLookup(LookupEntry lookup) {
  lookups_.push_back(std::move(lookup));
}

void FormController::AddChildList(ChildListSpec spec) {
  lists_.push_back(std::make_unique<ChildList>(std::move(spec)));
}

// Set-up

fw::Level FormController::SetUp() {
  // A level other than continue from the base set-up is returned before any file is opened.
  if (const fw::Level level = ProcedureController::SetUp(); level != fw::LevelContinue) {
    return level;
  }
  FIRSTFIELD = spec_.firstField;
  SetUpRecall();
  RegisterUpdateFile(files_.table);
  AddButton(spec_.cancelButton, fw::ResponseCancelled);
  files_.opened.RequestRelatedOpen();
  files_.opened.Open();
  FILESOPENED = 1;
  PRIMARY = &files_.primary;
  // Viewing outside batch processing gets actions that never ask and no OK control. Every other
  // request asks before an insert and closes after a change. If PrepareUpdate fails, set-up stops
  // with LevelNotify before the window opens.
  if (REQUEST == fw::RequestView && BATCHPROCESSING == 0) {
    INSERTACTION = fw::InsertClose;
    DELETEACTION = fw::DeleteNoQuestion;
    CHANGEACTION = fw::ChangeStay;
    CANCELACTION = fw::CancelNeverAsk;
    OKCONTROL = 0;
  } else {
    INSERTACTION = fw::InsertAsk;
    CHANGEACTION = fw::ChangeClose;
    OKCONTROL = spec_.okButton;
    if (PrepareUpdate() != fw::LevelContinue) return fw::LevelNotify;
  }
  // Lists are set up before the window opens, with a flag that is true for a view, but take their
  // orders and columns only after it opens.
  for (const auto& list : lists_)
    list->SetUpList(*this, REQUEST == fw::RequestView);
  OpenWindow(window_);
  for (const auto& list : lists_)
    list->AddOrderAndColumns();
  AfterWindowOpened();
  RestorePosition();
  AfterPlaceRestored();
  FormClient().HELPBUTTON = spec_.helpButton;
  AttachFormClient();
  AfterFormClientAttached();
  // The lists are attached to TOOLBAR only after the form's own client and its hook.
  for (const auto& list : lists_)
    list->Attach(TOOLBAR, spec_.helpButton);
  RegisterAlertKeys();
  return fw::LevelContinue;
}

void FormController::SetUpRecall() {
  HISTORYKEY = kRecallKey;
  // Recall works between the table's buffer and the thread's recall record.
  SetRecallRecords(*files_.table.BUFFER, files_.recallCopy);
  for (const HistoryField& history : spec_.history)
    AddRecallField(history.control, history.field);
}

void FormController::CloseFiles() {
  // Lists are torn down before the relations close.
  for (const auto& list : lists_)
    list->TearDown();
  files_.opened.Close();
}

// Title and result

void FormController::RunEventLoop() {
  if (REQUEST == fw::RequestView) {
    TitleText = "View Record";
  } else if (REQUEST == fw::RequestInsert) {
    TitleText = "Adding a " + std::string(spec_.fileLabel) + " Record";
  } else if (REQUEST == fw::RequestChange) {
    TitleText = "Changing a " + std::string(spec_.fileLabel) + " Record";
  }
  // The title is cut to 40 characters; "Changing a Enrollment Record" is 28, so it fits whole.
  TitleText.resize(std::min(TitleText.size(), kTitleLength));
  rt::SetControlProperty(0, rt::Prop::Text, TitleText);
  ProcedureController::RunEventLoop();
}

int FormController::Execute() {
  const int response = ProcedureController::Execute();
  return REQUEST == fw::RequestView ? fw::ResponseCancelled : response;
}

// Display fields

bool FormController::InAcceptAllMode() const {
  // A nonzero AcceptAll property on control 0 marks an accept-all pass.
  return rt::AsInteger(rt::GetControlProperty(0, rt::Prop::AcceptAll).View()) != 0;
}

void FormController::Refresh(bool force) {
  // FORCEDRESET counts forced refreshes even during an accept-all pass, where the early return
  // skips rereading the related records.
  FORCEDRESET += force ? 1 : 0;
  if (InAcceptAllMode()) return;
  ReadDisplayFields();
  ProcedureController::Refresh(force);
}

fw::Level FormController::OnWindowEvent() {
  // Opening refreshes the display fields for the first record; closing posts a close to every
  // running lookup thread.
  if (rt::CurrentEvent() == rt::event::OpenWindow) Refresh(false);
  if (rt::CurrentEvent() == rt::event::CloseWindow) CloseLookups();
  return ProcedureController::OnWindowEvent();
}

// Accepted controls

fw::Level FormController::OnAccepted() {
  const int control = rt::EventControl();
  BeforeAccepted(control);
  const fw::Level level = ProcedureController::OnAccepted();
  // A hook level other than continue returns at once, skipping the refresh and validation.
  if (const fw::Level own = AfterAccepted(control); own != fw::LevelContinue) return own;
  // The display fields follow the value just accepted (not during an OK pass).
  Refresh(false);
  if (Validate(control) != fw::LevelContinue) return fw::LevelNotify;
  // The components are updated only after the OK button passes validation; a view outside batch
  // processing then closes itself.
  if (control == spec_.okButton) {
    UpdateComponents();
    if (REQUEST == fw::RequestView && BATCHPROCESSING == 0) rt::PostEvent(rt::event::CloseWindow);
  }
  return level;
}

// A "..." button acts as the alert key of its entry; an entry accepted may close its
// running lookup.
void FormController::BeforeAccepted(int control) {
  for (const LookupEntry& lookup : lookups_) {
    // The posted alert key reaches OnFieldEvent for the entry, which starts the lookup if none is
    // running.
    if (control == lookup.button) rt::PostEvent(rt::event::AlertKey, lookup.entry);
    if (control == lookup.entry && lookup.closesWhenAccepted && *lookup.cell != 0)
      rt::PostEvent(rt::event::CloseWindow, 0, *lookup.cell);
  }
}

fw::Level FormController::AfterAccepted(int) {
  return fw::LevelContinue;
}

// An invalid entry keeps the focus without a message and ends an OK pass there.
fw::Level FormController::Validate(int control) {
  const auto validated =
      std::find_if(spec_.validated.begin(), spec_.validated.end(),
                   [control](const ValidatedEntry& v) { return v.control == control; });
  // Only the first matching entry counts, and controls that are not listed always pass.
  if (validated == spec_.validated.end()) return fw::LevelContinue;
  if (files_.table.TestField(validated->field) == fw::LevelContinue) return fw::LevelContinue;
  rt::SelectControl(control);
  rt::SetControlProperty(0, rt::Prop::AcceptAll, 0);
  return fw::LevelNotify;
}

fw::Level FormController::CallOnThisThread(WindowProcedure procedure, int request) {
  if (REQUEST == fw::RequestView) return fw::ResponseCancelled;
  // The request is narrowed to a byte, and the procedure runs to its end before LastResponse is
  // read.
  PendingRequest = static_cast<uint8_t>(request);
  procedure();
  return LastResponse;
}

fw::Level FormController::CallChildForm(WindowProcedure form, int request) {
  if (REQUEST == fw::RequestView) return fw::ResponseCancelled;
  // The state is restored and then freed, whatever the child answered.
  const int state = files_.table.SaveState();
  const fw::Level response = CallOnThisThread(form, request);
  files_.table.RestoreState(state);
  files_.table.FreeState(state);
  return response;
}

// Lookups

LookupEntry* FormController::LookupOf(int control) {
  for (LookupEntry& lookup : lookups_) {
    if (lookup.entry == control) return &lookup;
  }
  return nullptr;
}

fw::Level FormController::OnSelected() {
  if (LookupEntry* lookup = LookupOf(rt::EventControl())) {
    // A list starts when the entry gets focus only in a form opened as an insert, with the field
    // still zero and no lookup running.
    if (ORIGINALREQUEST == fw::RequestInsert && lookup->field.Integer() == 0 && *lookup->cell == 0)
      StartLookup(lookup->select, lookup->entry, lookup->cell);
  }
  return ProcedureController::OnSelected();
}

fw::Level FormController::OnFieldEvent() {
  if (LookupEntry* lookup = LookupOf(rt::EventControl())) {
    // Any alert key: F10, the recall key once its value is back, a "..." button's post.
    if (rt::CurrentEvent() == rt::event::AlertKey && *lookup->cell == 0)
      StartLookup(lookup->select, lookup->entry, lookup->cell);
    if (rt::CurrentEvent() == rt::event::Drop) TakeDrop(*lookup);
  }
  return ProcedureController::OnFieldEvent();
}

// The number arrives as text. Code changed the entry, so nothing accepts it; the Tab keys
// move the focus on as the user's own would.
void FormController::TakeDrop(LookupEntry& lookup) {
  std::string signature = rt::DropSignature();
  // With a picture, the signature is deformatted first; an empty picture leaves it as dropped.
  if (!lookup.picture.empty()) signature = rt::Deformat(signature, lookup.picture);
  lookup.field.Assign(rt::Cell::OfText(signature));
  rt::DisplayControls();
  // exchange clears the cell as it reads it, so the lookup is closed only once and a later alert
  // key may start a new one.
  if (const int32_t thread = lookup.cell->exchange(0); thread != 0)
    rt::PostEvent(rt::event::CloseWindow, 0, thread);
  Refresh(false);
  // With tabs set to 2, two Tab keys are queued after the refresh.
  for (int tab = 0; tab < lookup.tabs; ++tab)
    rt::QueueKeystroke(rt::key::Tab);
}

void FormController::CloseLookups() {
  for (const LookupEntry& lookup : lookups_) {
    if (const int32_t thread = *lookup.cell; thread != 0)
      rt::PostEvent(rt::event::CloseWindow, 0, thread);
  }
}

}  // namespace school
