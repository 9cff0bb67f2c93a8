// The headless display: fixed metrics, the latest published snapshot of every window kept
// in memory, and requests answered by a script (arrangements need none). Tests drive it
// through TestDriver.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/ui/display/display.h"

namespace rt {

// A queued answer to the next request, of the kind it answers; empty expected texts
// match any.
struct ScriptedAnswer {
  int button = DisplayRequest::kOk;
  std::string caption;
  std::string text;
  DisplayRequest::Kind kind = DisplayRequest::Kind::Message;
  std::string fileName;
  int item = 0;
  std::optional<FontChoice> font;
  std::optional<PrinterChoice> printer;
  bool printed = false;
  std::optional<Rect> placement;
  // Leaves the request open until AnswerHeld: its thread stays in it meanwhile.
  bool hold = false;
};

class HeadlessDisplay : public Display {
 public:
  // Called with a message when a request has no queued answer or one the user could not
  // give (another kind, other texts, a button the box lacks, a file outside the filters,
  // an item the menu lacks or disables); the request then gets its default answer.
  using FailureHandler = std::function<void(const std::string&)>;
  explicit HeadlessDisplay(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

  void Publish(WindowSnapshotPtr snapshot) override;
  void Withdraw(int64_t window) override;
  DisplayMetrics Metrics(const FontResource& font) const override;
  void Ask(std::shared_ptr<DisplayRequest> request) override;
  // A held request the program answered itself is no longer open.
  void Dismiss(const std::shared_ptr<DisplayRequest>& request) override;

  void QueueAnswer(ScriptedAnswer answer);
  // Answers the oldest request left open by a held answer; false when none is open.
  bool AnswerHeld(ScriptedAnswer answer);
  std::vector<WindowSnapshotPtr> Windows() const;
  WindowSnapshotPtr Window(int64_t window) const;
  // Requests asked so far, as "caption: text".
  std::vector<std::string> Requests() const;
  std::vector<std::shared_ptr<const DisplayRequest>> AskedRequests() const;

 private:
  void Settle(DisplayRequest& request, ScriptedAnswer answer);

  FailureHandler onFailure_;
  mutable std::mutex mutex_;
  std::map<int64_t, WindowSnapshotPtr> windows_;
  std::deque<ScriptedAnswer> answers_;
  std::vector<std::string> requests_;
  std::vector<std::shared_ptr<const DisplayRequest>> asked_;
  std::deque<std::shared_ptr<DisplayRequest>> held_;
};

}  // namespace rt
