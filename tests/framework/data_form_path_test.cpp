// A record form's save path over the real file and relation managers: what each request
// and answer leaves in the data file, the automatic numbers given back, the response.
#include <gtest/gtest.h>

#include <optional>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "runtime/text/text.h"
#include "tests/framework/data_fixture.h"
#include "tests/framework/window_fixture.h"

namespace fw::test {
namespace {

using rt::DisplayRequest;
using Strings = std::vector<std::string>;
// The form's caption; every driver call reaches the form's controls through it, and the test
// treats the form as open while its OK control can still be found under this name.
constexpr const char* kForm = "Person";

// Built once on first call and shared by every PersonFile, the probe included, so all managers in
// a case read the same PERSONS data file; its one key, PER:KeyNumber over PER:NUMBER, is the
// primary key.
const rt::FileDeclaration& Persons() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<PersonRecord>({
      .label = "Persons",
      .prefix = "PER",
      .name = "PERSONS",
      .keys = {{"PER:KeyNumber", {{"PER:NUMBER"}}, rt::KeyPrimary}},
      .attributes = rt::FileCreate | rt::FileThread,
  });
  return file;
}

// Numbered persons; a city of "Nowhere" is refused.
class PersonFile : public FileManager {
 public:
  PersonFile() : FileManager(Persons()) {}
  // Views the manager's BUFFER as the PersonRecord the declaration was built from; the cast is
  // unchecked.
  PersonRecord& Rec() { return static_cast<PersonRecord&>(*BUFFER); }

