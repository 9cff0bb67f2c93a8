// Transactions over several files on one thread: commit and rollback, a refused write
// inside, savepoints, misuse, commits that cannot complete, SQLite rolling back by
// itself, and the refusals of a full disk and a read-only directory (injected through
// the test VFS, so they hold for root too).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <barrier>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/collation.h"
#include "runtime/files/connection.h"
#include "runtime/files/file.h"
#include "runtime/files/transaction.h"
#include "runtime/text/text.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/runtime/files/test_files.h"
#include "tests/runtime/files/test_vfs.h"
#include "tests/runtime/files/three_files.h"

namespace rt::test {
namespace {

using std::chrono::seconds;

// The three files' contents, read on another thread: what others see.
std::string AllContents() {
  // Starts empty and is filled by the reading thread; join() ensures it is complete before it is
  // returned.
  std::string text;
  // A fresh thread gets its own ThreadFile instances and connection. What it reads is therefore
  // only what is committed, never the calling thread's open transaction.
  std::thread([&] {
    for (const rt::FileDeclaration* file : ThreeFiles())
      text += Contents(*file) + "--\n";
    // The reading thread closes its files before it ends, so it holds nothing while the caller
    // goes on writing.
    rt::CloseThreadFiles();
  }).join();
  return text;
}

// Each test starts in its own directory, with the test VFS installed and the three-file fixture
// already committed.
class TransactionTest : public TempDirTest {
 protected:
  void SetUp() override {
    // Install runs before anything is opened, so the fixture's files are already opened through
    // the counting VFS; later calls do nothing, so every test may make this call.
    test_vfs::Install();
    TempDirTest::SetUp();
    // Builds 40 records in each file, storing n in both fields 1 and 2, one transaction per file.
    ASSERT_TRUE(BuildThreeFiles()) << rt::ErrorText();
    // Read on another thread, so before_ is the committed state that the tests compare with after
    // a rollback or a failed commit.
    before_ = AllContents();  // the three files stay open
  }

  void TearDown() override {
    // Runs before the directory's own teardown, so no injected write failure, refusal or
    // unreadable file outlives the test.
    test_vfs::Reset();
    TempDirTest::TearDown();
  }

  // With expectedError 0, Add must succeed and ErrorCode must be 0, so a success also proves the
  // error was cleared. Groups must already be open on this thread.
  static void AddGroup(int number, const char* description, int expectedError = 0) {
    rt::FileInstance& groups = rt::ThreadFile(Groups());
    groups.BufferAs<GroupRecord>().Number = number;
    groups.BufferAs<GroupRecord>().Description = description;
    EXPECT_EQ(groups.Add(), expectedError == 0) << number;
    EXPECT_EQ(rt::ErrorCode(), expectedError) << rt::ErrorText();
  }

  // Follows GRP:KeyNumber, so the numbers come in key order, each followed by a space: groups 1
  // and 2 give "1 2 ".
  static std::string GroupNumbers() {
    rt::FileInstance& groups = rt::ThreadFile(Groups());
    std::string numbers;
    groups.Set(groups.Key("GRP:KeyNumber"));
    while (groups.Next())
      numbers += std::to_string(groups.BufferAs<GroupRecord>().Number) + " ";
    return numbers;
  }

