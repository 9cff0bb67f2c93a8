// Read batches: the reads of a scope share one read transaction that other connections
// see as a held shared lock; a write, a transaction, an attach, a blocking wait and the
// end of the scope (however it ends) let it go, and a writer elsewhere gets through
// while the scope goes on reading.
#include "runtime/files/read_batch.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "runtime/data/error.h"
#include "runtime/files/connection.h"
#include "runtime/files/file.h"
#include "runtime/files/transaction.h"
#include "runtime/text/text.h"
#include "runtime/threads/blocking_wait.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/runtime/files/test_files.h"

namespace rt::test {
namespace {

constexpr int kGroups = 40;

FileInstance& GroupFile() {
  return ThreadFile(Groups());
}

bool AddGroup(int number) {
  FileInstance& groups = GroupFile();
  groups.Clear();
  groups.BufferAs<GroupRecord>().Number = number;
  groups.BufferAs<GroupRecord>().Description = "Group " + std::to_string(number);
  return groups.Add();
}

// Whether the group is stored, read through this thread's files.
bool HasGroup(int number) {
  FileInstance& groups = GroupFile();
  groups.BufferAs<GroupRecord>().Number = number;
  return groups.Get(groups.Key("GRP:KeyNumber"));
}

// Whether the group is stored, as another thread sees it.
bool OthersSeeGroup(int number) {
  bool seen = false;
  std::thread([&] {
    seen = GroupFile().Open() && HasGroup(number);
    CloseThreadFiles();
  }).join();
  return seen;
}

// Whether another connection could write the file now, without waiting: false while any
// connection holds a shared lock on it.
bool WritableByOthers() {
  sqlite3* other = nullptr;
  EXPECT_EQ(sqlite3_open("groups.wxm", &other), SQLITE_OK);
  const bool writable =
      sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (sqlite3_get_autocommit(other) == 0)
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  return writable;
}

bool SqliteTransactionOpen() {
  return ThreadConnection() != nullptr && sqlite3_get_autocommit(ThreadConnection()->Handle()) == 0;
}

class ReadBatchTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(GroupFile().Open()) << ErrorText();
    ASSERT_TRUE(BeginTransaction(std::chrono::seconds(2), {&GroupFile()})) << ErrorText();
    for (int n = 1; n <= kGroups; ++n)
      ASSERT_TRUE(AddGroup(n)) << ErrorText();
    ASSERT_TRUE(Commit()) << ErrorText();
  }
};

TEST_F(ReadBatchTest, ReadsOfAScopeHoldOneSharedLockUntilItEnds) {
  ASSERT_TRUE(HasGroup(1));
  EXPECT_TRUE(WritableByOthers()) << "outside a scope no read keeps a lock";
  {
    const ReadBatch batch;
    EXPECT_TRUE(WritableByOthers()) << "nothing is held before the first read";
    ASSERT_TRUE(HasGroup(1));
    EXPECT_FALSE(WritableByOthers());
    ASSERT_TRUE(HasGroup(2));
    EXPECT_FALSE(WritableByOthers());
    EXPECT_FALSE(InTransaction()) << "the batch is no transaction of the program";
    {
      const ReadBatch inner;
      ASSERT_TRUE(HasGroup(3));
    }
    EXPECT_FALSE(WritableByOthers()) << "an inner scope leaves the outer one's batch";
    {
      const BlockingWait wait;
      EXPECT_TRUE(WritableByOthers()) << "a thread never sleeps holding the batch";
    }
    ASSERT_TRUE(HasGroup(4));
    EXPECT_FALSE(WritableByOthers());
  }
  EXPECT_TRUE(WritableByOthers());
  EXPECT_FALSE(SqliteTransactionOpen());
}

