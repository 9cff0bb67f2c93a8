// The framework's handle on one data file for one thread: set-up without touching the
// disk, counted opens, validation hooks, saved states, fetches, automatic numbers, and
// the driver's failures turned into the program's messages.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/error_manager.h"
#include "framework/base/update_interfaces.h"
#include "runtime/files/file.h"
#include "runtime/filter/binding.h"

namespace fw {

// How an operation uses the file (EnsureInUse).
inline constexpr int UseCounted = 1;          // Open/Close pairs
inline constexpr int UseUntilThreadEnds = 2;  // windows, views
inline constexpr int UseInitialize = 5;       // the first-use set-up only; nothing opens

// What a driver failure happened during, to choose its message.
enum class FileAction { Open, Read, Add, Change, Delete, Close, Position };

// The message for a driver error's code and reason during an action (5-15, 24, 40, 41,
// 49, 52, 53; 0 for no error).
int MessageForDriverError(FileAction action, int code, rt::FileReason reason);

class FileManager : public UpdateFile {
 public:
  explicit FileManager(const rt::FileDeclaration& declaration);
  ~FileManager() override;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  rt::FileInstance* FILE = nullptr;  // this thread's instance, from SetUp
  rt::Record* BUFFER = nullptr;
  std::string FILENAMEVALUE;  // the name in messages
  ErrorManager* ERRORS = &AppErrorHandler;
  FileManager* ALIASEDFILE = nullptr;  // the file an alias validates through
  int INITIALIZED = 0;
  int INUSEFILE = 0;  // 2 while held open until the thread ends
  int CREATE = 0;
  int LOCKRECOVER = 0;  // stored only: the database recovers by itself
  int OPENMODE = 0;

  // Registers the object for the calling thread; nothing on disk.
  virtual void SetUp();
  // Unregisters and gives back the pending number, saved states, name bindings and this
  // object's opens; idempotent.
  virtual void TearDown();
  // The first-use set-up, run once by EnsureInUse; subclasses call it, then RegisterKey.
  virtual void SetUpFile();
  virtual Level EnsureInUse(int useType);
  // 0 valid, 5 invalid and not reported, else the level of the message shown.
  virtual Level VerifyField(int field, bool report);
  // Binds every record field's label for the calling thread's filters.
  virtual void RegisterFieldNames();

  void SetErrorManager(ErrorManager& errors) { ERRORS = &errors; }
  void RegisterKey(rt::KeyInstance& key, std::string_view label, bool autoIncrement);
  const rt::FileDeclaration& Declaration() const { return declaration_; }
  bool IsSetUp() const { return setUp_; }

  Level Open();
  void Close();

  Level TestField(int field) { return VerifyField(field, false); }
  Level CheckField(int field) { return VerifyField(field, true); }
  Level ValidateRecord(bool report = true);

  // Saved states hold the record, memo, blob, position and the version read, and nest.
  // An unknown id shows message 46 and does nothing.
  int SaveState() override;
  void RestoreState(int state) override;
  void FreeState(int state) override;
  bool DiffersFromState(int state) override;

  Level FetchQuietly(rt::KeyInstance& key);
  Level FetchOrClear(rt::KeyInstance& key);
  Level ReadNext();
  bool AtEndOfFile() const { return atEnd_; }

  Level PrepareNewRecord(bool keepValues) override;
  void CancelAutoNumber() override;
  Level Insert() override;
  // The plain write and delete of the current record, checked against the version read;
  // the relation manager frames them.
  Level Update();
  Level DeleteRecord();

  std::string GetPositionText();
  const std::string& GetFileName() const { return FILENAMEVALUE; }
  std::string GetKeyComponentName(const rt::KeyInstance& key, int component) const;
  rt::ValueRef GetKeyComponentField(const rt::KeyInstance& key, int component) const;
  // The label registered for this file's key that refused the last write (rt::ErrorKey),
  // else its declared one; the driver's error text when no key of this file refused.
  std::string KeyLabel() const;

  // The driver's error (rt::ErrorCode) shown as its message for the action, answering
  // the message's level.
  Level ReportDriverError(FileAction action);
  Level Report(int message, std::string_view key = "", std::string_view text = "");

 protected:
  // A record member's dictionary field number (after the memo and blob).
  int DictionaryField(const rt::FieldBase& member) const;
  // Another label for the calling thread's filters, released with the field names.
  void AddFieldName(std::string_view name, const rt::ValueRef& variable);

 private:
  struct RegisteredKey {
    rt::KeyInstance* key;
    std::string label;
  };

  bool ReadyToUse();  // open through this object or held; opens with type 2 when not
  Level InsertOnce(bool& duplicateNumber);
  Level ReserveNumber();
  void ReleasePending();
  Level VerifyThroughAlias(int field, bool report);

  const rt::FileDeclaration& declaration_;
  bool setUp_ = false;
  bool atEnd_ = false;
  int opens_ = 0;  // counted opens through this object
  std::vector<RegisteredKey> keys_;
  rt::KeyInstance* positionKey_ = nullptr;
  rt::KeyInstance* autoKey_ = nullptr;
  int32_t pendingNumber_ = 0;
  std::map<int, rt::FileState> states_;
  int lastState_ = 0;
  std::vector<rt::BindingGuard> names_;
  bool namesBound_ = false;
};

// The calling thread's file manager for a declared file; null when none is set up.
FileManager* FindFileManager(const rt::FileDeclaration& declaration);

}  // namespace fw
