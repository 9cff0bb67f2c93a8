/*
 * Parameterised tests drive a PersonForm over a MemoryFile through the test driver, one FormCase
 * per path through the form. Each case sets the request, the form's insert and change actions, the
 * answer the file gives to Insert and Update, and the message answers queued ahead of time, and
 * its act then types, clicks or presses toolbar buttons. The test then checks whether the form is
 * still open and which navigation it reported, closes it if needed, and compares the response, the
 * file's call log, its stored rows and its live saved states.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tests/framework/window_fixture.h"

namespace fw::test {
namespace {

using rt::DisplayRequest;
using Strings = std::vector<std::string>;
constexpr const char* kForm = "Person";

// The defaults describe an insert that closes, a change that stays, writes that succeed, no delete
// answer, a form closed after the act, a Cancelled response, no calls or rows, and the PERSON
// window.
struct FormCase {
  const char* name;
  int request;
  int insertAction = InsertClose;
  int changeAction = ChangeStay;
  // The same level is given to both the file's insertAnswer and its updateAnswer.
  Level writeAnswer = LevelContinue;  // of Insert or Update
  int deleteButton = 0;               // the answer to message 4
  std::function<void(rt::TestDriver&)> act = {};
  bool openAfterAct = false;
  std::optional<int> answerToFinalClose = {};  // message 38 when the test closes an open form
  Strings calls = {};
  Strings rows = {};
  int response = ResponseCancelled;
  int32_t navigation = 0;
  const char* label = "PERSON";
};

void Save(rt::TestDriver& d) {
  ASSERT_TRUE(d.Click(kForm, kOk));
}
// Tab after typing moves focus off the field, so the form takes the value before the next action.
void TypeName(rt::TestDriver& d, const std::string& name) {
  ASSERT_TRUE(d.Type(kForm, kName, name));
  ASSERT_TRUE(d.Key(kForm, rt::key::Tab));
}
void TypeCity(rt::TestDriver& d, const std::string& city) {
  ASSERT_TRUE(d.Type(kForm, kCity, city));
  ASSERT_TRUE(d.Key(kForm, rt::key::Tab));
}
// Queues an answer before the act that makes the form ask.
void Answer(rt::TestDriver& d, int button, const char* caption) {
  d.AnswerButton(button, caption);
}
// The next record after "add another": the caller's primed city, a new number, no name.
void ExpectSecondRecordPrimed(rt::TestDriver& d) {
  // Waits until the form has primed the next record before reading its controls.
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_NE(d.FindControl(kForm, kNumber), nullptr);
  std::string number = d.FindControl(kForm, kNumber)->text;
  // Strips leading spaces from the number's text before comparing it.
  number.erase(0, number.find_first_not_of(' '));
  EXPECT_EQ(number, "2");
  EXPECT_EQ(Clip(d.FindControl(kForm, kName)->text), "");
  EXPECT_EQ(Clip(d.FindControl(kForm, kCity)->text), "Rome");
}

const FormCase kCases[] = {
    {.name = "InsertSavedCloses",
     .request = RequestInsert,
     .act =
         [](rt::TestDriver& d) {
           TypeName(d, "Bob");
           Save(d);
         },
     .calls = {"PrepareNewRecord 1", "Insert"},
     .rows = {"1 Bob Rome"},
     .response = ResponseCompleted},
    {.name = "InsertAnotherYesPrimesFromTheCallersValues",
     .request = RequestInsert,
     .insertAction = InsertAsk,
     .act =
         [](rt::TestDriver& d) {
           Answer(d, DisplayRequest::kYes, "Record Added");
           TypeName(d, "Bob");
           Save(d);
           ExpectSecondRecordPrimed(d);
           // Cancelling the untouched second record gives back number 2, the CancelAutoNumber 2
           // call.
           ASSERT_TRUE(d.Click(kForm, kCancel));
         },
     .calls = {"PrepareNewRecord 1", "Insert", "PrepareNewRecord 2", "CancelAutoNumber 2"},
     .rows = {"1 Bob Rome"},
     .response = ResponseCompleted},
    {.name = "InsertAnotherNoCloses",
     .request = RequestInsert,
     .insertAction = InsertAsk,
     .act =
         [](rt::TestDriver& d) {
           Answer(d, DisplayRequest::kNo, "Record Added");
           TypeName(d, "Bob");
           Save(d);
         },
     .calls = {"PrepareNewRecord 1", "Insert"},
     .rows = {"1 Bob Rome"},
     .response = ResponseCompleted},
    {.name = "InsertCancelUnchangedAsksNothingAndGivesTheNumberBack",
     .request = RequestInsert,
     .act = [](rt::TestDriver& d) { ASSERT_TRUE(d.Click(kForm, kCancel)); },
     .calls = {"PrepareNewRecord 1", "CancelAutoNumber 1"}},
    {.name = "InsertCancelChangedYesSaves",
     .request = RequestInsert,
     .act =
         [](rt::TestDriver& d) {
           Answer(d, DisplayRequest::kYes, "Save Record");
           TypeName(d, "Bob");
           ASSERT_TRUE(d.Click(kForm, kCancel));
         },
     .calls = {"PrepareNewRecord 1", "Insert"},
     .rows = {"1 Bob Rome"},
     .response = ResponseCompleted},
    {.name = "InsertCloseBoxWithTypingStillInTheFieldAsksAndNoDiscards",
     .request = RequestInsert,
     .act =
         [](rt::TestDriver& d) {
           Answer(d, DisplayRequest::kNo, "Save Record");
           ASSERT_TRUE(d.Type(kForm, kName, "Bob"));
           // The typing is never tabbed out of, yet closing still counts it as a change and asks;
           // No discards it and gives the number back.
           ASSERT_TRUE(d.Close(kForm));
         },
     .calls = {"PrepareNewRecord 1", "CancelAutoNumber 1"}},
    {.name = "InsertCancelChangedCancelStays",
     .request = RequestInsert,
     .act =
         [](rt::TestDriver& d) {
           Answer(d, DisplayRequest::kCancel, "Save Record");
           TypeName(d, "Bob");
           // Cancel on Save Record keeps the form open, so the test's own close later answers No.
           ASSERT_TRUE(d.Click(kForm, kCancel));
         },
     .openAfterAct = true,
     .answerToFinalClose = DisplayRequest::kNo,
     .calls = {"PrepareNewRecord 1", "CancelAutoNumber 1"}},
    {.name = "InsertRefusedStaysThenCancelGivesTheNumberBack",
     .request = RequestInsert,
     .writeAnswer = LevelUser,
     .act =
         [](rt::TestDriver& d) {
           TypeName(d, "Bob");
           // The file refuses the insert with LevelUser, so the form stays open until the final
           // close gives back number 1.
           Save(d);
         },
     .openAfterAct = true,
     .answerToFinalClose = DisplayRequest::kNo,
     .calls = {"PrepareNewRecord 1", "Insert", "CancelAutoNumber 1"}},
    {.name = "CancelAfterRecordsWereAddedAnswersCompleted",
     .request = RequestInsert,
     .insertAction = InsertAsk,
     .act =
         [](rt::TestDriver& d) {
           // Both answers are queued in the order they are asked: Record Added after Bob is saved,
           // Save Record when Cy is cancelled. The response is Completed because Bob was stored.
           Answer(d, DisplayRequest::kYes, "Record Added");
           Answer(d, DisplayRequest::kNo, "Save Record");
           TypeName(d, "Bob");
           Save(d);
           ASSERT_TRUE(d.WaitIdle());
           TypeName(d, "Cy");
           ASSERT_TRUE(d.Click(kForm, kCancel));
         },
     .calls = {"PrepareNewRecord 1", "Insert", "PrepareNewRecord 2", "CancelAutoNumber 2"},
     .rows = {"1 Bob Rome"},
     .response = ResponseCompleted},
    {.name = "InsertWhoseWindowIsNeverBuiltKeepsNoNumber",
     .request = RequestInsert,
     .act = [](rt::TestDriver&) {},
     .calls = {"PrepareNewRecord 1", "CancelAutoNumber 1"},
     .label = "NO SUCH WINDOW"},
    {.name = "ChangeSavedStaysWithANewBaseline",
     .request = RequestChange,
     .act =
         [](rt::TestDriver& d) {
           TypeCity(d, "Oslo");
           Save(d);
         },
     .openAfterAct = true,
     .calls = {"Update"},
     .rows = {"7 Ann Oslo"},
     .response = ResponseCompleted},
    {.name = "ChangeSavedClosesWhenAsked",
     .request = RequestChange,
     .changeAction = ChangeClose,
     .act =
         [](rt::TestDriver& d) {
           TypeCity(d, "Oslo");
           Save(d);
         },
     .calls = {"Update"},
     .rows = {"7 Ann Oslo"},
     .response = ResponseCompleted},
    {.name = "ChangeUnchangedClosesWritingNothing",
     .request = RequestChange,
     .act = Save,
     .response = ResponseCompleted},
    {.name = "ChangeRefusedStays",
     .request = RequestChange,
     .writeAnswer = LevelFatal,
     .act =
         [](rt::TestDriver& d) {
           TypeCity(d, "Oslo");
           Save(d);
         },
     .openAfterAct = true,
     .answerToFinalClose = DisplayRequest::kNo,
     .calls = {"Update"}},
    {.name = "NavigationButtonSavesAndLeavesItsNumber",
     .request = RequestChange,
     .act =
         [](rt::TestDriver& d) {
           TypeCity(d, "Oslo");
           ASSERT_TRUE(d.ToolbarButton(kToolbarDown));
         },
     .calls = {"Update"},
     .rows = {"7 Ann Oslo"},
     .response = ResponseCompleted,
     .navigation = kToolbarDown},
    {.name = "NavigationButtonThenARefusedFieldForgetsTheNavigation",
     .request = RequestChange,
     .act =
         [](rt::TestDriver& d) {
           // The blank name is refused by its field, so the toolbar button neither saves nor
           // leaves its number in navigation.
           TypeName(d, "");
           ASSERT_TRUE(d.ToolbarButton(kToolbarDown));
         },
     .openAfterAct = true,
     .answerToFinalClose = DisplayRequest::kNo},
    {.name = "NavigationButtonThenARefusedWriteForgetsTheNavigation",
     .request = RequestChange,
     .writeAnswer = LevelUser,
     .act =
         [](rt::TestDriver& d) {
           TypeCity(d, "Oslo");
           ASSERT_TRUE(d.ToolbarButton(kToolbarTop));
         },
     .openAfterAct = true,
     .answerToFinalClose = DisplayRequest::kNo,
     .calls = {"Update"}},
    {.name = "DeleteConfirmedWithoutAWindow",
     .request = RequestDelete,
     .deleteButton = DisplayRequest::kYes,
     .act = [](rt::TestDriver&) {},
     .calls = {"Delete asking"},
     .rows = {"deleted 7 Ann Rome"},
     .response = ResponseCompleted},
    {.name = "DeleteDeclinedWithoutAWindow",
     .request = RequestDelete,
     .deleteButton = DisplayRequest::kNo,
     .act = [](rt::TestDriver&) {},
     .calls = {"Delete asking"}},
    {.name = "ViewNeverAsksNorWrites",
     .request = RequestView,
     .act =
         [](rt::TestDriver& d) {
           // In view mode, typing and cancelling neither ask a question nor write.
           TypeCity(d, "Oslo");
           ASSERT_TRUE(d.Click(kForm, kCancel));
         }},
};

// Lets gtest print a case by its name when a parameter appears in failure output.
void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.name;
}

class FormPathTest : public FrameworkTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormPathTest, MessagesWritesNumbersResponseAndNavigation) {
  const FormCase& c = GetParam();
  MemoryFile file;
  // An insert starts from a buffer with only City primed; every other request starts from record
  // 7, Ann, Rome.
  if (c.request == RequestInsert) {
    file.buffer.City = "Rome";  // the caller's primed value
  } else {
    file.buffer.Number = 7;
    file.buffer.Name = "Ann";
    file.buffer.City = "Rome";
  }
  file.insertAnswer = c.writeAnswer;
  file.updateAnswer = c.writeAnswer;
  int32_t navigation = 0;
  // The form writes the toolbar button it left by into navigation.
  PersonForm form(file, c.request, navigation, c.label);
  form.insertAction = c.insertAction;
  form.changeAction = c.changeAction;
  std::atomic<int> response{-1};
  StartFrame();
  // The delete question comes without any act, so its answer is queued before the procedure
  // starts.
  if (c.deleteButton != 0) Answer(driver, c.deleteButton, "Delete Record");
  // response is atomic because the procedure writes it while the test thread later reads it.
  StartProcedure([&form, &response] { response = form.Execute(); });
  c.act(driver);
  ASSERT_TRUE(driver.WaitIdle());
  // The form counts as open while its OK control exists.
  const bool open = driver.FindControl(kForm, kOk) != nullptr;
  EXPECT_EQ(open, c.openAfterAct);
  EXPECT_EQ(navigation, c.navigation);
  if (open) {
    // The answer is queued before closing, since closing a changed form asks Save Record.
    if (c.answerToFinalClose) Answer(driver, *c.answerToFinalClose, "Save Record");
    ASSERT_TRUE(driver.Close(kForm));
    ASSERT_TRUE(driver.WaitIdle());
  }
  EXPECT_EQ(response, c.response);
  EXPECT_EQ(file.calls, c.calls);
  EXPECT_EQ(file.rows, c.rows);
  // Every state the form saved must have been freed by the time it ends.
  EXPECT_EQ(file.LiveStates(), 0);
  // OPENED holds only when a window was built: never for a delete, nor for an unknown label.
  EXPECT_EQ(form.OPENED, c.request != RequestDelete && std::string(c.label) == "PERSON");
  End();
}

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, FormPathTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace fw::test
