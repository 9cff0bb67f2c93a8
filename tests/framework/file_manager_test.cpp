// The file manager on real data files: life cycle and opening, validation and inserts,
// automatic numbers across threads, saved states, fetches, positions and key names.
#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "runtime/data/error.h"
#include "runtime/filter/binding.h"
#include "runtime/text/text.h"
#include "tests/framework/data_fixture.h"
#include "tests/runtime/files/test_vfs.h"

namespace fw::test {
namespace {

namespace fs = std::filesystem;

// A declaration without CREATE: a missing file cannot be made.
struct ArchiveRecord : rt::Record {
  // The only field, and the only component of the primary key ARC:KeyNumber; both declarations
  // below share this record type, so a file one makes is the file the other opens.
  rt::Long Number{this, "ARC:Number"};
};
// A function-local static, so every caller gets the same declaration, built on the first call.
// Without FileCreate, opening it when ARCHIVE.WXM is absent fails with File Create Error, which
// the missing-without-CREATE case relies on.
const rt::FileDeclaration& Archive() {
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<ArchiveRecord>({
      .label = "Archive",
      .prefix = "ARC",
      .name = "ARCHIVE",
      .keys = {{"ARC:KeyNumber", {{"ARC:Number"}}, rt::KeyPrimary}},
      .attributes = rt::FileThread,
  });
  return file;
}

// The same file with CREATE, to make one the declaration above then finds.
const rt::FileDeclaration& ArchiveCreating() {
  // Same label, prefix, name and key as Archive(), with FileCreate added; MakeArchiveFile uses it
  // to leave a real ARCHIVE.WXM behind.
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<ArchiveRecord>({
      .label = "Archive",
      .prefix = "ARC",
      .name = "ARCHIVE",
      .keys = {{"ARC:KeyNumber", {{"ARC:Number"}}, rt::KeyPrimary}},
      .attributes = rt::FileThread | rt::FileCreate,
  });
  return file;
}

using FileManagerTest = DataTest;

// SetUp only registers the manager: the name stays the label until first use swaps in the physical
// name, UseInitialize on two files still leaves the working directory empty, and only
// UseUntilThreadEnds creates the file on disk.
TEST_F(FileManagerTest, SetUpTouchesNoDiskAndTheNameBecomesThePhysicalOneAtFirstUse) {
  OnThread([](TestFiles& f) {
    EXPECT_EQ(f.parents.GetFileName(), "Parents");
    EXPECT_EQ(FindFileManager(Parents()), &f.parents);
    EXPECT_EQ(f.parents.EnsureInUse(UseInitialize), LevelContinue);
    EXPECT_EQ(f.parents.GetFileName(), "PARENTS");
    EXPECT_EQ(f.guardians.EnsureInUse(UseInitialize), LevelContinue);
    EXPECT_EQ(f.parents.INITIALIZED, 1);
    EXPECT_EQ(f.parents.LOCKRECOVER, 10);
    EXPECT_EQ(f.parents.OPENMODE, 0x42);
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
    EXPECT_EQ(f.parents.EnsureInUse(UseUntilThreadEnds), LevelContinue);
    // The physical file gets the upper-case name with the .WXM extension, while children, never
    // put in use, has no file.
    EXPECT_TRUE(fs::exists("PARENTS.WXM"));
    EXPECT_FALSE(fs::exists("children.wxm"));
  });
  // Checked after OnThread returns, so nothing in the body showed a message.
  EXPECT_TRUE(Messages().empty());
}

// Open and EnsureInUse(UseCounted) each count one use, and the file closes only when the count
// reaches zero: the first Close leaves it open, the second closes it.
TEST_F(FileManagerTest, CountedOpensCloseAtZeroUnlessHeldAndAnExtraCloseDoesNothing) {
  OnThread([](TestFiles& f) {
    FileManager& file = f.children;
    ASSERT_EQ(file.Open(), LevelContinue);
    ASSERT_EQ(file.EnsureInUse(UseCounted), LevelContinue);
    file.Close();
    EXPECT_TRUE(file.FILE->IsOpen());
    file.Close();
    EXPECT_FALSE(file.FILE->IsOpen());
    file.Close();  // extra
    EXPECT_FALSE(file.FILE->IsOpen());
    ASSERT_EQ(file.Open(), LevelContinue);
    // A use held until the thread ends survives a Close that drops the count; only TearDown closes
    // it.
    ASSERT_EQ(file.EnsureInUse(UseUntilThreadEnds), LevelContinue);
    file.Close();
    EXPECT_TRUE(file.FILE->IsOpen());  // held for the thread
    // TearDown also unregisters the manager, so FindFileManager no longer finds it.
    file.TearDown();
    EXPECT_FALSE(file.FILE->IsOpen());
    EXPECT_EQ(FindFileManager(Children()), nullptr);
  });
}

// A second TearDown does nothing. After TearDown, EnsureInUse answers LevelProgram and shows File
// Not Open; the later calls return empty text or do nothing, and the captions check shows they add
// no message.
TEST_F(FileManagerTest, OperationsAfterTearDownAnswerTwo) {
  // The answer is queued before the work starts, so the message it expects can be dismissed when
  // it appears.
  driver.AnswerButton(kOkButton, "File Not Open");
  OnThread([](TestFiles& f) {
    f.parents.TearDown();
    f.parents.TearDown();
    EXPECT_EQ(f.parents.EnsureInUse(UseUntilThreadEnds), LevelProgram);
    EXPECT_EQ(f.parents.GetPositionText(), "");
    f.parents.CancelAutoNumber();
    f.parents.Close();
  });
  EXPECT_EQ(Captions(), std::vector<std::string>{"File Not Open"});
}

// One failed open: prepare builds the disk state, caption is the single message expected, archive
// picks the declaration without CREATE and its file, and unreadable, when set, makes the test VFS
// fail access to the prepared file in the given way.
struct OpenFailure {
  const char* name;
  std::function<void()> prepare;  // run in the working directory
  const char* caption;
  bool archive = false;  // the file without CREATE
  std::optional<rt::test_vfs::Unreadable> unreadable = {};
};

// Builds a valid PARENTS.WXM on a thread of its own with its own TestFiles and joins it, so the
// file is complete and released before the caller damages or locks it.
void MakeParentsFile() {
  std::thread([] {
    TestFiles files;
    files.SetUp();
    EXPECT_EQ(files.parents.EnsureInUse(UseUntilThreadEnds), LevelContinue);
    files.TearDown();
    rt::CloseThreadFiles();
  }).join();
}

// Creates ARCHIVE.WXM through the CREATE declaration on its own thread, so Archive() later finds a
// real file.
void MakeArchiveFile() {
  std::thread([] {
    EXPECT_TRUE(rt::ThreadFile(ArchiveCreating()).Open());
    rt::CloseThreadFiles();
  }).join();
}

// Each case empties the working directory, prepares the file, keeps its bytes and opens it once on
// a driver thread. The first open and a retry must both fail fatally, exactly one message with the
// case's caption must appear, the bytes must not change, and a missing archive must still be
// missing.
TEST_F(FileManagerTest, OpenFailuresShowTheirMessageAndLeaveTheFileAlone) {
  const OpenFailure cases[] = {
      {"missing without CREATE", [] {}, "File Create Error", true},
      {"not a data file",
       [] { std::ofstream("PARENTS.WXM") << "just some text, not a database at all"; },
       "Invalid Data File"},
      {"another layout",
       [] {
         // A database holding only an unrelated table t, so the file opens as a database but does
         // not match this file's layout.
         RawFile other("PARENTS.WXM");
         other.Exec("CREATE TABLE t(a)");
       },
       "Invalid Data File"},
      {"damaged",
       [] {
         MakeParentsFile();
         // Overwrites 8192 bytes, from offset 4096 up to 12288, with 0x5a inside a valid file, so
         // it is present but damaged.
         std::fstream bytes("PARENTS.WXM", std::ios::in | std::ios::out | std::ios::binary);
         bytes.seekp(4096);
         const std::string junk(8192, '\x5a');
         bytes.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       },
       "Damaged Data File"},
      {"truncated",
       [] {
         MakeParentsFile();
         // Cuts a valid file to half its size.
         fs::resize_file("PARENTS.WXM", fs::file_size("PARENTS.WXM") / 2);
       },
       "Damaged Data File"},
      {"a directory in its place", [] { fs::create_directory("PARENTS.WXM"); }, "Access Denied"},
      {"unreadable by its device", MakeParentsFile, "File Open Error", false,
       rt::test_vfs::Unreadable::DeviceError},
      {"unreadable by this process", MakeParentsFile, "Access Denied", false,
       rt::test_vfs::Unreadable::NoPermission},
      {"unreadable by this process, without CREATE", MakeArchiveFile, "Access Denied", true,
       rt::test_vfs::Unreadable::NoPermission},
  };
  // The test VFS stays installed for the whole loop and is reset after each run, so one case's
  // unreadable marking does not reach the next case.
  rt::test_vfs::Install();
  for (const OpenFailure& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all, because the directory case leaves a directory named PARENTS.WXM behind.
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
      fs::remove_all(entry.path());
    c.prepare();
    const std::string path = c.archive ? "ARCHIVE.WXM" : "PARENTS.WXM";
    // Only a regular file's bytes are kept; for a missing file or the directory, before stays
    // empty and the unchanged-bytes check is skipped.
    const std::string before = fs::is_regular_file(path) ? ReadBytes(path) : "";
    if (c.unreadable) {
      // canonical needs the path to exist, and every unreadable case prepares its file first.
      rt::test_vfs::MakeUnreadable(fs::canonical(path).string(), *c.unreadable);
    }
    driver.AnswerButton(kOkButton, c.caption);
    // Messages() accumulates across cases, so the count before the run is kept to require exactly
    // one new message.
    const std::size_t shown = Messages().size();
    Level first = LevelContinue;
    Level again = LevelContinue;
    driver.Run([&] {
      FileManager file(c.archive ? Archive() : Parents());
      file.SetUp();
      first = file.EnsureInUse(UseUntilThreadEnds);
      // The next use tries again, quietly when it fails the same way.
      rt::ClearError();
      // Opening FILE directly skips EnsureInUse; the count check after the run shows this second
      // failure adds no message.
      again = file.FILE->Open() ? LevelContinue : LevelFatal;
    });
    ASSERT_TRUE(driver.WaitEnd());
    // Reset comes only after WaitEnd, so the injected failure holds for the whole run.
    rt::test_vfs::Reset();
    EXPECT_EQ(first, LevelFatal);
    EXPECT_EQ(again, LevelFatal);
    ASSERT_EQ(Messages().size(), shown + 1);
    EXPECT_EQ(Captions().back(), c.caption);
    if (!before.empty()) {
      EXPECT_EQ(ReadBytes(path), before);
    }
    // The unreadable archive is skipped because its file was made on purpose.
    if (c.archive && !c.unreadable) {
      EXPECT_FALSE(fs::exists(path));
    }
  }
}

// Eight threads, each with its own TestFiles, meet at the barrier and then open children at once
// while its file does not yet exist. Every open must succeed and no message may appear.
TEST_F(FileManagerTest, EightThreadsOpeningAMissingFileAtOnceAllSucceed) {
  // The count must equal the number of threads, or arrive_and_wait never returns.
  std::barrier start(8);
  // Atomic, because the eight threads increment it concurrently.
  std::atomic<int> opened{0};
  for (int n = 0; n < 8; ++n) {
    driver.Run([&] {
      TestFiles files;
      files.SetUp();
      start.arrive_and_wait();
      if (files.children.Open() == LevelContinue) ++opened;
      files.TearDown();
    });
  }
  ASSERT_TRUE(driver.WaitEnd());
  EXPECT_EQ(opened, 8);
  EXPECT_TRUE(Messages().empty());
}

// A write meeting a full disk says so; one meeting a failing device is the action's own
// error; neither writes anything, and the file takes the record once the disk is well.
TEST_F(FileManagerTest, WritesOnAFullDiskOrAFailingDeviceShowTheirMessage) {
  rt::test_vfs::Install();
  // Queued in the order the failures occur: the two refused adds, then the refused update.
  driver.AnswerButton(kOkButton, "Disk Full");
  driver.AnswerButton(kOkButton, "Record Add Error");
  driver.AnswerButton(kOkButton, "Disk Full");
  OnThread([](TestFiles& f) {
    // Stored while the disk is fine; this is the record fetched by number 1 below.
    ASSERT_EQ(AddParent(f, "A", "Ames"), LevelContinue);
    // The files a change may touch exist before the disk fills.
    for (FileManager* file : f.Files())
      ASSERT_EQ(file->EnsureInUse(UseUntilThreadEnds), LevelContinue);
    for (const int failure : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
      // Writes fail with the given code until Reset; SQLITE_FULL should give Disk Full and
      // SQLITE_IOERR_WRITE the add's own Record Add Error, matching the queued captions.
      rt::test_vfs::FailWritesFrom(1, failure);
      EXPECT_EQ(AddParent(f, "B", "Bell"), LevelFatal);
      rt::test_vfs::Reset();
    }
    f.parents.Rec().Number = 1;
    ASSERT_EQ(f.parents.FetchQuietly(f.parents.FILE->Key("PAR:KeyNumber")), LevelContinue);
    f.parents.Rec().Name = "Amos";
    rt::test_vfs::FailWritesFrom(1, SQLITE_FULL);
    // The rename to Amos meets a full disk and must fail fatally.
    EXPECT_EQ(f.parentRelations.Update(), LevelFatal);
    rt::test_vfs::Reset();
    EXPECT_EQ(f.parents.FILE->Records(), 1);
    ASSERT_EQ(AddParent(f, "B", "Bell"), LevelContinue);
  });
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Disk Full", "Record Add Error", "Disk Full"}));
  // The rows show Ames, not Amos, so the failed update wrote nothing, and a single B, so the
  // failed adds stored nothing.
  EXPECT_EQ(RawFile("PARENTS.WXM").Rows("SELECT Code, Name FROM rz_records ORDER BY Number"),
            (std::vector<std::string>{"A Ames", "B Bell"}));
}

// Grade 150 lies outside 0 - 100, so the field test and the insert both refuse with LevelNotify
// and store nothing. The captions allow just one Range Error for the parent and one Invalid Value
// for the refused child, in that order.
TEST_F(FileManagerTest, ValidationRulesRefuseAndWriteNothing) {
  driver.AnswerButton(kOkButton, "Range Error", "The value of PAR:Grade must be in range 0 - 100.");
  driver.AnswerButton(kOkButton, "Invalid Value");
  OnThread([](TestFiles& f) {
    ASSERT_EQ(f.parents.PrepareNewRecord(false), LevelContinue);
    f.parents.Rec().Grade = 150;
    EXPECT_EQ(f.parents.ValidateRecord(false), LevelNotify);  // quiet
    EXPECT_EQ(f.parents.TestField(6), LevelNotify);
    EXPECT_EQ(f.parents.Insert(), LevelNotify);
    EXPECT_EQ(f.parents.FILE->Records(), 0);
    ASSERT_EQ(f.children.EnsureInUse(UseUntilThreadEnds), LevelContinue);
    // The child with "BAD" is refused with LevelNotify and the Invalid Value message, leaving
    // children empty.
    EXPECT_EQ(AddChild(f, 1, "A", 1, "BAD"), LevelNotify);
    EXPECT_EQ(f.children.FILE->Records(), 0);
  });
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Range Error", "Invalid Value"}));
}

// PARENTS has 6 fields, so number 9 is out of range; CheckField answers LevelProgram with a
// message naming the file and the number.
TEST_F(FileManagerTest, AnUnknownFieldNumberIsAProgrammingError) {
  driver.AnswerButton(kOkButton, "Field Number Error", "The file PARENTS has no field number 9.");
  OnThread([](TestFiles& f) {
    ASSERT_EQ(f.parents.EnsureInUse(UseInitialize), LevelContinue);
    EXPECT_EQ(f.parents.FILE->FieldCount(), 6);
    EXPECT_EQ(f.parents.CheckField(9), LevelProgram);
  });
}

// Only the case-folded duplicate is refused, and its one message must name the key's label, Parent
// code. The rows numbered 1, 2 and 3 for Ann, Cy and Di show the refused insert kept no number.
TEST_F(FileManagerTest, DuplicatesOnAUniqueKeyNameItsLabelAndWriteNothingAnywhere) {
  driver.AnswerButton(kOkButton, "Duplicate Key Error");
  OnThread([](TestFiles& f) {
    ASSERT_EQ(AddParent(f, "abc", "Ann"), LevelContinue);
    EXPECT_EQ(AddParent(f, "ABC", "Bob"), LevelUser);  // the code ignores case
    ASSERT_EQ(AddParent(f, "", "Cy"), LevelContinue);  // blank codes are outside the key
    ASSERT_EQ(AddParent(f, "", "Di"), LevelContinue);
  });
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("Parent code"), std::string::npos) << Messages()[0];
  RawFile raw("PARENTS.WXM");
  EXPECT_EQ(raw.Rows("SELECT Number, Name FROM rz_records ORDER BY Number"),
            (std::vector<std::string>{"1 Ann", "2 Cy", "3 Di"}));
}

// Trace: after A is stored as 1, priming gives 2. Priming again, cancelling, or TearDown then
// SetUp each release 2, so the next priming gives 2 again. Once another writer stores 2, Insert
// moves the record to 3.
TEST_F(FileManagerTest, NumbersFollowTheHighestStoredOrReservedAndComeBackWhenCancelled) {
  OnThread([](TestFiles& f) {
    // A reference to the buffer, so it shows each number the manager writes there.
    ParentRecord& rec = f.parents.Rec();
    ASSERT_EQ(AddParent(f, "a", "A"), LevelContinue);
    EXPECT_EQ(rec.Number, 1);
    ASSERT_EQ(f.parents.PrepareNewRecord(false), LevelContinue);
    EXPECT_EQ(rec.Number, 2);
    ASSERT_EQ(f.parents.PrepareNewRecord(true), LevelContinue);  // priming again releases 2
    EXPECT_EQ(rec.Number, 2);
    f.parents.CancelAutoNumber();
    ASSERT_EQ(f.parents.PrepareNewRecord(false), LevelContinue);
    EXPECT_EQ(rec.Number, 2);
    f.parents.TearDown();  // releases it too
    f.parents.SetUp();
    ASSERT_EQ(f.parents.PrepareNewRecord(false), LevelContinue);
    EXPECT_EQ(rec.Number, 2);
    // Another station stores the number meanwhile: the insert takes the next free one.
    RawFile raw("PARENTS.WXM");
    // Stores number 2 with plain SQL, past the manager's reservation, as another station would.
    ASSERT_TRUE(
        raw.Exec("INSERT INTO rz_records(version, Number, Code, Name, Grade, Notes, "
                 "Picture) VALUES(1, 2, 'x', 'Other', 0, '', x'')"))
        << raw.error;
    rec.Code = "b";
    EXPECT_EQ(f.parents.Insert(), LevelContinue);
    EXPECT_EQ(rec.Number, 3);
  });
  EXPECT_TRUE(Messages().empty());
}

// Eight threads, each with its own TestFiles, open PARENTS, meet at the barrier and prime at once.
// The numbers must be exactly 1 to 8, so none is given twice or skipped, and the raw count
// confirms eight distinct numbers were stored.
TEST_F(FileManagerTest, EightThreadsPrimingAtOnceGetDistinctNumbers) {
  std::barrier start(8);
  std::mutex lock;
  std::set<int32_t> numbers;
  for (int n = 0; n < 8; ++n) {
    // n is copied because the loop moves on before the thread runs; the rest is captured by
    // reference, which holds because WaitEnd waits for the threads before the test returns.
    driver.Run([&, n] {
      TestFiles files;
      files.SetUp();
      ASSERT_EQ(files.parents.EnsureInUse(UseUntilThreadEnds), LevelContinue);
      start.arrive_and_wait();
      ASSERT_EQ(files.parents.PrepareNewRecord(false), LevelContinue);
      {
        // numbers is shared by all threads, so each insert holds the lock.
        std::lock_guard guard(lock);
        numbers.insert(files.parents.Rec().Number);
      }
      // A distinct code per thread, so no insert meets the unique code key.
      files.parents.Rec().Code = "c" + std::to_string(n);
      EXPECT_EQ(files.parents.Insert(), LevelContinue);
      files.TearDown();
    });
  }
  ASSERT_TRUE(driver.WaitEnd());
  EXPECT_EQ(numbers, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(RawFile("PARENTS.WXM").Rows("SELECT count(DISTINCT Number) FROM rz_records"),
            std::vector<std::string>{"8"});
}

// Registering CHI:KeyParent for automatic numbers shows Key Error, since it does not have exactly
// one numeric component. Priming with true then still succeeds but leaves Seq at 1, assigning no
// number through that key.
TEST_F(FileManagerTest, AutoIncrementNeedsOneNumericComponent) {
  driver.AnswerButton(kOkButton, "Key Error");
  OnThread([](TestFiles& f) {
    ASSERT_EQ(f.children.EnsureInUse(UseInitialize), LevelContinue);
    f.children.RegisterKey(f.children.FILE->Key("CHI:KeyParent"), "two parts", true);
    ASSERT_EQ(AddChild(f, 1, "a", 1), LevelContinue);
    ASSERT_EQ(f.children.PrepareNewRecord(true), LevelContinue);  // no number: the flag ignored
    EXPECT_EQ(f.children.Rec().Seq, 1);
  });
}

// Outer is saved after the insert and inner after the rename. Restoring inner undoes the blob
// change but keeps the new name; after deleting the record and clearing, restoring outer brings
// back blob, memo and position. Restoring a freed state shows Record State Error.
TEST_F(FileManagerTest, StatesNestAndHoldMemoBlobAndPositionEvenAfterTheRecordIsDeleted) {
  driver.AnswerButton(kOkButton, "Record State Error");
  OnThread([](TestFiles& f) {
    ParentRecord& rec = f.parents.Rec();
    ASSERT_EQ(f.parents.PrepareNewRecord(false), LevelContinue);
    rec.Code = "a";
    // Memo and blob sit outside the record fields, yet the saved states must cover them too.
    f.parents.FILE->Memo().Assign(rt::Cell::OfText("first notes"));
    f.parents.FILE->Blob() = std::string("\x01\x02", 2);
    ASSERT_EQ(f.parents.Insert(), LevelContinue);
    // The position of the stored record; restoring outer must give it back even after the record
    // is deleted.
    const std::string position = f.parents.GetPositionText();
    ASSERT_FALSE(position.empty());
    const int outer = f.parents.SaveState();
    rec.Name = "changed";
    EXPECT_TRUE(f.parents.DiffersFromState(outer));
    const int inner = f.parents.SaveState();
    f.parents.FILE->Blob() = "other";
    EXPECT_TRUE(f.parents.DiffersFromState(inner));
    f.parents.RestoreState(inner);
    EXPECT_FALSE(f.parents.DiffersFromState(inner));
    // Only the first 7 characters are compared, leaving out the fill after the text.
    EXPECT_EQ(std::string(rec.Name.Text()).substr(0, 7), "changed");
    // Deleting the saved record, then clearing, leaves the state intact.
    ASSERT_EQ(f.parents.DeleteRecord(), LevelContinue);
    f.parents.FILE->Clear();
    EXPECT_EQ(f.parents.GetPositionText(), "");
    f.parents.RestoreState(outer);
    EXPECT_FALSE(f.parents.DiffersFromState(outer));
    EXPECT_EQ(f.parents.FILE->Blob(), std::string("\x01\x02", 2));
    EXPECT_EQ(f.parents.FILE->Memo().Text().substr(0, 11), "first notes");
    EXPECT_EQ(f.parents.GetPositionText(), position);
    f.parents.FreeState(inner);
    f.parents.FreeState(outer);
    f.parents.RestoreState(outer);  // unknown now: message 46
  });
  EXPECT_EQ(Captions(), std::vector<std::string>{"Record State Error"});
}

// Each case starts from a cleared buffer whose Name is "kept". A quiet fetch that finds the code
// fills the buffer, case ignored; one that misses answers LevelNotify and keeps "kept".
// FetchOrClear clears the buffer on a miss, leaving Name blank.
TEST_F(FileManagerTest, FetchesAnswerFoundNoneOrFailAndOnlyFetchOrClearClears) {
  OnThread([](TestFiles& f) {
    ParentRecord& rec = f.parents.Rec();
    ASSERT_EQ(AddParent(f, "abc", "Ann"), LevelContinue);
    rt::KeyInstance& byCode = f.parents.FILE->Key("PAR:KeyCode");
    struct Case {
      const char* code;
      bool clearing;
      Level level;
      const char* name;  // the buffer's name afterwards
    };
    const Case cases[] = {{"ABC", false, LevelContinue, "Ann"},
                          {"zzz", false, LevelNotify, "kept"},
                          {"abc", true, LevelContinue, "Ann"},
                          {"zzz", true, LevelNotify, ""}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.code) + (c.clearing ? " clearing" : ""));
      f.parents.FILE->Clear();
      rec.Name = "kept";
      rec.Code = c.code;
      const Level level =
          c.clearing ? f.parents.FetchOrClear(byCode) : f.parents.FetchQuietly(byCode);
      EXPECT_EQ(level, c.level);
      EXPECT_EQ(std::string(rt::Clip(rec.Name.Text())), c.name);
    }
    // The memo holds only spaces, or nothing, once the last clearing case is done.
    EXPECT_EQ(f.parents.FILE->Memo().Text().find_first_not_of(' '), std::string::npos);
  });
  EXPECT_TRUE(Messages().empty());
}

