#include "runtime/ui/headless/headless_display.h"

namespace rt {

void HeadlessDisplay::Publish(WindowSnapshotPtr snapshot) {
  std::lock_guard lock(mutex_);
  WindowSnapshotPtr& kept = windows_[snapshot->window];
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
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
  }
  if (!answer) {
    onFailure_("unanswered request \"" + request->caption + "\": " + request->text);
    request->Answer(request->defaultButton);
    return;
  }
  if ((!answer->caption.empty() && answer->caption != request->caption) ||
      (!answer->text.empty() && answer->text != request->text)) {
    onFailure_("request \"" + request->caption + "\": " + request->text +
               " does not match the answer queued for \"" + answer->caption +
               "\": " + answer->text);
  }
  request->Answer(answer->button);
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

}  // namespace rt
