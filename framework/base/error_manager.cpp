/*
 * Shows numbered messages and turns the pressed button into a level, keeping each manager's values
 * apart per thread. Each ErrorManager takes a serial from a process-wide counter and keeps its
 * values in a per-thread ThreadStates map keyed by that serial. The Report calls first store file,
 * key and message in the calling thread's entry. Show then gathers these with the runtime's last
 * error, looks the id up in the message table, fills the placeholders, shows a box and maps the
 * pressed button to a level. SetUp must come first, or nothing is shown.
 */
#include "framework/base/error_manager.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/threads/thread_data.h"
#include "runtime/ui/events/request.h"

namespace fw {

namespace {

// Serials start at 1 and increase atomically, so a manager built later never takes a destroyed
// one's entries.
std::atomic<uint64_t> nextSerial = 1;
// Raised and lowered only by ThreadStates' constructor and destructor.
std::atomic<std::size_t> threadsWithState = 0;

struct Placeholder {
  std::string_view name;
  std::string MessageValues::*value;
};

// PlaceholderAt takes the first name that prefixes the text. No name here prefixes another, but if
// one were added, the one listed first would win.
constexpr std::array<Placeholder, 6> kPlaceholders = {{
    {"%File", &MessageValues::file},
    {"%Field", &MessageValues::field},
    {"%Message", &MessageValues::message},
    {"%ErrorText", &MessageValues::errorText},
    {"%Key", &MessageValues::key},
    {"%Procedure", &MessageValues::procedure},
}};

const Placeholder* PlaceholderAt(std::string_view rest) {
  for (const Placeholder& placeholder : kPlaceholders) {
    if (rest.starts_with(placeholder.name)) return &placeholder;
  }
  return nullptr;
}

// The runtime's last error of the calling thread: its text, or its number when it has none.
std::string LastErrorText() {
  // Text is preferred over the number. A code of 0 with no text gives an empty %ErrorText.
  if (!rt::ErrorText().empty()) return rt::ErrorText();
  return rt::ErrorCode() == 0 ? std::string() : std::to_string(rt::ErrorCode());
}

Level LevelOfButton(const MessageEntry& entry, int button) {
  for (const MessageButton& answer : entry.answers) {
    if (answer.button == button) return answer.level;
  }
  // A box closed without a button counts as its default.
  for (const MessageButton& answer : entry.answers) {
    if (answer.button == entry.defaultButton) return answer.level;
  }
  // Reached when neither the pressed button nor the default has an answer.
  return LevelProgram;
}

}  // namespace

struct ErrorThreadState {
  std::string field;
  std::string file;
  std::string key;
  std::string message;
  std::vector<std::string> procedures;
};

namespace {

// Every error manager's state on one thread; made on first use, gone with the thread.
struct ThreadStates {
  ThreadStates() { ++threadsWithState; }
  ~ThreadStates() { --threadsWithState; }
  ThreadStates(const ThreadStates&) = delete;
  ThreadStates& operator=(const ThreadStates&) = delete;
  std::unordered_map<uint64_t, ErrorThreadState> byManager;
};

}  // namespace

// A value is appended and never rescanned. Tracing "%Fieldx 100%" with field "Name" gives "Namex
// 100%": %Field matches as a prefix, and the trailing lone "%" is kept.
std::string SubstitutePlaceholders(std::string_view text, const MessageValues& values) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t percent = text.find('%', at);
    if (percent == std::string_view::npos) break;
    out.append(text.substr(at, percent - at));
    const Placeholder* placeholder = PlaceholderAt(text.substr(percent));
    if (placeholder) {
      out.append(values.*(placeholder->value));
      at = percent + placeholder->name.size();
    } else {
      out.push_back('%');
      at = percent + 1;
    }
  }
  // Copies the tail after the last "%", or the whole text when it has none.
  if (at < text.size()) out.append(text.substr(at));
  return out;
}

std::size_t ErrorManagerThreadCount() {
  return threadsWithState;
}

ErrorManager::ErrorManager() : serial_(nextSerial++) {}

ErrorManager::~ErrorManager() = default;

void ErrorManager::SetUp() {
  setUp_ = true;
}

void ErrorManager::TearDown() {
  setUp_ = false;
  // Removes only the calling thread's entry; other threads keep theirs until they end.
  rt::ThreadData<ThreadStates>().byManager.erase(serial_);
}

ErrorThreadState& ErrorManager::State() const {
  // operator[] creates the entry on first use, and that also creates the thread's ThreadStates.
  return rt::ThreadData<ThreadStates>().byManager[serial_];
}

void ErrorManager::SetFieldName(std::string_view text) {
  State().field = text;
}

void ErrorManager::TrackProcedure(std::string_view name, int leaving) {
  std::vector<std::string>& procedures = State().procedures;
  if (leaving == 0) {
    procedures.emplace_back(name);
  } else if (!procedures.empty()) {
    procedures.pop_back();
  }
}

MessageValues ErrorManager::CurrentValues() const {
  const ErrorThreadState& state = State();
  MessageValues values;
  values.file = state.file;
  values.field = state.field;
  values.message = state.message;
  values.errorText = LastErrorText();
  values.key = state.key;
  if (!state.procedures.empty()) values.procedure = state.procedures.back();
  return values;
}

Level ErrorManager::Report(int id) {
  return Show(id);
}

Level ErrorManager::ReportWithText(int id, std::string_view text) {
  // The stored message stays for later reports on this thread until it is overwritten.
  State().message = text;
  return Show(id);
}

Level ErrorManager::ReportForFile(int id, std::string_view fileName, std::string_view keyLabel,
                                  std::string_view text) {
  ErrorThreadState& state = State();
  // All three are overwritten, so the defaults clear an earlier key or message.
  state.file = fileName;
  state.key = keyLabel;
  state.message = text;
  return Show(id);
}

Level ErrorManager::Show(int id) {
  // Before SetUp and after TearDown, no box is shown.
  if (!setUp_) return LevelProgram;
  MessageValues values = CurrentValues();
  const MessageEntry* entry = FindMessage(id);
  if (!entry) {
    // For id 99, message 51 "%Procedure: %Message" shows "message 99 is not defined".
    values.message = "message " + std::to_string(id) + " is not defined";
    entry = FindMessage(msg::ProgrammingError);
  }
  const std::string text = SubstitutePlaceholders(entry->text, values);
  const int button =
      rt::MessageBox(text, entry->title, entry->icon, entry->buttons, entry->defaultButton);
  // When the fallback entry was shown, the answer is LevelProgram whatever button was pressed.
  return entry->id == id ? LevelOfButton(*entry, button) : LevelProgram;
}

ErrorManager AppErrorHandler;

}  // namespace fw
