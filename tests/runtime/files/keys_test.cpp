// Key rules on the test files: OPT exclusions, unique keys refusing with nothing
// written, case folding, descending components and the dynamic key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/runtime/files/test_files.h"

namespace rt::test {
namespace {

class KeysTest : public TempDirTest {};

// The added list holds (person, topic) pairs. perTopRecords is the count taken through INT:PerTop
// after the last Add.
struct InterestCase {
  std::vector<std::pair<int, int>> added;  // (person, topic); the last is the one tested
  int expectedError;
  int64_t perTopRecords;
};

TEST_F(KeysTest, InterestPairsAndOptionalExclusions) {
  const InterestCase cases[] = {
      {{{1, 5}, {1, 5}}, rt::DuplicateKey, 1},
      {{{0, 0}, {0, 0}}, rt::NoError, 0},       // outside both keys: no uniqueness test
      {{{0, 5}, {0, 5}}, rt::DuplicateKey, 1},  // partly empty stays in the key
      {{{1, 5}, {5, 1}}, rt::NoError, 2},
  };
  for (const InterestCase& c : cases) {
    SCOPED_TRACE(c.added.back().first);
    // Each case starts from a fresh file. It was closed at the end of the previous case, and Open
    // creates it again.
    std::filesystem::remove("Interests.wxm");
    rt::FileInstance& interests = rt::ThreadFile(Interests());
    ASSERT_TRUE(interests.Open()) << rt::ErrorText();
    auto& record = interests.BufferAs<InterestRecord>();
    for (std::size_t n = 0; n < c.added.size(); ++n) {
      record.PersonNumber = c.added[n].first;
      record.TopicNumber = c.added[n].second;
      const bool added = interests.Add();
      // Only the earlier Adds must succeed. The last Add's outcome is judged by ErrorCode below,
      // which is NoError after a successful Add.
      if (n + 1 < c.added.size()) {
        ASSERT_TRUE(added);
      }
    }
    EXPECT_EQ(rt::ErrorCode(), c.expectedError);
    // Both keys are duplicated in the failing cases, yet the error names INT:PerTop, key 1.
    EXPECT_EQ(rt::ErrorKey(), c.expectedError == rt::DuplicateKey ? "INT:PerTop" : "");
    if (c.expectedError == rt::DuplicateKey) {
      EXPECT_EQ(rt::ErrorText(), "Creates duplicate key: INT:PerTop");
      EXPECT_EQ(rt::ErrorFile(), "Interests.wxm");
    }
    // The plain count includes records left out of both keys. The count through PerTop leaves them
    // out.
    EXPECT_EQ(interests.Records(), c.expectedError == rt::NoError ? 2 : 1);
    EXPECT_EQ(interests.Records(interests.Key("INT:PerTop")), c.perTopRecords);
    interests.Close();
  }
}

struct TextKeyCase {
  const char* first;
  const char* second;
  bool collide;
};

// GRP:KeyDescription is unique and ignores case. "MATH " collides with "Math", so trailing spaces
// do not count. Folding works per character: "Ärger" meets "ärger", but "straße" stays apart from
// "STRASSE".
TEST_F(KeysTest, NoCaseDescriptionsCollideByFolding) {
  const TextKeyCase cases[] = {
      {"Math", "MATH ", true},
      {"Ärger", "ärger", true},
      {"straße", "STRASSE", false},
      {"Art", "Arts", false},
  };
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  ASSERT_TRUE(groups.Open());
  auto& record = groups.BufferAs<GroupRecord>();
  int number = 1;
  for (const TextKeyCase& c : cases) {
    SCOPED_TRACE(c.first);
    // A new Number for every Add, so only the description can collide.
    record.Number = number++;
    record.Description = c.first;
    ASSERT_TRUE(groups.Add());
    const int64_t before = groups.Records();
    record.Number = number++;
    record.Description = c.second;
    EXPECT_EQ(groups.Add(), !c.collide);
    if (c.collide) {
      EXPECT_EQ(rt::ErrorCode(), rt::DuplicateKey);
      EXPECT_EQ(rt::ErrorText(), "Creates duplicate key: GRP:KeyDescription");
      EXPECT_EQ(rt::ErrorKey(), "GRP:KeyDescription");
      // A refused Add leaves the count unchanged.
      EXPECT_EQ(groups.Records(), before);
    }
  }
}

// TOP:KeyDescription allows duplicates, so three spellings of the same word are all stored.
TEST_F(KeysTest, DuplicateDescriptionsAllowedOnDupKey) {
  rt::FileInstance& topics = rt::ThreadFile(Topics());
  ASSERT_TRUE(topics.Open());
  auto& record = topics.BufferAs<TopicRecord>();
  for (int n = 1; n <= 3; ++n) {
    record.Number = n;
    record.Description = n == 2 ? "algebra" : "Algebra";
    ASSERT_TRUE(topics.Add()) << rt::ErrorText();
  }
  rt::KeyInstance& description = topics.Key("TOP:KeyDescription");
  ASSERT_TRUE(topics.Set(description));
  std::vector<int> order;
  while (topics.Next())
    order.push_back(record.Number);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));  // equal under folding: row id order
  record.Description = "ALGEBRA";
  // Get finds the first record in key order with that folded value, here number 1.
  ASSERT_TRUE(topics.Get(description));
  EXPECT_EQ(record.Number, 1);
}

