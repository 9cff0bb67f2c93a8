// The window controller: the life cycle and event routing every window procedure shares,
// and the save path of record forms (insert, change, delete, cancel, recall of previous
// values). Window procedures derive from it and override the hooks they need.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "framework/base/error_manager.h"
#include "framework/base/levels.h"
#include "framework/base/update_interfaces.h"
#include "framework/base/window_component.h"
#include "framework/window/toolbar.h"
#include "framework/window/window_resizer.h"

namespace rt {
class Record;
class Window;
}  // namespace rt

namespace fw {

// REQUEST values.
inline constexpr int RequestNone = 0;
inline constexpr int RequestInsert = 1;
inline constexpr int RequestChange = 2;
inline constexpr int RequestDelete = 3;
inline constexpr int RequestSelect = 4;
inline constexpr int RequestView = 6;
// RESPONSE values.
inline constexpr int ResponseCompleted = 1;
inline constexpr int ResponseCancelled = 2;
// INSERTACTION, CHANGEACTION, DELETEACTION, CANCELACTION values.
inline constexpr int InsertClose = 1;
inline constexpr int InsertAsk = 4;  // message 3: add another?
inline constexpr int ChangeStay = 1;
inline constexpr int ChangeClose = 2;
inline constexpr int DeleteNoQuestion = 1;
inline constexpr int DeleteAsk = 2;
inline constexpr int CancelNeverAsk = 0;
inline constexpr int CancelAskWhenChanged = 3;  // message 38

class WindowController;

// A record form's client of the frame's toolbar: the buttons save and go on, by the
// form's request.
class FormToolbarClient : public ToolbarClient {
 public:
  explicit FormToolbarClient(WindowController& form) : form_(form) {}
  void Activate() override;
  int ActivateIfVisible() override;
  void OnToolbarButton(int button) override;

 private:
  bool Offers(int button) const;
  WindowController& form_;
};

class WindowController {
 public:
  WindowController();
  virtual ~WindowController();
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;

  int REQUEST = RequestNone;
  int ORIGINALREQUEST = RequestNone;
  int RESPONSE = 0;
  int FIRSTFIELD = 0;
  int32_t* VCRREQUEST = nullptr;  // the thread's navigation request; null: none
  ErrorManager* ERRORS = &AppErrorHandler;
  int FILESOPENED = 0;
  int OPENED = 0;
  PrimaryRelation* PRIMARY = nullptr;
  int INSERTACTION = InsertClose;
  int CHANGEACTION = ChangeStay;
  int DELETEACTION = DeleteAsk;
  int CANCELACTION = CancelAskWhenChanged;
  int OKCONTROL = 0;
  int HISTORYKEY = 0;
  int BATCHPROCESSING = 0;
  int FORCEDRESET = 0;
  int AUTOREFRESH = 1;  // 1: components asked after each event whether to refresh

  // Life cycle.
  virtual Level SetUp();
  // SetUp, the event loop when it answered 0, TearDown; answers RESPONSE (2 for none).
  virtual int Execute();
  virtual void RunEventLoop();
  virtual Level TearDown();
  void OpenWindow(rt::Window* window, rt::Window* owner = nullptr);
  // Accepting the control sets RESPONSE and asks for a close; a refused close restores it.
  void AddButton(int control, int response);
  // Completes the window: RESPONSE set and the window closed through the close path
  // without asking about unsaved values (a select window's choice).
  void CloseWithResponse(int response);
  virtual Level CallProcedure(int number, int request);
  virtual void RegisterAlertKeys();

  // Components.
  void AddComponent(WindowComponent& component);
  void RemoveComponent(WindowComponent& component);
  void UpdateComponents();
  // Refreshes the components and redisplays the window's controls.
  virtual void Refresh(bool force);

  // Registrations, forgotten at TearDown.
  void SetToolbar(Toolbar& toolbar);
  void SetResizer(WindowResizer& resizer);
  // The record form's toolbar client, made on first use so that the form can name its
  // help button before AttachFormClient registers and activates it.
  FormToolbarClient& FormClient();
  void AttachFormClient();
  void RegisterUpdateFile(UpdateFile& file);

  // Recall of previous values: the record, and a copy of the same layout holding the
  // values of the last completed form; a field is named by its number in the record.
  void SetRecallRecords(rt::Record& record, rt::Record& copy);
  void AddRecallField(int control, int field);
  void RecallField(int control);
  bool HasHistoryFields() const { return !recallFields_.empty(); }

  // Event hooks: a non-zero answer ends the event before the components see it. OnEvent
  // routes a control's event to OnFieldEvent, then (while 0) to OnAccepted, OnSelected or
  // OnNewSelection, and the window's own to OnWindowEvent; then come the components'
  // HandleEvent in registration order (while 0) and, with AUTOREFRESH 1, a refresh of each
  // component whose NeedsRefresh answers 1.
  virtual Level OnEvent();
  virtual Level OnFieldEvent();
  virtual Level OnAccepted();
  virtual Level OnSelected();
  virtual Level OnNewSelection();
  virtual Level OnWindowEvent();
  // 0 lets the window close after the event; anything else keeps it.
  virtual Level OnCloseRequest();
  virtual Level OnCompleted();

  // The record form's save path.
  virtual Level PrepareUpdate();
  virtual Level PrepareFields();
  virtual Level FinishInsert();
  virtual Level FinishChange();
  virtual Level FinishDelete();

 protected:
  // Accept-all mode, as if the OK button were pressed.
  void StartAcceptAll();

 private:
  bool IsHistoryControl(int control) const;
  bool OnOwnToolbar(int control) const;
  bool Changed() const;
  void SaveBaseline();
  void FreeBaseline();
  void GiveBackNumbers();
  void Cancel();
  void CloseAfterSave();
  void ClearNavigation();
  void RunComponents(Level& level);
  // 0 when every component lets the window close.
  Level ComponentsAllowClose();
  void AfterEvent(int event);
  Level AskAnotherRecord();

  rt::Window* window_ = nullptr;
  std::vector<WindowComponent*> components_;
  std::map<int, int> buttons_;  // control -> response
  Toolbar* toolbar_ = nullptr;
  WindowResizer* resizer_ = nullptr;
  std::unique_ptr<FormToolbarClient> formClient_;
  std::vector<std::pair<UpdateFile*, int>> updateFiles_;  // file, baseline state (0 none)
  rt::Record* recallRecord_ = nullptr;
  rt::Record* recallCopy_ = nullptr;
  std::vector<std::pair<int, int>> recallFields_;  // control, field

  int recordsSaved_ = 0;          // added or changed in this run
  bool numberPrimed_ = false;     // an automatic number may wait unsaved
  bool savedAndClosing_ = false;  // the close that follows a completed save
  bool closeNow_ = false;
  bool okPending_ = false;   // OK processing started and not yet completed or stopped
  int buttonResponse_ = -1;  // RESPONSE before an AddButton set it; -1: no button closing
};

}  // namespace fw
