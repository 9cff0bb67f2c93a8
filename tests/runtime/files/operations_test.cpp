// Record operations, positions and error codes on the test files.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/numbering.h"
#include "runtime/files/position.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/runtime/files/test_files.h"

namespace rt::test {
namespace {

using rt::ErrorCode;

// One person for AddPeople; group is 0 when a brace list leaves it out.
struct Person {
  int number;
  const char* last;
  const char* first;
  int year;
  int group = 0;
};

class OperationsTest : public TempDirTest {
 protected:
  // Each test starts with People open in a fresh, empty working directory.
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(people().Open()) << rt::ErrorText();
  }

  rt::FileInstance& people() { return rt::ThreadFile(People()); }
  PersonRecord& per() { return people().BufferAs<PersonRecord>(); }

  void AddPeople(const std::vector<Person>& list) {
    for (const Person& s : list) {
      // Clearing before each person keeps fields this loop never sets, such as Address, from
      // carrying over from the previous person.
      people().Clear();
      per().Number = s.number;
      per().LastName = s.last;
      per().FirstName = s.first;
      per().Year = s.year;
      per().Group = s.group;
      // A fatal failure here leaves only AddPeople, not the test, so the test goes on with fewer
      // records.
      ASSERT_TRUE(people().Add()) << rt::ErrorText();
    }
  }

  // Numbers read by Next (or Previous) until it fails; the failure must be 33.
  std::vector<int> Walk(bool backward = false) {
    std::vector<int> numbers;
    while (backward ? people().Previous() : people().Next())
      numbers.push_back(per().Number);
    // EXPECT rather than ASSERT, since fatal assertions only work in functions returning void.
    EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
    return numbers;
  }
};

TEST_F(OperationsTest, KeyOrderForwardBackwardAndPartialStart) {
  AddPeople({{5, "smith", "Ann", 2009},
             {3, "Adams", "Bob", 2010},
             {4, "SMITH", "Al", 2009},
             {1, "Brown", "Cy", 2010},
             {2, "adams", "Abe", 2010}});
  rt::KeyInstance& year = people().Key("PER:KeyYear");
  ASSERT_TRUE(people().Set(year));
  // KeyYear is year descending, then last and first name, ignoring case: 2010 gives adams Abe (2),
  // Adams Bob (3), Brown (1); 2009 gives SMITH Al (4), smith Ann (5).
  EXPECT_EQ(Walk(), (std::vector<int>{2, 3, 1, 4, 5}));
  // Previous after Next ran off the end reads from the last record, so the walk is the same order
  // reversed.
  EXPECT_EQ(Walk(true), (std::vector<int>{5, 4, 1, 3, 2}));
  ASSERT_TRUE(people().Set(year));
  // After Set, Previous starts from the last record in key order.
  EXPECT_TRUE(people().Previous());
  EXPECT_EQ(per().Number, 5);

  people().Clear();
  per().Year = 2009;
  // With empty names, the start value (2009, blank, blank) sorts before every 2009 record but
  // after every 2010 one.
  ASSERT_TRUE(people().SetFrom(year));
  EXPECT_EQ(Walk(), (std::vector<int>{4, 5}));
  people().Clear();
  per().Year = 2009;
  ASSERT_TRUE(people().SetFrom(year));
  // From the same start, Previous reads the records before it: the 2010 ones, in reverse.
  EXPECT_EQ(Walk(true), (std::vector<int>{1, 3, 2}));

  ASSERT_TRUE(people().Set());
  // Set without a key walks in the order the records were added.
  EXPECT_EQ(Walk(), (std::vector<int>{5, 3, 4, 1, 2}));
}

TEST_F(OperationsTest, GetFindsOrLeavesBufferUnchanged) {
  AddPeople({{7, "Lee", "Kim", 2011}});
  rt::KeyInstance& number = people().Key("PER:KeyNumber");
  people().Clear();
  per().Number = 7;
  ASSERT_TRUE(people().Get(number));
  // LastName is a String<20>, so it reads back padded with 17 spaces.
  EXPECT_EQ(std::string(per().LastName.View()), std::string("Lee") + std::string(17, ' '));
  per().Number = 8;
  EXPECT_FALSE(people().Get(number));
  EXPECT_EQ(ErrorCode(), rt::RecordNotFound);
  // A failed Get leaves the buffer as it was: the Number just set and the Year of the earlier
  // read.
  EXPECT_EQ(per().Number, 8);
  EXPECT_EQ(per().Year, 2011);
}

TEST_F(OperationsTest, ResetToDeletedRecordFailsInsteadOfReadingNeighbour) {
  AddPeople({{1, "A", "a", 2000}, {2, "B", "b", 2000}, {3, "C", "c", 2000}});
  rt::KeyInstance& number = people().Key("PER:KeyNumber");
  per().Number = 2;
  ASSERT_TRUE(people().Get(number));
  const std::string position = people().Position(number);
  ASSERT_TRUE(people().Reset(number, position));
  // After Reset, Next reads the record at the position itself, not the one after it.
  ASSERT_TRUE(people().Next());
  EXPECT_EQ(per().Number, 2);
  ASSERT_TRUE(people().Next());
  EXPECT_EQ(per().Number, 3);
  ASSERT_TRUE(people().Reset(number, position));
  ASSERT_TRUE(people().Previous());
  EXPECT_EQ(per().Number, 2);
  ASSERT_TRUE(people().Delete());
  // Reset to the deleted record's position still succeeds; only the read that follows fails.
  ASSERT_TRUE(people().Reset(number, position));
  EXPECT_FALSE(people().Next());
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
  // Sixteen spaces are no position, and the failed Reset leaves nothing for Next to continue from.
  EXPECT_FALSE(people().Reset(number, "                "));
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
  EXPECT_FALSE(people().Next());
  EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable);
}

