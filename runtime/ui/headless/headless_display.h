// The headless display: fixed metrics, the latest published snapshot of every window kept
// in memory, and requests answered by a script. Tests drive it through TestDriver.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "runtime/ui/display/display.h"

namespace rt {

// A queued answer to the next request; an empty expected text matches any.
struct ScriptedAnswer {
  int button = DisplayRequest::kOk;
  std::string caption;
  std::string text;
};

class HeadlessDisplay : public Display {
 public:
  // Called with a message when a request has no queued answer or does not match it.
  using FailureHandler = std::function<void(const std::string&)>;
  explicit HeadlessDisplay(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

  void Publish(WindowSnapshotPtr snapshot) override;
  void Withdraw(int64_t window) override;
  DisplayMetrics Metrics(const FontResource& font) const override;
  void Ask(std::shared_ptr<DisplayRequest> request) override;

  void QueueAnswer(ScriptedAnswer answer);
  std::vector<WindowSnapshotPtr> Windows() const;
  WindowSnapshotPtr Window(int64_t window) const;
  // Requests asked so far, as "caption: text".
  std::vector<std::string> Requests() const;

 private:
  FailureHandler onFailure_;
  mutable std::mutex mutex_;
  std::map<int64_t, WindowSnapshotPtr> windows_;
  std::deque<ScriptedAnswer> answers_;
  std::vector<std::string> requests_;
};

}  // namespace rt
