// Error codes of the driver with their texts and details, and bad input named as data
// files: refused, the bytes left unchanged, never a crash.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/text/text.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/runtime/files/test_files.h"
#include "tests/runtime/files/test_vfs.h"

namespace rt::test {
namespace {

// Fixture for the error tests: it builds extra declarations, checks error codes and fills PEOPLE.
class ErrorsTest : public TempDirTest {
 protected:
  // Uses the GroupRecord layout under the label "Other" with any file name, keys and attributes.
  // The declaration is returned in a unique_ptr so that it outlives the instances ThreadFile makes
  // from it within a test.
  static std::unique_ptr<rt::FileDeclaration> GroupsNamed(std::string_view name,
                                                          unsigned attributes,
                                                          std::vector<rt::KeySpec> keys = {}) {
    return std::make_unique<rt::FileDeclaration>(
        rt::FileSpec{.label = "Other",
                     .prefix = "GRP",
                     .name = name,
                     .keys = std::move(keys),
                     .attributes = attributes},
        [] { return std::unique_ptr<rt::Record>(new GroupRecord()); });
  }

  // Only the start of the text is compared, since details such as a file name or a key description
  // follow it. The full text is printed on failure.
  static void ExpectError(int code, const std::string& textStart) {
    EXPECT_EQ(rt::ErrorCode(), code);
    EXPECT_EQ(rt::ErrorText().substr(0, textStart.size()), textStart) << rt::ErrorText();
  }

  // Adds people 1..records with LastName "NameN" and then closes, so each test opens the file
  // afresh. With 0 records it only creates the file.
  void MakePeopleFile(int records) {
    rt::FileInstance& people = rt::ThreadFile(People());
    ASSERT_TRUE(people.Open());
    auto& record = people.BufferAs<PersonRecord>();
    for (int n = 1; n <= records; ++n) {
      record.Number = n;
      record.LastName = "Name" + std::to_string(n);
      ASSERT_TRUE(people.Add());
    }
    people.Close();
  }
};

TEST_F(ErrorsTest, MissingFileWithoutCreateIs101AndCreatesNothing) {
  // Without FileCreate, Open must fail rather than create the file. The error text shows the path
  // with the added extension, while ErrorFile gives the declared name.
  const auto declaration = GroupsNamed("MISSING", rt::FileThread);
  rt::FileInstance& file = rt::ThreadFile(*declaration);
  EXPECT_FALSE(file.Open());
  ExpectError(rt::FileNotFound, "File not found: MISSING.WXM");
  EXPECT_EQ(rt::ErrorFile(), "MISSING");
  EXPECT_FALSE(std::filesystem::exists("MISSING.WXM"));
}

TEST_F(ErrorsTest, MoreFilesThanTheAttachLimitIs102) {
  std::vector<std::unique_ptr<rt::FileDeclaration>> declarations;
  int opened = 0;
  // Twelve declarations on twelve distinct files, each allowed to create its file.
  for (int n = 0; n < 12; ++n) {
    declarations.push_back(GroupsNamed("F" + std::to_string(n), rt::FileThread | rt::FileCreate));
  }
  for (const auto& declaration : declarations) {
    // The loop stops at the first failure, so the error checked below is the eleventh Open's.
    if (!rt::ThreadFile(*declaration).Open()) break;
    ++opened;
  }
  EXPECT_EQ(opened, 10);
  ExpectError(rt::TooManyOpenFiles, "Too many open files");
}

TEST_F(ErrorsTest, OperationsOnClosedFileAre106AndCloseTwiceDoesNothing) {
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  // A second Open of an already open file also succeeds.
  ASSERT_TRUE(people.Open());
  people.Close();
  EXPECT_TRUE(people.Set());
  // Closing an already closed file is a no-op and leaves ErrorCode at 0.
  people.Close();
  people.Close();
  EXPECT_EQ(rt::ErrorCode(), 0);
  EXPECT_FALSE(people.Next());
  ExpectError(rt::FileNotOpen, "File not open");
  EXPECT_FALSE(people.Add());
  // Records signals the closed file with -1 instead of a count.
  EXPECT_EQ(people.Records(), -1);
  EXPECT_EQ(rt::ErrorCode(), rt::FileNotOpen);
}

TEST_F(ErrorsTest, RegetOfGoneOrBlankPositionIs104) {
  MakePeopleFile(2);
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  ASSERT_TRUE(people.Set());
  ASSERT_TRUE(people.Next());
  const std::string first = people.Position();
  EXPECT_EQ(first, "0000000000000001");
  ASSERT_TRUE(people.Delete());
  // The deleted record's position, and text that is no position at all, both give RecordNotFound.
  EXPECT_FALSE(people.Reget(first));
  ExpectError(rt::RecordNotFound, "Record not found");
  EXPECT_FALSE(people.Reget("not a position"));
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotFound);
  // Trailing spaces after the sixteen digits are accepted, so a padded position still finds record
  // 2.
  ASSERT_TRUE(people.Reget("0000000000000002  "));
  EXPECT_FALSE(people.Reget("                "));
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotFound);
  EXPECT_FALSE(people.Put());  // a blank Reget leaves no current record
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotAvailable);
}

