// A list over a file with automatic numbers asking its form to insert: a number primed for
// an insert the form cancels is given back.
#include <gtest/gtest.h>

#include "tests/framework/browse_window.h"

namespace fw::test {
namespace {

const std::vector<BrowseTest::Parent> kThree = {
    {"A", "Abel", 10}, {"B", "Baker", 20}, {"C", "Cole", 30}};

class ParentListTest : public BrowseTest {};

TEST_F(ParentListTest, ACancelledInsertKeepsNoNumber) {
  // The form cancels twice, then stores the record it was given.
  std::vector<int32_t> numbers;
  form_ = [&numbers](ParentBrowse& b, int request) -> Level {
    EXPECT_EQ(request, RequestInsert);
    ParentRecord& parent = b.Files().parents.Rec();
    numbers.push_back(parent.Number);
    if (numbers.size() < 3) return ResponseCancelled;
    parent.Code = "D";
    parent.Name = "Dunn";
    parent.Grade = 40;
    return b.Files().parents.Insert() == LevelContinue ? ResponseCompleted : ResponseCancelled;
  };
  Start(kThree, false, [](ParentBrowse& b) {
    b.list.INSERTCONTROL = kInsert;
    b.list.ASKPROCEDURE = 1;
  });
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(driver.Click(kBrowseCaption, kInsert));
    ASSERT_TRUE(driver.WaitIdle());
  }
  EXPECT_EQ(Cell(Selection(), kNameColumn), "Dunn");
  End();
  EXPECT_EQ(numbers, (std::vector<int32_t>{4, 4, 4}));
  EXPECT_EQ(stored_,
            (std::vector<std::string>{"A Abel 10", "B Baker 20", "C Cole 30", "D Dunn 40"}));
}

// Without a form to ask, the number primed for the insert goes back at once.
TEST_F(ParentListTest, AnInsertWithoutAFormKeepsNoNumber) {
  std::vector<int32_t> numbers;
  form_ = [&numbers](ParentBrowse& b, int) -> Level {
    numbers.push_back(b.Files().parents.Rec().Number);
    return ResponseCancelled;
  };
  Start(kThree, false, [](ParentBrowse& b) { b.list.INSERTCONTROL = kInsert; });
  ASSERT_TRUE(driver.Click(kBrowseCaption, kInsert));
  ASSERT_TRUE(driver.WaitIdle());
  On([](ParentBrowse& b) { b.list.ASKPROCEDURE = 1; });
  ASSERT_TRUE(driver.Click(kBrowseCaption, kInsert));
  ASSERT_TRUE(driver.WaitIdle());
  End();
  EXPECT_EQ(numbers, std::vector<int32_t>{4});
}

}  // namespace
}  // namespace fw::test
