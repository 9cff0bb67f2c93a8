// Two threads reading one view declaration through their own instances.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/view.h"
#include "tests/runtime/files/school_files.h"
#include "tests/runtime/files/school_views.h"
#include "tests/runtime/files/temp_dir.h"

namespace school {
namespace {

using Rows = std::vector<std::string>;

class ViewThreadsTest : public TempDirTest {};

// Each thread has its own buffers, filter and reading point, so interleaved reads of the
// same view on two threads never disturb each other.
TEST_F(ViewThreadsTest, TwoThreadsReadOneViewWithoutDisturbingEachOther) {
  OpenAllFiles();
  AddSchool();
  rt::CloseThreadFiles();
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