TEST_F(ErrorsTest, RowIdsAreNeverReusedAfterDeletingTheLast) {
  MakePeopleFile(2);
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  // Deletes the record with the highest row id. After reopening, the next Add still gets 3, not 2
  // again.
  ASSERT_TRUE(people.Reget("0000000000000002"));
  ASSERT_TRUE(people.Delete());
  people.Close();
  ASSERT_TRUE(people.Open());
  ASSERT_TRUE(people.Add());
  EXPECT_EQ(people.Position(), "0000000000000003");
}

// Groups adds the record, then Clubs reads and rewrites it through the shared file. The copy
// Groups holds is now stale, and its Put and Delete must both fail with RecordChanged.
TEST_F(ErrorsTest, ChangedOrDeletedSinceReadIs110Or33WithNothingWritten) {
  rt::FileInstance& groups = rt::ThreadFile(Groups());
  rt::FileInstance& clubs = rt::ThreadFile(Clubs());
  ASSERT_TRUE(groups.Open());
  ASSERT_TRUE(clubs.Open());
  auto& grp = groups.BufferAs<GroupRecord>();
  auto& clu = clubs.BufferAs<ClubRecord>();
  grp.Number = 1;
  grp.Description = "History";
  ASSERT_TRUE(groups.Add());
  clu.Number = 1;
  ASSERT_TRUE(clubs.Get(clubs.Key("CLU:KeyNumber")));
  clu.Description = "Geography";
  ASSERT_TRUE(clubs.Put());
  grp.Description = "Physics";
  EXPECT_FALSE(groups.Put());
  ExpectError(rt::RecordChanged, "Record changed by another station");
  EXPECT_FALSE(groups.Delete());
  EXPECT_EQ(rt::ErrorCode(), rt::RecordChanged);
  // The Reget shows Clubs' description, so the refused Put wrote nothing.
  ASSERT_TRUE(groups.Reget(groups.Position()));
  // Clip drops the padding of the fixed-length description.
  EXPECT_EQ(std::string(rt::Clip(grp.Description.View())), "Geography");
  ASSERT_TRUE(clubs.Delete());
  // Once the record is deleted through Clubs, the stale Groups copy reports RecordNotAvailable
  // instead.
  EXPECT_FALSE(groups.Put());
  ExpectError(rt::RecordNotAvailable, "Record not available");
  EXPECT_EQ(groups.Records(), 0);
}

TEST_F(ErrorsTest, OtherLayoutIs108WithFirstDifferenceAndUnchanged) {
  MakePeopleFile(0);
  {
    // Opening and closing creates groups.wxm with the Groups layout.
    rt::FileInstance& groups = rt::ThreadFile(Groups());
    ASSERT_TRUE(groups.Open());
    groups.Close();
  }
  const std::string before = ReadBytes("groups.wxm");
  // A second layout for the same file with only one key, KEYNUMBER, declared primary without the
  // file's OPT and NOCASE. The error text describes both sides of the first key that differs, with
  // labels bare and "+" marking an ascending component.
  const auto other = GroupsNamed("groups.wxm", rt::FileThread | rt::FileCreate,
                                 {{"GRP:KeyNumber", {{"GRP:NUMBER"}}, rt::KeyPrimary}});
  EXPECT_FALSE(rt::ThreadFile(*other).Open());
  ExpectError(rt::LayoutMismatch,
              "Record layout does not match the file: the file has key KEYNUMBER PRIMARY OPT "
              "NOCASE +NUMBER, declared key KEYNUMBER PRIMARY +NUMBER");
  // The refused Open leaves the file byte for byte as it was.
  EXPECT_EQ(ReadBytes("groups.wxm"), before);
}

struct BadFileCase {
  const char* what;
  std::string bytes;
};

