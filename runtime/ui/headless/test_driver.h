// The test driver: plays the user against the headless display. A test runs its program
// procedure on a runtime thread and, from the test's own thread, acts through the raw
// input a display sends, failing the test rather than doing what a user could not.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "runtime/threads/thread.h"
#include "runtime/ui/headless/headless_display.h"

namespace rt {

class TestDriver {
 public:
  TestDriver();
  ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  // Runs the program procedure as thread 1 (another number when the process has already
  // run a program).
  int Run(Procedure procedure);
  // Waits until every runtime thread has ended or waits with nothing to do; on timeout
  // fails the test with each thread's state.
  bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for every runtime thread to end.
  bool WaitEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Moves the hand clock on (hundredths of a second) and wakes threads with timers.
  void AdvanceClock(long hundredths);

  // Readers.
  std::vector<WindowSnapshotPtr> Windows() const;
  WindowSnapshotPtr FindWindow(const std::string& caption) const;  // null: none, test failed
  bool IsActive(const WindowSnapshot& window) const;
  bool RefusesInput(const WindowSnapshot& window) const;
  const ControlSnapshot* FindControl(const std::string& caption, int control) const;
  std::vector<ToolbarButtonState> Toolbar() const;
  std::vector<std::string> Requests() const { return display_.Requests(); }

  // Acting as the user; each answers false (and fails the test) when the user could not.
  bool Click(const std::string& caption, int control);
  bool Press(const std::string& caption, int control, int x = 0, int y = 0, int button = 1,
             bool doubleClick = false);
  bool Release(const std::string& caption, int control, int x = 0, int y = 0);
  bool Type(const std::string& caption, int control, const std::string& text);
  bool Key(const std::string& caption, int code);
  bool ChooseTab(const std::string& caption, int sheet, int tab);
  bool Activate(const std::string& caption);
  bool Close(const std::string& caption);
  bool Resize(const std::string& caption, int width, int height);
  bool ToolbarButton(int number);
  bool MenuItem(int number);
  void Answer(ScriptedAnswer answer) { display_.QueueAnswer(std::move(answer)); }

 private:
  bool Reach(const std::string& caption, int control, WindowSnapshotPtr& window) const;
  void Send(RawInput input) const;

  HeadlessDisplay display_;
  long clock_ = 0;  // hundredths since midnight
};

}  // namespace rt
