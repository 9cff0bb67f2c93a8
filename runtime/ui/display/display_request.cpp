/*
 * A request's answer lives in a shared State guarded by a mutex. Answer stores only the first
 * answer it gets and wakes every waiter; Wait blocks until an answer is stored and returns a copy
 * of it.
 */
#include "runtime/ui/display/display_request.h"

#include <condition_variable>
#include <mutex>

#include "runtime/threads/blocking_wait.h"
#include "runtime/threads/thread.h"

namespace rt {

struct DisplayRequest::State {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  RequestAnswer answer;
};

DisplayRequest::DisplayRequest() : state_(std::make_shared<State>()) {}

std::vector<int> DisplayRequest::ButtonAnswers() const {
  switch (buttons) {
    case OkCancel:
      return {kOk, kCancel};
    case YesNo:
      return {kYes, kNo};
    case YesNoCancel:
      return {kYes, kNo, kCancel};
    case RetryCancel:
      return {kRetry, kCancel};
    default:
      return {kOk};
  }
}

RequestAnswer DisplayRequest::DefaultAnswer() const {
  RequestAnswer answer;
  answer.button = defaultButton;
  answer.placement = placement;
  return answer;
}

void DisplayRequest::Answer(RequestAnswer answer) {
  std::lock_guard lock(state_->mutex);
  // Any answer after the first is ignored, so a display answering after the program has answered
  // changes nothing.
  if (state_->done) return;
  state_->done = true;
  state_->answer = std::move(answer);
  MarkBusy(thread);
  state_->answered.notify_all();
}

void DisplayRequest::Answer(int button) {
  // The other fields, such as placement, come from DefaultAnswer.
  RequestAnswer answer = DefaultAnswer();
  answer.button = button;
  Answer(std::move(answer));
}

bool DisplayRequest::Answered() const {
  std::lock_guard lock(state_->mutex);
  return state_->done;
}

RequestAnswer DisplayRequest::Wait() {
  BlockingWait wait;
  std::unique_lock lock(state_->mutex);
  // The loop rechecks done after each wakeup, since a condition variable may wake spuriously.
  // wait.Idle runs before each sleep.
  while (!state_->done) {
    wait.Idle();
    state_->answered.wait(lock);
  }
  return state_->answer;
}

}  // namespace rt