// Three children are added and CHI:KeyChildNo is set. ReadNext answers LevelContinue exactly three
// times, then stops with AtEndOfFile true.
TEST_F(FileManagerTest, ReadNextRunsToTheEnd) {
  OnThread([](TestFiles& f) {
    for (int seq = 1; seq <= 3; ++seq)
      ASSERT_EQ(AddChild(f, seq, "a", seq), LevelContinue);
    ASSERT_TRUE(f.children.FILE->Set(f.children.FILE->Key("CHI:KeyChildNo")));
    int read = 0;
    while (f.children.ReadNext() == LevelContinue)
      ++read;
    EXPECT_EQ(read, 3);
    EXPECT_TRUE(f.children.AtEndOfFile());
  });
}

// Validating through guardians must leave the parents buffer and its position untouched. Fetching
// number 1 through guardians gives the same position text as parents, so both names reach one
// file.
TEST_F(FileManagerTest, TheAliasValidatesThroughTheAliasedFileLeavingItsBufferAlone) {
  driver.AnswerButton(kOkButton, "Range Error");
  OnThread([](TestFiles& f) {
    ASSERT_EQ(AddParent(f, "abc", "Ann", 20), LevelContinue);
    const std::string position = f.parents.GetPositionText();
    ASSERT_EQ(f.guardians.EnsureInUse(UseInitialize), LevelContinue);
    f.guardians.Rec().Grade = 150;
    // false validates quietly; true shows the single Range Error the captions expect.
    EXPECT_EQ(f.guardians.ValidateRecord(false), LevelNotify);
    EXPECT_EQ(f.guardians.ValidateRecord(true), LevelNotify);
    f.guardians.Rec().Grade = 100;
    // 100 is the top of the range 0 - 100, so it passes.
    EXPECT_EQ(f.guardians.ValidateRecord(true), LevelContinue);
    EXPECT_EQ(f.parents.Rec().Grade, 20);
    EXPECT_EQ(std::string(rt::Clip(f.parents.Rec().Name.Text())), "Ann");
    EXPECT_EQ(f.parents.GetPositionText(), position);
    // Both names reach the one physical file.
    f.guardians.Rec().Number = 1;
    ASSERT_EQ(f.guardians.FetchQuietly(f.guardians.FILE->Key("GUA:KeyNumber")), LevelContinue);
    EXPECT_EQ(f.guardians.GetPositionText(), position);
  });
  EXPECT_EQ(Captions(), std::vector<std::string>{"Range Error"});
}

