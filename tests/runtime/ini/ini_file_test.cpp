/*
 * Tests IniFile against real files in a temporary folder. It covers reading values by section and
 * key, writing single values and whole groups through to disk, and the thread's error code left by
 * each call. Damaged and random input must load without error and be rewritten without its
 * unreadable lines. Other cases cover size limits on lines and the file, names and values that
 * could not be read back, and failures of the disk or the path. Several tests reopen the file to
 * show that memory matches what was written.
 */
#include "runtime/ini/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "tests/runtime/ini/temp_folder.h"

namespace rt {
namespace {

using testing::FileBytes;
using testing::PutFile;
using namespace std::string_view_literals;

class IniFileTest : public ::testing::Test {
 protected:
  // Every test uses this one file name inside its own temporary folder.
  std::filesystem::path Ini() const { return folder_.Path() / "RUDAZARO.INI"; }
  // Everything in the folder but the INI file itself: a leftover temporary file shows here.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      if (entry.path() != Ini()) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  testing::TempFolder folder_;
};

// The window state the framework saves for a procedure: one group per window.
bool SaveWindowState(IniFile& ini, int32_t x) {
  const std::string xText = std::to_string(x);
  // Seven keys written as one group, ending with GOT, whose absence means there is nothing to
  // restore.
  const IniEntry state[] = {{"X", xText},       {"Y", "20"},        {"W", "640"}, {"H", "480"},
                            {"MAXIMIZED", "0"}, {"MINIMIZED", "0"}, {"GOT", "1"}};
  return ini.WriteGroup("QMClasses", state);
}

void ExpectWindowState(const IniFile& ini, int32_t x) {
  EXPECT_EQ(ini.ReadByte("QMClasses", "GOT"), 1);
  EXPECT_EQ(ini.ReadLong("QMClasses", "X"), x);
  EXPECT_EQ(ini.ReadLong("QMClasses", "Y"), 20);
  EXPECT_EQ(ini.ReadLong("QMClasses", "W"), 640);
  EXPECT_EQ(ini.ReadLong("QMClasses", "H"), 480);
  EXPECT_EQ(ini.ReadByte("QMClasses", "MAXIMIZED"), 0);
  EXPECT_EQ(ini.ReadByte("QMClasses", "MINIMIZED"), 0);
  EXPECT_EQ(ErrorCode(), NoError);
}

TEST_F(IniFileTest, WindowStateSavedOnOneThreadIsReadOnAnotherAndAfterReopening) {
  {
    IniFile ini(Ini());
    // The write runs on another thread, and the values still read back on this one and on a third.
    std::thread([&] { EXPECT_TRUE(SaveWindowState(ini, -5)); }).join();
    // Written through: the file holds the state as soon as the write returns.
    EXPECT_EQ(FileBytes(Ini()),
              "[QMClasses]\nX=-5\nY=20\nW=640\nH=480\nMAXIMIZED=0\nMINIMIZED=0\nGOT=1\n");
    EXPECT_TRUE(Others().empty());
    std::thread([&] {
      SetError(RecordHeld);  // a successful read clears what an earlier statement left
      ExpectWindowState(IniFile(Ini()), -5);
    }).join();
  }
  // After the objects are gone, a fresh object reads the same state from disk.
  ExpectWindowState(IniFile(Ini()), -5);
}

TEST_F(IniFileTest, AbsentGotMeansNothingToRestore) {
  PutFile(Ini(), "[QMClasses]\nX=10\nY=20\n");
  const IniFile ini(Ini());
  // Missing keys and sections read as nullopt, not as zero, and are no error.
  EXPECT_EQ(ini.ReadByte("QMClasses", "GOT"), std::nullopt);
  EXPECT_EQ(ini.ReadByte("QMClasses", "GOT").value_or(0), 0);
  EXPECT_EQ(ini.ReadLong("SelectClasses", "X"), std::nullopt);
  EXPECT_EQ(ini.ReadText("SelectClasses", "GOT"), std::nullopt);
  EXPECT_EQ(ErrorCode(), NoError);
}

TEST_F(IniFileTest, MissingFileIsEmptyAndAppearsWithTheFirstWrite) {
  IniFile ini(Ini());
  EXPECT_EQ(ErrorCode(), NoError);
  EXPECT_EQ(ini.ReadText("QMClasses", "X"), std::nullopt);
  // Reading alone does not create the file.
  EXPECT_FALSE(std::filesystem::exists(Ini()));
  EXPECT_TRUE(ini.WriteLong("QMClasses", "X", 3));
  EXPECT_EQ(FileBytes(Ini()), "[QMClasses]\nX=3\n");
}

TEST_F(IniFileTest, ObjectsOnOnePathShareOneDocumentAndNamesKeepTheirFirstSpelling) {
  IniFile first(Ini());
  // The '.' and 'rudazaro.ini/..' segments drop out when the path is normalised, so both objects
  // reach one file and one document.
  const IniFile second(folder_.Path() / "." / "rudazaro.ini" / ".." / "RUDAZARO.INI");
  EXPECT_EQ(first.Path(), second.Path());
  ASSERT_TRUE(first.WriteText("Default Style", "Face", "Arial"));
  // Section and key names match without regard to case.
  EXPECT_EQ(second.ReadText("DEFAULT STYLE", "face"), "Arial");
  // Spaces around names and values are trimmed, and the names keep the spelling of their first
  // write.
  ASSERT_TRUE(first.WriteText(" default style ", "FACE", "  Courier New  "));
  EXPECT_EQ(second.ReadText("Default Style", "Face"), "Courier New");
  EXPECT_EQ(FileBytes(Ini()), "[Default Style]\nFace=Courier New\n");
}

TEST_F(IniFileTest, NumbersAreReadByTheProgramsRules) {
  struct Case {
    const char* text;
    int32_t asLong;
    uint8_t asByte;
  };
  const Case cases[] = {
      {"12", 12, 12},       {"-5", -5, 251},
      {"  7px", 7, 7},      {"abc", 0, 0},
      {"", 0, 0},           {"300", 300, 44},
      {"2.9", 2, 2},        {"0x10", 0, 0},
      {"4294967297", 1, 1}, {"-2147483649", 2147483647, 255},
  };
  // Worked values: −5 as a byte is 256 − 5 = 251, and 300 is 300 − 256 = 44. 4294967297 is 2^32 +
  // 1 and wraps to 1, and −2147483649 wraps to 2147483647, whose low byte is 255. Leading spaces
  // are skipped and digits stop at the first other character, so '2.9' gives 2 and '0x10' gives 0.
  IniFile ini(Ini());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(ini.WriteText("N", "v", c.text));
    EXPECT_EQ(ini.ReadLong("N", "v"), c.asLong);
    EXPECT_EQ(ini.ReadByte("N", "v"), c.asByte);
  }
}

struct Read {
  const char* section;
  const char* key;
  std::optional<std::string> value;
};

struct DamagedCase {
  const char* name;
  std::string input;
  std::vector<Read> reads;
  std::string rewritten;  // the file after writing k=1 into [A]
};

std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

// Each case is damage the reader must survive: lines it drops are left out of the rewrite, and
// what it keeps is written back with k=1 added to [A].
const DamagedCase kDamagedCases[] = {
    {"ByteOrderMarkAndCrLf",
     "\xEF\xBB\xBF[A]\r\nx = 1 \r\ny=2\r\r\n",
     {{"A", "x", "1"}, {"A", "y", "2"}},
     "[A]\nx = 1 \ny=2\nk=1\n"},
    {"CommentsBlankLinesAndOrderKept",
     "; top\n\n[B]\ny=2\n\n[A]\n# about x\nx=1\n\n",
     {{"B", "y", "2"}, {"A", "x", "1"}, {"A", "# about x", std::nullopt}},
     "; top\n\n[B]\ny=2\n\n[A]\n# about x\nx=1\nk=1\n\n"},
    {"LineWithoutEquals",
     "[A]\nx=1\njunk\ny=2\n",
     {{"A", "x", "1"}, {"A", "y", "2"}},
     "[A]\nx=1\ny=2\nk=1\n"},
    {"UnclosedOrEmptyHeader",
     "[A]\nx=1\n[B\n[ ]\ny=2\n",
     {{"A", "y", "2"}, {"B", "y", std::nullopt}},
     "[A]\nx=1\ny=2\nk=1\n"},
    {"EmptyKey",
     "[A]\n=5\n  = 6\nx=1\n",
     {{"A", "", std::nullopt}, {"A", "x", "1"}},
     "[A]\nx=1\nk=1\n"},
    {"LineOver64KiB",
     "[A]\nlong=" + Repeat('v', 70000) + "\nx=1\n",
     {{"A", "long", std::nullopt}, {"A", "x", "1"}},
     "[A]\nx=1\nk=1\n"},
    {"LineOfExactly64KiBIsKept",
     "[A]\nm=" + Repeat('v', 65534) + "\n",
     {{"A", "m", Repeat('v', 65534)}},
     "[A]\nm=" + Repeat('v', 65534) + "\nk=1\n"},
    {"NulBytes",
     std::string("[A]\nx=1\ny=\0002\n[\0B]\nz=3\n"sv),
     {{"A", "y", std::nullopt}, {"A", "z", "3"}},
     "[A]\nx=1\nz=3\nk=1\n"},
    {"DuplicateSectionsMergeIntoTheFirst",
     "[A]\nx=1\n[B]\nb=1\n[a]\ny=2\nX=9\n",
     {{"A", "x", "1"}, {"A", "y", "2"}, {"B", "b", "1"}},
     "[A]\nx=1\ny=2\nk=1\n[B]\nb=1\n"},
    {"FirstOfDuplicateKeysWins",
     "[A]\nx=1\nX=2\nz=7\n",
     {{"A", "x", "1"}, {"A", "Z", "7"}},
     "[A]\nx=1\nz=7\nk=1\n"},
    {"ValueIsAfterTheFirstEquals", "[A]\nx==a=b\n", {{"A", "x", "=a=b"}}, "[A]\nx==a=b\nk=1\n"},
    {"KeysBeforeTheFirstHeader",
     "top=1\n[A]\n",
     {{"", "top", "1"}, {"A", "top", std::nullopt}},
     "top=1\n[A]\nk=1\n"},
    {"TruncatedLastKey", "[A]\nx=1\ny=2", {{"A", "y", "2"}}, "[A]\nx=1\ny=2\nk=1\n"},
    {"TruncatedLastHeader",
     "[A]\nx=1\n[QMCla",
     {{"A", "x", "1"}, {"QMCla", "x", std::nullopt}},
     "[A]\nx=1\nk=1\n"},
    {"TruncatedLastKeyName",
     "[A]\nx=1\nMAXIMI",
     {{"A", "MAXIMI", std::nullopt}},
     "[A]\nx=1\nk=1\n"},
    // The second mark begins the first key: the rewrite keeps both, so the key keeps its name.
    {"TwoByteOrderMarks",
     "\xEF\xBB\xBF\xEF\xBB\xBFm=1\n[A]\n",
     {{"", "\xEF\xBB\xBFm", "1"}, {"", "m", std::nullopt}},
     "\xEF\xBB\xBF\xEF\xBB\xBFm=1\n[A]\nk=1\n"},
};

class DamagedFileTest : public IniFileTest, public ::testing::WithParamInterface<DamagedCase> {};

// 'long=' plus 70000 bytes makes a 70005-byte line, over the 65536-byte limit, so it is dropped.
// 'm=' plus 65534 bytes is exactly 65536 and is kept.
TEST_P(DamagedFileTest, KeepsWhatIsReadableAndRewritesWithoutTheBadLines) {
  const DamagedCase& c = GetParam();
  PutFile(Ini(), c.input);
  {
    IniFile ini(Ini());
    // Damage is not an error: loading leaves NoError.
    EXPECT_EQ(ErrorCode(), NoError);
    for (const Read& read : c.reads) {
      EXPECT_EQ(ini.ReadText(read.section, read.key), read.value) << read.section << read.key;
    }
    ASSERT_TRUE(ini.WriteText("A", "k", "1"));
    EXPECT_EQ(FileBytes(Ini()), c.rewritten);
  }
  // Rereading the rewritten file must give the same values as the damaged original.
  const IniFile reopened(Ini());
  for (const Read& read : c.reads) {
    EXPECT_EQ(reopened.ReadText(read.section, read.key), read.value) << read.section << read.key;
  }
}

INSTANTIATE_TEST_SUITE_P(IniFile, DamagedFileTest, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(IniFileTest, GarbageNeverStopsReadingOrWriting) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    // Fixed seeds make each of the 20 random files reproducible.
    std::mt19937 random(seed);
    // Bytes biased towards the characters the reader looks at.
    const std::string alphabet = std::string("[]=;#\r\n \t\0ab\xEF\xBB\xBF\xFF"sv);
    // Lengths run from 1 to 5000 bytes. About half the bytes come from the alphabet, the rest may
    // be any value.
    std::string garbage(1 + random() % 5000, '\0');
    for (char& c : garbage) {
      c = random() % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
    }
    PutFile(Ini(), garbage);
    std::string rewritten;
    {
      IniFile ini(Ini());
      EXPECT_EQ(ErrorCode(), NoError);
      ASSERT_TRUE(ini.WriteText("QMClasses", "GOT", "1"));
      rewritten = FileBytes(Ini());
      // NUL bytes are dropped from the rewrite.
      EXPECT_EQ(rewritten.find('\0'), std::string::npos);
    }
    IniFile reopened(Ini());
    EXPECT_EQ(reopened.ReadByte("QMClasses", "GOT"), 1);
    // A rewritten file holds nothing the reader drops: writing it again changes nothing.
    ASSERT_TRUE(reopened.WriteText("QMClasses", "GOT", "1"));
    EXPECT_EQ(FileBytes(Ini()), rewritten);
  }
}