TEST_F(ErrorsTest, FilesThatAreNoDataFilesAre105AndUnchanged) {
  // An image header padded to 600 bytes. The length argument keeps the embedded NUL bytes in the
  // string.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  png.resize(600, '\x7f');
  const BadFileCase cases[] = {
      {"text", "Name,Number\nSmith,1\n"},
      {"image", png},
      {"garbage", std::string(4096, '\xA5')},
  };
  // Each case writes the bytes under the People file name before Open. Open must refuse them as
  // Foreign without rewriting them.
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("PEOPLE.WXM", c.bytes);
    EXPECT_FALSE(rt::ThreadFile(People()).Open());
    ExpectError(rt::InvalidDataFile, "Invalid data file");
    EXPECT_EQ(rt::ErrorReason(), rt::FileReason::Foreign);
    EXPECT_EQ(ReadBytes("PEOPLE.WXM"), c.bytes);
  }
  std::filesystem::remove("PEOPLE.WXM");
  // A well-formed SQLite database with some other schema is also refused as Foreign, with a detail
  // saying it is not this program's file.
  RawSql("PEOPLE.WXM",
         "CREATE TABLE invoices(id INTEGER, total REAL); INSERT INTO invoices VALUES(1, 2.5)");
  const std::string foreign = ReadBytes("PEOPLE.WXM");
  EXPECT_FALSE(rt::ThreadFile(People()).Open());
  ExpectError(rt::InvalidDataFile, "Invalid data file: not a data file of this program");
  EXPECT_EQ(rt::ErrorReason(), rt::FileReason::Foreign);
  EXPECT_EQ(ReadBytes("PEOPLE.WXM"), foreign);
}

// An empty file is taken as new: Open initialises it, it reports 0 records, and it grows on disk.
TEST_F(ErrorsTest, ZeroLengthFileIsInitialised) {
  WriteBytes("PEOPLE.WXM", "");
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open()) << rt::ErrorText();
  EXPECT_EQ(people.Records(), 0);
  EXPECT_GT(std::filesystem::file_size("PEOPLE.WXM"), 0u);
}

TEST_F(ErrorsTest, DamagedFilesGive105WhenMet) {
  // 400 records make the file span several 4096-byte pages.
  MakePeopleFile(400);
  const std::string good = ReadBytes("PEOPLE.WXM");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"page of garbage",
       good.substr(0, 4096 * 2) + std::string(4096, '\x5A') + good.substr(4096 * 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("PEOPLE.WXM", c.bytes);
    rt::FileInstance& people = rt::ThreadFile(People());
    // The damage may be found at Open, or only when pages are read. Either way it must be reported
    // as InvalidDataFile with the Damaged reason.
    if (!people.Open()) {
      EXPECT_EQ(rt::ErrorCode(), rt::InvalidDataFile) << rt::ErrorText();
      EXPECT_EQ(rt::ErrorReason(), rt::FileReason::Damaged);
      continue;
    }
    bool failed = false;
    // Each key order is read to its end. The walk stops either at RecordNotAvailable (the normal
    // end) or at an error, which must name the damage.
    for (rt::KeyInstance* key : {&people.Key("PER:KeyLastName"), &people.Key("PER:KeyNumber")}) {
      ASSERT_TRUE(people.Set(*key));
      while (people.Next()) {
      }
      if (rt::ErrorCode() != rt::RecordNotAvailable) {
        EXPECT_EQ(rt::ErrorCode(), rt::InvalidDataFile) << rt::ErrorText();
        EXPECT_EQ(rt::ErrorReason(), rt::FileReason::Damaged);
        failed = true;
      }
    }
    // A negative count also counts as the damage being found. At least one of these checks must
    // fail for each damaged file.
    if (people.Records() < 0) failed = true;
    EXPECT_TRUE(failed);
    people.Close();
  }
}

TEST_F(ErrorsTest, WalFileIsSwitchedToRollbackJournal) {
  MakePeopleFile(1);
  // Another connection switches the file to WAL before the driver opens it.
  RawSql("PEOPLE.WXM", "PRAGMA journal_mode=WAL");
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open()) << rt::ErrorText();
  EXPECT_EQ(people.Records(), 1);
  people.Close();
  EXPECT_EQ(ReadBytes("PEOPLE.WXM")[18], 1);  // the header's write version: legacy
}