  std::string before_;
};

TEST_F(TransactionTest, CommitKeepsAndRollbackUndoesChangesToThreeFiles) {
  ASSERT_TRUE(BeginThreeFiles()) << rt::ErrorText();
  EXPECT_TRUE(rt::InTransaction());
  ASSERT_TRUE(ChangeThreeFiles()) << rt::ErrorText();
  // The changes were made on this thread inside the transaction; the reading thread's connection
  // cannot see them.
  EXPECT_EQ(AllContents(), before_) << "others see nothing before the commit";
  ASSERT_TRUE(rt::Rollback());
  EXPECT_FALSE(rt::InTransaction());
  EXPECT_EQ(AllContents(), before_);

  ASSERT_TRUE(BeginThreeFiles());
  ASSERT_TRUE(ChangeThreeFiles());
  ASSERT_TRUE(rt::Commit()) << rt::ErrorText();
  EXPECT_EQ(rt::ErrorCode(), 0);
  const std::string after = AllContents();
  EXPECT_NE(after, before_);
  // Record 3 was built with 3 in both fields, and ChangeThreeFiles set field 2 to 999, so its line
  // reads "0000000000000003 3 999".
  EXPECT_NE(after.find("0000000000000003 3 999"), std::string::npos) << after;
  // Record 5 was deleted, so no line may start with its position.
  EXPECT_EQ(after.find("0000000000000005 "), std::string::npos) << after;
}

TEST_F(TransactionTest, MultiFileCommitGoesThroughTheSuperJournalBesideTheAnchor) {
  ASSERT_TRUE(rt::ThreadConnection()->HasAnchor());
  const std::string anchor = (std::filesystem::current_path() / rt::kAnchorName).string();
  // Empties the VFS's list of super-journals, so only this commit's are counted.
  test_vfs::Reset();
  ASSERT_TRUE(BeginThreeFiles());
  ASSERT_TRUE(ChangeThreeFiles());
  ASSERT_TRUE(rt::Commit());
  const std::vector<std::string> journals = test_vfs::SuperJournals();
  ASSERT_EQ(journals.size(), 1u);
  // Compares the first anchor.size() + 3 characters: the anchor's full path followed by "-mj".
  EXPECT_EQ(journals[0].substr(0, anchor.size() + 3), anchor + "-mj") << journals[0];
  // The commit removes its super-journal once every file's journal is done.
  EXPECT_FALSE(std::filesystem::exists(journals[0]));
  test_vfs::Reset();
  ASSERT_TRUE(rt::BeginTransaction(seconds(2), {&rt::ThreadFile(People())}));
  ASSERT_TRUE(rt::ThreadFile(People()).Reget("0000000000000010"));
  ASSERT_TRUE(rt::ThreadFile(People()).Delete());
  ASSERT_TRUE(rt::Commit());
  EXPECT_TRUE(test_vfs::SuperJournals().empty()) << "one file needs none";

  // SQLite makes a commit across attached files atomic only with rollback journals, so each file
  // must be in delete mode and synchronous FULL (2). Each file is queried through its schema name
  // on the thread's connection.
  sqlite3* db = rt::ThreadConnection()->Handle();
  for (const rt::FileDeclaration* file : ThreeFiles()) {
    const std::string schema = rt::ThreadFile(*file).Attached()->SchemaName();
    for (const auto& [pragma, expected] :
         {std::pair{"journal_mode", "delete"}, {"synchronous", "2"}}) {
      sqlite3_stmt* statement = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, ("PRAGMA " + schema + "." + pragma).c_str(), -1, &statement,
                                   nullptr),
                SQLITE_OK);
      ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
      EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), expected)
          << pragma;
      sqlite3_finalize(statement);
    }
  }
}

// A super-journal that no journal names goes when a connection opens the anchor while no
// transaction holds it; one a journal still names stays for that journal's rollback, and
// files that only look alike are never touched.
TEST_F(TransactionTest, StaleSuperJournalsGoWhenTheAnchorIsOpenedOutsideTransactions) {
  // The first three names follow the anchor's super-journal pattern; the lookalikes break it by
  // case, by a suffix, by a different tail or by another prefix.
  const std::string anchor = std::string(rt::kAnchorName);
  const std::string named = anchor + "-mj0A1B2C93D";
  const std::string stale = anchor + "-mj4E5F6A97B";
  const std::string empty = anchor + "-mj00000090F";
  const std::vector<std::string> lookalikes = {anchor + "-mj0a1b2c93d", anchor + "-mj0A1B2C93D.x",
                                               anchor + "-mjournal", "other-mj0A1B2C93D"};
  // journal is a real file; gone names a journal that never exists.
  const std::string journal = (dir_ / "SOME.WXM-journal").string();
  const std::string gone = (dir_ / "GONE.WXM-journal").string();
  const auto exists = [&](const std::string& name) { return std::filesystem::exists(dir_ / name); };
  const auto openAnchor = [] {
    rt::FileFailure failure;
    EXPECT_NE(rt::Connection::Open(failure), nullptr) << failure.detail;
  };

  std::barrier<> begun(2);
  std::barrier<> opened(2);
  // The holder keeps a transaction on People open while the anchor is first opened. From outside
  // it could be a commit under way, so no super-journal may be removed then.
  std::thread holder([&] {
    EXPECT_TRUE(rt::ThreadFile(People()).Open());
    EXPECT_TRUE(rt::BeginTransaction(seconds(2), {&rt::ThreadFile(People())}));
    begun.arrive_and_wait();
    opened.arrive_and_wait();
    EXPECT_TRUE(rt::Rollback());
    rt::CloseThreadFiles();
  });
  begun.arrive_and_wait();
  // The journal's text holds named's full path, which is what ties it to that super-journal. stale
  // lists the same journal, but the journal does not name it back.
  WriteBytes(journal, "pages, then " + (dir_ / named).string() + " and its checksum");
  // A super-journal's contents are journal paths, each ending in a NUL.
  WriteBytes(dir_ / named, gone + '\0' + journal + '\0');
  WriteBytes(dir_ / stale, journal + '\0' + gone + '\0');
  WriteBytes(dir_ / empty, "");
  for (const std::string& name : lookalikes)
    WriteBytes(dir_ / name, "");
  openAnchor();
  EXPECT_TRUE(exists(stale) && exists(empty)) << "a transaction may be committing";
  // Lets the holder roll back and close; after the join no transaction holds the anchor.
  opened.arrive_and_wait();
  holder.join();

  // Opened again outside any transaction: stale and empty go, and named stays because its journal
  // still names it.
  openAnchor();
  EXPECT_TRUE(exists(named));
  EXPECT_FALSE(exists(stale));
  EXPECT_FALSE(exists(empty));
  EXPECT_TRUE(std::filesystem::exists(journal));
  for (const std::string& name : lookalikes)
    EXPECT_TRUE(exists(name)) << name;
}

