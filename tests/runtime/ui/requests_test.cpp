// Requests to the display: they block only the asking thread, the scripted answerer
// replies, and a request nobody answers fails the test at once.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/report/page_list.h"
#include "runtime/ui/events/request.h"
#include "tests/runtime/ui/list_test_queue.h"
#include "tests/runtime/ui/window_test_support.h"

namespace rt {
namespace {

using test::Child;
using test::RunOn;
using test::WindowTest;

// Runs `ask` on a runtime thread of its own and waits until it is done.
void OnThread(TestDriver& driver, std::function<void()> ask) {
  // A failing ASSERT_TRUE returns only from this helper. WaitEnd succeeds once the runtime thread
  // that ran `ask` has finished.
  driver.Run(std::move(ask));
  ASSERT_TRUE(driver.WaitEnd());
}

// Answers are used in the order they were queued. A caption or text given to AnswerButton is
// compared with the request; Requests() records every box as "caption: text".
TEST(RequestsTest, MessageBoxesAnswerTheButtonAndCheckCaptionAndText) {
  TestDriver driver;
  driver.AnswerButton(DisplayRequest::kNo, "Save", "Save the changes?");
  driver.AnswerButton(DisplayRequest::kRetry);
  driver.AnswerButton(DisplayRequest::kOk, "", "Done");
  std::vector<int> answers;
  OnThread(driver, [&] {
    answers.push_back(MessageBox("Save the changes?", "Save", "Question", DisplayRequest::YesNo));
    answers.push_back(MessageBox("Disk busy", "Copy", "", DisplayRequest::RetryCancel));
    ShowMessage("Done");
  });
  EXPECT_EQ(answers, (std::vector<int>{DisplayRequest::kNo, DisplayRequest::kRetry}));
  EXPECT_EQ(driver.Requests(),
            (std::vector<std::string>{"Save: Save the changes?", "Copy: Disk busy", ": Done"}));
}

// No answer is queued, so the box reports a non-fatal failure from the runtime thread and returns
// its default. The driver lives inside the block, so it is created and destroyed within the
// failure check.
TEST(RequestsTest, AnUnansweredMessageBoxFailsTheTestAtOnceWithItsText) {
  int answer = 0;
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      {
        TestDriver driver;
        OnThread(driver, [&] {
          answer = MessageBox("Disk is full", "Warning", "", DisplayRequest::OkCancel,
                              DisplayRequest::kCancel);
        });
      },
      "unanswered message box \"Warning\": Disk is full");
  EXPECT_EQ(answer, DisplayRequest::kCancel);  // the thread went on with the default
}

TEST(RequestsTest, AnswersAUserCouldNotGiveFailTheTest) {
  struct Case {
    const char* name;
    std::function<void(TestDriver&)> script;
    std::function<void()> ask;
    const char* failure;
  };
  // Each case queues one answer that does not fit the request, and names part of the expected
  // failure text. Popup items are numbered without separators, so in "One|-|Two|Three" the items
  // are One 1, Two 2 and Three 3, and 4 does not exist.
  const Case cases[] = {
      {"a button the box lacks", [](TestDriver& d) { d.AnswerButton(DisplayRequest::kYes); },
       [] { MessageBox("Go on?", "Ask", "", DisplayRequest::OkCancel); }, "has no button 3"},
      {"another caption", [](TestDriver& d) { d.AnswerButton(DisplayRequest::kOk, "Help"); },
       [] { ShowMessage("Hello"); }, "does not match"},
      {"another kind", [](TestDriver& d) { d.AnswerFile("a.gif"); }, [] { ShowMessage("Hi"); },
       "got the answer queued for a file dialog"},
      {"a file outside the filters", [](TestDriver& d) { d.AnswerFile("notes.txt"); },
       [] {
         // "notes.txt" matches neither "*.GIF" nor "*.BMP".
         ShowFileDialog("Choose", {{"*.GIF;*.BMP", "Images"}});
       },
       "matches none"},
      {"a separator's number", [](TestDriver& d) { d.AnswerPopup(4); },
       [] { ShowPopupMenu("One|-|Two|Three"); }, "has no enabled item 4"},
      {"a disabled item", [](TestDriver& d) { d.AnswerPopup(2); },
       [] {
         // The PopupItem fields are text, shortcut, enabled and separator, as the parse test
         // shows, so "Two" is disabled here.
         ShowPopupMenu(std::vector<PopupItem>{{"One", "", true, false}, {"Two", "", false, false}});
       },
       "has no enabled item 2"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh driver, so an answer one case leaves unused cannot reach the next.
    SCOPED_TRACE(c.name);
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        {
          TestDriver driver;
          c.script(driver);
          OnThread(driver, c.ask);
        },
        c.failure);
  }
}

TEST(RequestsTest, PopupItemsAreNumberedWithoutSeparators) {
  // A separator is kept as an item with its last flag set, and a tab splits the shortcut off the
  // text.
  EXPECT_EQ(ParsePopupMenu("&Open|-|&Close\tCtrl+W|Delete"),
            (std::vector<PopupItem>{{"&Open", "", true, false},
                                    {"", "", true, true},
                                    {"&Close", "Ctrl+W", true, false},
                                    {"Delete", "", true, false}}));
  TestDriver driver;
  // Answer 3 picks "Delete" because the separator is not counted; answer 0 comes back unchanged,
  // as the check on `chosen` shows.
  for (int item : {3, 1, 0})
    driver.AnswerPopup(item);
  std::vector<int> chosen;
  OnThread(driver, [&] {
    for (int i = 0; i < 3; ++i)
      chosen.push_back(ShowPopupMenu("&Open|-|&Close\tCtrl+W|Delete"));
  });
  EXPECT_EQ(chosen, (std::vector<int>{3, 1, 0}));
  const auto asked = driver.AskedRequests();
  ASSERT_EQ(asked.size(), 3u);
  // A popup shown without a place opens at the mouse.
  EXPECT_TRUE(asked[0]->place.atMouse);
}

TEST(RequestsTest, FileFontPrinterPreviewAndArrangementCarryTheirAnswers) {
  // Patterns are split at semicolons and the space after one is ignored. Matching ignores case and
  // the directory part, and "?" matches exactly one character. "gif.txt" fails because each
  // pattern needs the extension at the end.
  EXPECT_TRUE(MatchesFileFilter("/photos/Ada.gif", "*.GIF;*.BMP;*.JPG;*.PCX"));
  EXPECT_TRUE(MatchesFileFilter("scan.PcX", "*.GIF; *.pcx"));
  EXPECT_FALSE(MatchesFileFilter("gif.txt", "*.GIF;*.BMP"));
  EXPECT_TRUE(MatchesFileFilter("a1.bmp", "a?.*"));

  TestDriver driver;
  // These are used in the order the thread asks: two files, two fonts, two printers, two previews.
  // The empty file answer makes the dialog return "".
  driver.AnswerFile("Ada.GIF");
  driver.AnswerFile("");
  const FontChoice chosen{"Courier", 12, 0x0000FF, 700, 1};
  driver.AnswerFont(chosen);
  driver.AnswerFont(std::nullopt);
  const PrinterChoice laser{"Laser", true, 2};
  driver.AnswerPrinter(laser);
  driver.AnswerPrinter(std::nullopt);
  driver.AnswerPreview(true, Rect{5, 6, 300, 400});
  driver.AnswerPreview(false);
  // The chosen name comes back resolved against the current directory, and the check below shows
  // the dialog leaves that directory unchanged.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::string file, cancelled;
  // `kept` starts as a copy of `font`; the cancelled font dialog must leave it exactly as it was.
  FontChoice font{"Arial", 10, 0, 400, 0}, kept = font;
  bool fontOk = false, fontCancelled = true, printerOk = false, printerCancelled = true;
  PrinterChoice afterCancel;
  PreviewOutcome printed, closed;
  auto pages = std::make_shared<PageList>();
  pages->pages.resize(2);
  OnThread(driver, [&] {
    file = ShowFileDialog("Choose a File", {{"*.GIF;*.BMP;*.JPG;*.PCX", "Image Files"}});
    cancelled = ShowFileDialog("Choose a File", {{"*.*", "All Files"}});
    fontOk = ShowFontDialog("Style", font);
    fontCancelled = ShowFontDialog("Style", kept);
    printerOk = PrinterSetup();
    printerCancelled = PrinterSetup();
    // The cancelled second setup keeps the printer from the first setup.
    afterCancel = CurrentPrinter();
    printed = ShowPrintPreview(pages, true, Rect{1, 2, 30, 40});
    // When the preview closes without printing, the placement passed in is returned unchanged; the
    // printed preview returns the answered placement instead.
    closed = ShowPrintPreview(pages, false, Rect{1, 2, 30, 40});
    ArrangeWindows(Arrangement::Cascade);  // needs no answer
  });
  EXPECT_EQ(file, (cwd / "Ada.GIF").string());
  EXPECT_EQ(std::filesystem::current_path(), cwd);
  EXPECT_EQ(cancelled, "");
  EXPECT_TRUE(fontOk);
  EXPECT_EQ(font, chosen);
  EXPECT_FALSE(fontCancelled);
  EXPECT_EQ(kept, (FontChoice{"Arial", 10, 0, 400, 0}));
  EXPECT_TRUE(printerOk);
  EXPECT_FALSE(printerCancelled);
  EXPECT_EQ(afterCancel, laser);
  EXPECT_EQ(CurrentPrinter(), laser);  // kept for every thread
  EXPECT_TRUE(printed.printed);
  EXPECT_EQ(printed.placement, (Rect{5, 6, 300, 400}));
  EXPECT_FALSE(closed.printed);
  EXPECT_EQ(closed.placement, (Rect{1, 2, 30, 40}));
  const auto asked = driver.AskedRequests();
  // Nine requests: two files, two fonts, two printers, two previews and the arrangement. Index 6
  // is therefore the first preview and index 8 the Arrange, which is recorded even though it needs
  // no answer.
  ASSERT_EQ(asked.size(), 9u);
  EXPECT_EQ(asked[6]->pages, pages);
  EXPECT_TRUE(asked[6]->zoom);
  EXPECT_EQ(asked[8]->kind, DisplayRequest::Kind::Arrange);
  EXPECT_EQ(asked[8]->arrangement, Arrangement::Cascade);
}

TEST(RequestsTest, PagesGoStraightToThePrinterAndWithoutADisplayNothingPrints) {
  auto pages = std::make_shared<PageList>();
  pages->pages.resize(3);
  // This runs before any TestDriver exists, so the print comes back false.
  EXPECT_FALSE(PrintPageList(pages));  // no display: the default answer
  TestDriver driver;
  driver.AnswerPrint(true);
  driver.AnswerPrint(false);
  bool first = false, second = true;
  OnThread(driver, [&] {
    first = PrintPageList(pages);
    second = PrintPageList(pages);
  });
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  const auto asked = driver.AskedRequests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0]->kind, DisplayRequest::Kind::Print);
  EXPECT_EQ(asked[0]->pages, pages);
}