TEST_F(IniFileTest, OnlyTheFirstMebibyteIsRead) {
  // Lines of 31 bytes: the 1 MiB mark falls inside a line, which is dropped as cut.
  std::string text = "[A]\n";
  int lines = 0;
  while (text.size() < 2 * IniFile::kMaxFileBytes) {
    const std::string number = std::to_string(100000 + lines++);
    text += "key" + number + "=" + Repeat('v', 20) + "\n";
  }
  // cut is just after the last whole line below the limit; the assertion checks that the limit
  // falls inside a line.
  const std::size_t cut = text.rfind('\n', IniFile::kMaxFileBytes - 1) + 1;
  ASSERT_NE(cut, IniFile::kMaxFileBytes);
  // Each line is 'key', six digits, '=', 20 values and a newline: 31 bytes. With a 1,048,576-byte
  // limit, 33,824 lines after the 4-byte header end at byte 1,048,548, and the next line would end
  // past the limit.
  const int whole = static_cast<int>((cut - 4) / 31);
  PutFile(Ini(), text);
  {
    IniFile ini(Ini());
    EXPECT_EQ(ErrorCode(), NoError);
    EXPECT_EQ(ini.ReadText("A", "key100000"), Repeat('v', 20));
    EXPECT_EQ(ini.ReadText("A", "key" + std::to_string(100000 + whole - 1)), Repeat('v', 20));
    EXPECT_EQ(ini.ReadText("A", "key" + std::to_string(100000 + whole)), std::nullopt);
    EXPECT_EQ(ini.ReadText("A", "key" + std::to_string(100000 + lines - 1)), std::nullopt);
    ASSERT_TRUE(ini.WriteText("A", "k", "1"));
  }
  // The rewrite keeps only the lines read, then adds k.
  EXPECT_EQ(FileBytes(Ini()), text.substr(0, cut) + "k=1\n");
}