TEST_F(TransactionTest, DuplicateInsideIsUndoneAloneAndTheTransactionStaysOpen) {
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(groups.Open());
  ASSERT_TRUE(rt::BeginTransaction(seconds(2), {&groups, &people}));
  AddGroup(1, "History");
  // "HISTORY " differs from "History" only by case and a trailing space, which GRP:KeyDescription
  // treats as equal.
  AddGroup(2, "HISTORY ", rt::DuplicateKey);
  EXPECT_EQ(rt::ErrorText(), "Creates duplicate key: GRP:KeyDescription");
  // Only the refused Add is undone; group 1 stays and the transaction goes on.
  EXPECT_TRUE(rt::InTransaction());
  AddGroup(2, "Physics");
  // The buffer still holds group 2; renaming it to "history" collides with group 1, so Put is
  // refused and the stored record keeps "Physics".
  groups.BufferAs<GroupRecord>().Description = "history";
  EXPECT_FALSE(groups.Put());
  EXPECT_EQ(rt::ErrorCode(), rt::DuplicateKey);
  people.BufferAs<PersonRecord>().Number = 7;  // an existing person
  EXPECT_FALSE(people.Add());
  EXPECT_EQ(rt::ErrorCode(), rt::DuplicateKey);
  ASSERT_TRUE(rt::Commit()) << rt::ErrorText();
  EXPECT_EQ(GroupNumbers(), "1 2 ");
  // Reading back the current position shows that the refused Put left the stored record unchanged.
  ASSERT_TRUE(groups.Reget(groups.Position()));
  EXPECT_EQ(rt::Clip(groups.BufferAs<GroupRecord>().Description.View()), "Physics");
  // The refused People add left the three files as the fixture made them.
  EXPECT_EQ(AllContents(), before_);
}

TEST_F(TransactionTest, SavepointsUndoOrKeepNestedWork) {
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  ASSERT_TRUE(groups.Open());
  ASSERT_TRUE(rt::BeginTransaction(seconds(2), {&groups}));
  AddGroup(1, "One");
  ASSERT_TRUE(rt::Savepoint());
  AddGroup(2, "Two");
  ASSERT_TRUE(rt::Savepoint());
  AddGroup(3, "Three");
  EXPECT_EQ(GroupNumbers(), "1 2 3 ");
  // RollbackTo undoes back to the innermost savepoint and also ends it; the next Release then ends
  // the first savepoint.
  ASSERT_TRUE(rt::RollbackTo());
  EXPECT_EQ(GroupNumbers(), "1 2 ");
  ASSERT_TRUE(rt::Release());
  ASSERT_TRUE(rt::Savepoint());
  AddGroup(4, "Four");
  ASSERT_TRUE(rt::Savepoint());
  AddGroup(5, "Five");
  ASSERT_TRUE(rt::Release());
  ASSERT_TRUE(rt::RollbackTo());  // the outer one: 4 and 5 go
  // By now the savepoints opened after the first Release are both gone: one released, one rolled
  // back. Nothing is left to release, which shows that RollbackTo ends the savepoint it returns
  // to.
  EXPECT_FALSE(rt::Release());
  EXPECT_EQ(rt::ErrorCode(), rt::TransactionError);
  EXPECT_TRUE(rt::InTransaction());
  ASSERT_TRUE(rt::Commit());
  EXPECT_EQ(GroupNumbers(), "1 2 ");
}

