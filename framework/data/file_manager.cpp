/*
 * Turns runtime driver failures into program messages through a first-match table, and keeps a
 * per-thread registry from each file declaration to its set-up FileManager. A manager first runs
 * SetUp, which registers it and binds FILE and BUFFER. EnsureInUse then runs SetUpFile on first
 * use and opens the file either counted, through Open and Close, or held until the thread ends;
 * TearDown undoes both. Reads and writes pass through ReadyToUse, which takes a held open when
 * neither kind of open is active. Automatic numbers are reserved into pendingNumber_ and given
 * back unless an Add stores them.
 */
#include "framework/data/file_manager.h"

#include <map>
#include <optional>

#include "runtime/data/error.h"
#include "runtime/files/numbering.h"

namespace fw {
namespace {

// thread_local, so each thread finds only the managers it set up; the key is the declaration's
// address, so a second SetUp for one declaration on one thread replaces the first entry.
thread_local std::map<const rt::FileDeclaration*, FileManager*> fileManagers;

constexpr int kOpenMode = 0x42;  // read and write, nothing denied
constexpr int kLockRecover = 10;

// One bit per action lets a single table row cover several actions, as kWrites does for add,
// change and delete.
constexpr unsigned Of(FileAction action) {
  return 1u << static_cast<unsigned>(action);
}

constexpr unsigned kWrites = Of(FileAction::Add) | Of(FileAction::Change) | Of(FileAction::Delete);
constexpr int kAnyCode = -1;

// A driver failure's message: the first row whose actions, code and reason all match.
struct DriverMessage {
  unsigned actions;
  int code;                              // kAnyCode: any
  std::optional<rt::FileReason> reason;  // empty: any
  int message;
};

// Order matters: the rows with a specific code or reason come before each action's kAnyCode row.
// Example: Open with InvalidDataFile and reason Damaged matches the third row, while the same code
// with any other reason falls through to the fourth.
constexpr DriverMessage kDriverMessages[] = {
    {Of(FileAction::Open), rt::FileNotFound, {}, msg::CreateError},
    {Of(FileAction::Open), rt::LayoutMismatch, {}, msg::InvalidDataFile},
    {Of(FileAction::Open), rt::InvalidDataFile, rt::FileReason::Damaged, msg::DamagedDataFile},
    {Of(FileAction::Open), rt::InvalidDataFile, {}, msg::InvalidDataFile},
    {Of(FileAction::Open), rt::AccessDenied, {}, msg::AccessDenied},
    {Of(FileAction::Open), rt::RecordHeld, {}, msg::FileInUse},
    {Of(FileAction::Open), kAnyCode, {}, msg::OpenError},
    {Of(FileAction::Close), kAnyCode, {}, msg::CloseError},
    {Of(FileAction::Read), rt::RecordHeld, {}, msg::RecordInUse},
    {Of(FileAction::Read), kAnyCode, {}, msg::ReadError},
    {Of(FileAction::Position), rt::RecordNotFound, {}, msg::PositionError},
    {Of(FileAction::Position), kAnyCode, {}, msg::FileError},
    {kWrites, rt::RecordHeld, {}, msg::RecordInUse},
    {kWrites, rt::AccessDenied, {}, msg::ReadOnlyFile},
    {kWrites, rt::FileSystemError, rt::FileReason::DiskFull, msg::DiskFull},
    {Of(FileAction::Add), rt::DuplicateKey, {}, msg::DuplicateOnAdd},
    {Of(FileAction::Change), rt::DuplicateKey, {}, msg::DuplicateOnChange},
    {Of(FileAction::Add), kAnyCode, {}, msg::AddError},
    {Of(FileAction::Change), kAnyCode, {}, msg::ChangeError},
    {Of(FileAction::Delete), kAnyCode, {}, msg::DeleteError},
};

}  // namespace

int MessageForDriverError(FileAction action, int code, rt::FileReason reason) {
  // No error maps to 0, which ReportDriverError treats as nothing to show.
  if (code == rt::NoError) return 0;
  for (const DriverMessage& row : kDriverMessages) {
    if ((row.actions & Of(action)) != 0 && (row.code == kAnyCode || row.code == code) &&
        (!row.reason || *row.reason == reason)) {
      return row.message;
    }
  }
  return msg::FileError;
}

FileManager* FindFileManager(const rt::FileDeclaration& declaration) {
  const auto found = fileManagers.find(&declaration);
  return found == fileManagers.end() ? nullptr : found->second;
}

// FILENAMEVALUE starts as the declaration's label; SetUpFile later replaces it with the
// declaration's name.
FileManager::FileManager(const rt::FileDeclaration& declaration)
    : FILENAMEVALUE(declaration.Label()), declaration_(declaration) {}

FileManager::~FileManager() {
  TearDown();
}

void FileManager::SetUp() {
  // FILE and BUFFER are valid only from here on; the other methods rely on setUp_ or EnsureInUse
  // before they use them.
  FILE = &rt::ThreadFile(declaration_);
  BUFFER = &FILE->Buffer();
  fileManagers[&declaration_] = this;
  setUp_ = true;
}

void FileManager::TearDown() {
  if (!setUp_) return;
  // The pending number is given back before any close, since ReleasePending uses FILE and
  // autoKey_.
  CancelAutoNumber();
  states_.clear();
  names_.clear();
  namesBound_ = false;
  // Closes once for each counted open still outstanding through this object, then once more for
  // the held open.
  for (; opens_ > 0; --opens_)
    FILE->Close();
  if (INUSEFILE == UseUntilThreadEnds) FILE->Close();
  INUSEFILE = 0;
  const auto found = fileManagers.find(&declaration_);
  // Erases the entry only while it still points here, so tearing down a manager that a later SetUp
  // replaced leaves the newer one registered.
  if (found != fileManagers.end() && found->second == this) fileManagers.erase(found);
  setUp_ = false;
}

void FileManager::SetUpFile() {
  // Clearing the keys lets the subclass's RegisterKey calls, made after this, start from an empty
  // list.
  keys_.clear();
  positionKey_ = nullptr;
  autoKey_ = nullptr;
  OPENMODE = kOpenMode;
  LOCKRECOVER = kLockRecover;
  CREATE = 1;
  INITIALIZED = 1;
  FILENAMEVALUE = declaration_.Name();
}

void FileManager::RegisterKey(rt::KeyInstance& key, std::string_view label, bool autoIncrement) {
  keys_.push_back({&key, std::string(label)});
  if (key.IsPrimary()) positionKey_ = &key;
  if (!autoIncrement) return;
  // Only a key with a single non-text component qualifies; any other key reports UnknownKey and
  // gets no automatic numbers.
  const bool oneNumber = key.ComponentCount() == 1 && !key.Declaration().Components()[0].text;
  if (oneNumber) {
    autoKey_ = &key;
  } else {
    Report(msg::UnknownKey, label);
  }
}

std::string FileManager::KeyLabel() const {
  const std::string& refused = rt::ErrorKey();
  if (refused.empty()) return rt::ErrorText();
  for (const RegisteredKey& key : keys_) {
    if (key.key->Label() == refused) return key.label;
  }
  for (int n = 1; n <= declaration_.KeyCount(); ++n) {
    if (declaration_.Key(n).Label() == refused) return refused;
  }
  return rt::ErrorText();
}

Level FileManager::Report(int message, std::string_view key, std::string_view text) {
  return ERRORS->ReportForFile(message, FILENAMEVALUE, key, text);
}

Level FileManager::ReportDriverError(FileAction action) {
  const int code = rt::ErrorCode();
  const int message = MessageForDriverError(action, code, rt::ErrorReason());
  if (message == 0) return LevelContinue;
  // Only the two duplicate-key messages name the key, and they pass its label as both the key and
  // the text.
  if (message != msg::DuplicateOnChange && message != msg::DuplicateOnAdd) return Report(message);
  const std::string key = KeyLabel();
  return Report(message, key, key);
}

// Example: UseInitialize returns once the first-use set-up has run; UseCounted hands over to Open
// and its count; any other type opens at most once and marks INUSEFILE, so later calls return at
// once.
Level FileManager::EnsureInUse(int useType) {
  if (!setUp_) {
    ERRORS->ReportForFile(msg::NotSetUp, FILENAMEVALUE);
    return LevelProgram;
  }
  // SetUpFile sets INITIALIZED to 1, so this set-up runs only once for each object.
  if (INITIALIZED == 0) SetUpFile();
  if (useType == UseInitialize) return LevelContinue;
  if (useType == UseCounted) return Open();
  if (INUSEFILE == UseUntilThreadEnds) return LevelContinue;
  if (!FILE->Open()) return ReportDriverError(FileAction::Open);
  INUSEFILE = UseUntilThreadEnds;
  return LevelContinue;
}

Level FileManager::Open() {
  // Calls EnsureInUse with UseInitialize, because UseCounted would call back into Open.
  if (const Level level = EnsureInUse(UseInitialize); level != LevelContinue) return level;
  if (!FILE->Open()) return ReportDriverError(FileAction::Open);
  ++opens_;
  return LevelContinue;
}

void FileManager::Close() {
  if (!setUp_ || opens_ == 0) return;
  --opens_;
  FILE->Close();
  // The count is lowered before the close result is checked, so a failed close still counts as
  // closed here.
  if (rt::ErrorCode() != rt::NoError) ReportDriverError(FileAction::Close);
}

bool FileManager::ReadyToUse() {
  // The fast path needs an active open of either kind and an instance that is still open.
  // Otherwise it falls back to a held open, so a read after the last Close keeps the file open
  // until the thread ends.
  if (setUp_ && (opens_ > 0 || INUSEFILE == UseUntilThreadEnds) && FILE->IsOpen()) return true;
  return EnsureInUse(UseUntilThreadEnds) == LevelContinue;
}

int FileManager::DictionaryField(const rt::FieldBase& member) const {
  // Example: FieldCount 12 with 10 buffer members gives the first member dictionary field 3.
  return FILE->FieldCount() - BUFFER->Count() + BUFFER->FieldNumber(member);
}

Level FileManager::VerifyField(int field, bool report) {
  if (EnsureInUse(UseInitialize) != LevelContinue) return LevelProgram;
  // Field numbers run from 1 to FieldCount; any other number reports UnknownField, with the number
  // as the text.
  if (field < 1 || field > FILE->FieldCount()) {
    return ERRORS->ReportForFile(msg::UnknownField, FILENAMEVALUE, "", std::to_string(field));
  }
  return ALIASEDFILE != nullptr ? VerifyThroughAlias(field, report) : LevelContinue;
}

// The aliased file's rules see this buffer's values in the aliased buffer, which gets
// its own record and position back afterwards.
Level FileManager::VerifyThroughAlias(int field, bool report) {
  if (ALIASEDFILE->EnsureInUse(UseInitialize) != LevelContinue) return LevelProgram;
  rt::FileInstance& aliased = *ALIASEDFILE->FILE;
  const rt::FileState saved = aliased.SaveState();
  // Copies by field number, and only the fields that both files have.
  const int count = std::min(FILE->FieldCount(), aliased.FieldCount());
  for (int n = 1; n <= count; ++n)
    aliased.Field(n).Assign(FILE->Field(n));
  const Level level = ALIASEDFILE->VerifyField(field, report);
  // The aliased instance gets its saved state back even when validation failed, and only then is
  // the level returned.
  aliased.RestoreState(saved);
  return level;
}

Level FileManager::ValidateRecord(bool report) {
  if (EnsureInUse(UseInitialize) != LevelContinue) return LevelProgram;
  // Stops at the first field whose level is not LevelContinue, so the fields after it are not
  // checked.
  for (int field = 1; field <= FILE->FieldCount(); ++field) {
    if (const Level level = VerifyField(field, report); level != LevelContinue) return level;
  }
  return LevelContinue;
}

int FileManager::SaveState() {
  if (EnsureInUse(UseInitialize) != LevelContinue) return 0;
  // Ids start at 1 and only grow, so a freed id is not handed out again by this object; 0 means
  // the file could not be set up.
  states_[++lastState_] = FILE->SaveState();
  return lastState_;
}

void FileManager::RestoreState(int state) {
  const auto found = states_.find(state);
  if (found == states_.end()) {
    Report(msg::NoSuchState, "", std::to_string(state));
    return;
  }
  FILE->RestoreState(found->second);
}

void FileManager::FreeState(int state) {
  if (states_.erase(state) == 0) Report(msg::NoSuchState, "", std::to_string(state));
}

bool FileManager::DiffersFromState(int state) {
  const auto found = states_.find(state);
  if (found == states_.end()) {
    Report(msg::NoSuchState, "", std::to_string(state));
    return false;
  }
  const rt::FileState now = FILE->SaveState();
  const rt::FileState& then = found->second;
  // Only fields, memo and blob are compared, so a change in position or in the version read does
  // not count as a difference.
  return now.fields != then.fields || now.memo != then.memo || now.blob != then.blob;
}

Level FileManager::FetchQuietly(rt::KeyInstance& key) {
  if (!ReadyToUse()) return LevelFatal;
  if (FILE->Get(key)) return LevelContinue;
  // A missing record gives LevelNotify and any other failure gives LevelFatal; unlike
  // FetchOrClear, neither one is reported.
  return rt::ErrorCode() == rt::RecordNotFound ? LevelNotify : LevelFatal;
}

Level FileManager::FetchOrClear(rt::KeyInstance& key) {
  if (!ReadyToUse()) return LevelFatal;
  if (FILE->Get(key)) return LevelContinue;
  if (rt::ErrorCode() != rt::RecordNotFound) {
    ReportDriverError(FileAction::Read);
    return LevelFatal;
  }
  // A missing record clears the buffer, so the caller sees blank fields with LevelNotify.
  FILE->Clear();
  return LevelNotify;
}

Level FileManager::ReadNext() {
  // atEnd_ is reset on each call and set only when the driver reports that no record is available.
  atEnd_ = false;
  if (!ReadyToUse()) return LevelFatal;
  if (FILE->Next()) return LevelContinue;
  if (rt::ErrorCode() == rt::RecordNotAvailable) {
    atEnd_ = true;
    return LevelNotify;
  }
  ReportDriverError(FileAction::Read);
  return LevelFatal;
}

Level FileManager::PrepareNewRecord(bool keepValues) {
  if (!ReadyToUse()) return LevelFatal;
  // With keepValues every field stays as it is, except the automatic key component, which the
  // reserved number overwrites.
  if (!keepValues) FILE->Clear();
  return ReserveNumber();
}

Level FileManager::ReserveNumber() {
  // Any earlier pending number is given back first, so this object holds at most one reservation
  // at a time.
  ReleasePending();
  if (autoKey_ == nullptr) return LevelContinue;
  const int32_t number = rt::ReserveNumber(*FILE, *autoKey_);
  // A reserved number of 0 is taken as the reservation failing.
  if (number == 0) {
    Report(msg::NumberingError);
    return LevelFatal;
  }
  pendingNumber_ = number;
  // The number goes into the key's single component, which RegisterKey checked is not text.
  autoKey_->ComponentField(1).Assign(rt::Cell::OfInteger(number));
  return LevelContinue;
}

void FileManager::ReleasePending() {
  if (pendingNumber_ == 0) return;
  rt::ReleaseNumber(*FILE, *autoKey_, pendingNumber_);
  pendingNumber_ = 0;
}

void FileManager::CancelAutoNumber() {
  // Guarded by setUp_ because ReleasePending uses FILE, which is unset before SetUp.
  if (setUp_) ReleasePending();
}

Level FileManager::Insert() {
  // Validation reports its own messages, and a failed check returns before anything reaches the
  // driver.
  if (const Level level = ValidateRecord(true); level != LevelContinue) return level;
  if (!ReadyToUse()) return LevelFatal;
  bool duplicateNumber = false;
  const Level level = InsertOnce(duplicateNumber);
  if (!duplicateNumber) return level;
  // Another process stored the number meanwhile: the next free one, once.
  if (const Level again = ReserveNumber(); again != LevelContinue) return again;
  const Level retried = InsertOnce(duplicateNumber);
  if (!duplicateNumber) return retried;
  Report(msg::NumberingError);
  return LevelFatal;
}

// duplicateNumber is set only when the duplicate is on the automatic key; any other duplicate goes
// through the table as DuplicateOnAdd.
Level FileManager::InsertOnce(bool& duplicateNumber) {
  duplicateNumber = false;
  if (FILE->Add()) {
    pendingNumber_ = 0;  // stored: the driver has dropped its reservation
    return LevelContinue;
  }
  if (rt::ErrorCode() == rt::DuplicateKey && autoKey_ != nullptr &&
      rt::ErrorKey() == autoKey_->Label()) {
    duplicateNumber = true;
    return LevelFatal;
  }
  return ReportDriverError(FileAction::Add);
}

Level FileManager::Update() {
  if (!ReadyToUse()) return LevelFatal;
  // Put and Delete act on the current record; their failures go through the Change and Delete rows
  // of the table.
  return FILE->Put() ? LevelContinue : ReportDriverError(FileAction::Change);
}

Level FileManager::DeleteRecord() {
  if (!ReadyToUse()) return LevelFatal;
  return FILE->Delete() ? LevelContinue : ReportDriverError(FileAction::Delete);
}

std::string FileManager::GetPositionText() {
  // An instance with no current record (id 0) gives an empty position.
  if (!setUp_ || FILE->CurrentId() == 0) return {};
  return FILE->Position();
}

std::string FileManager::GetKeyComponentName(const rt::KeyInstance& key, int component) const {
  if (component < 1 || component > key.ComponentCount()) return {};
  const std::string& label = key.ComponentLabel(component);
  // Example: a component labelled Name that ignores case comes back as UPPER(Name).
  return key.ComponentIgnoresCase(component) ? "UPPER(" + label + ")" : label;
}

rt::ValueRef FileManager::GetKeyComponentField(const rt::KeyInstance& key, int component) const {
  if (component < 1 || component > key.ComponentCount()) return {};
  return key.ComponentField(component);
}

void FileManager::RegisterFieldNames() {
  // Binds the buffer's labels only once; TearDown clears names_ and the flag together.
  if (namesBound_ || EnsureInUse(UseInitialize) != LevelContinue) return;
  names_.push_back(rt::BindFields(*BUFFER));
  namesBound_ = true;
}

void FileManager::AddFieldName(std::string_view name, const rt::ValueRef& variable) {
  // A null reference is skipped instead of bound.
  if (!variable.IsNull()) names_.push_back(rt::Bind(name, variable));
}

}  // namespace fw