TEST_F(IniFileTest, WriteThatWouldOutgrowTheReadPartFailsAndChangesNothing) {
  IniFile ini(Ini());
  const std::string value = Repeat('v', 60000);
  std::string saved;
  int written = 0;
  // Values are added until a write fails; saved holds the file after the last success.
  while (ini.WriteText("Big", "k" + std::to_string(written), value)) {
    saved = FileBytes(Ini());
    ++written;
  }
  EXPECT_EQ(ErrorCode(), IniWriteFailed);
  EXPECT_EQ(written, 17);  // 17 lines of 60000 bytes fit in 1 MiB, 18 do not
  EXPECT_EQ(ini.ReadText("Big", "k17"), std::nullopt);
  // The failed write leaves both the file and the in-memory document as they were.
  EXPECT_EQ(FileBytes(Ini()), saved);
  EXPECT_LE(saved.size(), IniFile::kMaxFileBytes);
}

TEST_F(IniFileTest, NamesAndValuesThatWouldReadBackDifferentlyAreRefused) {
  struct Case {
    std::string section;
    std::string key;
    std::string value;
  };
  // Each case would read back differently: an empty or blank key, or one containing '='. Keys
  // starting with '[', ';' or '#' are refused, and so are line breaks or NUL anywhere and ']' in a
  // section. Lines over 65536 bytes are refused too, such as 'x=' plus 65535 values.
  const Case cases[] = {
      {"A", "", "1"},
      {"A", "  ", "1"},
      {"A", "a=b", "1"},
      {"A", "[x", "1"},
      {"A", ";x", "1"},
      {"A", "#x", "1"},
      {"A", "x\ny", "1"},
      {"A", "x", "1\n[B]"},
      {"A", "x", "1\r2"},
      {"A", "x", std::string("1\0002"sv)},
      {"A]", "x", "1"},
      {"A\nB", "x", "1"},
      {"A", "x", Repeat('v', 65535)},
      {Repeat('s', 65535), "x", "1"},
  };
  IniFile ini(Ini());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section.substr(0, 10) + "/" + c.key + "/" + c.value.substr(0, 10));
    // The code is reset so that each refusal must set IniWriteFailed itself.
    SetError(NoError);
    EXPECT_FALSE(ini.WriteText(c.section, c.key, c.value));
    EXPECT_EQ(ErrorCode(), IniWriteFailed);
    EXPECT_EQ(ini.ReadText(c.section, c.key), std::nullopt);
  }
  // No case reached the disk, so the file was never created.
  EXPECT_FALSE(std::filesystem::exists(Ini()));
  // A group is written whole or not at all.
  const IniEntry group[] = {{"X", "1"}, {"Y=", "2"}};
  EXPECT_FALSE(ini.WriteGroup("QMClasses", group));
  EXPECT_EQ(ini.ReadText("QMClasses", "X"), std::nullopt);
}