// One wrong call, the error code it must set, and a label for the trace.
struct MisuseCase {
  const char* what;
  std::function<bool()> call;
  int code;
};

TEST_F(TransactionTest, MisuseIs109AndChangesNothing) {
  rt::FileInstance& people = rt::ThreadFile(People());
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  const auto begin = [&] { return rt::BeginTransaction(seconds(2), {&people}); };
  // Groups is never opened here, so the last case fails on the file and not on the transaction.
  const MisuseCase outside[] = {
      {"commit without one", rt::Commit, rt::TransactionError},
      {"rollback without one", rt::Rollback, rt::TransactionError},
      {"savepoint without one", rt::Savepoint, rt::TransactionError},
      {"release without one", rt::Release, rt::TransactionError},
      {"begin with a file not open", [&] { return rt::BeginTransaction(seconds(2), {&groups}); },
       rt::FileNotOpen},
  };
  for (const MisuseCase& c : outside) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(rt::ErrorCode(), c.code) << rt::ErrorText();
    EXPECT_FALSE(rt::InTransaction());
  }
  // The last outside case set the error file to the groups file's name as stored, in lower case.
  EXPECT_EQ(rt::ErrorFile(), "groups.wxm");
  ASSERT_TRUE(begin());
  const MisuseCase inside[] = {
      {"begin inside one", begin, rt::TransactionError},
      {"opening a file inside one", [&] { return groups.Open(); }, rt::TransactionError},
      {"rolling back to no savepoint", rt::RollbackTo, rt::TransactionError},
      {"releasing no savepoint", rt::Release, rt::TransactionError},
  };
  for (const MisuseCase& c : inside) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(rt::ErrorCode(), c.code) << rt::ErrorText();
    EXPECT_TRUE(rt::InTransaction());
  }
  // The Open refused inside the transaction left groups closed.
  EXPECT_FALSE(groups.IsOpen());
  // The text comes from the last inside case, the Release with no savepoint.
  EXPECT_EQ(rt::ErrorText(), "Transaction error: no savepoint is open");
  ASSERT_TRUE(rt::Commit());
  EXPECT_TRUE(groups.Open()) << rt::ErrorText();
}

TEST_F(TransactionTest, FileClosedInsideStaysInTheTransactionUntilItEnds) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    ASSERT_TRUE(BeginThreeFiles());
    ASSERT_TRUE(ChangeThreeFiles());
    for (const rt::FileDeclaration* file : ThreeFiles())
      rt::ThreadFile(*file).Close();
    ASSERT_TRUE(commit ? rt::Commit() : rt::Rollback()) << rt::ErrorText();
    EXPECT_EQ(rt::ThreadConnection(), nullptr) << "detached at the end, then closed";
    // A commit leaves the files changed and a rollback leaves them as before_.
    EXPECT_EQ(AllContents() == before_, !commit);
    // The loop closed all three files, so the next round must reopen them.
    ASSERT_TRUE(OpenThreeFiles()) << rt::ErrorText();
  }
}

TEST_F(TransactionTest, CommitThatCannotWriteRollsEverythingBackWith111) {
  ASSERT_TRUE(BeginThreeFiles());
  ASSERT_TRUE(ChangeThreeFiles());
  // Every write from the first on fails, so the commit cannot write any page.
  test_vfs::FailWritesFrom(1, SQLITE_IOERR_WRITE);
  EXPECT_FALSE(rt::Commit());
  EXPECT_EQ(rt::ErrorCode(), rt::FileSystemError) << rt::ErrorText();
  test_vfs::Reset();
  EXPECT_FALSE(rt::InTransaction());
  EXPECT_EQ(AllContents(), before_);
  // The failed commit already ended the transaction, so a Rollback now is misuse.
  EXPECT_FALSE(rt::Rollback());
  EXPECT_EQ(rt::ErrorCode(), rt::TransactionError);
  // Once writes work again, a new transaction over the same files commits.
  ASSERT_TRUE(BeginThreeFiles());
  ASSERT_TRUE(AddToThreeFiles(500, 501));
  EXPECT_TRUE(rt::Commit()) << rt::ErrorText();
}