// A child outside the OPT key and a grandchild with no primary key still get 16-character position
// text. Reaching each again, by a key fetch or by ReadNext, gives the same text, as does
// FILE->Position for the key.
TEST_F(FileManagerTest, OnePositionTextPerRecordWhicheverWayItWasReached) {
  OnThread([](TestFiles& f) {
    ASSERT_EQ(AddChild(f, 7, "", 1), LevelContinue);        // outside the OPT key
    ASSERT_EQ(AddGrandchild(f, "a", 1, 1), LevelContinue);  // no primary key
    const std::string child = f.children.GetPositionText();
    const std::string grandchild = f.grandchildren.GetPositionText();
    EXPECT_EQ(child.size(), 16u);
    EXPECT_EQ(grandchild.size(), 16u);
    f.children.FILE->Clear();
    // 7 is the number of the child just added.
    f.children.Rec().Id = 7;
    ASSERT_EQ(f.children.FetchQuietly(f.children.FILE->Key("CHI:KeyChildNo")), LevelContinue);
    EXPECT_EQ(f.children.GetPositionText(), child);
    ASSERT_TRUE(f.grandchildren.FILE->Set(f.grandchildren.FILE->Key("GRA:KeyChild")));
    ASSERT_EQ(f.grandchildren.ReadNext(), LevelContinue);
    EXPECT_EQ(f.grandchildren.GetPositionText(), grandchild);
    EXPECT_EQ(f.grandchildren.FILE->Position(f.grandchildren.FILE->Key("GRA:KeyChild")),
              grandchild);
  });
}

