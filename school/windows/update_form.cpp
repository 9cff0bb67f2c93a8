#include "school/windows/update_form.h"

#include <algorithm>
#include <utility>

#include "runtime/data/value.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "school/frame/globals.h"

namespace school {

FormController::FormController(FormSpec spec, FormFiles files, rt::Window* window)
    : ProcedureController(spec.procedure), spec_(std::move(spec)), files_(files), window_(window) {}

// Set-up

fw::Level FormController::SetUp() {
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
  OpenWindow(window_);
  RestorePosition();
  FormClient().HELPBUTTON = spec_.helpButton;
  AttachFormClient();
  RegisterAlertKeys();
  return fw::LevelContinue;
}

void FormController::SetUpRecall() {
  HISTORYKEY = kRecallKey;
  SetRecallRecords(*files_.table.BUFFER, files_.recallCopy);
  for (const HistoryField& history : spec_.history)
    AddRecallField(history.control, history.field);
}

void FormController::CloseFiles() {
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
  return rt::AsInteger(rt::GetControlProperty(0, rt::Prop::AcceptAll).View()) != 0;
}

void FormController::Refresh(bool force) {
  FORCEDRESET += force ? 1 : 0;
  if (InAcceptAllMode()) return;
  ReadDisplayFields();
  ProcedureController::Refresh(force);
}

fw::Level FormController::OnWindowEvent() {
  if (rt::CurrentEvent() == rt::event::OpenWindow) Refresh(false);
  return ProcedureController::OnWindowEvent();
}

// Accepted controls

fw::Level FormController::OnAccepted() {
  const int control = rt::EventControl();
  const fw::Level level = ProcedureController::OnAccepted();
  if (const fw::Level own = AfterAccepted(control); own != fw::LevelContinue) return own;
  // The display fields follow the value just accepted (not during an OK pass).
  Refresh(false);
  if (Validate(control) != fw::LevelContinue) return fw::LevelNotify;
  if (control == spec_.okButton) {
    UpdateComponents();
    if (REQUEST == fw::RequestView && BATCHPROCESSING == 0) rt::PostEvent(rt::event::CloseWindow);
  }
  return level;
}

fw::Level FormController::AfterAccepted(int) {
  return fw::LevelContinue;
}

// An invalid entry keeps the focus without a message and ends an OK pass there.
fw::Level FormController::Validate(int control) {
  const auto validated =
      std::find_if(spec_.validated.begin(), spec_.validated.end(),
                   [control](const ValidatedEntry& v) { return v.control == control; });
  if (validated == spec_.validated.end()) return fw::LevelContinue;
  if (files_.table.TestField(validated->field) == fw::LevelContinue) return fw::LevelContinue;
  rt::SelectControl(control);
  rt::SetControlProperty(0, rt::Prop::AcceptAll, 0);
  return fw::LevelNotify;
}

fw::Level FormController::CallOnThisThread(WindowProcedure procedure, int request) {
  if (REQUEST == fw::RequestView) return fw::ResponseCancelled;
  PendingRequest = static_cast<uint8_t>(request);
  procedure();
  return LastResponse;
}

}  // namespace school
