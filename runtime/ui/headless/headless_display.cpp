/*
 * A display kept in memory for tests. Publish keeps, per window, the snapshot with the highest
 * version, so an older one arriving late is ignored. Ask records every request and takes the next
 * queued answer in order, except for arrangements. An answer marked hold parks the request for
 * AnswerHeld. Otherwise Settle uses Refusal to check that a user could have given it, and reports
 * a failure and gives the default answer if not. mutex_ guards all containers; requests are
 * answered outside it.
 */
#include "runtime/ui/headless/headless_display.h"

#include <algorithm>

#include "runtime/ui/events/request.h"

namespace rt {

namespace {

// Indexes by the enum's value, so the table follows the order of DisplayRequest::Kind.
const char* KindName(DisplayRequest::Kind kind) {
  static constexpr const char* kNames[] = {"message box", "file dialog",    "font dialog",
                                           "popup menu",  "printer set-up", "print preview",
                                           "arrangement", "print"};
  return kNames[static_cast<int>(kind)];
}

std::string Describe(const DisplayRequest& request) {
  return std::string(KindName(request.kind)) + " \"" + request.caption + "\": " + request.text;
}

// An empty file name (a cancel) or a request without filters always fits; otherwise any filter
// whose patterns match is enough.
bool FileFits(const DisplayRequest& request, const std::string& fileName) {
  if (fileName.empty() || request.filters.empty()) return true;
  return std::any_of(request.filters.begin(), request.filters.end(),
                     [&](const FileFilter& f) { return MatchesFileFilter(fileName, f.patterns); });
}

// Numbers count non-separator items from 1: for [A, separator, B], item 2 is B and fits only if
// enabled. 0 (dismissed) always fits; a number past the end never does.
bool ItemFits(const DisplayRequest& request, int item) {
  if (item == 0) return true;
  int number = 0;
  for (const PopupItem& candidate : request.items) {
    if (!candidate.separator && ++number == item) return candidate.enabled;
  }
  return false;
}

// Why the user could not have given this answer; empty when they could.
std::string Refusal(const DisplayRequest& request, const ScriptedAnswer& answer) {
  const std::string asked = Describe(request);
  // The kind is checked first, then the expected texts, then the kind's own rule; the first
  // refusal found is returned.
  if (answer.kind != request.kind) {
    return asked + " got the answer queued for a " + KindName(answer.kind);
  }
  if ((!answer.caption.empty() && answer.caption != request.caption) ||
      (!answer.text.empty() && answer.text != request.text)) {
    return asked + " does not match the answer queued for \"" + answer.caption +
           "\": " + answer.text;
  }
  const std::vector<int> buttons = request.ButtonAnswers();
  if (request.kind == DisplayRequest::Kind::Message &&
      std::find(buttons.begin(), buttons.end(), answer.button) == buttons.end()) {
    return asked + " has no button " + std::to_string(answer.button);
  }
  if (request.kind == DisplayRequest::Kind::File && !FileFits(request, answer.fileName)) {
    return asked + ": \"" + answer.fileName + "\" matches none of its filters";
  }
  if (request.kind == DisplayRequest::Kind::Popup && !ItemFits(request, answer.item)) {
    return asked + " has no enabled item " + std::to_string(answer.item);
  }
  return {};
}

RequestAnswer ToAnswer(const DisplayRequest& request, ScriptedAnswer scripted) {
  // Starts from the default answer so fields the script leaves alone keep it; the placement is
  // replaced only when the script gives one.
  RequestAnswer answer = request.DefaultAnswer();
  answer.button = scripted.button;
  answer.fileName = std::move(scripted.fileName);
  answer.item = scripted.item;
  answer.font = std::move(scripted.font);
  answer.printer = std::move(scripted.printer);
  answer.printed = scripted.printed;
  if (scripted.placement) answer.placement = *scripted.placement;
  return answer;
}

}  // namespace

void HeadlessDisplay::Publish(WindowSnapshotPtr snapshot) {
  std::lock_guard lock(mutex_);
  WindowSnapshotPtr& kept = windows_[snapshot->window];
  // At an equal version the snapshot already kept stays.
  if (!kept || kept->version < snapshot->version) kept = std::move(snapshot);
}

void HeadlessDisplay::Withdraw(int64_t window) {
  std::lock_guard lock(mutex_);
  windows_.erase(window);
}

DisplayMetrics HeadlessDisplay::Metrics(const FontResource&) const {
  return DisplayMetrics{96, 1.0, 1.0};
}

void HeadlessDisplay::Ask(std::shared_ptr<DisplayRequest> request) {
  std::optional<ScriptedAnswer> answer;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request->caption + ": " + request->text);
    asked_.push_back(request);
    // Answered by the program before it reached the display: nothing to show.
    if (request->Answered()) return;
    // Arrangements never consume a queued answer, so a script lists only what a user would answer.
    if (request->kind != DisplayRequest::Kind::Arrange && !answers_.empty()) {
      answer = std::move(answers_.front());
      answers_.pop_front();
    }
  }
  if (request->kind == DisplayRequest::Kind::Arrange) {
    request->Answer(request->DefaultAnswer());
    return;
  }
  // With no answer queued, the test fails and the request gets its default answer, so its thread
  // does not wait forever.
  if (!answer) {
    onFailure_("unanswered " + Describe(*request));
    request->Answer(request->DefaultAnswer());
    return;
  }
  // A held request stays unanswered and its thread waits in it until AnswerHeld settles it.
  if (answer->hold) {
    std::lock_guard lock(mutex_);
    held_.push_back(std::move(request));
    return;
  }
  Settle(*request, std::move(*answer));
}

void HeadlessDisplay::Settle(DisplayRequest& request, ScriptedAnswer answer) {
  if (const std::string fault = Refusal(request, answer); !fault.empty()) {
    onFailure_(fault);
    request.Answer(request.DefaultAnswer());
    return;
  }
  request.Answer(ToAnswer(request, std::move(answer)));
}

void HeadlessDisplay::Dismiss(const std::shared_ptr<DisplayRequest>& request) {
  std::lock_guard lock(mutex_);
  std::erase(held_, request);
}

bool HeadlessDisplay::AnswerHeld(ScriptedAnswer answer) {
  std::shared_ptr<DisplayRequest> request;
  {
    std::lock_guard lock(mutex_);
    if (held_.empty()) return false;
    request = std::move(held_.front());
    held_.pop_front();
  }
  // The kind comes from the request itself, so Refusal's kind check always passes for a held
  // answer.
  answer.kind = request->kind;
  Settle(*request, std::move(answer));
  return true;
}

void HeadlessDisplay::QueueAnswer(ScriptedAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

std::vector<WindowSnapshotPtr> HeadlessDisplay::Windows() const {
  std::lock_guard lock(mutex_);
  std::vector<WindowSnapshotPtr> windows;
  for (const auto& [id, snapshot] : windows_)
    windows.push_back(snapshot);
  return windows;
}

WindowSnapshotPtr HeadlessDisplay::Window(int64_t window) const {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second;
}

std::vector<std::string> HeadlessDisplay::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::shared_ptr<const DisplayRequest>> HeadlessDisplay::AskedRequests() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

}  // namespace rt
