// Threads sharing data files: creation of a missing file, the one-key race, readers while
// writers write, and read-ahead batches dropped when a write touches their file.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/text/date_time.h"
#include "tests/runtime/files/test_files.h"
#include "tests/runtime/files/writer_threads.h"

namespace rt::test {
namespace {

// Supplies WriterThreadsTest with the people file's record type, file declaration, number key
// label and path.
struct NumberedPeople {
  using Record = PersonRecord;
  static const FileDeclaration& Declaration() { return People(); }
  static constexpr const char* kNumberKey = "PER:KeyNumber";
  static constexpr const char* kPath = "PEOPLE.WXM";
};

class ConcurrencyTest : public WriterThreadsTest<NumberedPeople> {};

// Eight threads pass the barrier together and each opens the missing Interests file. Every open
// must succeed and each thread adds one record with its own PersonNumber, so the key finds exactly
// eight records afterwards.
TEST_F(ConcurrencyTest, EightThreadsOpeningAMissingFileMakeOneFile) {
  std::vector<std::thread> threads;
  std::atomic<int> opened = 0;
  std::barrier start(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      rt::FileInstance& interests = rt::ThreadFile(Interests());
      if (!interests.Open()) return;
      ++opened;
      auto& record = interests.BufferAs<InterestRecord>();
      record.PersonNumber = t + 1;
      record.TopicNumber = 1;
      EXPECT_TRUE(interests.Add()) << rt::ErrorText();
      // Closes this thread's file instances before the thread ends.
      rt::CloseThreadFiles();
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(opened, 8);
  rt::FileInstance& interests = rt::ThreadFile(Interests());
  ASSERT_TRUE(interests.Open());
  EXPECT_EQ(interests.Records(interests.Key("INT:TopPer")), 8);
}

// Each round both threads add the same Number after meeting at the barrier. Exactly one add may
// succeed and the other must fail with DuplicateKey, giving 50 of each and 50 records.
TEST_F(ConcurrencyTest, TwoThreadsAddingOneKeyGiveOneRecordAndOne107) {
  constexpr int kRounds = 50;
  std::barrier round(2);
  std::atomic<int> successes = 0;
  std::atomic<int> duplicates = 0;
  auto worker = [&] {
    rt::FileInstance& groups = rt::ThreadFile(Groups());
    ASSERT_TRUE(groups.Open());
    auto& record = groups.BufferAs<GroupRecord>();
    for (int n = 1; n <= kRounds; ++n) {
      record.Number = n;
      record.Description = "Group " + std::to_string(n);
      round.arrive_and_wait();
      if (groups.Add()) {
        ++successes;
      } else if (rt::ErrorCode() == rt::DuplicateKey) {
        ++duplicates;
      } else {
        ADD_FAILURE() << rt::ErrorText();
      }
    }
    rt::CloseThreadFiles();
  };
  std::thread a(worker);
  std::thread b(worker);
  a.join();
  b.join();
  EXPECT_EQ(successes, kRounds);
  EXPECT_EQ(duplicates, kRounds);
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  ASSERT_TRUE(groups.Open());
  EXPECT_EQ(groups.Records(), kRounds);
}

// Even numbers 2 to 600 exist before the writer starts adding odd ones. The reader's walk must
// stay strictly ascending and see all 300 evens, whatever odd records it also meets.
TEST_F(ConcurrencyTest, ReaderWalksKeyWhileWriterAdds) {
  constexpr int kExisting = 300;
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  for (int n = 1; n <= kExisting; ++n)
    AddNumber(2 * n);
  std::atomic<bool> done = false;
  std::thread writer([&] {
    rt::FileInstance& mine = rt::ThreadFile(People());
    ASSERT_TRUE(mine.Open());
    for (int n = 0; n < kExisting && !done; ++n)
      AddNumber(2 * n + 1);
    rt::CloseThreadFiles();
  });
  auto& record = people.BufferAs<PersonRecord>();
  ASSERT_TRUE(people.Set(people.Key("PER:KeyNumber")));
  std::vector<int> even;
  int previous = 0;
  while (people.Next()) {
    EXPECT_GT(record.Number, previous);
    previous = record.Number;
    if (record.Number % 2 == 0) even.push_back(record.Number);
  }
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotAvailable);
  // done also stops the writer early if the reader finishes first.
  done = true;
  writer.join();
  ASSERT_EQ(even.size(), static_cast<std::size_t>(kExisting));
}

// The first Next reads 10 alone and the second reads 20 with 30 ahead of it. A write on another
// thread must drop that read-ahead: 35 appears, a changed 40 or 30 leaves the walk, and 15,
// already behind the walk, is not seen.
TEST_F(ConcurrencyTest, ReadAheadBatchIsDroppedWhenAnotherThreadWrites) {
  const InvalidationCase cases[] = {
      {"insert ahead", [] { AddNumber(35); }, {30, 35, 40, 50}},
      {"delete ahead", [] { ChangeNumber(40, 0); }, {30, 50}},
      {"change ahead to behind", [] { ChangeNumber(30, 5); }, {40, 50}},
      {"insert behind", [] { AddNumber(15); }, {30, 40, 50}},
  };
  for (const InvalidationCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty file holding 10 to 50.
    std::filesystem::remove("PEOPLE.WXM");
    rt::FileInstance& people = rt::ThreadFile(People());
    ASSERT_TRUE(people.Open());
    for (int n = 10; n <= 50; n += 10)
      AddNumber(n);
    auto& record = people.BufferAs<PersonRecord>();
    ASSERT_TRUE(people.Set(people.Key("PER:KeyNumber")));
    for (int n = 0; n < 2; ++n)
      ASSERT_TRUE(people.Next());  // 10 alone, then 20 and 30
    ASSERT_EQ(record.Number, 20);
    OnOtherThread(c.change);
    std::vector<int> after;
    while (people.Next())
      after.push_back(record.Number);
    EXPECT_EQ(after, c.expectedAfter);
    people.Close();
  }
}

// With the clock held fixed, a commit from another process stays hidden behind the batch already
// read ahead. Moving the clock just past kBatchAgeHundredths makes the next read return 45.
TEST_F(ConcurrencyTest, AnotherProcessesCommitShowsAfterTheBatchAge) {
  long now = 100000;
  rt::SetTimeSource([&now] { return rt::LocalTime{{2024, 1, 2}, now}; });
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  for (int n = 10; n <= 80; n += 10)
    AddNumber(n);
  auto& record = people.BufferAs<PersonRecord>();
  ASSERT_TRUE(people.Set(people.Key("PER:KeyNumber")));
  for (int n = 0; n < 4; ++n)
    ASSERT_TRUE(people.Next());  // batches 1, 2, 4: 40 read
  ASSERT_EQ(record.Number, 40);
  ASSERT_NO_FATAL_FAILURE(Commit45FromAnotherProcess());
  now += rt::kBatchAgeHundredths + 1;
  ASSERT_TRUE(people.Next());
  EXPECT_EQ(record.Number, 45);
}

}  // namespace
}  // namespace rt::test
