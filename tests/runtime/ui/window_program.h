// A window run by the program's thread, for tests: its loop hands every event to the
// test's handler and runs code the test sends, as the program's own handlers would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/headless/test_driver.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"

namespace rt::test {

class WindowProgram {
 public:
  static constexpr int kCommand = event::FirstProgramEvent;

  explicit WindowProgram(TestDriver& driver) : driver_(driver) {}

  // Builds and opens the window on a new program thread; `onEvent` sees every event but
  // the test's commands. CloseWindow closes it.
  void Start(std::string module, std::string label, std::vector<Binding> bindings,
             std::function<void()> onEvent) {
    thread_ = driver_.Run([=, this] {
      Window* w = ConstructWindow(module, label, bindings);
      OpenWindow(w);
      while (Accept()) {
        if (CurrentEvent() == kCommand) {
          TakeCommand()();
          continue;
        }
        onEvent();
        if (CurrentEvent() == event::CloseWindow) CloseWindow(w);
      }
      DisposeWindow(w);
    });
    ASSERT_TRUE(driver_.WaitIdle());
  }
  bool Started() const { return thread_ != 0; }

  // Runs `command` in the program's loop and waits until it is done.
  void Run(std::function<void()> command) {
    {
      std::lock_guard lock(mutex_);
      command_ = std::move(command);
    }
    PostEvent(kCommand, 0, thread_);
    ASSERT_TRUE(driver_.WaitIdle());
  }
  int64_t Read(int control, Prop prop, int index = 0) {
    int64_t value = 0;
    Run([&] { value = AsInteger(GetControlProperty(control, prop, index).View()); });
    return value;
  }
  std::string ReadText(int control, Prop prop, int index = 0) {
    std::string value;
    Run([&] { value = AsText(GetControlProperty(control, prop, index).View()); });
    return value;
  }
  // Writes and answers the error code the write left.
  int Write(int control, Prop prop, const Cell& value, int index = 0) {
    int error = 0;
    Run([&] {
      SetControlProperty(control, prop, value, index);
      error = ErrorCode();
    });
    return error;
  }
  int Write(int control, Prop prop, int64_t value, int index = 0) {
    return Write(control, prop, Cell::OfInteger(value), index);
  }
  int Write(int control, Prop prop, std::string_view value, int index = 0) {
    return Write(control, prop, Cell::OfText(value), index);
  }

 private:
  std::function<void()> TakeCommand() {
    std::lock_guard lock(mutex_);
    std::function<void()> command = std::exchange(command_, {});
    return command ? command : [] {};
  }

  TestDriver& driver_;
  int thread_ = 0;
  std::mutex mutex_;
  std::function<void()> command_;
};

}  // namespace rt::test
