// Error codes of the driver with their texts and details, and bad input named as data
// files: refused, the bytes left unchanged, never a crash.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/text/text.h"
#include "school/dictionary/files.h"
#include "tests/runtime/files/temp_dir.h"

namespace school {
namespace {

class ErrorsTest : public TempDirTest {
 protected:
  static std::unique_ptr<rt::FileDeclaration> MajorsNamed(std::string_view name,
                                                          unsigned attributes,
                                                          std::vector<rt::KeySpec> keys = {}) {
    return std::make_unique<rt::FileDeclaration>(
        rt::FileSpec{.label = "Other",
                     .prefix = "MAJ",
                     .name = name,
                     .keys = std::move(keys),
                     .attributes = attributes},
        [] { return std::unique_ptr<rt::Record>(new MajorRecord()); });
  }

  static void ExpectError(int code, const std::string& textStart) {
    EXPECT_EQ(rt::ErrorCode(), code);
    EXPECT_EQ(rt::ErrorText().substr(0, textStart.size()), textStart) << rt::ErrorText();
  }

  // Raw SQL on a file, as another program would run it.
  static void RawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  void MakeStudentsFile(int records) {
    rt::FileInstance& students = rt::ThreadFile(Students());
    ASSERT_TRUE(students.Open());
    auto& record = students.BufferAs<StudentRecord>();
    for (int n = 1; n <= records; ++n) {
      record.Number = n;
      record.LastName = "Name" + std::to_string(n);
      ASSERT_TRUE(students.Add());
    }
    students.Close();
  }
};

TEST_F(ErrorsTest, MissingFileWithoutCreateIs101AndCreatesNothing) {
  const auto declaration = MajorsNamed("MISSING", rt::FileThread);
  rt::FileInstance& file = rt::ThreadFile(*declaration);
  EXPECT_FALSE(file.Open());
  ExpectError(rt::FileNotFound, "File not found: MISSING.WXM");
  EXPECT_EQ(rt::ErrorFile(), "MISSING");
  EXPECT_FALSE(std::filesystem::exists("MISSING.WXM"));
}

TEST_F(ErrorsTest, MoreFilesThanTheAttachLimitIs102) {
  std::vector<std::unique_ptr<rt::FileDeclaration>> declarations;
  int opened = 0;
  for (int n = 0; n < 12; ++n) {
    declarations.push_back(MajorsNamed("F" + std::to_string(n), rt::FileThread | rt::FileCreate));
  }
  for (const auto& declaration : declarations) {
    if (!rt::ThreadFile(*declaration).Open()) break;
    ++opened;
  }
  EXPECT_EQ(opened, 10);
  ExpectError(rt::TooManyOpenFiles, "Too many open files");
}

TEST_F(ErrorsTest, OperationsOnClosedFileAre106AndCloseTwiceDoesNothing) {
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open());
  ASSERT_TRUE(students.Open());
  students.Close();
  EXPECT_TRUE(students.Set());
  students.Close();
  students.Close();
  EXPECT_EQ(rt::ErrorCode(), 0);
  EXPECT_FALSE(students.Next());
  ExpectError(rt::FileNotOpen, "File not open");
  EXPECT_FALSE(students.Add());
  EXPECT_EQ(students.Records(), -1);
  EXPECT_EQ(rt::ErrorCode(), rt::FileNotOpen);
}

TEST_F(ErrorsTest, RegetOfGoneOrBlankPositionIs104) {
  MakeStudentsFile(2);
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open());
  ASSERT_TRUE(students.Set());
  ASSERT_TRUE(students.Next());
  const std::string first = students.Position();
  EXPECT_EQ(first, "0000000000000001");
  ASSERT_TRUE(students.Delete());
  EXPECT_FALSE(students.Reget(first));
  ExpectError(rt::RecordNotFound, "Record not found");
  EXPECT_FALSE(students.Reget("not a position"));
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotFound);
  ASSERT_TRUE(students.Reget("0000000000000002  "));
  EXPECT_FALSE(students.Reget("                "));
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotFound);
  EXPECT_FALSE(students.Put());  // a blank Reget leaves no current record
  EXPECT_EQ(rt::ErrorCode(), rt::RecordNotAvailable);
}

