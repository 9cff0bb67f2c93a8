// The whole program under the headless display: started in a fresh working directory with
// the procedures registered and the thread hooks installed, on a clock the test sets and moves, and
// ended by closing its frame. A probe window procedure of the common shape stands in for the
// frame's children.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/text/date_time.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/headless/test_driver.h"
#include "runtime/ui/resource/window_resource.h"
#include "runtime/ui/window/operations.h"
#include "school/dictionary/dictionary.h"
#include "school/frame/globals.h"
#include "school/frame/main_frame.h"
#include "school/frame/program.h"
#include "school/frame/window_procedure.h"
#include "school/procedures/procedures.h"

namespace school::test {

inline constexpr char kProbeModule[] = "TEST$PROBE";
inline constexpr char kProbeLabel[] = "PROBE";
inline constexpr char kProbeCaption[] = "Probe";

// What a probe saw on its thread, read by the test once the program is idle.
struct ProbeLog {
  std::mutex mutex;
  std::vector<std::string> lines;
  void Add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(lines, {});
  }
};

// A child window of the common shape: logs its thread's request bytes and dictionary at
// set-up and every control accepted; its tear-down runs `onTearDown` after the base.
class ProbeController : public ProcedureController {
 public:
  ProbeController(rt::Window* window, ProbeLog& log, std::function<void()> onTearDown)
      : ProcedureController("Probe"),
        probe_(window),
        log_(log),
        onTearDown_(std::move(onTearDown)) {}

  fw::Level SetUp() override {
    log_.Add("pending " + std::to_string(PendingRequest) + " last " + std::to_string(LastResponse) +
             " dictionary " + (StudentsTableRef != nullptr ? "yes" : "no"));
    if (const fw::Level level = ProcedureController::SetUp(); level != fw::LevelContinue) {
      return level;
    }
    OpenWindow(probe_);
    RegisterAlertKeys();
    return fw::LevelContinue;
  }
  fw::Level OnAccepted() override {
    log_.Add("accepted " + std::to_string(rt::EventControl()));
    return ProcedureController::OnAccepted();
  }
  fw::Level TearDown() override {
    const fw::Level level = ProcedureController::TearDown();
    if (onTearDown_) onTearDown_();
    return level;
  }

 private:
  rt::Window* probe_;
  ProbeLog& log_;
  std::function<void()> onTearDown_;
};

inline void RegisterProbe() {
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = kProbeCaption;
  w.place = {20, 20, 160, 80};
  rt::ControlResource entry;
  entry.kind = rt::ControlKind::Entry;
  entry.name = "?VALUE";
  entry.picture = "@s10";
  entry.place = {10, 10, 60, 12};
  w.controls = {entry};
  ASSERT_TRUE(rt::RegisterWindowResource(kProbeModule, kProbeLabel, w)) << rt::ErrorText();
}

// A local date and a time of day that only the test moves.
class TestClock {
 public:
  TestClock() {
    rt::SetTimeSource([this] {
      std::lock_guard lock(mutex_);
      return rt::LocalTime{date_, hundredths_};
    });
  }
  ~TestClock() { rt::SetTimeSource({}); }
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  void Set(rt::CivilDate date, int hours, int minutes, int seconds, int hundredths = 0) {
    {
      std::lock_guard lock(mutex_);
      date_ = date;
      hundredths_ = ((hours * 60L + minutes) * 60L + seconds) * 100L + hundredths;
    }
    rt::ClockMoved();
  }
  void Advance(long hundredths) {
    {
      std::lock_guard lock(mutex_);
      hundredths_ += hundredths;
    }
    rt::ClockMoved();
  }

 private:
  std::mutex mutex_;
  rt::CivilDate date_{2025, 1, 6};  // a Monday
  long hundredths_ = 9L * 3600 * 100;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("rudazaro-acceptance-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    RegisterProcedures();
    InstallThreadHooks();
    RegisterProbe();
  }
  void TearDown() override {
    if (running_) EndProgram();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
  }

  void StartProgram() {
    programThread_ = driver.Run(ProgramMain);
    running_ = true;
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_NE(driver.FindWindow(kFrameCaption), nullptr);
  }
  void EndProgram() {
    CloseFrame();
    ASSERT_TRUE(driver.WaitEnd());
  }
  // The user closes the frame; the program may still be ending.
  void CloseFrame() {
    running_ = false;
    ASSERT_TRUE(driver.Close(kFrameCaption));
  }

  // Whether a window with that caption is shown.
  bool Shows(const std::string& caption) const { return driver.FindWindow(caption) != nullptr; }

  // The splash windows shown: MDI children without a caption.
  std::vector<rt::WindowSnapshotPtr> Splashes() const {
    std::vector<rt::WindowSnapshotPtr> shown;
    for (const auto& window : driver.Windows()) {
      if (window->kind == rt::WindowKind::MdiChild && window->caption.empty())
        shown.push_back(window);
    }
    return shown;
  }

  // Starts a probe on a thread of its own and waits until it is idle.
  int StartProbe(std::function<void()> onTearDown = {}) {
    const int thread = rt::StartThread(
        [this, onTearDown] {
          rt::Window* window = rt::ConstructMdiWindow(kProbeModule, kProbeLabel);
          ProbeController controller(window, probeLog, onTearDown);
          RunWindowProcedure(controller, window);
        },
        0);
    EXPECT_TRUE(driver.WaitIdle());
    return thread;
  }

  std::string IniText() const {
    std::ifstream file(folder_ / "RUDAZARO.INI");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void WriteIni(const std::string& text) const {
    std::ofstream(folder_ / "RUDAZARO.INI", std::ios::binary | std::ios::trunc) << text;
  }

  rt::TestDriver driver;
  TestClock clock;
  ProbeLog probeLog;
  int programThread_ = 0;

 private:
  std::filesystem::path home_;
  std::filesystem::path folder_;
  bool running_ = false;
};

}  // namespace school::test
