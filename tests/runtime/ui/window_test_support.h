// Shared pieces of the window tests: an event log per window, the current event as text,
// resource builders, a frame and child windows whose loops run tasks the test hands them
// on their own threads.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/headless/test_driver.h"
#include "runtime/ui/resource/window_resource.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "tests/runtime/ui/event_log.h"

namespace rt::test {

inline std::string Describe() {
  std::string entry = std::to_string(CurrentEvent()) + ":" + std::to_string(EventControl());
  if (CurrentEvent() == event::AlertKey || CurrentEvent() == event::PreAlert ||
      CurrentEvent() == event::NewSelection) {
    entry += ":" + std::to_string(EventKeyCode());
  }
  return entry;
}

// Tasks the test runs on a runtime thread: posted as this event, run by the thread's loop
// and never logged.
inline constexpr int kRunTask = event::FirstProgramEvent + 0x3F0;

class TaskBoard {
 public:
  static TaskBoard& Instance() {
    static TaskBoard board;
    return board;
  }
  void Push(int thread, std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_[thread].push_back(std::move(task));
  }
  void RunNext(int thread) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      auto& queue = tasks_[thread];
      if (queue.empty()) return;
      task = std::move(queue.front());
      queue.pop_front();
    }
    task();
  }

 private:
  std::mutex mutex_;
  std::map<int, std::deque<std::function<void()>>> tasks_;
};

inline int64_t IntegerProperty(int control, Prop prop, int index = 0) {
  return AsInteger(GetControlProperty(control, prop, index).View());
}

inline void RunOn(int thread, std::function<void()> task) {
  TaskBoard::Instance().Push(thread, std::move(task));
  PostEvent(kRunTask, 0, thread);
}

// Runs the thread's next task when the event is the test's call for it; false for any
// other event.
inline bool RanTask() {
  if (CurrentEvent() != kRunTask) return false;
  TaskBoard::Instance().RunNext(CurrentThread());
  return true;
}

// The window's loop: logs every event, lets `handle` act, closes on CloseWindow, disposes
// the window at the end.
inline void RunLoop(Window* w, EventLog& log, const std::function<void()>& handle = {}) {
  while (Accept()) {
    if (RanTask()) continue;
    log.Add(Describe());
    if (handle) handle();
    if (CurrentEvent() == event::CloseWindow) CloseWindow(w);
  }
  DisposeWindow(w);
}

inline ControlResource MakeControl(ControlKind kind, std::string name, std::string text = "",
                                   std::string use = "", std::string picture = "") {
  ControlResource c;
  c.kind = kind;
  c.name = std::move(name);
  c.text = std::move(text);
  c.use = std::move(use);
  c.picture = std::move(picture);
  return c;
}

inline MenuResource MenuItem(std::string text, std::string name, std::string status,
                             StandardAction action = StandardAction::None, int shortcut = 0) {
  MenuResource item;
  item.text = std::move(text);
  item.name = std::move(name);
  item.status = std::move(status);
  item.action = action;
  item.shortcut = shortcut;
  return item;
}

inline constexpr const char* kModule = "TEST$WINDOWS";

// The frame: thirteen toolbar buttons, four status zones, a menu with an item of each
// kind of action and a window menu; Browse and the edit items have shortcuts.
inline void RegisterFrame() {
  WindowResource w;
  w.kind = WindowKind::Frame;
  w.caption = "Frame";
  w.helpId = "~Frame";
  w.place = {0, 0, 640, 400};
  MenuResource file = MenuItem("&File", "?FILE", "");
  file.items = {MenuItem("&Browse", "?BROWSE", "Browse the students", StandardAction::None,
                         key::Ctrl + key::Letter('B')),
                MenuItem("E&xit", "?EXIT", "Leave the program", StandardAction::Exit)};
  MenuResource edit = MenuItem("&Edit", "?EDIT", "");
  edit.items = {
      MenuItem("Cu&t", "?CUT", "Cut", StandardAction::Cut, key::Ctrl + key::Letter('X')),
      MenuItem("&Copy", "?COPY", "Copy", StandardAction::Copy, key::Ctrl + key::Letter('C')),
      MenuItem("&Paste", "?PASTE", "Paste", StandardAction::Paste, key::Ctrl + key::Letter('V'))};
  MenuResource window = MenuItem("&Window", "?WINDOW", "");
  window.items = {MenuItem("T&ile", "?TILE", "Tile", StandardAction::Tile),
                  MenuItem("&Cascade", "?CASCADE", "Cascade", StandardAction::Cascade)};
  window.windowMenu = true;
  MenuResource help = MenuItem("&Help", "?HELPMENU", "");
  help.items = {MenuItem("&Contents", "?CONTENTS", "Help contents", StandardAction::Help)};
  w.menuBar = {file, edit, window, help};
  for (int number = 3001; number <= 3013; ++number) {
    w.toolbar.push_back(
        {number, "TB" + std::to_string(number) + ".ICO", "Tip " + std::to_string(number)});
  }
  w.statusZones = {-1, 80, 120, 45};
  ASSERT_TRUE(RegisterWindowResource(kModule, "FRAME", w)) << ErrorText();
}