TEST(RequestsTest, PageTextAdvancesAreFixedWithoutADisplayThatDrawsPages) {
  TestDriver driver;
  const std::vector<double> advances =
      CurrentDisplay()->Advances(FontResource{"Arial", 10, 700}, U"Wi\u00E9");
  EXPECT_EQ(advances, (std::vector<double>{kFixedAdvance, kFixedAdvance, kFixedAdvance}));
}

class RequestWindowTest : public WindowTest {};

TEST_F(RequestWindowTest, AThreadInAMessageBoxIsIdleRefusesInputAndOthersGoOn) {
  StartFrame();
  Child child("Asker");
  StartChild(child);
  // The next request is held rather than answered, so the asking thread stays blocked in the box
  // until AnswerHeld.
  driver.HoldRequest();
  int answer = 0;
  RunOn(child.thread, [&] { answer = MessageBox("Continue?", "Ask", "", DisplayRequest::YesNo); });
  ASSERT_TRUE(driver.WaitIdle());  // the asking thread counts as idle
  EXPECT_TRUE(driver.RefusesInput(*driver.FindWindow("Asker")));
  frameLog.Take();
  PostEvent(event::FirstProgramEvent + 7, 0, frameThread);
  ASSERT_TRUE(driver.WaitIdle());
  // The frame's loop still runs while the child is in the box; FirstProgramEvent + 7 is logged as
  // "1031:0".
  EXPECT_EQ(frameLog.Take(), (std::vector<std::string>{"1031:0"}));
  ScriptedAnswer yes;
  yes.button = DisplayRequest::kYes;
  ASSERT_TRUE(driver.AnswerHeld(yes));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(answer, DisplayRequest::kYes);
  EXPECT_FALSE(driver.RefusesInput(*driver.FindWindow("Asker")));
  End();
}