  // Base set-up comes first, then PER:KeyNumber is registered. The cases show this key numbering
  // new records one past the highest stored: 1 on an empty file, 8 after record 7.
  void SetUpFile() override {
    FileManager::SetUpFile();
    RegisterKey(FILE->Key("PER:KeyNumber"), "PER:KeyNumber", true);
  }
  // Only the City field holding "Nowhere" after clipping is refused; every other field or value
  // goes to the base rule. Without report it answers LevelNotify silently; with report it names
  // PER:CITY for %Field and returns the level of message 19 ("Invalid Value").
  Level VerifyField(int field, bool report) override {
    if (field != DictionaryField(Rec().City) || rt::Clip(Rec().City.Text()) != "Nowhere") {
      return FileManager::VerifyField(field, report);
    }
    if (!report) return LevelNotify;
    ERRORS->SetFieldName("PER:CITY");
    return ERRORS->ReportWithText(19, "a real place");
  }
};

// An ASSERT inside a void helper only returns from the helper, so a failed click still lets the
// test body run on.
void Save(rt::TestDriver& d) {
  ASSERT_TRUE(d.Click(kForm, kOk));
}
// Tab after typing moves focus off the control, so the typed text is in place before the next
// step.
void TypeInto(rt::TestDriver& d, int control, const std::string& text) {
  ASSERT_TRUE(d.Type(kForm, control, text));
  ASSERT_TRUE(d.Key(kForm, rt::key::Tab));
}

// One case of the table. The defaults are what a case expects unless it says otherwise: an empty
// file, next number 1, a cancelled response, no navigation and no messages; a deleteButton of 0
// scripts no answer to "Delete Record".
struct ManagedCase {
  const char* name;
  int request;
  int insertAction = InsertClose;
  int changeAction = ChangeStay;
  int deleteButton = 0;
  std::function<void(rt::TestDriver&)> act = {};
  // Whether the form should still be open once act has run and the driver is idle; the test then
  // closes it itself, answering "Save Record" with answerToFinalClose if one is given.
  bool openAfterAct = false;
  std::optional<int> answerToFinalClose = {};
  Strings rows = {};       // the file afterwards
  int32_t nextNumber = 1;  // what a new record gets afterwards
  int response = ResponseCancelled;
  int32_t navigation = 0;
  Strings asked = {};  // the messages shown
};

const ManagedCase kManagedCases[] = {
    {.name = "InsertSavedCloses",
     .request = RequestInsert,
     .act =
         [](rt::TestDriver& d) {
           TypeInto(d, kName, "Bob");
           Save(d);
         },
     .rows = {"1 Bob Rome"},
     .nextNumber = 2,
     .response = ResponseCompleted},
    {.name = "InsertAnotherYesGivesTheSecondNumberBackOnCancel",
     .request = RequestInsert,
     .insertAction = InsertAsk,
     .act =
         [](rt::TestDriver& d) {
           // Scripted before Save because "Record Added" is asked during the save; Yes reopens the
           // form for another insert, which has already reserved number 2.
           d.AnswerButton(DisplayRequest::kYes, "Record Added");
           TypeInto(d, kName, "Bob");
           Save(d);
           ASSERT_TRUE(d.WaitIdle());
           // Cancel gives 2 back, so only record 1 is stored and the probe is offered 2 again.
           EXPECT_EQ(rt::Clip(d.FindControl(kForm, kNumber)->text), "    2");
           ASSERT_TRUE(d.Click(kForm, kCancel));
         },
     .rows = {"1 Bob Rome"},
     .nextNumber = 2,
     .response = ResponseCompleted,
     .asked = {"Record Added"}},
    {.name = "InsertCancelUnchangedGivesTheNumberBack",
     .request = RequestInsert,
     .act = [](rt::TestDriver& d) { ASSERT_TRUE(d.Click(kForm, kCancel)); }},
    {.name = "InsertRefusedByAFieldRuleStaysAndWritesNothing",
     .request = RequestInsert,
     .act =
         [](rt::TestDriver& d) {
           // OK to "Invalid Value" leaves the form open with nothing written; the later close asks
           // "Save Record", answered No.
           d.AnswerButton(DisplayRequest::kOk, "Invalid Value");
           TypeInto(d, kName, "Bob");
           TypeInto(d, kCity, "Nowhere");
           Save(d);
         },
     .openAfterAct = true,
     .answerToFinalClose = DisplayRequest::kNo,
     .asked = {"Invalid Value", "Save Record"}},
    {.name = "ChangeSavedStays",
     .request = RequestChange,
     .act =
         [](rt::TestDriver& d) {
           // With the default ChangeStay the saved change leaves the form open, hence
           // openAfterAct.
           TypeInto(d, kCity, "Oslo");
           Save(d);
         },
     .openAfterAct = true,
     .rows = {"7 Ann Oslo"},
     .nextNumber = 8,
     .response = ResponseCompleted},
    {.name = "ChangeUnchangedClosesWritingNothing",
     .request = RequestChange,
     .act = Save,
     .rows = {"7 Ann Rome"},
     .nextNumber = 8,
     .response = ResponseCompleted},
    {.name = "ChangeOverAnotherStationsChangeCancelledStays",
     .request = RequestChange,
     .act =
         [](rt::TestDriver& d) {
           // Stands in for another station: the stored row changes and its version rises behind
           // the form, so the save asks "Record Update Error"; Cancel keeps Paris and the form
           // stays open.
           ASSERT_TRUE(RawFile("PERSONS.WXM")
                           .Exec("UPDATE rz_records SET CITY = 'Paris', version = version + 1"));
           d.AnswerButton(DisplayRequest::kCancel, "Record Update Error");
           TypeInto(d, kCity, "Oslo");
           Save(d);
         },
     .openAfterAct = true,
     .answerToFinalClose = DisplayRequest::kNo,
     .rows = {"7 Ann Paris"},
     .nextNumber = 8,
     .asked = {"Record Update Error", "Save Record"}},
    {.name = "ChangeOverAnotherStationsChangeRetrySavesTheUsersValues",
     .request = RequestChange,
     .changeAction = ChangeClose,
     .act =
         [](rt::TestDriver& d) {
           // Here Retry writes the whole record the form holds, so Ann replaces the other
           // station's 'Other' and Oslo is stored; ChangeClose then closes the form.
           ASSERT_TRUE(RawFile("PERSONS.WXM")
                           .Exec("UPDATE rz_records SET NAME = 'Other', version = version + 1"));
           d.AnswerButton(DisplayRequest::kRetry, "Record Update Error");
           TypeInto(d, kCity, "Oslo");
           Save(d);
         },
     .rows = {"7 Ann Oslo"},
     .nextNumber = 8,
     .response = ResponseCompleted,
     .asked = {"Record Update Error"}},
    {.name = "NavigationButtonSavesAndLeavesItsNumber",
     .request = RequestChange,
     .act =
         [](rt::TestDriver& d) {
           TypeInto(d, kCity, "Oslo");
           // The toolbar button saves the change, ends the form and leaves kToolbarDown in the
           // navigation variable passed to the form.
           ASSERT_TRUE(d.ToolbarButton(kToolbarDown));
         },
     .rows = {"7 Ann Oslo"},
     .nextNumber = 8,
     .response = ResponseCompleted,
     .navigation = kToolbarDown},
    {.name = "DeleteConfirmed",
     .request = RequestDelete,
     .deleteButton = DisplayRequest::kYes,
     .act = [](rt::TestDriver&) {},
     .nextNumber = 1,
     .response = ResponseCompleted,
     .asked = {"Delete Record"}},
    {.name = "DeleteDeclined",
     .request = RequestDelete,
     .deleteButton = DisplayRequest::kNo,
     .act = [](rt::TestDriver&) {},
     .rows = {"7 Ann Rome"},
     .nextNumber = 8,
     .asked = {"Delete Record"}},
    {.name = "ViewNeverWrites",
     .request = RequestView,
     .act =
         [](rt::TestDriver& d) {
           TypeInto(d, kCity, "Oslo");
           ASSERT_TRUE(d.Click(kForm, kCancel));
         },
     .rows = {"7 Ann Rome"},
     .nextNumber = 8},
};

// Lets gtest print a failing case by its name.
void PrintTo(const ManagedCase& c, std::ostream* os) {
  *os << c.name;
}

class ManagedFormPathTest : public FrameworkTest,
                            public ::testing::WithParamInterface<ManagedCase> {
 protected:
  // The temporary working directory comes first so the data file is created inside it; a fatal
  // failure there skips the framework set-up.
  void SetUp() override {
    working_.Enter("rzform");
    if (HasFatalFailure()) return;
    FrameworkTest::SetUp();
  }
  // Reverse order of SetUp: the framework ends before the directory is left.
  void TearDown() override {
    FrameworkTest::TearDown();
    working_.Leave();
  }

  rt::test::TempWorkingDir working_;
};

TEST_P(ManagedFormPathTest, StoredRowsNumbersResponseAndNavigation) {
  const ManagedCase& c = GetParam();
  // Atomic because the procedure thread writes these while the test thread reads them afterwards.
  std::atomic<int> response{-1};
  std::atomic<int32_t> nextNumber{0};
  int32_t navigation = 0;
  StartFrame();
  // Scripted before the procedure starts, since a delete request asks at once with no act needed.
  if (c.deleteButton != 0) driver.AnswerButton(c.deleteButton, "Delete Record");
  StartProcedure([&c, &response, &nextNumber, &navigation] {
    PersonFile file;
    RelationManager relations;
    file.SetUp();
    relations.SetUp(file);
    ASSERT_EQ(file.EnsureInUse(UseUntilThreadEnds), LevelContinue);
    // Rome is set for inserts too, which is why insert cases store Rome though only a name is
    // typed.
    file.FILE->Clear();
    file.Rec().City = "Rome";
    // Non-insert requests need a stored record to change, delete or view: 7 Ann Rome, which makes
    // the next number 8.
    if (c.request != RequestInsert) {
      file.Rec().Number = 7;
      file.Rec().Name = "Ann";
      ASSERT_TRUE(file.FILE->Add());
    }
    // Execute runs the form on the procedure thread until it closes; its result is checked against
    // c.response.
    PersonForm form(file, file.Rec(), relations, c.request, navigation);
    form.insertAction = c.insertAction;
    form.changeAction = c.changeAction;
    response = form.Execute();
    // A number the form kept reserved would show as a gap to another manager.
    PersonFile probe;
    probe.SetUp();
    // PrepareNewRecord puts the number a new record would get into the probe's buffer.
    EXPECT_EQ(probe.PrepareNewRecord(false), LevelContinue);
    nextNumber = probe.Rec().Number;
    probe.TearDown();
    relations.TearDown();
    file.TearDown();
  });
  // Runs on the test thread while the procedure thread shows the form.
  c.act(driver);
  ASSERT_TRUE(driver.WaitIdle());
  const bool open = driver.FindControl(kForm, kOk) != nullptr;
  EXPECT_EQ(open, c.openAfterAct);
  if (open) {
    // Scripted before Close because closing an edited form asks "Save Record".
    if (c.answerToFinalClose) driver.AnswerButton(*c.answerToFinalClose, "Save Record");
    ASSERT_TRUE(driver.Close(kForm));
    ASSERT_TRUE(driver.WaitIdle());
  }
  EXPECT_EQ(response, c.response);
  EXPECT_EQ(nextNumber, c.nextNumber);
  EXPECT_EQ(navigation, c.navigation);
  // Messages and rows are checked after End, once the procedure has torn its managers down.
  End();
  Strings asked;
  for (const auto& request : driver.AskedRequests())
    asked.push_back(request->caption);
  EXPECT_EQ(asked, c.asked);
  // Reads the data file directly with SQL, bypassing the managers; each row is "NUMBER NAME CITY",
  // ordered by number.
  EXPECT_EQ(RawFile("PERSONS.WXM").Rows("SELECT NUMBER, NAME, CITY FROM rz_records ORDER BY 1"),
            c.rows);
}

// Each instance is named after its case, as PrintTo prints it.
INSTANTIATE_TEST_SUITE_P(Cases, ManagedFormPathTest, ::testing::ValuesIn(kManagedCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace fw::test