// In the case-insensitive GRA:KeyChild, the text component comes back wrapped in UPPER and the
// numeric one plain; component 4 lies past the end, giving an empty name and a null field.
// PAR:Name comes back plain, so that key folds nothing.
TEST_F(FileManagerTest, KeyComponentNamesFoldOnlyTextOfCaseInsensitiveKeys) {
  OnThread([](TestFiles& f) {
    ASSERT_EQ(f.grandchildren.EnsureInUse(UseInitialize), LevelContinue);
    rt::KeyInstance& key = f.grandchildren.FILE->Key("GRA:KeyChild");
    EXPECT_EQ(f.grandchildren.GetKeyComponentName(key, 1), "UPPER(GRA:ParentCode)");
    EXPECT_EQ(f.grandchildren.GetKeyComponentName(key, 2), "GRA:Seq");
    EXPECT_EQ(f.grandchildren.GetKeyComponentName(key, 4), "");
    EXPECT_TRUE(f.grandchildren.GetKeyComponentField(key, 4).IsNull());
    EXPECT_TRUE(f.grandchildren.GetKeyComponentField(key, 3) == f.grandchildren.Rec().Line.Ref());
    rt::KeyInstance& name = f.parents.FILE->Key("PAR:KeyName");
    EXPECT_EQ(f.parents.GetKeyComponentName(name, 1), "PAR:Name");
  });
}

