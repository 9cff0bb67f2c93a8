// Automatic numbers of courses and majors: each new record gets a number no stored one has,
// a cancelled one is given back, and threads adding at once never share one.
#include <barrier>
#include <chrono>
#include <mutex>
#include <set>

#include "tests/school/school_fixture.h"

namespace school::test {
namespace {

class NumberingTest : public SchoolTest {};

// Describes one auto-numbered table, so both tests can walk courses and majors alike: an add
// function returning a level, an accessor for the table's manager, and the key whose first
// component holds the number.
struct Numbered {
  const char* name;
  fw::Level (*add)(const std::string&);
  fw::FileManager* (*table)();
  std::string_view key;
};

// The accessors read the global at the moment of the call, which here is inside the thread that
// runs the adds.
fw::FileManager* CourseTable() {
  return CoursesTableRef;
}
fw::FileManager* MajorTable() {
  return MajorsTableRef;
}

const std::vector<Numbered> kNumbered = {
    {"courses", &AddCourse, &CourseTable, "COU:KeyNumber"},
    {"majors", &AddMajor, &MajorTable, "MAJ:KeyNumber"},
};

// Reads component 1 of the key from the current record buffer, which holds the number the last add
// or prepare assigned.
int32_t NumberOf(fw::FileManager& table, std::string_view key) {
  return static_cast<int32_t>(table.FILE->Key(key).ComponentField(1).Integer());
}

TEST_F(NumberingTest, ANewRecordGetsTheNextNumberAndACancelledOneGivesItBack) {
  for (const Numbered& c : kNumbered) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> numbers;
    // Trace: two adds get 1 and 2, the prepare reserves 3, the cancel gives 3 back, and the third
    // add receives 3 again, so the sequence is {1, 2, 3, 3}.
    OnThread([&] {
      fw::FileManager& table = *c.table();
      ASSERT_EQ(c.add(std::string(c.name) + " one"), fw::LevelContinue);
      numbers.push_back(NumberOf(table, c.key));
      ASSERT_EQ(c.add(std::string(c.name) + " two"), fw::LevelContinue);
      numbers.push_back(NumberOf(table, c.key));
      ASSERT_EQ(table.PrepareNewRecord(false), fw::LevelContinue);
      numbers.push_back(NumberOf(table, c.key));
      table.CancelAutoNumber();
      ASSERT_EQ(c.add(std::string(c.name) + " three"), fw::LevelContinue);
      numbers.push_back(NumberOf(table, c.key));
      // Every major is found through its number, so students and teachers can refer to it.
      EXPECT_EQ(table.FILE->Records(table.FILE->Key(c.key)), 3);
    });
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 3}));
  }
}

TEST_F(NumberingTest, ThreadsAddingAtOnceNeverShareANumber) {
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  // The barrier holds all four threads until each has set up its dictionary, so their adds
  // overlap.
  std::barrier start(kThreads);
  std::mutex lock;
  std::multiset<int32_t> courses;
  std::multiset<int32_t> majors;
  int failures = 0;
  for (int t = 0; t < kThreads; ++t) {
    driver.Run([&, t] {
      // Each thread sets up its own dictionary before adding and tears it down after.
      SetUpDictionary();
      start.arrive_and_wait();
      for (int n = 0; n < kEach; ++n) {
        const std::string name = std::to_string(t) + "-" + std::to_string(n);
        const bool course = AddCourse("Course " + name) == fw::LevelContinue;
        const int32_t courseNumber = NumberOf(*CoursesTableRef, "COU:KeyNumber");
        const bool major = AddMajor("Major " + name) == fw::LevelContinue;
        const int32_t majorNumber = NumberOf(*MajorsTableRef, "MAJ:KeyNumber");
        // The lock guards the shared multisets and the failure count. The numbers are read outside
        // it, right after each add on the same thread.
        const std::lock_guard guard(lock);
        failures += (course ? 0 : 1) + (major ? 0 : 1);
        courses.insert(courseNumber);
        majors.insert(majorNumber);
      }
      TearDownDictionary();
    });
  }
  ASSERT_TRUE(driver.WaitEnd(std::chrono::seconds(60)));
  EXPECT_EQ(failures, 0);
  // A multiset is used so that a duplicate shows up: the result must hold 1 through 100 exactly
  // once each, with 4 threads adding 25 apiece.
  std::multiset<int32_t> expected;
  for (int32_t n = 1; n <= kThreads * kEach; ++n)
    expected.insert(n);
  EXPECT_EQ(courses, expected);
  EXPECT_EQ(majors, expected);
  // No message may have been raised by any of the adds.
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace school::test