TEST_F(ErrorsTest, LockHeldBeyondTimeoutIs43) {
  // A second SQLite connection takes an exclusive lock that the driver cannot get. The Add fails
  // once the wait is over, and succeeds with the same buffer after the lock is released.
  MakePeopleFile(1);
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  people.BufferAs<PersonRecord>().Number = 2;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open("PEOPLE.WXM", &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(people.Add());
  ExpectError(rt::RecordHeld, std::string(rt::ErrorMessage(rt::RecordHeld)));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(people.Add());
}

TEST_F(ErrorsTest, FullDatabaseIs111WithNothingWrittenAndWritableAgain) {
  MakePeopleFile(1);
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  // Data files are attached to the thread's connection, so the page limit is set on this file's
  // schema only. A cap of 8 pages cannot take the 200000-byte blob.
  sqlite3* db = rt::ThreadConnection()->Handle();
  const std::string schema = people.Attached()->SchemaName();
  ASSERT_EQ(sqlite3_exec(db, ("PRAGMA " + schema + ".max_page_count = 8").c_str(), nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  people.BufferAs<PersonRecord>().Number = 2;
  people.Blob().assign(200000, 'x');
  EXPECT_FALSE(people.Add());
  ExpectError(rt::FileSystemError, "File system error");
  EXPECT_EQ(rt::ErrorReason(), rt::FileReason::DiskFull);
  // Still one record: the failed Add wrote nothing.
  EXPECT_EQ(people.Records(), 1);
  // After the cap is raised, the same buffer is added successfully.
  ASSERT_EQ(sqlite3_exec(db, ("PRAGMA " + schema + ".max_page_count = 1000000").c_str(), nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_TRUE(people.Add()) << rt::ErrorText();
  EXPECT_EQ(people.Records(), 2);
}

// A full disk and a failing device, as the test VFS plays them on real files: each failure
// names its reason, and the next success clears it.
TEST_F(ErrorsTest, WritesOnAFullDiskOrAFailingDeviceNameTheirReason) {
  rt::test_vfs::Install();
  MakePeopleFile(1);
  rt::FileInstance& people = rt::ThreadFile(People());
  ASSERT_TRUE(people.Open());
  const struct {
    int sqlite;
    rt::FileReason reason;
  } cases[] = {
      {SQLITE_FULL, rt::FileReason::DiskFull},
      {SQLITE_IOERR_WRITE, rt::FileReason::Io},
  };
  // Starts at 1 because MakePeopleFile added person 1, so the two cases add 2 and 3.
  int number = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sqlite);
    // The test VFS fails writes with the given SQLite code until Reset. The Add that follows must
    // fail with that code's reason, and the retry after Reset must clear the reason.
    rt::test_vfs::FailWritesFrom(1, c.sqlite);
    people.BufferAs<PersonRecord>().Number = ++number;
    EXPECT_FALSE(people.Add());
    EXPECT_EQ(rt::ErrorCode(), rt::FileSystemError) << rt::ErrorText();
    EXPECT_EQ(rt::ErrorReason(), c.reason);
    rt::test_vfs::Reset();
    EXPECT_TRUE(people.Add()) << rt::ErrorText();
    EXPECT_EQ(rt::ErrorReason(), rt::FileReason::None);
  }
  // Three records: the first person plus one successful retry per case.
  EXPECT_EQ(people.Records(), 3);
}

// A file the device cannot read fails to open for that reason; one this process may not
// read is refused access, also where the declaration cannot create it (no "not a data
// file" for a file that is one).
TEST_F(ErrorsTest, UnreadableFilesFailByTheirReason) {
  rt::test_vfs::Install();
  MakePeopleFile(1);
  // Creates others.wxm as a real data file first, so the declaration without FileCreate has a
  // valid file to meet.
  const auto creating = GroupsNamed("others.wxm", rt::FileThread | rt::FileCreate);
  ASSERT_TRUE(rt::ThreadFile(*creating).Open());
  rt::ThreadFile(*creating).Close();
  const auto existingOnly = GroupsNamed("others.wxm", rt::FileThread);
  const std::filesystem::path dir = std::filesystem::canonical(".");
  const struct {
    const rt::FileDeclaration& declaration;
    std::filesystem::path path;
    rt::test_vfs::Unreadable how;
    int code;
    rt::FileReason reason;
  } cases[] = {
      {People(), dir / "PEOPLE.WXM", rt::test_vfs::Unreadable::DeviceError, rt::FileSystemError,
       rt::FileReason::Io},
      {*existingOnly, dir / "others.wxm", rt::test_vfs::Unreadable::NoPermission, rt::AccessDenied,
       rt::FileReason::None},
      {People(), dir / "PEOPLE.WXM", rt::test_vfs::Unreadable::NoPermission, rt::AccessDenied,
       rt::FileReason::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    rt::test_vfs::MakeUnreadable(c.path.string(), c.how);
    EXPECT_FALSE(rt::ThreadFile(c.declaration).Open());
    EXPECT_EQ(rt::ErrorCode(), c.code) << rt::ErrorText();
    EXPECT_EQ(rt::ErrorReason(), c.reason);
    rt::test_vfs::Reset();
    ASSERT_TRUE(rt::ThreadFile(c.declaration).Open()) << rt::ErrorText();
    rt::ThreadFile(c.declaration).Close();
  }
}

}  // namespace
}  // namespace rt::test