TEST_F(IniFileTest, NamesBeginningWithAByteOrderMarkReadBackWhereverTheyAreWritten) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string section;
    std::string key;
  };
  // Names beginning with a byte order mark, in the unnamed section and in named ones. Each must
  // either be refused or read back after every rewrite.
  const Case cases[] = {{"", mark + "x"}, {"", mark}, {mark + "S", "x"}, {"S", mark + "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + "/" + c.key);
    // Each case starts from no file.
    std::filesystem::remove(Ini());
    {
      IniFile ini(Ini());
      if (!ini.WriteText(c.section, c.key, "1")) continue;  // refused: nothing to read back
      // A plain key is also written to the unnamed section, beside any marked name.
      ASSERT_TRUE(ini.WriteText("", "y", "2"));
    }
    // Each reopening rewrites the file: what was written reads back every time.
    for (int round = 0; round < 3; ++round) {
      IniFile ini(Ini());
      EXPECT_EQ(ini.ReadText(c.section, c.key), std::optional<std::string>("1"));
      EXPECT_EQ(ini.ReadText("", "y"), std::optional<std::string>("2"));
      ASSERT_TRUE(ini.WriteText("T", "round", std::to_string(round)));
    }
  }
}

// Tests run as root, for whom a folder's permissions do not stop writes: a folder that does
// not exist makes the temporary file impossible to create instead.
TEST_F(IniFileTest, WriteIntoAMissingFolderFailsButKeepsTheValuesForTheNextWrite) {
  const std::filesystem::path folder = folder_.Path() / "gone";
  // The folder does not exist yet, so the file cannot be created there.
  IniFile ini(folder / "RUDAZARO.INI");
  EXPECT_EQ(ErrorCode(), NoError);
  EXPECT_FALSE(SaveWindowState(ini, 11));
  EXPECT_EQ(ErrorCode(), IniWriteFailed);
  // The failed group is still held in memory and reads back.
  ExpectWindowState(ini, 11);
  std::filesystem::create_directory(folder);
  ASSERT_TRUE(ini.WriteText("Other", "a", "b"));
  // The next successful write saves both the earlier group and the new value.
  EXPECT_EQ(FileBytes(folder / "RUDAZARO.INI"),
            "[QMClasses]\nX=11\nY=20\nW=640\nH=480\nMAXIMIZED=0\nMINIMIZED=0\nGOT=1\n"
            "[Other]\na=b\n");
}