TEST_F(ErrorsTest, RowIdsAreNeverReusedAfterDeletingTheLast) {
  MakeStudentsFile(2);
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open());
  ASSERT_TRUE(students.Reget("0000000000000002"));
  ASSERT_TRUE(students.Delete());
  students.Close();
  ASSERT_TRUE(students.Open());
  ASSERT_TRUE(students.Add());
  EXPECT_EQ(students.Position(), "0000000000000003");
}

TEST_F(ErrorsTest, ChangedOrDeletedSinceReadIs110Or33WithNothingWritten) {
  rt::FileInstance& majors = rt::ThreadFile(Majors());
  rt::FileInstance& dept = rt::ThreadFile(Dept());
  ASSERT_TRUE(majors.Open());
  ASSERT_TRUE(dept.Open());
  auto& maj = majors.BufferAs<MajorRecord>();
  auto& dep = dept.BufferAs<DeptRecord>();
  maj.Number = 1;
  maj.Description = "History";
  ASSERT_TRUE(majors.Add());
  dep.Number = 1;
  ASSERT_TRUE(dept.Get(dept.Key("DEP:KeyNumber")));
  dep.Description = "Geography";
  ASSERT_TRUE(dept.Put());
  maj.Description = "Physics";
  EXPECT_FALSE(majors.Put());
  ExpectError(rt::RecordChanged, "Record changed by another station");
  EXPECT_FALSE(majors.Delete());
  EXPECT_EQ(rt::ErrorCode(), rt::RecordChanged);
  ASSERT_TRUE(majors.Reget(majors.Position()));
  EXPECT_EQ(std::string(rt::Clip(maj.Description.View())), "Geography");
  ASSERT_TRUE(dept.Delete());
  EXPECT_FALSE(majors.Put());
  ExpectError(rt::RecordNotAvailable, "Record not available");
  EXPECT_EQ(majors.Records(), 0);
}

TEST_F(ErrorsTest, OtherLayoutIs108WithFirstDifferenceAndUnchanged) {
  MakeStudentsFile(0);
  {
    rt::FileInstance& majors = rt::ThreadFile(Majors());
    ASSERT_TRUE(majors.Open());
    majors.Close();
  }
  const std::string before = ReadBytes("majors.wxm");
  const auto other = MajorsNamed("majors.wxm", rt::FileThread | rt::FileCreate,
                                 {{"MAJ:KeyNumber", {{"MAJ:NUMBER"}}, rt::KeyPrimary}});
  EXPECT_FALSE(rt::ThreadFile(*other).Open());
  ExpectError(rt::LayoutMismatch,
              "Record layout does not match the file: the file has key KEYNUMBER PRIMARY OPT "
              "NOCASE +NUMBER, declared key KEYNUMBER PRIMARY +NUMBER");
  EXPECT_EQ(ReadBytes("majors.wxm"), before);
}

struct BadFileCase {
  const char* what;
  std::string bytes;
};

TEST_F(ErrorsTest, FilesThatAreNoDataFilesAre105AndUnchanged) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  png.resize(600, '\x7f');
  const BadFileCase cases[] = {
      {"text", "Name,Number\nSmith,1\n"},
      {"image", png},
      {"garbage", std::string(4096, '\xA5')},
  };
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("STUDENTS.WXM", c.bytes);
    EXPECT_FALSE(rt::ThreadFile(Students()).Open());
    ExpectError(rt::InvalidDataFile, "Invalid data file");
    EXPECT_EQ(ReadBytes("STUDENTS.WXM"), c.bytes);
  }
  std::filesystem::remove("STUDENTS.WXM");
  RawSql("STUDENTS.WXM",
         "CREATE TABLE invoices(id INTEGER, total REAL); INSERT INTO invoices VALUES(1, 2.5)");
  const std::string foreign = ReadBytes("STUDENTS.WXM");
  EXPECT_FALSE(rt::ThreadFile(Students()).Open());
  ExpectError(rt::InvalidDataFile, "Invalid data file: not a data file of this program");
  EXPECT_EQ(ReadBytes("STUDENTS.WXM"), foreign);
}

