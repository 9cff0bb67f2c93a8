// The lookups' shared records under stress: a list closing after its form returned, an old
// list closing after a newer one started for the same entry, and two forms starting
// lookups at the same moment.
#include <atomic>
#include <barrier>
#include <string>
#include <vector>

#include "runtime/ui/events/drag_drop.h"
#include "runtime/ui/events/event_loop.h"
#include "school/windows/lookup.h"
#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"
#include "tests/school/caller_fixture.h"

namespace school::test {
namespace {

using Strings = std::vector<std::string>;
namespace enr = enrollment_form;

class LookupFaultsTest : public CallerTest {
 public:
  // The student list is kept busy: its help message stays open until AnswerHeld.
  void HoldStudentList() {
    driver.HoldRequest();
    ASSERT_TRUE(driver.Activate(kStudentList));
    ASSERT_TRUE(driver.Key(kStudentList, rt::key::F1));
    ASSERT_TRUE(driver.WaitIdle());
  }
  void ReleaseStudentList() {
    rt::ScriptedAnswer ok;
    ok.caption = "Help";
    ASSERT_TRUE(driver.AnswerHeld(ok));
    ASSERT_TRUE(driver.WaitIdle());
  }
};

TEST_F(LookupFaultsTest, AListStillOpenWhenItsFormHasReturnedClosesSafely) {
  Call(*caller, 1, NewEnrollment, UpdateEnrollment);
  ASSERT_EQ(Count(kStudentList), 1);
  HoldStudentList();
  ASSERT_TRUE(driver.Activate(kAddEnrollment));
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));
  EXPECT_FALSE(Shows(kAddEnrollment));
  EXPECT_EQ(caller->answers.Take(), (Strings{"response 2 navigation 0"}));
  // The form's record of the list is gone with the form; the list clears its own copy.
  ReleaseStudentList();
  EXPECT_EQ(Count(kStudentList), 0);
}

TEST_F(LookupFaultsTest, AnOldListClosingLateLeavesTheRecordOfANewerOne) {
  Call(*caller, 1, NewEnrollment, UpdateEnrollment);
  HoldStudentList();
  // A student arrives for the entry: the form forgets the busy list and asks it to close.
  rt::SetDropSignature("234-56-7890");
  rt::PostEvent(rt::event::Drop, enr::kStudentNumber, caller->Thread());
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Shown(kAddEnrollment, enr::kStudentNumber), "234-56-7890");
  // F10 starts a newer list for the same entry while the old one is still open.
  ASSERT_TRUE(driver.Activate(kAddEnrollment));
  ASSERT_TRUE(Press(kAddEnrollment, enr::kStudentNumber));
  ASSERT_TRUE(driver.Key(kAddEnrollment, rt::key::F10));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_EQ(Count(kStudentList), 2);
  ReleaseStudentList();
  ASSERT_EQ(Count(kStudentList), 1);
  // The form still knows the newer list: F10 starts none, and closing the form closes it.
  ASSERT_TRUE(driver.Key(kAddEnrollment, rt::key::F10));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Count(kStudentList), 1);
  AnswerMessage(rt::DisplayRequest::kNo, "Save Record");
  ASSERT_TRUE(Press(kAddEnrollment, enr::kCancel));
  EXPECT_EQ(Count(kStudentList), 0);
}

// A stand-in for a lookup list: drops on its caller's entry at once and closes. It also
// checks that the record its starter wrote after the start is there (the start gate).
std::atomic<int> unseenRecords{0};

void DropAtOnce() {
  const LookupCaller caller = TakeLookupCaller();
  if (!caller.cell || *caller.cell != rt::CurrentThread()) ++unseenRecords;
  rt::PostEvent(rt::event::Drop, caller.control, caller.thread);
  ForgetLookup(caller);
}

TEST_F(LookupFaultsTest, TwoFormsStartingLookupsTogetherEachGetTheirOwnDrops) {
  constexpr int kRounds = 100;
  constexpr int kEntryA = 2, kEntryB = 3;
  const auto logDrops = [](Caller& form) {
    if (rt::CurrentEvent() == rt::event::Drop)
      form.answers.Add("drop " + std::to_string(rt::EventControl()));
  };
  Caller& a = StartCaller("Form A", "CHILD", logDrops);
  Caller& b = StartCaller("Form B", "CHILD", logDrops);
  const LookupCell cellA = NewLookupCell();
  const LookupCell cellB = NewLookupCell();
  std::barrier together(2);
  for (int round = 0; round < kRounds; ++round) {
    rt::test::RunOn(a.Thread(), [&together, cellA] {
      together.arrive_and_wait();
      StartLookup(DropAtOnce, kEntryA, cellA);
    });
    rt::test::RunOn(b.Thread(), [&together, cellB] {
      together.arrive_and_wait();
      StartLookup(DropAtOnce, kEntryB, cellB);
    });
    // One lookup per entry at a time, as on a form.
    ASSERT_TRUE(driver.WaitIdle());
  }
  EXPECT_EQ(a.answers.Take(), Strings(kRounds, "drop " + std::to_string(kEntryA)));
  EXPECT_EQ(b.answers.Take(), Strings(kRounds, "drop " + std::to_string(kEntryB)));
  EXPECT_EQ(unseenRecords.load(), 0);
  EXPECT_EQ(*cellA, 0);
  EXPECT_EQ(*cellB, 0);
}

}  // namespace
}  // namespace school::test
