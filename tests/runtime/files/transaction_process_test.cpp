// Transactions and records between threads and processes: a lock held elsewhere makes
// Begin wait, then fail with nothing held; opposite orders never deadlock; a thread
// ending inside a transaction leaves nothing; the crash test (another process killed
// before and at every I/O step of a three-file commit) and the super-journals it leaves;
// positions, writes and the change check across processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/connection.h"
#include "runtime/files/file.h"
#include "runtime/files/transaction.h"
#include "runtime/text/text.h"
#include "runtime/threads/thread.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/runtime/files/test_files.h"
#include "tests/runtime/files/three_files.h"

extern char** environ;

namespace rt::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// How the helper process ended.
struct Ending {
  bool killed = false;
  int status = -1;  // exit status when not killed
};

class TransactionProcessTest : public TempDirTest {
 protected:
  // Starts the helper in this test's directory.
  pid_t Spawn(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {RZ_FILES_HELPER, dir_.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, RZ_FILES_HELPER, nullptr, nullptr, argv.data(), environ), 0);
    return pid;
  }

  static Ending Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return {};
    if (WIFSIGNALED(status)) return {WTERMSIG(status) == SIGKILL, -1};
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  Ending Run(const std::vector<std::string>& arguments) const { return Wait(Spawn(arguments)); }

  // Whether the helper stopped itself (SIGSTOP); false when it ended instead.
  static bool Stopped(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
  }

  // Copies the three files aside; RestoreFixture puts the directory back as it was then.
  void KeepFixture() const {
    std::filesystem::create_directory(Fixture());
    for (const char* name : kDataFiles)
      std::filesystem::copy_file(dir_ / name, Fixture() / name);
  }
  void RestoreFixture() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.path() != Fixture()) std::filesystem::remove(entry.path());
    }
    for (const auto& entry : std::filesystem::directory_iterator(Fixture()))
      std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename());
  }

  // The number of I/O steps of the helper's commit, which runs once whole here.
  long CommitSteps() const {
    const Ending counted = Run({"commit", "0"});
    if (counted.killed || counted.status != 0) return 0;
    long steps = 0;
    std::ifstream("steps") >> steps;
    return steps;
  }

  // A transaction over the three files, undone. A journal the crash left before its first
  // sync is cold (SQLite ignores it) and may still name the crash's super-journal; the
  // next writer of its file replaces and removes it.
  static bool WriteAndUndo() {
    const bool done =
        OpenThreeFiles() && BeginThreeFiles() && AddToThreeFiles(1000, 1001) && rt::Rollback();
    rt::CloseThreadFiles();
    return done;
  }

  // What the directory holds besides the three files, the anchor and the fixture: journals
  // and super-journals a commit left.
  std::vector<std::string> Leftovers() const {
    const std::set<std::string> kept = {kDataFiles[0], kDataFiles[1], kDataFiles[2],
                                        rt::kAnchorName, "fixture"};
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (!kept.contains(entry.path().filename().string()))
        names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::vector<std::string> SuperJournals() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(std::string(rt::kAnchorName) + "-mj")) names.insert(name);
    }
    return {names.begin(), names.end()};
  }

  static std::string AllContents() {
    std::string text;
    for (const rt::FileDeclaration* file : ThreeFiles())
      text += Contents(*file) + "--\n";
    rt::CloseThreadFiles();
    return text;
  }

  static void AddGroups(int count) {
    rt::FileInstance& groups = rt::ThreadFile(Groups());
    ASSERT_TRUE(groups.Open());
    ASSERT_TRUE(rt::BeginTransaction(seconds(2), {&groups}));
    for (int n = 1; n <= count; ++n) {
      groups.BufferAs<GroupRecord>().Number = n;
      groups.BufferAs<GroupRecord>().Description = "Group " + std::to_string(n);
      ASSERT_TRUE(groups.Add()) << rt::ErrorText();
    }
    ASSERT_TRUE(rt::Commit());
  }

  // Opens the three files on another thread and holds the write lock of one until
  // released; closes everything at the end.
  class Holder {
   public:
    explicit Holder(const rt::FileDeclaration& held)
        : thread_([this, &held] {
            ASSERT_TRUE(OpenThreeFiles());
            EXPECT_TRUE(rt::BeginTransaction(seconds(2), {&rt::ThreadFile(held)}));
            locked_.arrive_and_wait();
            release_.arrive_and_wait();
            EXPECT_TRUE(rt::Rollback());
            rt::CloseThreadFiles();
          }) {
      locked_.arrive_and_wait();
    }
    ~Holder() {
      release_.arrive_and_wait();
      thread_.join();
    }

   private:
    std::barrier<> locked_{2};
    std::barrier<> release_{2};
    std::thread thread_;
  };

 private:
  static constexpr const char* kDataFiles[] = {"PEOPLE.WXM", "TOPICS.WXM", "Interests.wxm"};
  std::filesystem::path Fixture() const { return dir_ / "fixture"; }
};