// The press moves the focus to OK, whose Selected asks a question; the user lets go while
// the question shows. The release still ends the click once the question is answered,
// whatever the order the program and the user took; a window not pressed on still refuses.
TEST_F(RequestWindowTest, AReleaseWhileThePressAsksEndsTheClickAfterTheAnswer) {
  StartFrame();
  Child child("Asker");
  child.handle = [] {
    if (CurrentEvent() == event::Selected && EventControl() == test::kOk)
      MessageBox("Save the changes?", "Save", "", DisplayRequest::YesNo);
  };
  StartChild(child);
  Child other("Other");
  StartChild(other);
  ASSERT_TRUE(driver.Activate("Asker") && driver.WaitIdle());
  child.log.Take();
  driver.HoldRequest();
  ASSERT_TRUE(driver.Press("Asker", test::kOk));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.RefusesInput(*driver.FindWindow("Asker")));
  ASSERT_TRUE(driver.Release("Asker", test::kOk));
  // Holds Other's box too, so both boxes are pending when the two AnswerHeld calls below release
  // them.
  driver.HoldRequest();
  RunOn(other.thread, [] { MessageBox("Busy", "Other", "", DisplayRequest::Ok); });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_NONFATAL_FAILURE(driver.Release("Other", test::kOk), "\"Other\" refuses input");
  ScriptedAnswer yes;
  yes.button = DisplayRequest::kYes;
  ASSERT_TRUE(driver.AnswerHeld(yes));
  ASSERT_TRUE(driver.AnswerHeld(ScriptedAnswer{}));
  ASSERT_TRUE(driver.WaitIdle());
  // The press and the held release complete the click on OK (4) only after the question is
  // answered.
  EXPECT_EQ(child.log.Take(), (std::vector<std::string>{"257:4", "1:4"}));
  End();
}