// Registering twice does no harm, names resolve in upper case, fields of an unregistered file do
// not resolve, and TearDown removes the parent's names.
TEST_F(FileManagerTest, FieldNamesAreBoundForTheCallingThreadOnlyUntilTearDown) {
  OnThread([](TestFiles& f) {
    // Asks the binding resolver whether the name maps to a field.
    const auto resolves = [](const char* name) { return rt::BindingResolver()(name) != nullptr; };
    f.parents.RegisterFieldNames();
    f.parents.RegisterFieldNames();
    EXPECT_TRUE(resolves("PAR:NAME"));
    EXPECT_TRUE(resolves("PAR:NOTES"));
    EXPECT_FALSE(resolves("CHI:TAG"));
    f.parents.TearDown();
    EXPECT_FALSE(resolves("PAR:NAME"));
  });
}

// Maps action, driver code and reason to a message number. The same code can give different
// numbers by action, such as DuplicateKey giving 15, 14 or 13 for Add, Change or Delete, and
// NoError gives 0.
TEST(DriverMessages, EachFailureHasItsMessage) {
  using rt::FileReason;
  struct Case {
    FileAction action;
    int code;
    FileReason reason;
    int message;
  };
  const Case cases[] = {
      {FileAction::Open, rt::FileNotFound, FileReason::None, 6},
      {FileAction::Open, rt::InvalidDataFile, FileReason::Foreign, 7},
      {FileAction::Open, rt::LayoutMismatch, FileReason::None, 7},
      {FileAction::Open, rt::InvalidDataFile, FileReason::Damaged, 8},
      {FileAction::Open, rt::AccessDenied, FileReason::None, 9},
      {FileAction::Open, rt::RecordHeld, FileReason::None, 52},
      {FileAction::Open, rt::FileSystemError, FileReason::Io, 5},
      {FileAction::Open, rt::FileSystemError, FileReason::DiskFull, 5},
      {FileAction::Read, rt::FileSystemError, FileReason::Io, 2},
      {FileAction::Read, rt::InvalidDataFile, FileReason::Damaged, 2},
      {FileAction::Read, rt::RecordHeld, FileReason::None, 24},
      {FileAction::Add, rt::DuplicateKey, FileReason::None, 15},
      {FileAction::Change, rt::DuplicateKey, FileReason::None, 14},
      {FileAction::Delete, rt::DuplicateKey, FileReason::None, 13},
      {FileAction::Add, rt::FileSystemError, FileReason::DiskFull, 10},
      {FileAction::Change, rt::FileSystemError, FileReason::DiskFull, 10},
      {FileAction::Delete, rt::FileSystemError, FileReason::DiskFull, 10},
      {FileAction::Change, rt::AccessDenied, FileReason::None, 41},
      {FileAction::Add, rt::FileSystemError, FileReason::Io, 11},
      {FileAction::Change, rt::FileSystemError, FileReason::None, 12},
      {FileAction::Delete, rt::FileSystemError, FileReason::Io, 13},
      {FileAction::Change, rt::RecordHeld, FileReason::None, 24},
      {FileAction::Close, rt::FileSystemError, FileReason::Io, 40},
      {FileAction::Position, rt::RecordNotFound, FileReason::None, 49},
      {FileAction::Position, rt::FileSystemError, FileReason::None, 53},
      {FileAction::Add, rt::NoError, FileReason::None, 0},
  };
  for (const Case& c : cases) {
    // The enums are cast to int so a failing case shows which row it was.
    EXPECT_EQ(MessageForDriverError(c.action, c.code, c.reason), c.message)
        << static_cast<int>(c.action) << " " << c.code << " " << static_cast<int>(c.reason);
  }
}

}  // namespace
}  // namespace fw::test