TEST_F(TransactionProcessTest, LockHeldByAnotherThreadMakesBeginWaitThenFailWith43) {
  ASSERT_TRUE(BuildThreeFiles());
  const std::string before = AllContents();
  ASSERT_TRUE(OpenThreeFiles());
  {
    Holder holder(Topics());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(BeginThreeFiles());
    EXPECT_GE(std::chrono::steady_clock::now() - start, seconds(2)) << "it waited";
    EXPECT_EQ(rt::ErrorCode(), rt::RecordHeld) << rt::ErrorText();
    EXPECT_EQ(rt::ErrorFile(), "TOPICS");
    EXPECT_FALSE(rt::InTransaction());
    // Nothing held: the other files, locked first, are free for a writer that cannot wait.
    for (const char* path : {"Interests.wxm", "PEOPLE.WXM"}) {
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open(path, &other), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr),
                SQLITE_OK)
          << path;
      sqlite3_close(other);
    }
  }
  ASSERT_TRUE(BeginThreeFiles()) << rt::ErrorText();
  ASSERT_TRUE(rt::Rollback());
  rt::CloseThreadFiles();
  EXPECT_EQ(AllContents(), before);
}

// Locks are taken in path order whatever order the files are named in, so two
// transactions over the same files never wait for each other in a circle: while Begin
// waits for TOPICS.WXM (the last path), it already holds Interests.wxm (the first).
TEST_F(TransactionProcessTest, BeginLocksInPathOrderWhateverTheOrderNamed) {
  ASSERT_TRUE(BuildThreeFiles());
  rt::FileInstance& topics = rt::ThreadFile(Topics());
  std::atomic<bool> begun = false;
  std::atomic<bool> sawFirstLocked = false;
  std::barrier<> locked(2);
  std::barrier<> release(2);
  std::thread holder([&] {
    ASSERT_TRUE(OpenThreeFiles());
    EXPECT_TRUE(rt::BeginTransaction(seconds(2), {&rt::ThreadFile(Topics())}));
    locked.arrive_and_wait();
    release.arrive_and_wait();
    EXPECT_TRUE(rt::Rollback());
    rt::CloseThreadFiles();
  });
  locked.arrive_and_wait();
  std::thread observer([&] {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("Interests.wxm", &other), SQLITE_OK);
    while (!begun && !sawFirstLocked) {
      const int rc = sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr);
      sawFirstLocked = rc == SQLITE_BUSY;
    }
    sqlite3_close(other);
    release.arrive_and_wait();
  });
  const bool ok = rt::BeginTransaction(
      seconds(10), {&topics, &rt::ThreadFile(People()), &rt::ThreadFile(Interests())});
  begun = true;
  observer.join();
  holder.join();
  EXPECT_TRUE(ok) << rt::ErrorText();
  EXPECT_TRUE(sawFirstLocked);
  rt::Rollback();
}

TEST_F(TransactionProcessTest, ThreadEndingInsideATransactionLeavesNothing) {
  ASSERT_TRUE(BuildThreeFiles());
  const std::string before = AllContents();
  for (const bool closesItself : {true, false}) {
    SCOPED_TRACE(closesItself ? "CloseThreadFiles" : "the thread just ends");
    std::thread([closesItself] {
      ASSERT_TRUE(OpenThreeFiles());
      ASSERT_TRUE(BeginThreeFiles());
      ASSERT_TRUE(ChangeThreeFiles());
      if (closesItself) rt::CloseThreadFiles();
    }).join();
    EXPECT_EQ(AllContents(), before);
    ASSERT_TRUE(OpenThreeFiles());
    ASSERT_TRUE(BeginThreeFiles()) << "no lock left behind: " << rt::ErrorText();
    ASSERT_TRUE(rt::Rollback());
    rt::CloseThreadFiles();
  }
}

