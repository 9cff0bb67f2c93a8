// What every record form adds to the common shape: the request taken and shown in the
// title, entries validated when accepted, fields of related files re-read for display,
// recall of the values last completed on the thread, the framework's save path and
// toolbar configured, and the form side of the lookups that cross threads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "runtime/data/record.h"
#include "school/frame/frame_commands.h"
#include "school/frame/window_procedure.h"
#include "school/windows/child_list.h"
#include "school/windows/lookup.h"

namespace school {

// The recall key of every history field: Ctrl with the virtual key 0xDE.
inline constexpr int kRecallKey = 0x2DE;
// TitleText holds at most this many characters.
inline constexpr std::size_t kTitleLength = 40;

// An entry whose value is recalled: its control and the field's place in the record.
struct HistoryField {
  int control = 0;
  int field = 0;
};

// An entry validated when it is accepted, by the file's field id.
struct ValidatedEntry {
  int control = 0;
  int field = 0;
};

// What a form is, besides its controller's code.
struct FormSpec {
  std::string_view procedure;  // "UpdateEnrollment"
  std::string_view fileLabel;  // "Enrollment", as the titles name the file
  int firstField = 0;          // the first prompt
  int okButton = 0;
  int cancelButton = 0;
  int helpButton = 0;
  std::vector<HistoryField> history;
  std::vector<ValidatedEntry> validated;
};

// The files a form works on, all of the calling thread.
struct FormFiles {
  fw::FileManager& table;        // the form's own file
  rt::Record& recallCopy;        // the thread's copy of the last completed record
  fw::RelationManager& opened;   // opened with its related files at set-up
  fw::RelationManager& primary;  // the form's own file's relations
};

// An entry filled from a lookup window on a thread of its own.
struct LookupEntry {
  int entry = 0;
  int button = 0;  // its "..." button
  WindowProcedure select = nullptr;
  std::string_view picture;  // removed from the signature before its number is taken
  rt::ValueRef field;
  int tabs = 0;                     // Tab keys queued after a drop
  bool closesWhenAccepted = false;  // accepting the entry closes its running lookup
  LookupCell cell = NewLookupCell();
};

class FormController : public ProcedureController {
 public:
  FormController(FormSpec spec, FormFiles files, rt::Window* window);

  std::string TitleText;

  fw::Level SetUp() override;
  // The title by request written to the caption, then the event loop.
  void RunEventLoop() override;
  // A form opened for viewing answers 2 whatever happened.
  int Execute() override;
  // Outside accept-all mode the related records are read again, then the base refresh.
  void Refresh(bool force) override;
  fw::Level OnAccepted() override;
  // The lookups: started by an empty entry of an insert getting the focus or by any alert
  // key on the entry, filled by a drop, closed with the form.
  fw::Level OnSelected() override;
  fw::Level OnFieldEvent() override;
  // The display fields follow the record the form opens on; closing the form closes its
  // lookups, whether or not it closes itself.
  fw::Level OnWindowEvent() override;

 protected:
  void AddLookup(LookupEntry lookup);
  // A list of the record's children on a tab; the form sets it up, ranges and attaches it.
  void AddChildList(ChildListSpec spec);
  // Right after the lists got their orders and columns, before the place is restored.
  virtual void AfterWindowOpened() {}
  // Right after the place was restored.
  virtual void AfterPlaceRestored() {}
  // Right after the form's toolbar client was attached.
  virtual void AfterFormClientAttached() {}
  // Reads the related records the form shows, each link copied into its key first.
  virtual void ReadDisplayFields() {}
  // After the base handling of an accepted control, before the display fields are read
  // and the entry validated; a non-zero level ends the event with it.
  virtual fw::Level AfterAccepted(int control);
  // Another procedure run on this thread with a request: nothing for a view, otherwise
  // the request handed over and the procedure's answer returned.
  fw::Level CallOnThisThread(WindowProcedure procedure, int request);
  // A child form run on this thread: the buffers are the thread's and the child reads the
  // form's own file for its display fields, so the form's record, memo, blob and position
  // are saved around it and what the user typed survives.
  fw::Level CallChildForm(WindowProcedure form, int request);
  bool InAcceptAllMode() const;
  // The child lists' views, then the relation set-up opened with its related files.
  void CloseFiles() override;

 private:
  void SetUpRecall();
  void BeforeAccepted(int control);
  fw::Level Validate(int control);
  LookupEntry* LookupOf(int control);
  void TakeDrop(LookupEntry& lookup);
  void CloseLookups();

  FormSpec spec_;
  FormFiles files_;
  rt::Window* window_;
  std::vector<LookupEntry> lookups_;
  std::vector<std::unique_ptr<ChildList>> lists_;
};

}  // namespace school
