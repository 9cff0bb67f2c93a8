// The error manager: the program's one table of messages, shown as message boxes with
// their placeholders filled from the calling thread's own field, file, key and procedure,
// answering the level of the button pressed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/base/levels.h"

namespace fw {

// The messages by name; the table (message_table.cpp) holds them at these numbers, which
// never change.
namespace msg {
inline constexpr int RecordNotFound = 1;
inline constexpr int ReadError = 2;
inline constexpr int RecordAdded = 3;
inline constexpr int ConfirmDelete = 4;
inline constexpr int OpenError = 5;
inline constexpr int CreateError = 6;
inline constexpr int InvalidDataFile = 7;
inline constexpr int DamagedDataFile = 8;
inline constexpr int AccessDenied = 9;
inline constexpr int DiskFull = 10;
inline constexpr int AddError = 11;
inline constexpr int ChangeError = 12;
inline constexpr int DeleteError = 13;
inline constexpr int DuplicateOnChange = 14;
inline constexpr int DuplicateOnAdd = 15;
inline constexpr int NotInRelatedFile = 16;
inline constexpr int FieldRequired = 17;
inline constexpr int RangeError = 18;
inline constexpr int InvalidValue = 19;
inline constexpr int FormatError = 20;
inline constexpr int NumberingError = 21;
inline constexpr int UnknownKey = 22;
inline constexpr int UnknownField = 23;
inline constexpr int RecordInUse = 24;
inline constexpr int NoRecords = 25;
inline constexpr int ViewError = 26;
inline constexpr int FilterError = 27;
inline constexpr int RecordNotAvailable = 28;
inline constexpr int TransactionError = 29;
inline constexpr int FileLocked = 30;
inline constexpr int RestrictedUpdate = 31;
inline constexpr int RelatedUpdateError = 32;
inline constexpr int RestrictedDelete = 33;
inline constexpr int NoRelation = 34;
inline constexpr int RelationTwice = 35;
inline constexpr int RecordDeleted = 36;
inline constexpr int RetrySave = 37;
inline constexpr int SaveChanges = 38;
inline constexpr int NotSetUp = 39;
inline constexpr int CloseError = 40;
inline constexpr int ReadOnlyFile = 41;
inline constexpr int LockReleased = 42;
inline constexpr int NoSortOrder = 43;
inline constexpr int KeyFields = 44;
inline constexpr int TransactionNesting = 45;
inline constexpr int NoSuchState = 46;
inline constexpr int ActionNotAllowed = 47;
inline constexpr int FieldTooLong = 48;
inline constexpr int PositionError = 49;
inline constexpr int ProcedureError = 50;
inline constexpr int ProgrammingError = 51;
inline constexpr int FileInUse = 52;
inline constexpr int FileError = 53;
}  // namespace msg

// One message of the table. A question has several buttons; each answers its own level.
struct MessageButton {
  int button = 0;  // rt::DisplayRequest's kOk, kYes, kNo, kRetry, kCancel
  Level level = LevelContinue;
};

struct MessageEntry {
  int id = 0;
  std::string_view title;
  std::string_view text;  // with %File, %Field, %Message, %ErrorText, %Key, %Procedure
  std::string_view icon;  // "Information", "Question", "Exclamation" or "Stop"
  int buttons = 0;        // rt::DisplayRequest::Buttons
  int defaultButton = 0;
  std::span<const MessageButton> answers;  // one per button, in the box's order
};

// The built-in table, in number order, and one entry by number (null when unknown).
std::span<const MessageEntry> MessageTable();
const MessageEntry* FindMessage(int id);

// The values a message's placeholders take.
struct MessageValues {
  std::string file;
  std::string field;
  std::string message;
  std::string errorText;
  std::string key;
  std::string procedure;
};

// Replaces the known placeholders in one pass: a value that itself holds "%Field" stays as
// it is; an unknown "%Name" and a lone "%" are kept as written.
std::string SubstitutePlaceholders(std::string_view text, const MessageValues& values);

struct ErrorThreadState;

// One object for the whole process, used from every thread. Field, file, key, message and
// the procedure stack belong to the calling thread and end with it, so the manager needs
// no lock at all: several threads can each show a message at the same time.
class ErrorManager {
 public:
  ErrorManager();
  ~ErrorManager();
  ErrorManager(const ErrorManager&) = delete;
  ErrorManager& operator=(const ErrorManager&) = delete;

  // %ErrorText comes from the runtime's per-thread error state (rt::ErrorCode/ErrorText),
  // which every thread has of its own, so there is nothing to pass. Before SetUp and after
  // TearDown the reports show nothing and answer 2.
  void SetUp();
  void TearDown();

  // %Field for the calling thread's next messages.
  void SetFieldName(std::string_view text);

  // Shows the message and answers its level: for a question the level of the button
  // pressed. An unknown id shows message 51 and answers 2.
  Level Report(int id);
  Level ReportWithText(int id, std::string_view text);
  Level ReportForFile(int id, std::string_view fileName, std::string_view keyLabel = "",
                      std::string_view text = "");

  // leaving 0 pushes the name on the calling thread's stack, 1 pops the latest (an empty
  // stack stays empty). %Procedure is the top, blank when empty.
  void TrackProcedure(std::string_view name, int leaving);

  // The calling thread's current values, as the next message would use them.
  MessageValues CurrentValues() const;

 private:
  ErrorThreadState& State() const;
  Level Show(int id);

  const uint64_t serial_;  // tells this object's per-thread state from another's
  std::atomic<bool> setUp_ = false;
};

// How many threads hold error-manager state now (each holds it from its first report or
// tracked procedure until it ends).
std::size_t ErrorManagerThreadCount();

// The program's error manager.
extern ErrorManager AppErrorHandler;

}  // namespace fw
