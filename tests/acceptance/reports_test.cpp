// The Reports menu of the whole program: each item starts its report on a thread of its
// own with its stack; an empty school has no records, a damaged file ends a report before it
// shows, one report runs twice at once, and closing the frame ends reports wherever they are.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runtime/report/page_list.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/window/window_registry.h"
#include "school/dictionary/sample_data.h"
#include "school/frame/frame_commands.h"
#include "tests/acceptance/program_fixture.h"

namespace school::test {
namespace {

// While this caption shows, a report is running. It closes once the report ends or is answered.
const std::string kProgress = "Report Progress...";

class ReportsTest : public ProgramTest {
 protected:
  void AddSchool() {
    std::string error;
    // The school is generated for 40 students with seed 3. The test fails with the generator's
    // error text if generation fails.
    ASSERT_TRUE(EnsureSchoolData(SchoolSize::ForStudents(40), 3, error)) << error;
  }
  // The thread of the progress window shown; 0 when none shows.
  int ProgressThread() const {
    const auto window = driver.FindWindow(kProgress);
    // The registry gives the thread that owns the window, so each report's thread can be told
    // apart.
    return window ? rt::WindowRegistry::Instance().OwnerOf(window->window) : 0;
  }
  void Tick() {
    // The test clock moves forward, and WaitIdle lets timed work such as the report's first slice
    // run.
    clock.Advance(10);
    ASSERT_TRUE(driver.WaitIdle());
  }
  std::vector<std::shared_ptr<const rt::DisplayRequest>> Previews() const {
    std::vector<std::shared_ptr<const rt::DisplayRequest>> previews;
    // Only Preview requests are kept; message boxes and other requests are skipped.
    for (const auto& request : driver.AskedRequests()) {
      if (request->kind == rt::DisplayRequest::Kind::Preview) previews.push_back(request);
    }
    return previews;
  }
};

TEST_F(ReportsTest, EachItemStartsItsReportOnAThreadOfItsOwnAndAnEmptySchoolHasNoRecords) {
  StartProgram();
  std::vector<int> threads;
  for (const FrameCommand& command : ReportsCommands()) {
    SCOPED_TRACE(std::string(command.procedure));
    ASSERT_TRUE(driver.MenuItem(command.item));
    ASSERT_TRUE(driver.WaitIdle());
    // A nonzero thread proves the progress window opened before the empty school stopped the
    // report.
    const int thread = ProgressThread();
    ASSERT_NE(thread, 0);
    // The stack recorded for that thread must be the size the command declares.
    EXPECT_EQ(rt::RecordedStackSize(thread), command.stackSize);
    threads.push_back(thread);
    // The No Records answer is queued before Tick, because the message comes up while the report
    // runs.
    driver.AnswerButton(rt::DisplayRequest::kOk, "No Records",
                        "There are no records available to process.");
    Tick();
    EXPECT_EQ(driver.FindWindow(kProgress), nullptr);
  }
  // Seven distinct threads means each Reports item ran on a thread of its own.
  EXPECT_EQ(std::set<int>(threads.begin(), threads.end()).size(), 7u);
  EXPECT_TRUE(Previews().empty());
  EndProgram();
}

TEST_F(ReportsTest, CourseEnrollmentChosenTwiceRunsTwiceAtOnce) {
  AddSchool();
  StartProgram();
  // Two held requests keep both previews waiting at once, so the two runs overlap instead of
  // following one another.
  driver.HoldRequest();
  driver.HoldRequest();
  ASSERT_TRUE(driver.MenuItem(menu::kCourseEnrollment));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.MenuItem(menu::kCourseEnrollment));
  ASSERT_TRUE(driver.WaitIdle());
  Tick();
  const auto previews = Previews();
  ASSERT_EQ(previews.size(), 2u);
  EXPECT_NE(previews[0]->thread, previews[1]->thread);
  // Both runs produced the same pages, more than one of them, on different threads.
  EXPECT_EQ(*previews[0]->pages, *previews[1]->pages);
  EXPECT_GT(previews[0]->pages->pages.size(), 1u);
  rt::ScriptedAnswer left;
  // The first preview is answered with a placement, and the settings file should record it.
  left.placement = rt::Rect{30, 40, 640, 720};
  ASSERT_TRUE(driver.AnswerHeld(left));
  ASSERT_TRUE(driver.AnswerHeld(rt::ScriptedAnswer{}));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindWindow(kProgress), nullptr);
  EndProgram();
  // The progress window and the preview left their places in the settings file.
  EXPECT_NE(IniText().find("[CourseEnrollment]"), std::string::npos);
  // This check comes after EndProgram, and the group must show that placement marked GOT=1.
  EXPECT_NE(IniText().find("[Print Preview]\nX=30\nY=40\nW=640\nH=720\nGOT=1"), std::string::npos)
      << IniText();
}

TEST_F(ReportsTest, ADamagedCoursesFileEndsAReportAfterTheFrameworksMessage) {
  // Text where a data file belongs makes COURSES.WXM invalid for both reports tried below.
  std::ofstream("COURSES.WXM") << "This is not a data file.\n";
  StartProgram();
  for (const int item : {menu::kCourseEnrollment, menu::kStudentClassSchedules}) {
    driver.AnswerButton(rt::DisplayRequest::kOk, "Invalid Data File");
    ASSERT_TRUE(driver.MenuItem(item));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(driver.FindWindow(kProgress), nullptr);
  }
  // The two Invalid Data File messages are the only requests: no preview and no No Records
  // message.
  EXPECT_EQ(driver.AskedRequests().size(), 2u);
  EXPECT_TRUE(Previews().empty());
  EndProgram();
}

TEST_F(ReportsTest, ClosingTheFrameEndsReportsInTheirPreviewOrBeforeTheirFirstSlice) {
  AddSchool();
  StartProgram();
  driver.HoldRequest();
  ASSERT_TRUE(driver.MenuItem(menu::kFinalGrades));
  ASSERT_TRUE(driver.WaitIdle());
  // The held preview of Final Grades stays open. It is still waiting when Attendance Sheets
  // starts.
  Tick();
  ASSERT_EQ(Previews().size(), 1u);
  ASSERT_TRUE(driver.MenuItem(menu::kAttendanceSheets));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_NE(driver.FindWindow(kProgress), nullptr);
  CloseFrame();
  // CloseFrame must end both reports. The second one never reaches a preview, so the count stays
  // at one.
  ASSERT_TRUE(driver.WaitEnd());
  EXPECT_EQ(Previews().size(), 1u);
}

}  // namespace
}  // namespace school::test