TEST_F(KeysTest, YearDescendingThenNamesIgnoringCase) {
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  auto& record = people.BufferAs<PersonRecord>();
  // The expected order is years descending (2010, then 2009, then 0), and within a year last names
  // ignoring case. That gives Alpha(3), zulu(2), beta(4), Zed(1), then Nobody(5).
  const struct {
    int number;
    int year;
    const char* last;
  } rows[] = {
      {1, 2009, "Zed"}, {2, 2010, "zulu"}, {3, 2010, "Alpha"}, {4, 2009, "beta"}, {5, 0, "Nobody"}};
  for (const auto& row : rows) {
    // Clear blanks the buffer, so fields not set below, such as FirstName, start empty in every
    // row.
    people.Clear();
    record.Number = row.number;
    record.Year = row.year;
    record.LastName = row.last;
    ASSERT_TRUE(people.Add());
  }
  ASSERT_TRUE(people.Set(people.Key("PER:KeyYear")));
  std::vector<int> order;
  while (people.Next())
    order.push_back(record.Number);
  // Year 0 with a last name is only partly empty: it stays in the key, last.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 4, 1, 5}));
}

TEST_F(KeysTest, OptionalKeyLeavesOutEmptyValuesButPositionsRemain) {
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  auto& record = people.BufferAs<PersonRecord>();
  // Number 0 is the empty value of an optional key, so this record is left out of PER:KeyNumber
  // but still has a position.
  record.Number = 0;
  record.LastName = "Zero";
  ASSERT_TRUE(people.Add());
  const std::string position = people.Position();
  EXPECT_EQ(position.size(), 16u);
  rt::KeyInstance& number = people.Key("PER:KeyNumber");
  // Get through the number key cannot find it, and Records through that key counts 0, while
  // PER:KeyLastName holds it.
  EXPECT_FALSE(people.Get(number));
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotFound);
  EXPECT_EQ(people.Records(number), 0);
  EXPECT_EQ(people.Records(people.Key("PER:KeyLastName")), 1);
  ASSERT_TRUE(people.Set(number));
  EXPECT_FALSE(people.Next());
  // A reset through the key to a record outside it fails; through the file it reads.
  ASSERT_TRUE(people.Reset(number, position));
  EXPECT_FALSE(people.Next());
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotAvailable);
  ASSERT_TRUE(people.Reset(position));
  ASSERT_TRUE(people.Next());
  // The position read through the key equals the file position, even for a record outside that
  // key.
  EXPECT_EQ(people.Position(number), position);
}

// Get, Set and Records on PER:DynoKey report FunctionNotSupported, with -1 for the count. Adding
// records still works.
TEST_F(KeysTest, DynamicKeyIsNotSupportedForReads) {
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  rt::KeyInstance& dyno = people.Key("PER:DynoKey");
  EXPECT_FALSE(people.Get(dyno));
  EXPECT_EQ(rt::ErrorCode(), rt::FunctionNotSupported);
  EXPECT_FALSE(people.Set(dyno));
  EXPECT_EQ(rt::ErrorText(), "Function not supported: dynamic key PER:DynoKey");
  EXPECT_EQ(people.Records(dyno), -1);
  auto& record = people.BufferAs<PersonRecord>();
  record.Number = 1;
  ASSERT_TRUE(people.Add());  // the dynamic key is never maintained
}

}  // namespace
}  // namespace rt::test
