// Processes and reports: percentages, slices on the progress window's timer, every way a
// report ends, and the preview's placement in the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "tests/framework/process_fixture.h"
#include "tests/runtime/report/page_dump.h"

namespace fw::test {
namespace {

using Kind = rt::DisplayRequest::Kind;

// The percentages a process reports for each record of the children, read through a bare
// process on a thread of its own.
class PercentTest : public ReportTest {
 protected:
  // Runs a ProcessManager configured by `setUp` on the files' thread. It records Percent() after
  // each Next that returns LevelContinue, so entry n−1 is the percentage after n records. It also
  // reports how many records were read.
  std::vector<int> Percents(std::function<void(TestFiles&, ProcessManager&)> setUp, int64_t& read) {
    std::vector<int> percents;
    std::promise<void> done;
    WithFiles([&](TestFiles& f) {
      ProcessManager process;
      setUp(f, process);
      while (process.Next() == LevelContinue)
        percents.push_back(process.Percent());
      read = process.RecordsRead();
      process.TearDown();
    });
    return percents;
  }
};

// With a count of 3000, the percentage is records read × 100 / 3000, truncated and clamped at 100.
// For example, 2999 gives 99 (99.97 truncated), 3000 gives 100, and 3500 stays at 100.
TEST_F(PercentTest, ACountMeasuresRecordsReadAndNeverPassesAHundred) {
  AddChildren(3500);
  rt::Byte percent;
  int64_t read = 0;
  const std::vector<int> percents = Percents(
      [&](TestFiles& f, ProcessManager& p) {
        p.SetUpWithCount(rt::ThreadView(ChildrenView()), f.childRelations, kPercentText,
                         percent.Ref(), 3000);
        p.AddOrder(f.children.FILE->Key("CHI:KeyChildNo"));
      },
      read);
  ASSERT_EQ(read, 3500);
  struct Case {
    int rows;
    int percent;
  };
  for (const Case& c :
       {Case{1, 0}, Case{1500, 50}, Case{2999, 99}, Case{3000, 100}, Case{3500, 100}}) {
    // Entry rows − 1 holds the percentage after `rows` records.
    EXPECT_EQ(percents[static_cast<std::size_t>(c.rows - 1)], c.percent) << c.rows;
  }
  EXPECT_EQ(percent, 100);  // the variable: clamped, never wrapped past a byte
}

// With no records Next never continues, so no percentage is collected. The bound variable, preset
// to 7, is reset to 0.
TEST_F(PercentTest, NoRecordsLeaveTheProgressAtZero) {
  AddChildren(0);
  rt::Byte percent;
  percent = 7;
  int64_t read = 1;
  EXPECT_TRUE(Percents(
                  [&](TestFiles& f, ProcessManager& p) {
                    p.SetUpWithCount(rt::ThreadView(ChildrenView()), f.childRelations, kPercentText,
                                     percent.Ref(), 3000);
                    p.AddOrder(f.children.FILE->Key("CHI:KeyChildNo"));
                  },
                  read)
                  .empty());
  EXPECT_EQ(read, 0);
  EXPECT_EQ(percent, 0);
}

// A step manager estimates progress from the key field's value rather than a count. Numbers use
// the child number; texts use Tag under a case-ignoring key. The percentages must start at 0, end
// at 100 and never fall, and "Baker" and "baker" must share one step.
TEST_F(PercentTest, StepsRiseAlongTheOrderWithinZeroAndAHundred) {
  const std::vector<std::string> tags = {"adams", "Baker", "baker", "Clark", "davis",
                                         "Evans", "moore", "Nolan", "Young", "zane"};
  AddChildren(static_cast<int>(tags.size()),
              [&tags](int id) { return tags[static_cast<std::size_t>(id - 1)]; });
  struct Case {
    const char* name;
    bool text;
  };
  for (const Case& c : {Case{"number", false}, Case{"text, case ignored", true}}) {
    rt::Byte percent;
    int64_t read = 0;
    NumberStepManager numbers;
    StringStepManager texts;
    rt::AnySlot field;
    const std::vector<int> percents = Percents(
        [&](TestFiles& f, ProcessManager& p) {
          StepManager* steps = &numbers;
          if (c.text) {
            // The text steps cover letters and digits, and the field is bound to Tag.
            texts.SetUp(StepLetters | StepDigits, StepLookupRuntime);
            steps = &texts;
            field.Refer(f.children.Rec().Tag.Ref());
          } else {
            numbers.SetUp(StepDigits);
            field.Refer(f.children.Rec().Id.Ref());
          }
          p.SetUp(rt::ThreadView(ChildrenView()), f.childRelations, kPercentText, percent.Ref(),
                  *steps, field);
          // Set to 0 here so the text steps treat "Baker" and "baker" alike.
          p.CASESENSITIVEVALUE = 0;
          p.AddOrder(f.children.FILE->Key(c.text ? "CHI:KeyTag" : "CHI:KeyChildNo"));
        },
        read);
    ASSERT_EQ(percents.size(), tags.size()) << c.name;
    EXPECT_EQ(percents.front(), 0) << c.name;
    EXPECT_EQ(percents.back(), 100) << c.name;
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << c.name;
    if (c.text) {
      EXPECT_EQ(percents[1], percents[2]) << "Baker and baker";
    }
  }
}

class ReportControllerTest : public ReportTest {
 protected:
  // Both read the progress window's controls and return −1 or "" when the control is absent.
  int Percent() const {
    const auto bar = driver.FindControl(kProgress, kBar);
    return bar ? bar->progress : -1;
  }
  std::string PercentText() const {
    const auto text = driver.FindControl(kProgress, kPercentText);
    return text ? text->text : "";
  }
};

// 23 rows at 5 per slice: the ticks read 5, 10, 15 and 20 rows. That gives 500/23 = 21, 1000/23 =
// 43, 1500/23 = 65 and 2000/23 = 86, each truncated. The fifth tick reads the last 3 rows and ends
// the data.
TEST_F(ReportControllerTest, EachTickTakesOneSliceAndShowsTheProgressAfterIt) {
  AddChildren(23);
  std::atomic<int> response{0};
  StartReport({.count = 23, .rowsPerSlice = 5}, response);
  ASSERT_NE(driver.FindControl(kProgress, kUserText), nullptr);
  EXPECT_EQ(driver.FindControl(kProgress, kUserText)->text, "");
  for (const auto& [percent, text] :
       std::vector<std::pair<int, std::string>>{{21, "21% Complete"},
                                                {43, "43% Complete"},
                                                {65, "65% Complete"},
                                                {86, "86% Complete"}}) {
    Tick();
    EXPECT_EQ(Percent(), percent);
    EXPECT_EQ(PercentText(), text);
    // The preview is asked only once the data ends.
    EXPECT_TRUE(Asked(Kind::Preview).empty());
  }
  // The answer is queued before the last tick, whose end of data asks for the preview.
  driver.AnswerPreview(false);
  Tick();
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(response, ResponseCompleted);
  const auto previews = Asked(Kind::Preview);
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_TRUE(previews[0]->zoom);
  ASSERT_NE(previews[0]->pages, nullptr);
  EXPECT_EQ(previews[0]->pages->title, "Children");
  const std::vector<std::string> lines = rt::report_test::TextLines(*previews[0]->pages);
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines.front(), "1 T1");
  EXPECT_EQ(lines.back(), "23 T23");
}

// Every ending must close the progress window and give its response. Only the requests listed for
// each case may be asked: no rows gives the "No Records" message, the end of data gives a preview,
// skipPreview gives a print request, and a cancel, the close box or OnRecord's stop give none.
TEST_F(ReportControllerTest, EveryWayAReportEndsHasItsResponseAndRequests) {
  struct Case {
    const char* name;
    int children;
    ReportOptions options;
    std::function<void()> act;
    int response;
    std::vector<Kind> requests;
  };
  const std::vector<Case> cases = {
      {"Cancel after the first slice",
       20,
       {},
       [this] {
         Tick();
         ASSERT_TRUE(driver.Click(kProgress, kCancelButton4));
       },
       ResponseCancelled,
       {}},
      {"Cancel before any slice",
       20,
       {},
       [this] { ASSERT_TRUE(driver.Click(kProgress, kCancelButton4)); },
       ResponseCancelled,
       {}},
      {"the close box after the first slice",
       20,
       {},
       [this] {
         Tick();
         ASSERT_TRUE(driver.Close(kProgress));
       },
       ResponseCancelled,
       {}},
      {"no rows",
       0,
       {},
       [this] {
         driver.AnswerButton(rt::DisplayRequest::kOk, "No Records",
                             "There are no records available to process.");
         Tick();
       },
       ResponseCancelled,
       {Kind::Message}},
      {"the end of the data, printed",
       7,
       {.rowsPerSlice = 10},
       [this] {
         driver.AnswerPreview(true);
         Tick();
       },
       ResponseCompleted,
       {Kind::Preview}},
      {"the end of the data, not printed",
       7,
       {.rowsPerSlice = 10},
       [this] {
         driver.AnswerPreview(false);
         Tick();
       },
       ResponseCompleted,
       {Kind::Preview}},
      {"straight to the printer",
       7,
       {.rowsPerSlice = 10, .skipPreview = 1},
       [this] {
         driver.AnswerPrint(true);
         Tick();
       },
       ResponseCompleted,
       {Kind::Print}},
      {"OnRecord stops the process",
       20,
       {.stopAt = 7},
       [this] {
         Tick();
         Tick();
       },
       ResponseCancelled,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Requests from earlier cases are skipped by remembering how many were asked before this case.
    const std::size_t before = driver.AskedRequests().size();
    WithFiles([](TestFiles& f) {
      f.children.Open();
      f.children.Close();
    });
    // Each case empties the children by raw SQL and adds its own rows.
    RawFile("children.wxm").Exec("DELETE FROM rz_records");
    AddChildren(c.children);
    std::atomic<int> response{0};
    StartReport(c.options, response);
    c.act();
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(driver.FindWindow(kProgress), nullptr);
    EXPECT_EQ(response, c.response);
    std::vector<Kind> kinds;
    const auto asked = driver.AskedRequests();
    for (std::size_t i = before; i < asked.size(); ++i)
      kinds.push_back(asked[i]->kind);
    EXPECT_EQ(kinds, c.requests);
  }
}

TEST_F(ReportControllerTest, APrintedReportHoldsEveryPageOfTheData) {
  AddChildren(120);
  std::atomic<int> response{0};
  driver.AnswerPrint(true);
  StartReport({.rowsPerSlice = 50, .skipPreview = 1}, response);
  // Three ticks of 50 rows read 50, 50 and 20. The third ends the data and, with skipPreview set,
  // sends the pages straight to print.
  for (int i = 0; i < 3; ++i)
    Tick();
  EXPECT_EQ(response, ResponseCompleted);
  const auto printed = Asked(Kind::Print);
  ASSERT_EQ(printed.size(), 1u);
  // 45 details of 200 in a 9000 high area.
  EXPECT_EQ(printed[0]->pages->pages.size(), 3u);
  EXPECT_EQ(rt::report_test::TextLines(*printed[0]->pages).size(), 120u);
}

TEST_F(ReportControllerTest, AFileMadeUnusableBetweenSlicesEndsTheReportAfterItsMessage) {
  AddChildren(200);
  std::atomic<int> response{0};
  StartReport({.rowsPerSlice = 5}, response);
  Tick();
  // Another program writes over the file: it is no data file any more.
  { std::ofstream("children.wxm", std::ios::binary | std::ios::in) << std::string(8192, 'x'); }
  rt::ScriptedAnswer any;
  // An empty scripted answer is queued for the one message the failure raises.
  driver.Answer(any);
  // Ticks continue until the report gives a response, at most 60 times.
  for (int i = 0; i < 60 && response == 0; ++i)
    Tick();
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_TRUE(Asked(Kind::Preview).empty());
  ASSERT_EQ(Asked(Kind::Message).size(), 1u);
}

// One report is still processing while another is held in its preview. Ending the frame must
// cancel the first and end the second as completed.
TEST_F(ReportControllerTest, ClosingTheFrameEndsReportsWhileProcessingAndDuringThePreview) {
  AddChildren(30);
  std::atomic<int> processing{0}, previewing{0};
  StartReport({.rowsPerSlice = 5}, processing);
  Tick();
  driver.HoldRequest();
  StartReport({.rowsPerSlice = 50}, previewing);
  Tick();
  ASSERT_EQ(Asked(Kind::Preview).size(), 1u);
  End();
  EXPECT_EQ(processing, ResponseCancelled);
  EXPECT_EQ(previewing, ResponseCompleted);  // the preview ended "closed, not printed"
  StartFrame();
}

// The preview is asked with the placement read from the "[Print Preview]" section, or an empty one
// when nothing valid is stored. The placement the preview is left at is written back. A damaged
// value or a missing GOT makes the stored place ignored.
TEST_F(ReportControllerTest, ThePreviewKeepsItsPlaceInTheSettingsFile) {
  AddChildren(3);
  IniManager ini;
  ini.SetUp("report-test.ini");
  struct Case {
    const char* name;
    std::string stored;  // the section's lines before the run
    rt::Rect asked;
    std::optional<rt::Rect> left;
  };
  const std::vector<Case> cases = {
      {"nothing kept yet: the preview's default", "", {}, rt::Rect{10, 20, 600, 700}},
      {"the place left last time", "", {10, 20, 600, 700}, rt::Rect{15, 25, 610, 710}},
      {"a damaged width is ignored", "X=1\nY=2\nW=abc\nH=300\nGOT=1\n", {}, std::nullopt},
      {"without GOT nothing is restored", "X=1\nY=2\nW=300\nH=300\n", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty `stored` keeps the file from the previous case, so the second case reads what the
    // first one left.
    if (!c.stored.empty()) {
      ini.TearDown();
      // The settings manager is torn down while the file is rewritten, then set up again to read
      // it.
      std::ofstream("report-test.ini") << "[Print Preview]\n" << c.stored;
      ini.SetUp("report-test.ini");
    }
    std::atomic<int> response{0};
    // `c.left` is where the user leaves the preview; nullopt means it is left at the place it was
    // given.
    driver.AnswerPreview(false, c.left);
    StartReport({.rowsPerSlice = 10, .ini = &ini}, response);
    Tick();
    ASSERT_EQ(response, ResponseCompleted);
    const auto previews = Asked(Kind::Preview);
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.back()->placement, c.asked);
  }
  rt::Long width;
  ini.ReadValue(kPreviewSection, "W", width.Ref());
  EXPECT_EQ(width, 300);  // a preview left at its own default place writes nothing
  ini.TearDown();
}

// Both reports are held in their previews at once. Each has its own thread and its own pages
// object with equal content. The held answers release them in order, the first printed and the
// second not.
TEST_F(ReportControllerTest, TwoReportsPreviewAtOnce) {
  AddChildren(4);
  std::atomic<int> first{0}, second{0};
  driver.HoldRequest();
  StartReport({.rowsPerSlice = 10}, first);
  driver.HoldRequest();
  StartReport({.rowsPerSlice = 10}, second);
  Tick();
  const auto previews = Asked(Kind::Preview);
  ASSERT_EQ(previews.size(), 2u);
  EXPECT_NE(previews[0]->thread, previews[1]->thread);
  EXPECT_NE(previews[0]->pages, previews[1]->pages);
  EXPECT_EQ(*previews[0]->pages, *previews[1]->pages);
  rt::ScriptedAnswer printed;
  printed.printed = true;
  ASSERT_TRUE(driver.AnswerHeld(printed));
  ASSERT_TRUE(driver.AnswerHeld(rt::ScriptedAnswer{}));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(first, ResponseCompleted);
  EXPECT_EQ(second, ResponseCompleted);
}

}  // namespace
}  // namespace fw::test