inline int MenuNumber(const std::string& name) {
  for (const ResolvedMenuItem& item : FindWindowResource(kModule, "FRAME")->menu) {
    if (item.resource && item.resource->name == name) return item.number;
  }
  return 0;
}

// A child form: 1 prompt, 2 entry (number, with message and help id), 3 entry (name),
// 4 OK, 5 Help (the standard action), 6 a string.
inline constexpr int kNumberPrompt = 1, kNumber = 2, kName = 3, kOk = 4, kHelp = 5, kDisplay = 6;

inline void RegisterChild(const std::string& label, WindowKind kind,
                          const std::string& helpId = "~UpdateEnrollment") {
  WindowResource w;
  w.kind = kind;
  w.caption = label;
  w.helpId = helpId;
  w.place = {10, 10, 200, 100};
  ControlResource number = MakeControl(ControlKind::Entry, "?N", "", "N", "@n3");
  number.place = {60, 10, 40, 12};
  number.message = "Enter the number";
  number.helpId = "~Number";
  ControlResource help = MakeControl(ControlKind::Button, "?HELP", "Help");
  help.action = StandardAction::Help;
  w.controls = {MakeControl(ControlKind::Prompt, "?N:PROMPT", "N&umber"),
                number,
                MakeControl(ControlKind::Entry, "?NAME", "", "NAME", "@s10"),
                MakeControl(ControlKind::Button, "?OK", "&OK"),
                help,
                MakeControl(ControlKind::String, "?SHOWN", "", "NAME", "@s10")};
  ASSERT_TRUE(RegisterWindowResource(kModule, label, w)) << ErrorText();
}

// A child window on its own thread; caption, variables and log live as long as the test.
struct Child {
  explicit Child(std::string caption_, std::string label_ = "CHILD", bool mdi_ = true)
      : label(std::move(label_)), caption(std::move(caption_)), mdi(mdi_) {}

  std::string label;
  std::string caption;
  bool mdi = true;
  int32_t number = 0;
  std::string name = std::string(10, ' ');
  EventLog log;
  std::function<void()> handle;
  std::atomic<int> thread{0};

  void Run() {
    const std::vector<Binding> bindings = {
        {"N", ValueRef(SimpleType(Kind::Long), &number)},
        {"NAME", ValueRef(TextType(Kind::String, 10), name.data())}};
    Window* w = mdi ? ConstructMdiWindow(kModule, label, bindings)
                    : ConstructWindow(kModule, label, bindings);
    SetControlProperty(0, Prop::Text, caption);
    OpenWindow(w);
    RunLoop(w, log, handle);
  }
};

// A frame on the program's thread; children started from it on threads of their own.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFrame();
    RegisterChild("CHILD", WindowKind::MdiChild);
    RegisterChild("FORM", WindowKind::Plain);
  }

  void StartFrame() {
    frameThread = driver.Run([this] {
      Window* frame = ConstructApplicationFrame(kModule, "FRAME");
      OpenWindow(frame);
      RunLoop(frame, frameLog, frameHandle);
    });
    ASSERT_TRUE(driver.WaitIdle());
  }

  void StartChild(Child& child) {
    RunOn(frameThread, [&child] { child.thread = StartThread([&child] { child.Run(); }, 0); });
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_NE(child.thread.load(), 0);
  }

  // Closing the frame closes every child first.
  void End() {
    ASSERT_TRUE(driver.Close("Frame"));
    ASSERT_TRUE(driver.WaitEnd());
  }

  TestDriver driver;
  EventLog frameLog;
  std::function<void()> frameHandle;
  int frameThread = 0;
};

}  // namespace rt::test
