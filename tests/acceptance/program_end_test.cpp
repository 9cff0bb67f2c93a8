// The end of the program: closing the frame ends every thread before the process-wide
// services go, and the desktop's dragging setting is given back as it was found.
#include <optional>

#include "framework/base/error_manager.h"
#include "framework/window/ini_manager.h"
#include "runtime/ui/events/request.h"
#include "tests/acceptance/program_fixture.h"
#include "tests/runtime/ui/desktop_fake.h"

namespace school::test {
namespace {

using ProgramEndTest = ProgramTest;

TEST_F(ProgramEndTest, EveryThreadEndsBeforeTheSettingsFileAndErrorHandlerGo) {
  StartProgram();
  ASSERT_TRUE(driver.Move("", 50, 20));
  // A window that, once closed, still asks the user something and then saves a value.
  StartProbe([] {
    rt::ShowMessage("Closing");
    fw::AppIniFile.WriteValue("Probe", "Closed", "1");
    fw::AppErrorHandler.ReportWithText(14, "after the answer");
  });
  driver.HoldRequest();
  CloseFrame();
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.AnswerHeld({}));
  driver.AnswerButton(rt::DisplayRequest::kOk);
  ASSERT_TRUE(driver.WaitEnd());

  const std::string ini = IniText();
  EXPECT_NE(ini.find("[Probe]\nClosed=1"), std::string::npos) << ini;
  // The splash was still open when the frame closed: its place is kept too.
  EXPECT_NE(ini.find("[SplashIt]\nX=50\nY=20"), std::string::npos) << ini;
  ASSERT_EQ(driver.Requests().size(), 2u);
  EXPECT_NE(driver.Requests()[1].find("after the answer"), std::string::npos);
}

TEST_F(ProgramEndTest, FullWindowDraggingIsOffWhileTheProgramRunsOnlyWhenItWasOn) {
  const struct {
    const char* name;
    std::optional<bool> found;
    std::vector<bool> whileRunning;
    std::vector<bool> afterwards;
  } cases[] = {
      {"on", true, {false}, {false, true}},
      {"off", false, {}, {}},
      {"not available", std::nullopt, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt::test::FakeDesktopSettings desktop(c.found);
    StartProgram();
    EXPECT_EQ(desktop.Switches(), c.whileRunning);
    EndProgram();
    EXPECT_EQ(desktop.Switches(), c.afterwards);
    EXPECT_EQ(desktop.FullWindowDragging(), c.found);
  }
}

}  // namespace
}  // namespace school::test