// Root ignores permissions, so a full disk is made with a file size limit: writes past it
// fail with EFBIG once SIGXFSZ is ignored.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
    // The old handler and limit are kept to restore later.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // Restores the limit first, while the signal is still ignored, then the handler.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(IniFileTest, FullDiskKeepsTheOldFileAndTheValuesInMemory) {
  const std::string old = "; kept\n[QMClasses]\nX=1\n";
  PutFile(Ini(), old);
  ::chmod(Ini().c_str(), 0640);
  IniFile ini(Ini());
  {
    // The limit is the old file's 23 bytes plus 8, which leaves too little room for the window
    // state.
    const FileSizeLimit limit(old.size() + 8);
    EXPECT_FALSE(SaveWindowState(ini, 2));
    EXPECT_EQ(ErrorCode(), IniWriteFailed);
  }
  // The old file is untouched and no temporary file is left.
  EXPECT_EQ(FileBytes(Ini()), old);
  EXPECT_TRUE(Others().empty());
  ExpectWindowState(ini, 2);
  // The next write, made without the limit, saves the values held since the failed one.
  ASSERT_TRUE(ini.WriteText("QMClasses", "W", "800"));
  EXPECT_EQ(FileBytes(Ini()),
            "; kept\n[QMClasses]\nX=2\nY=20\nW=800\nH=480\nMAXIMIZED=0\nMINIMIZED=0\nGOT=1\n");
  struct stat info {};
  ASSERT_EQ(::stat(Ini().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(IniFileTest, UnreadableFileGivesAnEmptyDocumentAndIsNeverReplaced) {
  const std::filesystem::path directory = folder_.Path() / "directory.ini";
  const std::filesystem::path fifo = folder_.Path() / "fifo.ini";
  std::filesystem::create_directory(directory);
  PutFile(directory / "inside", "x");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // A directory and a FIFO both exist but cannot be read as a file.
  for (const auto& path : {directory, fifo}) {
    SCOPED_TRACE(path);
    const auto type = std::filesystem::status(path).type();
    IniFile ini(path);  // a FIFO without a writer must not block here
    EXPECT_EQ(ErrorCode(), IniUnreadable);
    EXPECT_EQ(ini.ReadText("QMClasses", "GOT"), std::nullopt);
    // A read keeps reporting the file as unreadable rather than clearing the code.
    EXPECT_EQ(ErrorCode(), IniUnreadable);
    EXPECT_FALSE(SaveWindowState(ini, 4));
    EXPECT_EQ(ErrorCode(), IniWriteFailed);
    // The path keeps its type: the failed write does not replace it with a file.
    EXPECT_EQ(std::filesystem::status(path).type(), type);
  }
  // The directory's contents are untouched.
  EXPECT_EQ(FileBytes(directory / "inside"), "x");
}

}  // namespace
}  // namespace rt