TEST_F(ReadBatchTest, AScopeLeftByAnExceptionOrAReturnLeavesNothingOpen) {
  const auto throwing = [] {
    const ReadBatch batch;
    if (HasGroup(1)) throw std::runtime_error("failed");
  };
  EXPECT_THROW(throwing(), std::runtime_error);
  EXPECT_FALSE(SqliteTransactionOpen());
  EXPECT_TRUE(WritableByOthers());

  const auto returning = [] {
    const ReadBatch batch;
    for (int n = 1; n <= kGroups; ++n) {
      if (HasGroup(n)) return n;
    }
    return 0;
  };
  EXPECT_EQ(returning(), 1);
  EXPECT_FALSE(SqliteTransactionOpen());
  EXPECT_TRUE(WritableByOthers());
}

TEST_F(ReadBatchTest, AWriteInsideAScopeIsCommittedAtOnceAndStaysAfterAnException) {
  const auto writeThenFail = [] {
    const ReadBatch batch;
    ASSERT_TRUE(HasGroup(1));
    ASSERT_TRUE(AddGroup(100)) << ErrorText();
    EXPECT_TRUE(OthersSeeGroup(100)) << "the write waits for nothing";
    EXPECT_TRUE(HasGroup(100));
    GroupFile().BufferAs<GroupRecord>().Description = "Changed";
    ASSERT_TRUE(GroupFile().Put()) << ErrorText();
    throw std::runtime_error("failed after the writes");
  };
  EXPECT_THROW(writeThenFail(), std::runtime_error);
  EXPECT_FALSE(SqliteTransactionOpen());
  ASSERT_TRUE(OthersSeeGroup(100));
  ASSERT_TRUE(HasGroup(100));
  EXPECT_EQ(Clip(GroupFile().BufferAs<GroupRecord>().Description.View()), "Changed");
}

TEST_F(ReadBatchTest, TransactionsAndFileOpensInsideAScopeWorkAsOutside) {
  const ReadBatch batch;
  ASSERT_TRUE(HasGroup(1));
  ASSERT_TRUE(BeginTransaction(std::chrono::seconds(2), {&GroupFile()})) << ErrorText();
  EXPECT_TRUE(InTransaction());
  ASSERT_TRUE(AddGroup(200)) << ErrorText();
  ASSERT_TRUE(Rollback()) << ErrorText();
  EXPECT_FALSE(HasGroup(200));

  ASSERT_TRUE(BeginTransaction(std::chrono::seconds(2), {&GroupFile()})) << ErrorText();
  ASSERT_TRUE(AddGroup(201)) << ErrorText();
  ASSERT_TRUE(Commit()) << ErrorText();
  EXPECT_FALSE(InTransaction());
  EXPECT_TRUE(HasGroup(201));
  EXPECT_TRUE(OthersSeeGroup(201));

  // Attaching a file cannot happen inside an SQLite transaction.
  ASSERT_TRUE(HasGroup(2));
  FileInstance& topics = ThreadFile(Topics());
  ASSERT_TRUE(topics.Open()) << ErrorText();
  EXPECT_EQ(topics.Records(), 0);
  topics.Close();
  EXPECT_TRUE(HasGroup(3));
}

// Without the bound the writer would wait for the whole scope and give up after its
// timeout (43); with it, it gets through while the scope reads on, and the scope's later
// reads see its record.
TEST_F(ReadBatchTest, AWriterGetsThroughWhileAScopeKeepsReading) {
  std::atomic<bool> done{false};
  int writerError = -1;
  const ReadBatch batch;
  ASSERT_TRUE(HasGroup(1));
  std::thread writer([&] {
    GroupFile().Open();
    AddGroup(300);
    writerError = ErrorCode();
    CloseThreadFiles();
    done = true;
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int n = 0; !done && std::chrono::steady_clock::now() < giveUp; ++n) {
    ASSERT_TRUE(HasGroup(1 + n % kGroups));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer.join();
  EXPECT_EQ(writerError, 0);
  EXPECT_TRUE(HasGroup(300));
}

}  // namespace
}  // namespace rt::test