// A runtime thread's files are closed as part of its end, so its transaction is gone by
// the time the thread counts as ended, not whenever the OS thread finally exits.
TEST_F(TransactionProcessTest, RuntimeThreadEndingInsideATransactionLeavesNoLock) {
  ASSERT_TRUE(BuildThreeFiles());
  const std::string before = AllContents();
  const int thread = rt::StartThread(
      [] {
        ASSERT_TRUE(OpenThreeFiles());
        ASSERT_TRUE(BeginThreeFiles());
        ASSERT_TRUE(ChangeThreeFiles());
      },
      0);
  ASSERT_NE(thread, 0);
  ASSERT_TRUE(rt::WaitForProgramEnd(seconds(60)));
  EXPECT_EQ(AllContents(), before);
  ASSERT_TRUE(OpenThreeFiles());
  ASSERT_TRUE(rt::BeginTransaction(
      milliseconds(0),
      {&rt::ThreadFile(People()), &rt::ThreadFile(Topics()), &rt::ThreadFile(Interests())}))
      << "no lock left behind: " << rt::ErrorText();
  ASSERT_TRUE(rt::Rollback());
  rt::CloseThreadFiles();
}

// Killed before the commit and then at each I/O step of it, the other process leaves the
// three files, once reopened, with all of its changes or none, the same in each, and
// nothing else: the super-journal some kills leave is gone too.
TEST_F(TransactionProcessTest, CrashAtEveryStepOfACommitLeavesAllOrNothing) {
  ASSERT_TRUE(BuildThreeFiles());
  const std::string before = AllContents();
  KeepFixture();
  const long steps = CommitSteps();
  ASSERT_GT(steps, 10) << "a three-file commit writes, syncs and deletes";
  const std::string after = AllContents();
  ASSERT_NE(after, before);

  int none = 0;
  int all = 0;
  int superJournalLeft = 0;
  for (long step = -1; step <= steps; ++step) {
    if (step == 0) continue;
    SCOPED_TRACE("killed at step " + std::to_string(step));
    RestoreFixture();
    const Ending ending = Run({"commit", std::to_string(step)});
    ASSERT_TRUE(ending.killed) << "exit status " << ending.status;
    superJournalLeft += SuperJournals().empty() ? 0 : 1;
    const std::string found = AllContents();
    if (found == before) {
      ++none;
    } else {
      EXPECT_EQ(found, after);
      ++all;
    }
    EXPECT_TRUE(WriteAndUndo());
    EXPECT_EQ(AllContents(), found);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
  EXPECT_GT(none, 1) << "killed before the commit, nothing";
  EXPECT_GT(all, 0) << "killed after the commit point, everything";
  EXPECT_GT(superJournalLeft, 1) << "killed between the super-journal's making and removal";
}

// A commit stopped at each of its I/O steps in the other process keeps its super-journal
// while a connection opens the anchor here, and completes once continued: only a commit
// that no process runs any more leaves a super-journal to remove.
TEST_F(TransactionProcessTest, ACommitUnderWayKeepsItsSuperJournalWhenTheAnchorIsOpened) {
  ASSERT_TRUE(BuildThreeFiles());
  KeepFixture();
  const long steps = CommitSteps();
  ASSERT_GT(steps, 10);
  const std::string after = AllContents();

  int caught = 0;
  for (long step = 1; step <= steps; ++step) {
    SCOPED_TRACE("stopped at step " + std::to_string(step));
    RestoreFixture();
    const pid_t pid = Spawn({"commit", std::to_string(step), "stop"});
    ASSERT_TRUE(Stopped(pid));
    const std::vector<std::string> held = SuperJournals();
    rt::FileFailure failure;
    const bool opened = rt::Connection::Open(failure) != nullptr;
    const std::vector<std::string> kept = SuperJournals();
    kill(pid, SIGCONT);
    EXPECT_EQ(Wait(pid).status, 0);
    EXPECT_TRUE(opened) << failure.detail;
    EXPECT_EQ(kept, held);
    caught += held.empty() ? 0 : 1;
    EXPECT_EQ(AllContents(), after);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
  EXPECT_GT(caught, 1) << "stopped while the super-journal existed";
}

TEST_F(TransactionProcessTest, PositionsAreTheSameInAnotherProcess) {
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  ASSERT_TRUE(rt::BeginTransaction(seconds(2), {&people}));
  std::ostringstream expected;
  for (int n = 1; n <= 30; ++n) {
    people.BufferAs<PersonRecord>().Number = n * 7 % 31;  // not in row id order
    ASSERT_TRUE(people.Add());
    if (n % 4 == 0) {
      ASSERT_TRUE(people.Delete());
    }
  }
  ASSERT_TRUE(rt::Commit());
  ASSERT_TRUE(people.Set(people.Key("PER:KeyNumber")));
  while (people.Next())
    expected << static_cast<int32_t>(people.BufferAs<PersonRecord>().Number) << ' '
             << people.Position() << '\n';
  const Ending ending = Run({"positions"});
  ASSERT_EQ(ending.status, 0);
  std::ifstream in("positions");
  std::stringstream listed;
  listed << in.rdbuf();
  EXPECT_EQ(listed.str(), expected.str());
}

TEST_F(TransactionProcessTest, TwoProcessesWritingOneFileLoseNothing) {
  AddGroups(1);
  rt::CloseThreadFiles();
  const pid_t a = Spawn({"add", "100", "150"});
  const pid_t b = Spawn({"add", "300", "150"});
  EXPECT_EQ(Wait(a).status, 0);
  EXPECT_EQ(Wait(b).status, 0);
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  ASSERT_TRUE(groups.Open());
  EXPECT_EQ(groups.Records(), 301);
  ASSERT_TRUE(groups.Set(groups.Key("GRP:KeyNumber")));
  int count = 0;
  int previous = 0;
  while (groups.Next()) {
    const int number = groups.BufferAs<GroupRecord>().Number;
    EXPECT_GT(number, previous);
    previous = number;
    ++count;
  }
  EXPECT_EQ(count, 301);
}

struct ChangeCase {
  const char* what;
  bool byProcess;
  const char* change;  // a new description, or "-" to delete
  int error;
};

// The record read here is changed or deleted elsewhere: Put and Delete fail, writing
// nothing.
TEST_F(TransactionProcessTest, ChangeCheckAgainstAnotherThreadAndProcess) {
  const ChangeCase cases[] = {
      {"changed by another thread", false, "Changed 1", rt::RecordChanged},
      {"deleted by another thread", false, "-", rt::RecordNotAvailable},
      {"changed by another process", true, "Changed 3", rt::RecordChanged},
      {"deleted by another process", true, "-", rt::RecordNotAvailable},
  };
  AddGroups(4);
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  auto& record = groups.BufferAs<GroupRecord>();
  int number = 0;
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    record.Number = ++number;
    ASSERT_TRUE(groups.Get(groups.Key("GRP:KeyNumber")));
    if (c.byProcess) {
      ASSERT_EQ(Run({"change", std::to_string(number), c.change}).status, 0);
    } else {
      std::thread([&] {
        rt::FileInstance& mine = rt::ThreadFile(Groups());
        ASSERT_TRUE(mine.Open());
        mine.BufferAs<GroupRecord>().Number = number;
        ASSERT_TRUE(mine.Get(mine.Key("GRP:KeyNumber")));
        mine.BufferAs<GroupRecord>().Description = c.change;
        ASSERT_TRUE(std::string(c.change) == "-" ? mine.Delete() : mine.Put());
        rt::CloseThreadFiles();
      }).join();
    }
    record.Description = "Mine";
    EXPECT_FALSE(groups.Put());
    EXPECT_EQ(rt::ErrorCode(), c.error) << rt::ErrorText();
    if (c.error == rt::RecordChanged) {
      EXPECT_FALSE(groups.Delete());
      EXPECT_EQ(rt::ErrorCode(), rt::RecordChanged);
      ASSERT_TRUE(groups.Get(groups.Key("GRP:KeyNumber")));
      EXPECT_EQ(rt::Clip(record.Description.View()), c.change);
    }
  }
  EXPECT_EQ(groups.Records(), 2);
}

}  // namespace
}  // namespace rt::test