TEST_F(RequestWindowTest, StopWithMessageYesClosesEveryWindowFrameLast) {
  StartFrame();
  Child child("Child");
  StartChild(child);
  // The first stop is answered No and returns false, and the thread goes on. The second is
  // answered Yes, returns true and ends the program, so each window gets "513:0" once, the frame's
  // last.
  driver.AnswerButton(DisplayRequest::kNo, "Stop");
  driver.AnswerButton(DisplayRequest::kYes, "Stop");
  std::vector<bool> ended;
  RunOn(child.thread, [&] {
    ended.push_back(StopWithMessage("Programming Error!"));
    ended.push_back(StopWithMessage("Programming Error!"));
  });
  ASSERT_TRUE(driver.WaitEnd());  // the program ends with nobody closing anything by hand
  EXPECT_EQ(ended, (std::vector<bool>{false, true}));
  // The request text is the message followed by a blank line and "End the program?".
  EXPECT_EQ(driver.Requests().back(), "Stop: Programming Error!\n\nEnd the program?");
  const std::vector<std::string> childEvents = child.log.Take();
  EXPECT_EQ(std::count(childEvents.begin(), childEvents.end(), "513:0"), 1);
  const std::vector<std::string> frameEvents = frameLog.Take();
  EXPECT_EQ(frameEvents.back(), "513:0");
}

TEST_F(RequestWindowTest, AContextMenuKeyOpensThePopupOverTheSelectedRow) {
  constexpr const char* kFormat = "80L(2)|M~Description~L(2)@S20@";
  WindowResource w;
  w.caption = "Rows";
  w.place = {0, 0, 150, 100};
  ControlResource list = test::MakeControl(ControlKind::List, "?LIST", "", "ROWS");
  list.format = kFormat;
  list.place = {0, 0, 120, 80};
  w.controls = {list};
  ASSERT_TRUE(RegisterWindowResource(test::kModule, "ROWS", w)) << ErrorText();
  test::ListQueue rows{test::ParsedFormat(kFormat)};
  for (const char* text : {"One", "Two", "Three"})
    rows.Set(1, text).Add();
  std::vector<int> chosen;
  driver.Run([&] {
    Window* window = ConstructWindow(test::kModule, "ROWS", {{"ROWS", {}, &rows.Get()}});
    OpenWindow(window);
    test::RunLoop(window, frameLog, [&] {
      if (CurrentEvent() == event::NewSelection) chosen.push_back(ShowPopupMenu("Edit|Delete"));
    });
  });
  ASSERT_TRUE(driver.WaitIdle());
  // The right click on row 2 selects it, and NewSelection shows the popup, which takes answer 2.
  // The Apps key raises NewSelection again, and that popup takes answer 0.
  driver.AnswerPopup(2);
  driver.AnswerPopup(0);
  ASSERT_TRUE(driver.RightClickRow("Rows", 1, 2));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Key("Rows", key::Apps));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(chosen, (std::vector<int>{2, 0}));
  const auto asked = driver.AskedRequests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0]->place.atMouse);  // the right press
  const PopupPlace& place = asked[1]->place;
  EXPECT_FALSE(place.atMouse);
  // The list is the window's only control, so it is number 1.
  EXPECT_EQ(place.control, 1);
  // Under the header line of 12, rows of 10: the second row.
  EXPECT_EQ(place.row.y, 1 + 12 + 10);
  // Closing "Rows" ends the loop and the only program thread, so WaitEnd returns.
  ASSERT_TRUE(driver.Close("Rows"));
  ASSERT_TRUE(driver.WaitEnd());
}

}  // namespace
}  // namespace rt