// A position is the row id as 16 upper-case hex digits, appended after what the text held,
// and read back to the id (a row id is above 0): every digit and letter in every place, the
// signs' extremes.
TEST(PositionTextTest, SixteenHexDigitsOfTheRowIdReadBackToIt) {
  // A fixed seed gives the same ids on every run.
  std::mt19937_64 random(3);
  std::vector<int64_t> ids = {0, 1, 9, 10, 15, 16, 0x0123456789ABCDEF, INT64_MAX, -1, INT64_MIN};
  // Puts 9, A and F in every nibble place; shift 60 with 15 gives 0xF000000000000000, which is
  // negative.
  for (int shift = 0; shift < 64; shift += 4) {
    for (const uint64_t nibble : {uint64_t{9}, uint64_t{10}, uint64_t{15}})
      ids.push_back(static_cast<int64_t>(nibble << shift));
  }
  for (int n = 0; n < 20000; ++n)
    ids.push_back(static_cast<int64_t>(random()));
  for (const int64_t id : ids) {
    char expected[17];
    // The expected text is the unsigned bit pattern, so -1 prints as FFFFFFFFFFFFFFFF.
    std::snprintf(expected, sizeof expected, "%016llX", static_cast<unsigned long long>(id));
    std::string text = "at ";
    rt::AppendPositionText(text, id);
    ASSERT_EQ(text, std::string("at ") + expected) << id;
    ASSERT_EQ(rt::PositionText(id), expected) << id;
    // Every id prints, but only ids above 0 parse back; 0 and negatives parse to nullopt.
    ASSERT_EQ(rt::ParsePosition(expected), id > 0 ? std::optional<int64_t>(id) : std::nullopt)
        << id;
  }
}

// A position appended to a text is the one Position answers, after what the text held,
// with the same error; a failure appends nothing. Through the file and through a key.
TEST_F(OperationsTest, AppendPositionAppendsWhatPositionAnswers) {
  AddPeople({{1, "A", "a", 2000}, {2, "B", "b", 2000}});
  rt::KeyInstance& number = people().Key("PER:KeyNumber");
  const auto check = [&](const std::string& state) {
    for (const bool keyed : {false, true}) {
      const std::string position = keyed ? people().Position(number) : people().Position();
      // Saved right after Position, so that AppendPosition is checked to leave the same code.
      const int error = ErrorCode();
      std::string text = "held";
      const bool appended =
          keyed ? people().AppendPosition(number, text) : people().AppendPosition(text);
      EXPECT_EQ(appended, error == 0) << state << keyed;
      EXPECT_EQ(text, "held" + position) << state << keyed;
      EXPECT_EQ(ErrorCode(), error) << state << keyed;
    }
  };
  people().Clear();
  // Closing and reopening leaves nothing read, for the first state.
  people().Close();
  ASSERT_TRUE(people().Open());
  check("none read");
  per().Number = 2;
  ASSERT_TRUE(people().Get(number));
  check("the second read");
  // The second person added has row id 2, printed as sixteen hex digits.
  EXPECT_EQ(people().Position(), "0000000000000002");
  ASSERT_TRUE(people().Delete());
  check("deleted");
  people().Close();
  check("closed");
  // The last check ran on a closed file, so its error is FileNotOpen.
  EXPECT_EQ(ErrorCode(), rt::FileNotOpen);
}

TEST_F(OperationsTest, PutMovesRecordAndDeleteContinuesWithFollower) {
  AddPeople({{1, "A", "a", 2000}, {2, "B", "b", 2000}, {3, "C", "c", 2000}});
  rt::KeyInstance& last = people().Key("PER:KeyLastName");
  ASSERT_TRUE(people().Set(last));
  ASSERT_TRUE(people().Next());
  per().LastName = "D";
  // Renaming A to D moves the record after C in KeyLastName order.
  ASSERT_TRUE(people().Put()) << rt::ErrorText();
  // The read position follows the record to its new place, so no record follows it.
  EXPECT_FALSE(people().Next());
  ASSERT_TRUE(people().Set(last));
  ASSERT_TRUE(people().Next());
  EXPECT_EQ(per().Number, 2);
  ASSERT_TRUE(people().Delete());
  // After Delete, Next goes on with the record that followed the deleted one.
  ASSERT_TRUE(people().Next());
  EXPECT_EQ(per().Number, 3);
  EXPECT_EQ(people().Records(), 2);
}

}  // namespace
}  // namespace rt::test