TEST_F(ErrorsTest, ZeroLengthFileIsInitialised) {
  WriteBytes("STUDENTS.WXM", "");
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open()) << rt::ErrorText();
  EXPECT_EQ(students.Records(), 0);
  EXPECT_GT(std::filesystem::file_size("STUDENTS.WXM"), 0u);
}

TEST_F(ErrorsTest, DamagedFilesGive105WhenMet) {
  MakeStudentsFile(400);
  const std::string good = ReadBytes("STUDENTS.WXM");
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
    WriteBytes("STUDENTS.WXM", c.bytes);
    rt::FileInstance& students = rt::ThreadFile(Students());
    if (!students.Open()) {
      EXPECT_EQ(rt::ErrorCode(), rt::InvalidDataFile) << rt::ErrorText();
      continue;
    }
    bool failed = false;
    for (rt::KeyInstance* key :
         {&students.Key("STU:KeyLastName"), &students.Key("STU:KeyStudentNumber")}) {
      ASSERT_TRUE(students.Set(*key));
      while (students.Next()) {
      }
      if (rt::ErrorCode() != rt::RecordNotAvailable) {
        EXPECT_EQ(rt::ErrorCode(), rt::InvalidDataFile) << rt::ErrorText();
        failed = true;
      }
    }
    if (students.Records() < 0) failed = true;
    EXPECT_TRUE(failed);
    students.Close();
  }
}

TEST_F(ErrorsTest, WalFileIsSwitchedToRollbackJournal) {
  MakeStudentsFile(1);
  RawSql("STUDENTS.WXM", "PRAGMA journal_mode=WAL");
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open()) << rt::ErrorText();
  EXPECT_EQ(students.Records(), 1);
  students.Close();
  EXPECT_EQ(ReadBytes("STUDENTS.WXM")[18], 1);  // the header's write version: legacy
}

TEST_F(ErrorsTest, LockHeldBeyondTimeoutIs43) {
  MakeStudentsFile(1);
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open());
  students.BufferAs<StudentRecord>().Number = 2;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open("STUDENTS.WXM", &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(students.Add());
  ExpectError(rt::RecordHeld, std::string(rt::ErrorMessage(rt::RecordHeld)));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(students.Add());
}

TEST_F(ErrorsTest, FullDatabaseIs111WithNothingWrittenAndWritableAgain) {
  MakeStudentsFile(1);
  rt::FileInstance& students = rt::ThreadFile(Students());
  ASSERT_TRUE(students.Open());
  sqlite3* db = rt::ThreadConnection()->Handle();
  const std::string schema = students.Attached()->SchemaName();
  ASSERT_EQ(sqlite3_exec(db, ("PRAGMA " + schema + ".max_page_count = 8").c_str(), nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  students.BufferAs<StudentRecord>().Number = 2;
  students.Blob().assign(200000, 'x');
  EXPECT_FALSE(students.Add());
  ExpectError(rt::FileSystemError, "File system error");
  EXPECT_EQ(students.Records(), 1);
  ASSERT_EQ(sqlite3_exec(db, ("PRAGMA " + schema + ".max_page_count = 1000000").c_str(), nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_TRUE(students.Add()) << rt::ErrorText();
  EXPECT_EQ(students.Records(), 2);
}

}  // namespace
}  // namespace school
