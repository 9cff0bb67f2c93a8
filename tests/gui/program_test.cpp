/*
 * Checks how the built program starts and ends. Two tests run it as a child process with no
 * reachable display and expect the no-display status and message. A third calls RunProgram
 * in-process on Qt's offscreen platform with a procedure that opens a frame and starts a second
 * thread. That test expects status 0 once both have finished.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/display/run_program.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/operations.h"

namespace gui {
namespace {

struct Outcome {
  int status = -1;
  std::string output;
};

// The shell's `2>&1` merges stderr into stdout, so output holds both streams in order of arrival.
// Status stays -1 if popen fails or the child did not exit normally, for example when it was
// killed by a signal or dumped core.
Outcome RunCommand(const std::string& command) {
  Outcome outcome;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return outcome;
  std::array<char, 256> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe))
    outcome.output += buffer.data();
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// Unsetting all three variables leaves Qt no platform to choose. The output must be exactly the
// message plus one newline, with nothing else printed.
TEST(Program, WithoutADisplayItSaysSoAndExitsWithStatusTwo) {
  const Outcome outcome = RunCommand(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u "
                                                 "QT_QPA_PLATFORM ") +
                                     RZ_RUDAZARO);
  EXPECT_EQ(outcome.status, kNoDisplayStatus);
  EXPECT_EQ(outcome.output, std::string(kNoDisplayMessage) + "\n");
}

// DISPLAY names a server that cannot be reached. Qt may print text of its own, so the test only
// looks for the message, while the status must still match exactly.
TEST(Program, ANamedDisplayThatCannotBeReachedEndsTheSameWayWithoutACoreDump) {
  const Outcome outcome = RunCommand(
      std::string("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4711 ") + RZ_RUDAZARO);
  EXPECT_EQ(outcome.status, kNoDisplayStatus);
  EXPECT_NE(outcome.output.find(kNoDisplayMessage), std::string::npos) << outcome.output;
}

// The procedure's window and a second thread's: both close, the program ends, the run
// function answers 0.
TEST(Program, RunEndsOnceTheProcedureAndItsThreadsHaveEnded) {
  // The offscreen platform lets this run without any display. The 1 overwrites a value the
  // environment may already hold.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  rt::WindowResource frame;
  frame.kind = rt::WindowKind::Frame;
  frame.caption = "Ends";
  ASSERT_TRUE(rt::RegisterWindowResource("TEST$RUN", "FRAME", frame));
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  const int status = RunProgram(argc, argv, [] {
    rt::Window* w = rt::ConstructApplicationFrame("TEST$RUN", "FRAME");
    rt::OpenWindow(w);
    const int main = rt::CurrentThread();
    // The second thread posts CloseWindow to the main thread. The main loop closes the window when
    // that event arrives, and the loop then ends when Accept returns false. RunProgram must wait
    // for both threads before it answers.
    rt::StartThread([main] { rt::PostEvent(rt::event::CloseWindow, 0, main); }, 0);
    while (rt::Accept()) {
      if (rt::CurrentEvent() == rt::event::CloseWindow) rt::CloseWindow(w);
    }
    rt::DisposeWindow(w);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace gui