TEST_F(TransactionTest, CommitBlockedByAReaderRollsEverythingBackWith43) {
  ASSERT_TRUE(BeginThreeFiles());
  ASSERT_TRUE(ChangeThreeFiles());
  sqlite3* reader = nullptr;
  // An open read transaction on Interests.wxm keeps a shared lock, so the commit cannot get the
  // lock it needs to write that file.
  ASSERT_EQ(sqlite3_open("Interests.wxm", &reader), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM rz_layout", nullptr, nullptr, nullptr),
      SQLITE_OK);
  EXPECT_FALSE(rt::Commit());
  EXPECT_EQ(rt::ErrorCode(), rt::RecordHeld) << rt::ErrorText();
  EXPECT_FALSE(rt::InTransaction());
  // Ends the reader before the files are read again.
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  EXPECT_EQ(AllContents(), before_);
}

struct AbandonCase {
  const char* what;
  int code;
  // When true, the case ends with Commit, which must fail.
  bool commitAfter;  // end with Commit (which then fails) instead of Rollback
};

TEST_F(TransactionTest, AfterSqliteRollsBackByItselfWritesGive111UntilRollback) {
  const AbandonCase cases[] = {
      {"full disk, then rollback", SQLITE_FULL, false},
      {"I/O error, then rollback", SQLITE_IOERR_WRITE, false},
      {"I/O error, then commit", SQLITE_IOERR_WRITE, true},
  };
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(rt::ThreadFile(Groups()).Open());
  for (const AbandonCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(BeginThreeFiles());
    ASSERT_TRUE(AddToThreeFiles(200, 201));
    test_vfs::FailWritesFrom(1, c.code);
    AddGroup(1, "First", rt::FileSystemError);  // its journal is new: written at once
    // Writes work again, but SQLite has already rolled the transaction back by itself. The runtime
    // must keep refusing writes until the transaction is ended.
    test_vfs::Reset();
    people.Clear();
    people.BufferAs<PersonRecord>().Number = 203;
    EXPECT_FALSE(people.Add()) << "would commit by itself";
    EXPECT_EQ(rt::ErrorCode(), rt::FileSystemError);
    EXPECT_FALSE(rt::Savepoint());
    EXPECT_EQ(rt::ErrorCode(), rt::FileSystemError);
    // The transaction stays open to the runtime until Rollback or Commit ends it, though SQLite's
    // own is gone.
    EXPECT_TRUE(rt::InTransaction());
    if (c.commitAfter) {
      EXPECT_FALSE(rt::Commit());
      EXPECT_EQ(rt::ErrorCode(), rt::FileSystemError);
    } else {
      EXPECT_TRUE(rt::Rollback());
    }
    EXPECT_FALSE(rt::InTransaction());
    // Record 200, added before the failure, is gone from all three files.
    EXPECT_EQ(AllContents(), before_);
  }
  people.Clear();
  people.BufferAs<PersonRecord>().Number = 204;
  // After every case, a plain write outside a transaction succeeds.
  EXPECT_TRUE(people.Add()) << rt::ErrorText();
}

TEST_F(TransactionTest, FullDiskIs111WithNothingWrittenAndWritableAgain) {
  rt::FileInstance& people = rt::ThreadFile(People());
  const int codes[] = {SQLITE_FULL, SQLITE_IOERR_WRITE};
  for (const int code : codes) {
    SCOPED_TRACE(code);
    people.Clear();
    people.BufferAs<PersonRecord>().Number = 300;
    // A 100000-byte blob makes the record span many pages, yet the first write already fails.
    people.Blob().assign(100000, 'p');
    test_vfs::FailWritesFrom(1, code);
    EXPECT_FALSE(people.Add());
    EXPECT_EQ(rt::ErrorCode(), rt::FileSystemError);
    // 19 is the length of "File system error: ".
    EXPECT_EQ(rt::ErrorText().substr(0, 19), "File system error: ") << rt::ErrorText();
    test_vfs::Reset();
    EXPECT_EQ(AllContents(), before_);
  }
  // The buffer still holds person 300 and its blob, so this Add succeeds and the file grows from
  // 40 records to 41.
  EXPECT_TRUE(people.Add()) << rt::ErrorText();
  EXPECT_EQ(people.Records(), 41);
}

