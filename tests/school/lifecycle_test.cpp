// The per-thread dictionary objects: made, set up and torn down on the thread using them.
#include <algorithm>
#include <barrier>
#include <filesystem>
#include <mutex>
#include <set>

#include "runtime/threads/thread.h"

#include "tests/school/school_fixture.h"

namespace school::test {
namespace {

// Every reference of the calling thread, tables first.
std::vector<const void*> References() {
  return {DeptTableRef,         MajorsTableRef,      CoursesTableRef,        EnrollmentTableRef,
          ClassesTableRef,      TeachersTableRef,    StudentsTableRef,       DeptRelationsRef,
          MajorsRelationsRef,   CoursesRelationsRef, EnrollmentRelationsRef, ClassesRelationsRef,
          TeachersRelationsRef, StudentsRelationsRef};
}

class LifecycleTest : public SchoolTest {};

TEST_F(LifecycleTest, SetUpMakesEveryObjectAndTearDownClearsEveryReference) {
  std::vector<const void*> during;
  std::vector<const void*> after;
  driver.Run([&] {
    SetUpDictionary();
    during = References();
    TearDownDictionary();
    after = References();
  });
  ASSERT_TRUE(driver.WaitEnd());
  for (const void* reference : during)
    EXPECT_NE(reference, nullptr);
  for (const void* reference : after)
    EXPECT_EQ(reference, nullptr);
}

TEST_F(LifecycleTest, AThreadThatUsesNoFileOpensNone) {
  OnThread([] {});
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_TRUE(Messages().empty());
}

// Installed as the program installs them, so every thread has its objects around its
// procedure; taken back when the test ends.
class ThreadHooksTest : public LifecycleTest {
 protected:
  void SetUp() override {
    LifecycleTest::SetUp();
    rt::SetThreadHooks(SetUpDictionary, TearDownDictionary);
  }
  void TearDown() override {
    rt::SetThreadHooks(nullptr, nullptr);
    LifecycleTest::TearDown();
  }
};

TEST_F(ThreadHooksTest, EveryThreadHasObjectsAndBuffersOfItsOwn) {
  constexpr int kThreads = 3;
  std::barrier written(kThreads);
  std::mutex lock;
  std::set<const void*> tables;
  std::vector<std::string> seen;
  for (int t = 0; t < kThreads; ++t) {
    driver.Run([&, t] {
      ASSERT_NE(MajorsTableRef, nullptr);
      MajorsTableRef->Rec().Description = "Major " + std::to_string(t);
      written.arrive_and_wait();  // every thread has written its buffer
      const std::lock_guard guard(lock);
      tables.insert(MajorsTableRef);
      tables.insert(StudentsRelationsRef);
      seen.push_back(MajorsTableRef->Rec().Description.Text().substr(0, 7));
    });
  }
  ASSERT_TRUE(driver.WaitEnd());
  EXPECT_EQ(tables.size(), 2u * kThreads);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"Major 0", "Major 1", "Major 2"}));
}

// A thread that ends without TearDownDictionary, a file open and a number reserved, has
// its objects torn down with its data: the number is free again for the next thread.
TEST_F(LifecycleTest, AThreadEndingWithoutTearDownLeavesNothingBehind) {
  driver.Run([] {
    SetUpDictionary();
    ASSERT_EQ(AddMajor("History"), fw::LevelContinue);
    ASSERT_EQ(MajorsRelationsRef->Open(), fw::LevelContinue);
    ASSERT_EQ(MajorsTableRef->PrepareNewRecord(false), fw::LevelContinue);
  });
  ASSERT_TRUE(driver.WaitEnd());
  int32_t next = 0;
  OnThread([&next] {
    ASSERT_EQ(MajorsTableRef->PrepareNewRecord(false), fw::LevelContinue);
    next = MajorsTableRef->Rec().Number;
  });
  EXPECT_EQ(next, 2);
  EXPECT_TRUE(Messages().empty());
}

// Classes opened with its related files reaches Students, which is torn down before it:
// the tear-down closes every open set while all the objects still exist.
TEST_F(ThreadHooksTest, ATearDownWithRelatedFilesStillOpenTouchesNoFreedObject) {
  OnThread([] {
    ClassesRelationsRef->RequestRelatedOpen();
    ASSERT_EQ(ClassesRelationsRef->Open(), fw::LevelContinue);
    TearDownDictionary();
  });
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ThreadHooksTest, SettingUpTwiceKeepsTheObjectsAndTearingDownTwiceIsHarmless) {
  const void* first = nullptr;
  const void* second = nullptr;
  const void* after = reinterpret_cast<const void*>(1);
  driver.Run([&] {
    first = StudentsTableRef;
    SetUpDictionary();
    second = StudentsTableRef;
    TearDownDictionary();
    TearDownDictionary();
    after = StudentsTableRef;
  });
  ASSERT_TRUE(driver.WaitEnd());
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(after, nullptr);
}

}  // namespace
}  // namespace school::test
