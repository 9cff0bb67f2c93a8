// Two threads reading one view declaration through their own instances, and the
// primary records a view reads ahead dropped when a write touches their file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/cursor.h"
#include "runtime/files/view.h"
#include "runtime/text/date_time.h"
#include "school/dictionary/files.h"
#include "tests/runtime/files/school_views.h"
#include "tests/runtime/files/student_threads.h"

namespace school {
namespace {

using Rows = std::vector<std::string>;

class ViewThreadsTest : public StudentThreadsTest {
 protected:
  // Students 10, 20 ... to `last`, and a view over them in number order.
  static rt::ViewInstance& NumbersView(int last) {
    // Removing the student file first means each call starts empty, so rows come only from the
    // students added below, even when earlier cases added or renumbered others.
    std::filesystem::remove("STUDENTS.WXM");
    EXPECT_TRUE(rt::ThreadFile(Students()).Open()) << rt::ErrorText();
    // With last 50 this adds 10, 20, 30, 40 and 50. A last that is not a multiple of 10 stops at
    // the multiple below it.
    for (int n = 10; n <= last; n += 10)
      AddStudent(n);
    rt::ViewInstance& view = rt::ThreadView(StudentIDsView());
    EXPECT_TRUE(view.Open()) << rt::ErrorText();
    view.SetOrder("+STU:NUMBER");
    EXPECT_TRUE(view.Set()) << rt::ErrorText();
    return view;
  }

  // The default count of -1 reads until Next fails, because the decrement never reaches zero; a
  // count of 2 reads at most two rows. Each number comes from the Students buffer that Next fills.
  static std::vector<int> ReadNumbers(rt::ViewInstance& view, int count = -1) {
    std::vector<int> numbers;
    while (count-- != 0 && view.Next())
      numbers.push_back(rt::ThreadFile(Students()).BufferAs<StudentRecord>().Number);
    return numbers;
  }
};

TEST_F(ViewThreadsTest, ReadAheadIsDroppedWhenAWriteTouchesThePrimaryFile) {
  // elsewhere wraps a change so that it runs through OnOtherThread; the last two cases change the
  // file on this thread instead.
  const auto elsewhere = [](std::function<void()> work) { return [work] { OnOtherThread(work); }; };
  const InvalidationCase cases[] = {
      {"insert ahead", elsewhere([] { AddStudent(35); }), {30, 35, 40, 50}},
      {"delete ahead", elsewhere([] { ChangeNumber(40, 0); }), {30, 50}},
      {"change ahead to behind", elsewhere([] { ChangeNumber(30, 5); }), {40, 50}},
      {"insert behind", elsewhere([] { AddStudent(15); }), {30, 40, 50}},
      {"this thread deletes ahead", [] { ChangeNumber(40, 0); }, {30, 50}},
      {"this thread inserts ahead", [] { AddStudent(45); }, {30, 40, 45, 50}},
  };
  for (const InvalidationCase& c : cases) {
    SCOPED_TRACE(c.what);
    rt::ViewInstance& view = NumbersView(50);
    ASSERT_EQ(ReadNumbers(view, 2), (std::vector<int>{10, 20}));  // 10 alone, then 20 and 30
    c.change();
    // After 10 and 20 the next row would be 30. An insert of 35 must appear between 30 and 40, so
    // rows read ahead before the write cannot be reused. Renumbering 40 or 30 to a lower number
    // moves it behind the reading point, so it disappears from the rest.
    EXPECT_EQ(ReadNumbers(view), c.expectedAfter);
    // The error code shows the read stopped at the end of the rows, not on some other failure.
    EXPECT_EQ(rt::ErrorCode(), rt::RecordNotAvailable);
    // Closing here lets the next case's NumbersView remove and reopen the file from scratch.
    rt::CloseThreadFiles();
  }
}

TEST_F(ViewThreadsTest, AnotherProcessesCommitShowsInAViewAfterTheBatchAge) {
  long now = 100000;
  // now is captured by reference, so advancing it later moves the clock the runtime reads.
  rt::SetTimeSource([&now] { return rt::LocalTime{{2024, 1, 2}, now}; });
  rt::ViewInstance& view = NumbersView(80);
  ASSERT_EQ(ReadNumbers(view, 4), (std::vector<int>{10, 20, 30, 40}));  // batches 1, 2, 4
  ASSERT_NO_FATAL_FAILURE(CommitStudent45FromAnotherProcess());
  // The clock moves just past kBatchAgeHundredths, after which the next read shows the row
  // committed meanwhile.
  now += rt::kBatchAgeHundredths + 1;
  EXPECT_EQ(ReadNumbers(view), (std::vector<int>{45, 50, 60, 70, 80}));
}

// Each thread has its own buffers, filter and reading point, so interleaved reads of the
// same view on two threads never disturb each other.
TEST_F(ViewThreadsTest, TwoThreadsReadOneViewWithoutDisturbingEachOther) {
  OpenAllFiles();
  AddSchool();
  // The records are written once on this thread; each reader then opens its own instances.
  rt::CloseThreadFiles();
  // ASSERT_TRUE here returns from the lambda only. Failing round numbers go into a vector owned by
  // the main thread, which checks it after join.
  const auto reader = [](const char* filter, const Rows& expected, std::vector<int>& failures) {
    OpenAllFiles();
    rt::ViewInstance& view = rt::ThreadView(AttendanceSheetsView());
    ASSERT_TRUE(view.Open());
    view.SetOrder("+COU:DESCRIPTION");
    view.SetFilter(filter);
    for (int round = 0; round < 200; ++round) {
      if (ReadRows(view, {"CLA:ClassNumber", "ENR:StudentNumber"}) != expected)
        failures.push_back(round);
    }
    rt::CloseThreadFiles();
    EXPECT_FALSE(rt::HasThreadView(AttendanceSheetsView()));
  };
  std::vector<int> failuresA;
  std::vector<int> failuresB;
  // The two filters accept different rows, so a reader picking up the other's filter or position
  // would fail a round.
  std::thread a(reader, "ENR:StudentNumber <> 0",
                Rows{"1000|1", "1000|2", "1001|3", "1002|1", "1002|2"}, std::ref(failuresA));
  std::thread b(reader, "CLA:ClassNumber = 0 OR ENR:StudentNumber = 0", Rows{"1003|0", "0|0"},
                std::ref(failuresB));
  a.join();
  b.join();
  EXPECT_TRUE(failuresA.empty());
  EXPECT_TRUE(failuresB.empty());
}

// A thread that ends without closing leaves nothing behind (the sanitizers check).
TEST_F(ViewThreadsTest, AThreadEndingWithAnOpenViewClosesIt) {
  OpenAllFiles();
  AddSchool();
  rt::CloseThreadFiles();
  // An ASSERT failure returns from this lambda, so the thread still ends and join returns.
  std::thread([] {
    OpenAllFiles();
    rt::ViewInstance& view = rt::ThreadView(FinalGradesView());
    ASSERT_TRUE(view.Open());
    view.SetFilter("ENR:StudentNumber <> 0");
    ASSERT_TRUE(view.Set());
    ASSERT_TRUE(view.Next());
  }).join();
  EXPECT_FALSE(rt::HasThreadView(FinalGradesView()));
}

}  // namespace
}  // namespace school