// A read-only directory: existing files read, creating and writing refused with 103.
void ExpectReadOnlyDirectory(const std::string& before) {
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open()) << rt::ErrorText();
  // The callers removed the anchor, and it cannot be created again here.
  EXPECT_FALSE(rt::ThreadConnection()->HasAnchor());
  EXPECT_EQ(people.Records(), 40);
  ASSERT_TRUE(people.Set());
  EXPECT_TRUE(people.Next());
  people.BufferAs<PersonRecord>().Number = 400;
  EXPECT_FALSE(people.Add());
  EXPECT_EQ(rt::ErrorCode(), rt::AccessDenied) << rt::ErrorText();
  // The groups file does not exist, so opening it would create it, which is refused.
  EXPECT_FALSE(rt::ThreadFile(Groups()).Open());
  EXPECT_EQ(rt::ErrorCode(), rt::AccessDenied) << rt::ErrorText();
  EXPECT_EQ(rt::ErrorFile(), "groups.wxm");
  EXPECT_FALSE(std::filesystem::exists("groups.wxm"));
  rt::CloseThreadFiles();
  EXPECT_EQ(AllContents(), before);
}

TEST_F(TransactionTest, ReadOnlyDirectoryThroughTheVfsReadsButRefusesWith103) {
  rt::CloseThreadFiles();
  // Without its anchor, the next connection must try to create one in the directory.
  std::filesystem::remove(rt::kAnchorName);
  // The refusal comes from the VFS and not from permissions, so it holds for root too.
  test_vfs::RefuseCreatingIn(std::filesystem::current_path().string());
  ExpectReadOnlyDirectory(before_);
}

TEST_F(TransactionTest, ReadOnlyDirectoryForReal) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, where permissions stop nothing";
  rt::CloseThreadFiles();
  std::filesystem::remove(rt::kAnchorName);
  // Mode 0555 takes write permission off the directory.
  ASSERT_EQ(chmod(".", 0555), 0);
  ExpectReadOnlyDirectory(before_);
  // Restores write permission on the directory.
  chmod(".", 0755);
}

// A NOCASE index built in another order (a folding of another version) is rebuilt when
// the file's stored folding version differs from the running one.
TEST_F(TransactionTest, OtherFoldingVersionRebuildsNoCaseIndexes) {
  rt::CloseThreadFiles();
  // Negates the runtime's NOCASE comparison, so an index built with it stores keys in reverse
  // order.
  const auto reversed = [](void*, int an, const void* a, int bn, const void* b) {
    return -rt::NoCaseKeyCompare({static_cast<const char*>(a), static_cast<std::size_t>(an)},
                                 {static_cast<const char*>(b), static_cast<std::size_t>(bn)});
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open("PEOPLE.WXM", &db), SQLITE_OK);
  ASSERT_EQ(rt::RegisterCollations(db), SQLITE_OK);
  // Replaces the NOCASE collation on this connection only, after the real ones are registered.
  ASSERT_EQ(sqlite3_create_collation(db, rt::kNoCaseCollation, SQLITE_UTF8, nullptr, +reversed),
            SQLITE_OK);
  // REINDEX and the inserts build the NOCASE index in reversed order. The 'older' folding tells
  // the runtime that the stored index came from another folding.
  ASSERT_EQ(sqlite3_exec(db,
                         "DELETE FROM rz_records; REINDEX; UPDATE rz_layout SET folding = 'older';"
                         "INSERT INTO rz_records(version, NUMBER, LASTNAME) "
                         "VALUES(1, 1, 'beta'), (1, 2, 'Alpha'), (1, 3, 'GAMMA')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);

  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open()) << rt::ErrorText();
  for (const bool backward : {false, true}) {
    ASSERT_TRUE(people.Set(people.Key("PER:KeyLastName")));
    std::string order;
    while (backward ? people.Previous() : people.Next())
      order += std::to_string(people.BufferAs<PersonRecord>().Number);
    // Case-folded order is Alpha (2), beta (1), GAMMA (3): "213" forward and "312" backward. This
    // only holds if the open rebuilt the index with the real collation.
    EXPECT_EQ(order, backward ? "312" : "213");
  }
  people.Close();

  ASSERT_EQ(sqlite3_open("PEOPLE.WXM", &db), SQLITE_OK);
  ASSERT_EQ(rt::RegisterCollations(db), SQLITE_OK);
  // With the real collations, integrity_check passes only if the indexes match them, and the
  // stored folding must now be the running version.
  for (const auto& [sql, expected] :
       {std::pair{"PRAGMA integrity_check", std::string("ok")},
        std::pair{"SELECT folding FROM rz_layout", rt::FoldingVersion()}}) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), expected) << sql;
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
}

}  // namespace
}  // namespace rt::test
