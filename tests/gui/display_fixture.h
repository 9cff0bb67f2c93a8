// A test program's threads under the Qt display: run it, settle (process Qt's events until
// every runtime thread is idle and every published snapshot is drawn) and end it; pictures
// of what it drew kept for review.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/display/qt_display.h"
#include "runtime/threads/blocking_wait.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/window_registry.h"
#include "tests/runtime/ui/event_log.h"

namespace gui::test {

// Events as the program's threads saw them, "number:control".
class EventLog : public rt::test::EventLog {
 public:
  using rt::test::EventLog::Add;
  void Add(int number, int control) { Add(std::to_string(number) + ":" + std::to_string(control)); }
};

class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = std::make_unique<QtDisplay>();
    rt::SetDisplay(display_.get());
  }

  void TearDown() override {
    EndProgram();
    rt::SetDisplay(nullptr);
    display_.reset();
  }

  // Thread 1 when the process has not run a program yet.
  int Run(rt::Procedure procedure) {
    const int thread = rt::StartProgram(procedure);
    return thread != 0 ? thread : rt::StartThread(std::move(procedure), 0);
  }

  bool Settle(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Settled on both sides of one more pass: what applying a snapshot posted (repaints,
    // activation) is handled before the test looks.
    while (std::chrono::steady_clock::now() < deadline) {
      const bool settled = rt::AllThreadsIdle() && display_->Settled();
      QCoreApplication::processEvents();
      if (settled && rt::AllThreadsIdle() && display_->Settled()) return true;
      std::this_thread::yield();
    }
    std::string state = "not settled after " + std::to_string(timeout.count()) + " ms; display " +
                        (display_->Settled() ? "settled" : "has snapshots to apply");
    for (const auto& [thread, activity] : rt::WindowRegistry::Instance().Activities()) {
      state += "\n  thread " + std::to_string(thread) + ": " + activity;
    }
    ADD_FAILURE() << state;
    return false;
  }

  // Asks every thread with a window to close it, then waits for the threads to end while
  // the display keeps drawing (a thread may be waiting for the main thread's metrics).
  void EndProgram() {
    for (int thread : rt::WindowRegistry::Instance().ThreadsWithWindows())
      rt::PostEvent(rt::event::CloseWindow, 0, thread);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents();
      if (rt::WaitForProgramEnd(std::chrono::milliseconds(1))) return;
    }
    ADD_FAILURE() << "the test program's threads did not end";
  }

  std::unique_ptr<QtDisplay> display_;
};

// Saves the picture under that name in the build's artifacts; the picture read back from
// the file, null when there was none to save or it did not save.
inline QImage SavePicture(const QImage& shot, const std::string& name) {
  if (shot.isNull()) {
    ADD_FAILURE() << "no picture to save as " << name;
    return {};
  }
  const std::filesystem::path artifacts = RZ_TEST_ARTIFACTS;
  std::filesystem::create_directories(artifacts);
  const std::filesystem::path path = artifacts / name;
  std::filesystem::remove(path);
  if (!shot.save(QString::fromStdString(path.string()))) {
    ADD_FAILURE() << "the picture did not save as " << path;
    return {};
  }
  std::printf("screenshot: %s\n", path.string().c_str());
  return QImage(QString::fromStdString(path.string()));
}

// Whether the picture holds more than one colour: a blank one does not.
inline bool Varied(const QImage& image) {
  const QColor corner = image.pixelColor(0, 0);
  for (int y = 0; y < image.height(); y += 5) {
    for (int x = 0; x < image.width(); x += 5) {
      if (image.pixelColor(x, y) != corner) return true;
    }
  }
  return false;
}

}  // namespace gui::test
