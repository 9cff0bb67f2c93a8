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
