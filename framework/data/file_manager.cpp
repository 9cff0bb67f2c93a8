#include "framework/data/file_manager.h"

#include <map>

#include "runtime/data/error.h"
#include "runtime/files/numbering.h"

namespace fw {
namespace {

thread_local std::map<const rt::FileDeclaration*, FileManager*> fileManagers;

constexpr int kOpenMode = 0x42;  // read and write, nothing denied
constexpr int kLockRecover = 10;

bool Mentions(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

int OpenMessage(int code, std::string_view text) {
  switch (code) {
    case rt::FileNotFound:
      return 6;
    case rt::LayoutMismatch:
      return 7;
    case rt::InvalidDataFile:
      return Mentions(text, "malformed") || Mentions(text, "corrupt") ? 8 : 7;
    case rt::AccessDenied:
      return 9;
    case rt::RecordHeld:
      return 52;
    default:
      return 5;
  }
}

int WriteMessage(FileAction action, int code, std::string_view text) {
  if (code == rt::RecordHeld) return 24;
  if (code == rt::AccessDenied) return 41;
  if (code == rt::FileSystemError && Mentions(text, "full")) return 10;
  if (code == rt::DuplicateKey && action != FileAction::Delete) {
    return action == FileAction::Add ? 15 : 14;
  }
  switch (action) {
    case FileAction::Add:
      return 11;
    case FileAction::Change:
      return 12;
    default:
      return 13;
  }
}

}  // namespace

int MessageForDriverError(FileAction action, int code, std::string_view text) {
  if (code == rt::NoError) return 0;
  switch (action) {
    case FileAction::Open:
      return OpenMessage(code, text);
    case FileAction::Close:
      return 40;
    case FileAction::Read:
      return code == rt::RecordHeld ? 24 : 2;
    case FileAction::Position:
      return code == rt::RecordNotFound ? 49 : 53;
    case FileAction::Add:
    case FileAction::Change:
    case FileAction::Delete:
      return WriteMessage(action, code, text);
  }
  return 53;
}

FileManager* FindFileManager(const rt::FileDeclaration& declaration) {
  const auto found = fileManagers.find(&declaration);
  return found == fileManagers.end() ? nullptr : found->second;
}

FileManager::FileManager(const rt::FileDeclaration& declaration)
    : FILENAMEVALUE(declaration.Label()), declaration_(declaration) {}

FileManager::~FileManager() {
  TearDown();
}

void FileManager::SetUp() {
  FILE = &rt::ThreadFile(declaration_);
  BUFFER = &FILE->Buffer();
  fileManagers[&declaration_] = this;
  setUp_ = true;
}

void FileManager::TearDown() {
  if (!setUp_) return;
  CancelAutoNumber();
  states_.clear();
  names_.clear();
  namesBound_ = false;
  for (; opens_ > 0; --opens_)
    FILE->Close();
  if (INUSEFILE == UseUntilThreadEnds) FILE->Close();
  INUSEFILE = 0;
  const auto found = fileManagers.find(&declaration_);
  if (found != fileManagers.end() && found->second == this) fileManagers.erase(found);
  setUp_ = false;
}

void FileManager::SetUpFile() {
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
  const bool oneNumber = key.ComponentCount() == 1 && !key.Declaration().Components()[0].text;
  if (oneNumber) {
    autoKey_ = &key;
  } else {
    Report(22, label);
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
  const int message = MessageForDriverError(action, code, rt::ErrorText());
  if (message == 0) return LevelContinue;
  if (message != 14 && message != 15) return Report(message);
  const std::string key = KeyLabel();
  return Report(message, key, key);
}

Level FileManager::EnsureInUse(int useType) {
  if (!setUp_) {
    ERRORS->ReportForFile(39, FILENAMEVALUE);
    return LevelProgram;
  }
  if (INITIALIZED == 0) SetUpFile();
  if (useType == UseInitialize) return LevelContinue;
  if (useType == UseCounted) return Open();
  if (INUSEFILE == UseUntilThreadEnds) return LevelContinue;
  if (!FILE->Open()) return ReportDriverError(FileAction::Open);
  INUSEFILE = UseUntilThreadEnds;
  return LevelContinue;
}

Level FileManager::Open() {
  if (const Level level = EnsureInUse(UseInitialize); level != LevelContinue) return level;
  if (!FILE->Open()) return ReportDriverError(FileAction::Open);
  ++opens_;
  return LevelContinue;
}

void FileManager::Close() {
  if (!setUp_ || opens_ == 0) return;
  --opens_;
  FILE->Close();
  if (rt::ErrorCode() != rt::NoError) ReportDriverError(FileAction::Close);
}

bool FileManager::ReadyToUse() {
  if (setUp_ && (opens_ > 0 || INUSEFILE == UseUntilThreadEnds) && FILE->IsOpen()) return true;
  return EnsureInUse(UseUntilThreadEnds) == LevelContinue;
}

int FileManager::DictionaryField(const rt::FieldBase& member) const {
  return FILE->FieldCount() - BUFFER->Count() + BUFFER->FieldNumber(member);
}

Level FileManager::VerifyField(int field, bool report) {
  if (EnsureInUse(UseInitialize) != LevelContinue) return LevelProgram;
  if (field < 1 || field > FILE->FieldCount()) {
    return ERRORS->ReportForFile(23, FILENAMEVALUE, "", std::to_string(field));
  }
  return ALIASEDFILE != nullptr ? VerifyThroughAlias(field, report) : LevelContinue;
}

// The aliased file's rules see this buffer's values in the aliased buffer, which gets
// its own record and position back afterwards.
Level FileManager::VerifyThroughAlias(int field, bool report) {
  if (ALIASEDFILE->EnsureInUse(UseInitialize) != LevelContinue) return LevelProgram;
  rt::FileInstance& aliased = *ALIASEDFILE->FILE;
  const rt::FileState saved = aliased.SaveState();
  const int count = std::min(FILE->FieldCount(), aliased.FieldCount());
  for (int n = 1; n <= count; ++n)
    aliased.Field(n).Assign(FILE->Field(n));
  const Level level = ALIASEDFILE->VerifyField(field, report);
  aliased.RestoreState(saved);
  return level;
}

Level FileManager::ValidateRecord(bool report) {
  if (EnsureInUse(UseInitialize) != LevelContinue) return LevelProgram;
  for (int field = 1; field <= FILE->FieldCount(); ++field) {
    if (const Level level = VerifyField(field, report); level != LevelContinue) return level;
  }
  return LevelContinue;
}

int FileManager::SaveState() {
  if (EnsureInUse(UseInitialize) != LevelContinue) return 0;
  states_[++lastState_] = FILE->SaveState();
  return lastState_;
}

void FileManager::RestoreState(int state) {
  const auto found = states_.find(state);
  if (found == states_.end()) {
    Report(46, "", std::to_string(state));
    return;
  }
  FILE->RestoreState(found->second);
}

void FileManager::FreeState(int state) {
  if (states_.erase(state) == 0) Report(46, "", std::to_string(state));
}

bool FileManager::DiffersFromState(int state) {
  const auto found = states_.find(state);
  if (found == states_.end()) {
    Report(46, "", std::to_string(state));
    return false;
  }
  const rt::FileState now = FILE->SaveState();
  const rt::FileState& then = found->second;
  return now.fields != then.fields || now.memo != then.memo || now.blob != then.blob;
}

Level FileManager::FetchQuietly(rt::KeyInstance& key) {
  if (!ReadyToUse()) return LevelFatal;
  if (FILE->Get(key)) return LevelContinue;
  return rt::ErrorCode() == rt::RecordNotFound ? LevelNotify : LevelFatal;
}

Level FileManager::FetchOrClear(rt::KeyInstance& key) {
  if (!ReadyToUse()) return LevelFatal;
  if (FILE->Get(key)) return LevelContinue;
  if (rt::ErrorCode() != rt::RecordNotFound) {
    ReportDriverError(FileAction::Read);
    return LevelFatal;
  }
  FILE->Clear();
  return LevelNotify;
}

Level FileManager::ReadNext() {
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
  if (!keepValues) FILE->Clear();
  return ReserveNumber();
}

Level FileManager::ReserveNumber() {
  ReleasePending();
  if (autoKey_ == nullptr) return LevelContinue;
  const int32_t number = rt::ReserveNumber(*FILE, *autoKey_);
  if (number == 0) {
    Report(21);
    return LevelFatal;
  }
  pendingNumber_ = number;
  autoKey_->ComponentField(1).Assign(rt::Cell::OfInteger(number));
  return LevelContinue;
}

void FileManager::ReleasePending() {
  if (pendingNumber_ == 0) return;
  rt::ReleaseNumber(*FILE, *autoKey_, pendingNumber_);
  pendingNumber_ = 0;
}

void FileManager::CancelAutoNumber() {
  if (setUp_) ReleasePending();
}

Level FileManager::Insert() {
  if (const Level level = ValidateRecord(true); level != LevelContinue) return level;
  if (!ReadyToUse()) return LevelFatal;
  bool duplicateNumber = false;
  const Level level = InsertOnce(duplicateNumber);
  if (!duplicateNumber) return level;
  // Another process stored the number meanwhile: the next free one, once.
  if (const Level again = ReserveNumber(); again != LevelContinue) return again;
  const Level retried = InsertOnce(duplicateNumber);
  if (!duplicateNumber) return retried;
  Report(21);
  return LevelFatal;
}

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
  return FILE->Put() ? LevelContinue : ReportDriverError(FileAction::Change);
}

Level FileManager::DeleteRecord() {
  if (!ReadyToUse()) return LevelFatal;
  return FILE->Delete() ? LevelContinue : ReportDriverError(FileAction::Delete);
}

std::string FileManager::GetPositionText() {
  if (!setUp_ || FILE->CurrentId() == 0) return {};
  return FILE->Position();
}

std::string FileManager::GetKeyComponentName(const rt::KeyInstance& key, int component) const {
  if (component < 1 || component > key.ComponentCount()) return {};
  const std::string& label = key.ComponentLabel(component);
  return key.ComponentIgnoresCase(component) ? "UPPER(" + label + ")" : label;
}

rt::ValueRef FileManager::GetKeyComponentField(const rt::KeyInstance& key, int component) const {
  if (component < 1 || component > key.ComponentCount()) return {};
  return key.ComponentField(component);
}

void FileManager::RegisterFieldNames() {
  if (namesBound_ || EnsureInUse(UseInitialize) != LevelContinue) return;
  names_.push_back(rt::BindFields(*BUFFER));
  namesBound_ = true;
}

void FileManager::AddFieldName(std::string_view name, const rt::ValueRef& variable) {
  if (!variable.IsNull()) names_.push_back(rt::Bind(name, variable));
}

}  // namespace fw
