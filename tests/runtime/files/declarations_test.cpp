// Declarations, properties, instances, memos, blobs, save/restore, auto-numbers and the
// query plans of every statement on the fixture's keys.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/files/numbering.h"
#include "tests/runtime/files/key_checks.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/runtime/files/test_files.h"

namespace rt::test {
namespace {

class DeclarationsTest : public TempDirTest {};

// Only a dot in the last path part counts. "TOPICS" becomes "TOPICS.WXM", while "data.dir/PEOPLE"
// still gets ".WXM" because its only dot is in the directory. A given extension keeps its case, as
// in "groups.wxm".
TEST(DataFilePath, AddsTheDefaultExtensionOnlyWithoutADot) {
  EXPECT_EQ(rt::DataFilePath("TOPICS"), "TOPICS.WXM");
  EXPECT_EQ(rt::DataFilePath("groups.wxm"), "groups.wxm");
  EXPECT_EQ(rt::DataFilePath("Interests.wxm"), "Interests.wxm");
  EXPECT_EQ(rt::DataFilePath("data.dir/PEOPLE"), "data.dir/PEOPLE.WXM");
}

TEST(Declaration, MistakesAreRefusedWhenMade) {
  // Five specs, each with one mistake, all on the GroupRecord layout: FileThread is missing; a
  // component names a label the record lacks; two key labels differ only in case; two keys are
  // primary; a key has no components. Each must be refused by the FileDeclaration constructor
  // itself, before any instance exists.
  const std::vector<rt::FileSpec> bad = {
      {.label = "A", .prefix = "GRP", .name = "a", .attributes = rt::FileCreate},  // no THREAD
      {.label = "A",
       .prefix = "GRP",
       .name = "a",
       .keys = {{"GRP:K", {{"GRP:NOSUCH"}}, 0}},
       .attributes = rt::FileThread},
      {.label = "A",
       .prefix = "GRP",
       .name = "a",
       .keys = {{"GRP:K", {{"GRP:NUMBER"}}, 0}, {"GRP:k", {{"GRP:NUMBER"}}, 0}},
       .attributes = rt::FileThread},
      {.label = "A",
       .prefix = "GRP",
       .name = "a",
       .keys = {{"GRP:K1", {{"GRP:NUMBER"}}, rt::KeyPrimary},
                {"GRP:K2", {{"GRP:DESCRIPTION"}}, rt::KeyPrimary}},
       .attributes = rt::FileThread},
      {.label = "A",
       .prefix = "GRP",
       .name = "a",
       .keys = {{"GRP:K", {}, 0}},
       .attributes = rt::FileThread},
  };
  // The factory returns a GroupRecord, so GRP:NUMBER and GRP:DESCRIPTION exist and GRP:NOSUCH does
  // not.
  for (const rt::FileSpec& spec : bad) {
    EXPECT_THROW(
        rt::FileDeclaration(spec, [] { return std::unique_ptr<rt::Record>(new GroupRecord()); }),
        rt::DeclarationError);
  }
  // The spec below has the FileThread attribute and no keys. Its record holds only a Real field,
  // and declaring it through Of must also throw DeclarationError.
  struct RealRecord : rt::Record {
    rt::Real Value{this, "R:VALUE"};
  };
  EXPECT_THROW(rt::FileDeclaration::Of<RealRecord>(
                   {.label = "R", .prefix = "R", .name = "r", .attributes = rt::FileThread}),
               rt::DeclarationError);
}

TEST_F(DeclarationsTest, PropertiesOfEveryFixtureKey) {
  // Each case gives the file, the key label, its 1-based key number, whether it is primary, and
  // its components as (label, ascending). PER:KeyYear is the only key with a descending component.
  // PER:DynoKey has no components at all.
  const KeyCase cases[] = {
      {Clubs, "CLU:KeyNumber", 1, true, {{"CLU:NUMBER", true}}},
      {Clubs, "CLU:KeyDescription", 2, false, {{"CLU:DESCRIPTION", true}}},
      {Groups, "GRP:KeyNumber", 1, true, {{"GRP:NUMBER", true}}},
      {Groups, "GRP:KeyDescription", 2, false, {{"GRP:DESCRIPTION", true}}},
      {Topics, "TOP:KeyNumber", 1, true, {{"TOP:NUMBER", true}}},
      {Topics, "TOP:KeyDescription", 2, false, {{"TOP:DESCRIPTION", true}}},
      {Interests, "INT:PerTop", 1, false, {{"INT:PersonNumber", true}, {"INT:TopicNumber", true}}},
      {Interests, "INT:TopPer", 2, false, {{"INT:TopicNumber", true}, {"INT:PersonNumber", true}}},
      {People, "PER:KeyNumber", 1, true, {{"PER:NUMBER", true}}},
      {People,
       "PER:GroupKey",
       2,
       false,
       {{"PER:Group", true}, {"PER:LASTNAME", true}, {"PER:FIRSTNAME", true}}},
      {People, "PER:KeyLastName", 3, false, {{"PER:LASTNAME", true}}},
      {People,
       "PER:KeyYear",
       4,
       false,
       {{"PER:YEAR", false}, {"PER:LASTNAME", true}, {"PER:FIRSTNAME", true}}},
      {People, "PER:DynoKey", 5, false, {}},
  };
  // Checks label, primary flag, each component's label, direction and field, and that exactly the
  // String components ignore case.
  for (const KeyCase& c : cases)
    ExpectKeyProperties(c);
  // The dynamic key counts among the five keys.
  EXPECT_EQ(rt::ThreadFile(People()).KeyCount(), 5);
  EXPECT_EQ(rt::ThreadFile(People()).Name(), "PEOPLE");
  EXPECT_EQ(rt::ThreadFile(People()).Prefix(), "PER");
  // Neither Interests key is primary; the pair keys stand without one.
  EXPECT_FALSE(rt::ThreadFile(Interests()).Key(1).IsPrimary());
  EXPECT_TRUE(std::filesystem::is_empty(dir_));  // instances touch no disk
}

// The memo (Topics) or blob (People) takes field number 1 and shifts every dictionary field up by
// one. That is why TOP:NUMBER is field 2 and PER:YEAR is field 6. Lookup by label ignores case, as
// "top:notes" shows.
TEST_F(DeclarationsTest, DictionaryFieldNumbersPutMemoOrBlobFirst) {
  rt::FileInstance& topics = rt::ThreadFile(Topics());
  EXPECT_EQ(topics.FieldCount(), 3);
  EXPECT_EQ(topics.Field(1).Type(), rt::TextType(rt::Kind::String, 1000));
  EXPECT_TRUE(topics.Field(2) == topics.Field("TOP:NUMBER"));
  EXPECT_TRUE(topics.Field(1) == topics.Field("top:notes"));
  rt::FileInstance& people = rt::ThreadFile(People());
  EXPECT_EQ(people.Field(1).Type().kind, rt::Kind::Blob);
  EXPECT_TRUE(people.Field(6) == people.Field("PER:YEAR"));
}

// Groups and Clubs are declared on the same data file, so both instances attach the one file. Each
// instance keeps its own buffer and position.
TEST_F(DeclarationsTest, AliasSharesTheFileWithSeparateCurrentRecords) {
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  rt::FileInstance& clubs = rt::ThreadFile(Clubs());
  ASSERT_TRUE(groups.Open());
  ASSERT_TRUE(clubs.Open());
  EXPECT_EQ(groups.Attached(), clubs.Attached());
  auto& grp = groups.BufferAs<GroupRecord>();
  for (int n = 1; n <= 2; ++n) {
    grp.Number = n;
    grp.Description = "Group " + std::to_string(n);
    ASSERT_TRUE(groups.Add());
  }
  // Clubs reads record 1 through its own key while Groups still holds the record it added last.
  // Positions are sixteen zero-padded digits.
  ASSERT_TRUE(clubs.Set(clubs.Key("CLU:KeyNumber")));
  ASSERT_TRUE(clubs.Next());
  EXPECT_EQ(clubs.BufferAs<ClubRecord>().Number, 1);
  EXPECT_EQ(grp.Number, 2);
  EXPECT_EQ(groups.Position(), "0000000000000002");
  EXPECT_EQ(clubs.Position(), "0000000000000001");
}

// The memo holds 1000 bytes. After 999 bytes of 'a' one byte is left, too few for the two-byte
// UTF-8 "é". The stored memo therefore ends in a space rather than in half a character, and the
// rest of the text is dropped.
TEST_F(DeclarationsTest, MemoCutWithoutSplittingACharacterAndBlobSizes) {
  rt::FileInstance& topics = rt::ThreadFile(Topics());
  ASSERT_TRUE(topics.Open());
  auto& record = topics.BufferAs<TopicRecord>();
  record.Number = 1;
  topics.Memo().Assign(rt::Cell::OfText(std::string(999, 'a') + "é and more"));
  ASSERT_TRUE(topics.Add());
  // Clear pads the memo to 1000 spaces, so the text seen after Get must come from the file.
  topics.Clear();
  EXPECT_EQ(topics.Memo().Text(), std::string(1000, ' '));
  record.Number = 1;
  ASSERT_TRUE(topics.Get(topics.Key("TOP:KeyNumber")));
  EXPECT_EQ(topics.Memo().Text(), std::string(999, 'a') + " ");

  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  auto& per = people.BufferAs<PersonRecord>();
  // Sizes are empty, one byte, and just over 3 MiB (3145735 bytes). Number is size + 1 (1, 2,
  // 3145736) to keep numbers distinct and never 0.
  const std::size_t sizes[] = {0, 1, 3 * 1024 * 1024 + 7};
  for (const std::size_t size : sizes) {
    per.Number = static_cast<int32_t>(size + 1);
    // The blob is all NUL bytes with a 'z' at the end. Reading back the full size and that last
    // byte shows that NULs neither cut the blob nor lose its tail.
    people.Blob().assign(size, '\0');
    if (size > 0) people.Blob()[size - 1] = 'z';
    ASSERT_TRUE(people.Add());
    const std::string position = people.Position();
    people.Clear();
    ASSERT_TRUE(people.Reget(position));
    EXPECT_EQ(people.Blob().size(), size);
    if (size > 0) {
      EXPECT_EQ(people.Blob().back(), 'z');
    }
  }
}

// SaveState takes the buffer, the blob and the place in the key order.
TEST_F(DeclarationsTest, SaveAndRestoreState) {
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  auto& per = people.BufferAs<PersonRecord>();
  for (int n = 1; n <= 3; ++n) {
    per.Number = n;
    people.Blob() = "photo" + std::to_string(n);
    ASSERT_TRUE(people.Add());
  }
  ASSERT_TRUE(people.Set(people.Key("PER:KeyNumber")));
  ASSERT_TRUE(people.Next());
  const rt::FileState saved = people.SaveState();
  // Moving to record 2 and clearing change everything that was saved. After RestoreState, Next
  // continues at 2, so the read position along PER:KeyNumber came back too.
  ASSERT_TRUE(people.Next());
  people.Clear();
  people.RestoreState(saved);
  EXPECT_EQ(per.Number, 1);
  EXPECT_EQ(people.Blob(), "photo1");
  EXPECT_EQ(people.Position(), "0000000000000001");
  ASSERT_TRUE(people.Next());
  EXPECT_EQ(per.Number, 2);
}

// ReserveNumber hands out one more than the highest stored value: after 41 is stored, it returns
// 42. A reserved number is held for its thread, so another thread skips it.
TEST_F(DeclarationsTest, ReservedNumbersAreDistinctAndReleased) {
  rt::FileInstance& topics = rt::ThreadFile(Topics());
  ASSERT_TRUE(topics.Open());
  rt::KeyInstance& number = topics.Key("TOP:KeyNumber");
  auto& record = topics.BufferAs<TopicRecord>();
  record.Number = 41;
  ASSERT_TRUE(topics.Add());
  const int32_t first = rt::ReserveNumber(topics, number);
  EXPECT_EQ(first, 42);
  int32_t other = 0;
  std::thread([&] {
    rt::FileInstance& mine = rt::ThreadFile(Topics());
    ASSERT_TRUE(mine.Open());
    other = rt::ReserveNumber(mine, mine.Key("TOP:KeyNumber"));
  }).join();
  // 43, because this thread still holds 42.
  EXPECT_EQ(other, 43);
  EXPECT_EQ(rt::ReserveNumber(topics, number), 43);  // the ended thread's number is back
  // Releases 43, which this thread reserved above. Storing 42 then makes 42 the highest value, so
  // the next reservation is 43 again.
  rt::ReleaseNumber(topics, number, 43);
  record.Number = first;
  ASSERT_TRUE(topics.Add());
  EXPECT_EQ(rt::ReserveNumber(topics, number), 43);
  // Only a number key can hand out numbers. On the description key the call returns 0 with
  // FunctionNotSupported.
  EXPECT_EQ(rt::ReserveNumber(topics, topics.Key("TOP:KeyDescription")), 0);
  EXPECT_EQ(rt::ErrorCode(), rt::FunctionNotSupported);
  // With INT32_MAX stored there is no next number. ReserveNumber returns 0 and reports a duplicate
  // on the key.
  record.Number = std::numeric_limits<int32_t>::max();
  ASSERT_TRUE(topics.Add());
  EXPECT_EQ(rt::ReserveNumber(topics, number), 0);
  EXPECT_EQ(rt::ErrorText(), "Creates duplicate key: TOP:KeyNumber");
}

// Every statement on a key uses the key's index and never sorts.
TEST_F(DeclarationsTest, QueryPlansUseTheKeysIndexWithoutSorting) {
  // The helper opens each file and skips dynamic keys. Clubs is not in the list.
  for (const FileDeclaration* file : {&Groups(), &Topics(), &Interests(), &People()})
    ExpectKeyStatementsUseTheirIndex(*file);
}

}  // namespace
}  // namespace rt::test
