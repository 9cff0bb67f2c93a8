// The error manager: its table of messages, the placeholders, the level each button
// answers through the headless display, and the per-thread state.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/base/error_manager.h"
#include "runtime/data/error.h"
#include "runtime/ui/display/display_request.h"
#include "runtime/ui/headless/test_driver.h"

namespace fw {
namespace {

using rt::DisplayRequest;
// Short names for the display's button values used in the tables below.
constexpr int kOk = DisplayRequest::kOk;
constexpr int kYes = DisplayRequest::kYes;
constexpr int kNo = DisplayRequest::kNo;
constexpr int kRetry = DisplayRequest::kRetry;
constexpr int kCancel = DisplayRequest::kCancel;

// answers pairs each button shown with the level Report returns for it.
struct ExpectedEntry {
  int id;
  const char* title;
  const char* icon;
  std::vector<MessageButton> answers;
  int defaultButton;
};

// Levels by number, as the tests below bear out: 0 LevelContinue, 1 LevelUser, 2 LevelProgram, 3
// LevelFatal, 4 LevelCancel, 5 LevelNotify. Ids run from 1 to 53 in order.
const ExpectedEntry kExpected[] = {
    {1, "Record Not Found", "Exclamation", {{kOk, 1}}, kOk},
    {2, "File Read Error", "Stop", {{kOk, 3}}, kOk},
    {3, "Record Added", "Question", {{kYes, 0}, {kNo, 4}}, kYes},
    {4, "Delete Record", "Question", {{kYes, 0}, {kNo, 4}}, kNo},
    {5, "File Open Error", "Stop", {{kOk, 3}}, kOk},
    {6, "File Create Error", "Stop", {{kOk, 3}}, kOk},
    {7, "Invalid Data File", "Stop", {{kOk, 3}}, kOk},
    {8, "Damaged Data File", "Stop", {{kOk, 3}}, kOk},
    {9, "Access Denied", "Stop", {{kOk, 3}}, kOk},
    {10, "Disk Full", "Stop", {{kOk, 3}}, kOk},
    {11, "Record Add Error", "Stop", {{kOk, 3}}, kOk},
    {12, "Record Change Error", "Stop", {{kOk, 3}}, kOk},
    {13, "Record Delete Error", "Stop", {{kOk, 3}}, kOk},
    {14, "Duplicate Key Error", "Exclamation", {{kOk, 1}}, kOk},
    {15, "Duplicate Key Error", "Exclamation", {{kOk, 1}}, kOk},
    {16, "Field contents error", "Exclamation", {{kOk, 5}}, kOk},
    {17, "Field Required", "Exclamation", {{kOk, 5}}, kOk},
    {18, "Range Error", "Exclamation", {{kOk, 5}}, kOk},
    {19, "Invalid Value", "Exclamation", {{kOk, 5}}, kOk},
    {20, "Field Format Error", "Exclamation", {{kOk, 5}}, kOk},
    {21, "Automatic Numbering Error", "Stop", {{kOk, 3}}, kOk},
    {22, "Key Error", "Stop", {{kOk, 2}}, kOk},
    {23, "Field Number Error", "Stop", {{kOk, 2}}, kOk},
    {24, "Record In Use", "Exclamation", {{kOk, 1}}, kOk},
    {25, "No Records", "Information", {{kOk, 5}}, kOk},
    {26, "View Error", "Stop", {{kOk, 3}}, kOk},
    {27, "Filter Error", "Stop", {{kOk, 2}}, kOk},
    {28, "Record Not Available", "Exclamation", {{kOk, 1}}, kOk},
    {29, "Transaction Error", "Stop", {{kOk, 3}}, kOk},
    {30, "Record Locked", "Exclamation", {{kOk, 3}}, kOk},
    {31, "Referential Integrity Update Error", "Exclamation", {{kOk, 1}}, kOk},
    {32, "Referential Integrity Error", "Stop", {{kOk, 3}}, kOk},
    {33, "Referential Integrity Delete Error", "Exclamation", {{kOk, 1}}, kOk},
    {34, "Relation Error", "Stop", {{kOk, 2}}, kOk},
    {35, "Relation Error", "Stop", {{kOk, 2}}, kOk},
    {36, "Record Deleted", "Exclamation", {{kOk, 1}}, kOk},
    {37, "Record Update Error", "Exclamation", {{kRetry, 0}, {kCancel, 4}}, kRetry},
    {38, "Save Record", "Question", {{kYes, 0}, {kNo, 4}, {kCancel, 5}}, kCancel},
    {39, "File Not Open", "Stop", {{kOk, 2}}, kOk},
    {40, "File Close Error", "Exclamation", {{kOk, 3}}, kOk},
    {41, "Read-Only File", "Exclamation", {{kOk, 3}}, kOk},
    {42, "Lock Released", "Information", {{kOk, 0}}, kOk},
    {43, "Sort Order Error", "Stop", {{kOk, 2}}, kOk},
    {44, "Key Fields Error", "Stop", {{kOk, 2}}, kOk},
    {45, "Transaction Nesting Error", "Stop", {{kOk, 2}}, kOk},
    {46, "Record State Error", "Stop", {{kOk, 2}}, kOk},
    {47, "Action Not Allowed", "Exclamation", {{kOk, 1}}, kOk},
    {48, "Field Too Long", "Exclamation", {{kOk, 5}}, kOk},
    {49, "Position Error", "Stop", {{kOk, 2}}, kOk},
    {50, "Procedure Error", "Stop", {{kOk, 3}}, kOk},
    {51, "Programming Error", "Stop", {{kOk, 2}}, kOk},
    {52, "File In Use", "Exclamation", {{kOk, 3}}, kOk},
    {53, "File Error", "Stop", {{kOk, 3}}, kOk},
};

TEST(MessageTableTest, EveryEntryHasItsTitleIconButtonsAndLevels) {
  const auto table = MessageTable();
  // The table must hold exactly these 53 entries, each id once; 0 and 54 fall outside it.
  ASSERT_EQ(table.size(), std::size(kExpected));
  std::set<int> ids;
  for (const ExpectedEntry& expected : kExpected) {
    SCOPED_TRACE(expected.id);
    const MessageEntry* entry = FindMessage(expected.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(ids.insert(entry->id).second);
    EXPECT_EQ(entry->id, expected.id);
    EXPECT_EQ(entry->title, expected.title);
    EXPECT_EQ(entry->icon, expected.icon);
    EXPECT_FALSE(entry->text.empty());
    EXPECT_EQ(entry->defaultButton, expected.defaultButton);
    ASSERT_EQ(entry->answers.size(), expected.answers.size());
    for (std::size_t i = 0; i < expected.answers.size(); ++i) {
      EXPECT_EQ(entry->answers[i].button, expected.answers[i].button);
      EXPECT_EQ(entry->answers[i].level, expected.answers[i].level);
    }
    // The box shows exactly the buttons that carry a level, in the same order.
    DisplayRequest request;
    // A request built from the entry's buttons value must list exactly the buttons in answers, in
    // the same order.
    request.buttons = entry->buttons;
    std::vector<int> shown;
    for (const MessageButton& answer : entry->answers)
      shown.push_back(answer.button);
    EXPECT_EQ(request.ButtonAnswers(), shown);
  }
  EXPECT_EQ(FindMessage(0), nullptr);
  EXPECT_EQ(FindMessage(54), nullptr);
}

TEST(MessageTableTest, TextsUsersAlreadyKnowAreKeptWordForWord) {
  // Compared with the raw table texts, so placeholders such as %Field stay unsubstituted here.
  const std::map<int, std::string> known = {
      {3, "This record has been added to the file. Do you want to add another record?"},
      {15, "Adding this record creates a duplicate entry for the key: %Message"},
      {16, "The value of %Field must be found in the %Message file."},
      {18, "The value of %Field must be in range %Message."},
      {25, "There are no records available to process."},
      {33,
       "This record is referenced from the file %File. This record cannot be deleted "
       "while these references exist."},
      {38, "Do you want to save the changes to this record?"},
  };
  for (const auto& [id, text] : known)
    EXPECT_EQ(FindMessage(id)->text, text) << id;
  EXPECT_EQ(FindMessage(16)->title, "Field contents error");
  EXPECT_EQ(FindMessage(37)->title, "Record Update Error");
}

TEST(MessageTableTest, TextsUseOnlyKnownPlaceholders) {
  // Values go in the order file, field, message, error text, key, procedure; none holds %, so any
  // % left after substitution belongs to an unknown placeholder or a literal %.
  MessageValues marked{"F", "D", "M", "E", "K", "P"};
  for (const MessageEntry& entry : MessageTable()) {
    EXPECT_EQ(SubstitutePlaceholders(entry.text, marked).find('%'), std::string::npos) << entry.id;
  }
}

TEST(SubstitutionTest, ReplacesKnownNamesInOnePass) {
  struct Case {
    const char* text;
    MessageValues values;
    const char* expected;
  };
  // Inserted values are never rescanned ("%Field and %File" and "50%" stay as given); names are
  // case-sensitive; unknown names and a lone or trailing % stay literal. A name matches as a
  // prefix: "%Files" gives "A" then "s". In "%%Field" the first % is literal. Missing values
  // substitute as empty.
  const Case cases[] = {
      {"%Field in %File, key %Key: %Message (%ErrorText) in %Procedure",
       {"a.dat", "Name", "msg", "err", "K1", "Proc"},
       "Name in a.dat, key K1: msg (err) in Proc"},
      {"%Field", {"", "%Field and %File", "", "", "", ""}, "%Field and %File"},
      {"%Message%Message", {"", "", "50%", "", "", ""}, "50%50%"},
      {"100% sure, %Unknown and %field stay",
       {"f", "F", "", "", "", ""},
       "100% sure, %Unknown and %field stay"},
      {"ends with %", {}, "ends with %"},
      {"%%Field", {"", "x", "", "", "", ""}, "%x"},
      {"[%File][%Key]", {}, "[][]"},
      {"Fälle für %Field", {"", "Straße ✓", "", "", "", ""}, "Fälle für Straße ✓"},
      {"%Files %Fieldname", {"A", "B", "", "", "", ""}, "As Bname"},
      {"", {"a", "b", "c", "d", "e", "f"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubstitutePlaceholders(c.text, c.values), c.expected) << c.text;
  }
  const std::string longValue(100000, 'x');
  EXPECT_EQ(SubstitutePlaceholders("<%Message>", {"", "", longValue, "", "", ""}),
            "<" + longValue + ">");
}

// Runs `body` as a runtime thread and waits for it to end.
void RunAndWait(rt::TestDriver& driver, std::function<void()> body) {
  // An ASSERT here ends only this helper, not the calling test.
  driver.Run(std::move(body));
  ASSERT_TRUE(driver.WaitEnd());
}

class ErrorManagerTest : public ::testing::Test {
 protected:
  // The shared manager is set up before each test; answers are scripted on the driver before the
  // thread runs.
  void SetUp() override { errors.SetUp(); }
  rt::TestDriver driver;
  ErrorManager errors;
};

TEST_F(ErrorManagerTest, EachButtonOfAQuestionAnswersItsLevel) {
  struct Case {
    int id;
    int button;
    Level level;
  };
  const Case cases[] = {
      {3, kYes, LevelContinue},  {3, kNo, LevelCancel},       {4, kYes, LevelContinue},
      {4, kNo, LevelCancel},     {37, kRetry, LevelContinue}, {37, kCancel, LevelCancel},
      {38, kYes, LevelContinue}, {38, kNo, LevelCancel},      {38, kCancel, LevelNotify},
  };
  // Answers are matched by title and taken in order, as Report is called.
  for (const Case& c : cases)
    driver.AnswerButton(c.button, std::string(FindMessage(c.id)->title));
  std::vector<Level> levels;
  RunAndWait(driver, [&] {
    for (const Case& c : cases)
      levels.push_back(errors.Report(c.id));
  });
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(levels.at(i), cases[i].level) << cases[i].id << " button " << cases[i].button;
  }
  const auto asked = driver.AskedRequests();
  ASSERT_EQ(asked.size(), std::size(cases));
  EXPECT_EQ(asked[0]->icon, "Question");
  // asked[2] is message 4, which defaults to No; asked[6] is message 38, the only one with three
  // buttons.
  EXPECT_EQ(asked[0]->buttons, DisplayRequest::YesNo);
  EXPECT_EQ(asked[2]->defaultButton, kNo);
  EXPECT_EQ(asked[6]->buttons, DisplayRequest::YesNoCancel);
  EXPECT_EQ(asked[6]->defaultButton, kCancel);
}

TEST_F(ErrorManagerTest, ReportsFillTheThreadsValuesAndTheRuntimesLastError) {
  // Message 18 reuses Student and Students from the report of 16, because the thread's field and
  // message stay set.
  driver.AnswerButton(kOk, "Field contents error",
                      "The value of Student must be found in the Students file.");
  // The thread's values stay for its next messages.
  driver.AnswerButton(kOk, "Range Error", "The value of Student must be in range Students.");
  driver.AnswerButton(kOk, "File Open Error", "The file students.dat could not be opened. 101");
  driver.AnswerButton(kOk, "Automatic Numbering Error",
                      "No new number could be given for the key COU:KeyNumber of the file "
                      "courses.dat. disk gone");
  std::vector<Level> levels;
  RunAndWait(driver, [&] {
    errors.SetFieldName("Student");
    levels.push_back(errors.ReportWithText(16, "Students"));
    levels.push_back(errors.Report(18));
    // The runtime's last error feeds the text: message 21 ends with the "disk gone" set just
    // before it.
    rt::SetError(rt::FileNotFound, "");
    levels.push_back(errors.ReportForFile(5, "students.dat"));
    rt::SetError(rt::FileSystemError, "disk gone");
    levels.push_back(errors.ReportForFile(21, "courses.dat", "COU:KeyNumber"));
  });
  // 16 and 18 answer level 5, 5 and 21 answer level 3, as in the table.
  EXPECT_EQ(levels, (std::vector<Level>{LevelNotify, LevelNotify, LevelFatal, LevelFatal}));
  EXPECT_EQ(driver.AskedRequests().at(0)->icon, "Exclamation");
}

TEST_F(ErrorManagerTest, AnUnknownIdShowsProgrammingErrorAndAnswersTwo) {
  driver.AnswerButton(kOk, "Programming Error", "BrowseClasses: message 99 is not defined");
  driver.AnswerButton(kOk, "Programming Error", ": message -1 is not defined");
  std::vector<Level> levels;
  RunAndWait(driver, [&] {
    // TrackProcedure with 0 pushes a procedure name, and with 1 pops one; the unknown id's text
    // starts with the current name, empty after the pop.
    errors.TrackProcedure("BrowseClasses", 0);
    levels.push_back(errors.Report(99));
    EXPECT_EQ(errors.CurrentValues().message, "");  // the thread's own %Message is untouched
    errors.TrackProcedure("", 1);
    levels.push_back(errors.Report(-1));
  });
  EXPECT_EQ(levels, (std::vector<Level>{LevelProgram, LevelProgram}));
  EXPECT_EQ(driver.AskedRequests().at(0)->icon, "Stop");
}

TEST_F(ErrorManagerTest, AManagerNotSetUpOrTornDownShowsNothingAndAnswersTwo) {
  ErrorManager idle;
  std::vector<Level> levels;
  RunAndWait(driver, [&] {
    // A manager never set up, or torn down, even twice, shows nothing and answers LevelProgram.
    levels.push_back(idle.Report(3));
    errors.TearDown();
    errors.TearDown();
    levels.push_back(errors.ReportWithText(16, "x"));
  });
  EXPECT_EQ(levels, (std::vector<Level>{LevelProgram, LevelProgram}));
  EXPECT_TRUE(driver.AskedRequests().empty());
}

TEST_F(ErrorManagerTest, ProcedureStacksBelongToTheirThreadAndAnEmptyPopIsHarmless) {
  std::vector<std::string> seen;
  RunAndWait(driver, [&] {
    // Popping an empty stack leaves the procedure empty. A second thread starts with its own empty
    // stack, so it sees "".
    errors.TrackProcedure("", 1);
    seen.push_back(errors.CurrentValues().procedure);
    errors.TrackProcedure("Main", 0);
    errors.TrackProcedure("BrowseStudents", 0);
    seen.push_back(errors.CurrentValues().procedure);
    errors.TrackProcedure("", 1);
    seen.push_back(errors.CurrentValues().procedure);
  });
  RunAndWait(driver, [&] { seen.push_back(errors.CurrentValues().procedure); });
  EXPECT_EQ(seen, (std::vector<std::string>{"", "BrowseStudents", "Main", ""}));
}

TEST_F(ErrorManagerTest, TwoThreadsReportingAtOnceEachSeeTheirOwnField) {
  // Each thread reports kRounds times, so twice kRounds answers are scripted.
  constexpr int kRounds = 50;
  for (int i = 0; i < 2 * kRounds; ++i)
    driver.AnswerButton(kOk, "Field contents error");
  std::barrier together(2);
  const auto reporter = [&](const std::string& field, const std::string& file) {
    return [&, field, file] {
      errors.TrackProcedure(field + "Form", 0);
      for (int round = 0; round < kRounds; ++round) {
        // The barrier makes both threads set their field, and then report, at the same moment;
        // each text must still name only its own thread's field and file.
        together.arrive_and_wait();
        errors.SetFieldName(field);
        together.arrive_and_wait();
        errors.ReportWithText(16, file);
      }
    };
  };
  driver.Run(reporter("Teacher", "Teachers"));
  driver.Run(reporter("Student", "Students"));
  ASSERT_TRUE(driver.WaitEnd());
  std::map<std::string, int> texts;
  for (const auto& request : driver.AskedRequests())
    ++texts[request->text];
  EXPECT_EQ(texts, (std::map<std::string, int>{
                       {"The value of Student must be found in the Students file.", kRounds},
                       {"The value of Teacher must be found in the Teachers file.", kRounds}}));
}

TEST_F(ErrorManagerTest, AThousandShortThreadsLeaveNoStateBehind) {
  // A thousand threads each push a procedure and set a field, yet the count of per-thread states
  // returns to what it was.
  const std::size_t before = ErrorManagerThreadCount();
  for (int batch = 0; batch < 10; ++batch) {
    for (int i = 0; i < 100; ++i) {
      driver.Run([&] {
        errors.TrackProcedure("Short", 0);
        errors.SetFieldName("Field");
      });
    }
    ASSERT_TRUE(driver.WaitEnd());
  }
  EXPECT_EQ(ErrorManagerThreadCount(), before);
}

TEST_F(ErrorManagerTest, AnotherThreadsMessageIsShownWhileOneWaits) {
  // The first request shown is held without an answer, so its thread stays inside Report.
  driver.HoldRequest();
  driver.AnswerButton(kOk, "Duplicate Key Error",
                      "Adding this record creates a duplicate entry for the key: ENR:StuSeq");
  // 99 marks a Report that has not returned yet.
  Level first = 99;
  Level second = 99;
  driver.Run([&] { first = errors.Report(38); });
  ASSERT_TRUE(driver.WaitIdle());  // the first thread waits in its message
  driver.Run([&] { second = errors.ReportWithText(15, "ENR:StuSeq"); });
  ASSERT_TRUE(driver.WaitIdle());
  // Message 15 is shown and answered while 38 is still held; its level 1 is LevelUser.
  EXPECT_EQ(second, LevelUser);
  EXPECT_EQ(first, 99);
  rt::ScriptedAnswer no;
  no.button = kNo;
  // Answering the held 38 with No lets the first thread return LevelCancel.
  ASSERT_TRUE(driver.AnswerHeld(no));
  ASSERT_TRUE(driver.WaitEnd());
  EXPECT_EQ(first, LevelCancel);
}

}  // namespace
}  // namespace fw
