// The INI manager: window states saved and restored across threads, values read from
// damaged files, writes that change nothing, concurrent writers and writes that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/window/ini_manager.h"
#include "runtime/ini/ini_document.h"
#include "runtime/ui/headless/test_driver.h"
#include "runtime/ui/resource/window_resource.h"
#include "runtime/ui/window/operations.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModule = "TEST$INI";
// The designed place of the window. Cases whose INI gives nothing usable for a coordinate expect
// that part of this rectangle back.
const rt::Rect kDesigned{10, 10, 200, 100};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written in binary so the damaged cases' bytes, CR LF and BOM reach disk unchanged. The temporary
// stream is closed at the end of the statement, before any manager reads the file.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The file's inode, or 0 if stat fails. The tests expect a write that changes the content to give
// the path a new inode, and a write that changes nothing to keep the old one.
ino_t Inode(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class IniManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name give each test and each concurrent run its own directory.
    // remove_all clears what an earlier run left there.
    dir = fs::temp_directory_path() /
          ("rz_ini_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Every test builds its window from this resource, so a state that is not restored leaves
    // kDesigned in place.
    rt::WindowResource w;
    w.caption = "Kept";
    w.place = {kDesigned.x, kDesigned.y, kDesigned.width, kDesigned.height};
    ASSERT_TRUE(rt::RegisterWindowResource(kModule, "KEPT", w));
  }
  void TearDown() override {
    // The manager is torn down before its directory goes. TearDown can still write values that an
    // earlier write failed to store.
    ini.TearDown();
    fs::remove_all(dir);
  }

  // Builds the designed window on a runtime thread of its own, runs `body` on it, disposes it.
  void OnWindow(const std::function<void(rt::Window*)>& body) {
    // The lambda captures by reference, which is sound because WaitEnd blocks until the runtime
    // thread is done. An ASSERT inside it returns only from the lambda.
    driver.Run([&] {
      rt::Window* window = rt::ConstructWindow(kModule, "KEPT");
      ASSERT_NE(window, nullptr);
      rt::OpenWindow(window);
      body(window);
      rt::CloseWindow(window);
      rt::DisposeWindow(window);
    });
    ASSERT_TRUE(driver.WaitEnd());
  }

  rt::TestDriver driver;
  fs::path dir;
  IniManager ini;
};

TEST_F(IniManagerTest, ASavedStateIsRestoredOnAnotherThread) {
  ini.SetUp((dir / "app.ini").string());
  const rt::WindowState saved{{30, 40, 300, 200}, true, false};
  OnWindow([&](rt::Window* window) {
    rt::SetWindowState(window, saved);
    ini.SaveWindowState("BrowseStudents", window);
  });
  rt::WindowState restored;
  OnWindow([&](rt::Window* window) {
    // The section was saved as "BrowseStudents" and is restored as "browsestudents", so section
    // names are matched without regard to case.
    ini.RestoreWindowState("browsestudents", window);
    restored = rt::GetWindowState(window);
  });
  EXPECT_EQ(restored.normal, saved.normal);
  EXPECT_TRUE(restored.maximized);
  EXPECT_FALSE(restored.minimized);
  // The keys come out in a fixed order, with GOT=1 marking a stored state.
  EXPECT_EQ(ReadFile(dir / "app.ini"),
            "[BrowseStudents]\nX=30\nY=40\nW=300\nH=200\nMAXIMIZED=1\nMINIMIZED=0\nGOT=1\n");
}

TEST_F(IniManagerTest, RestoreFollowsGotAndPullsRectanglesOntoTheScreen) {
  struct Case {
    const char* section;
    const char* keys;
    rt::Rect normal;
    bool maximized;
    bool minimized;
  };
  // The headless screen is 1024 x 768 dialog units.
  const Case cases[] = {
      {"NoGot", "X=50\nY=60\nW=300\nH=200\n", kDesigned, false, false},
      {"GotZero", "X=50\nY=60\nW=300\nH=200\nGOT=0\n", kDesigned, false, false},
      {"Plain", "X=50\nY=60\nW=300\nH=200\nGOT=1\n", {50, 60, 300, 200}, false, false},
      {"OnlyWidth", "W=320\nGOT=1\n", {10, 10, 320, 100}, false, false},
      {"OffScreen", "X=5000\nY=-70\nW=300\nH=200\nGOT=1\n", {724, 0, 300, 200}, false, false},
      {"Oversized", "X=100\nY=100\nW=3000\nH=2000\nGOT=1\n", {0, 0, 1024, 768}, false, false},
      {"Maximized", "X=5\nY=6\nW=300\nH=200\nMAXIMIZED=1\nGOT=1\n", {5, 6, 300, 200}, true, false},
      {"Minimized", "X=5\nY=6\nW=300\nH=200\nMINIMIZED=1\nGOT=1\n", {5, 6, 300, 200}, false, true},
      {"Garbage", "X=abc\nY=12px\nGOT=1 \n", {0, 12, 200, 100}, false, false},
      {"NegativeSize", "X=50\nY=60\nW=-220\nH=-110\nGOT=1\n", {50, 60, 200, 100}, false, false},
      {"ZeroSize", "X=50\nY=60\nW=0\nH=0\nGOT=1\n", {50, 60, 200, 100}, false, false},
  };
  // All cases share one file, one section each. OffScreen: X 5000 is pulled to 1024-300=724 and Y
  // -70 to 0. Garbage: "abc" reads 0, "12px" reads 12, and "GOT=1 " still counts, while the
  // missing W and H keep 200 and 100. A size that is zero or negative keeps the designed size.
  std::string text;
  for (const Case& c : cases)
    text += "[" + std::string(c.section) + "]\n" + c.keys;
  WriteFile(dir / "app.ini", text);
  ini.SetUp((dir / "app.ini").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    rt::WindowState restored;
    OnWindow([&](rt::Window* window) {
      ini.RestoreWindowState(c.section, window);
      restored = rt::GetWindowState(window);
    });
    EXPECT_EQ(restored.normal, c.normal);
    EXPECT_EQ(restored.maximized, c.maximized);
    EXPECT_EQ(restored.minimized, c.minimized);
  }
}

TEST_F(IniManagerTest, DamagedFilesReadWithoutACrash) {
  struct Case {
    const char* name;
    std::string text;
    int32_t number;     // read from [S] N into a LONG holding 7
    std::string value;  // read from [S] T into a STRING(8) holding "keep"
  };
  const Case cases[] = {
      {"missing keys", "[S]\n", 7, "keep"},
      {"no final newline", "[S]\nN=12\nT=last", 12, "last"},
      {"duplicates: the first counts", "[S]\nN=1\nN=2\n[s]\nT=one\nt=two\n", 1, "one"},
      {"garbage number", "[S]\nN=twelve\nT=\n", 0, ""},
      {"leading number", "[S]\nN= 42abc\n", 42, "keep"},
      {"keys without =", "[S]\nN\nT\nN=5\n", 5, "keep"},
      {"binary bytes", "[S]\nN=3\n\xff\xfe\x01garbage\nT=\xc3\xa9t\xc3\xa9\n", 3,
       "\xc3\xa9t\xc3\xa9"},
      {"a very long line", "[S]\nT=" + std::string(200000, 'x') + "\nN=9\n", 9, "keep"},
      {"CR LF and a BOM", "\xef\xbb\xbf[S]\r\nN=8\r\nT=crlf\r\n", 8, "crlf"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file and its own manager, so nothing read in one case carries into
    // the next.
    const fs::path path = dir / ("damaged" + std::to_string(index++) + ".ini");
    WriteFile(path, c.text);
    IniManager manager;
    manager.SetUp(path.string());
    // A key that is missing or has no '=' leaves the target untouched, so these starting values
    // show up as the result in those cases. Only [S] N=twelve with an empty T overwrites them,
    // with 0 and blanks.
    int32_t number = 7;
    std::string value = "keep    ";
    manager.ReadValue("S", "N", rt::ValueRef(rt::SimpleType(rt::Kind::Long), &number));
    manager.ReadValue("S", "T", rt::ValueRef(rt::TextType(rt::Kind::String, 8), value.data()));
    EXPECT_EQ(number, c.number);
    // A STRING(8) target is space-padded to its size. So "last" is expected as "last    ", and an
    // 8-byte UTF-8 value fills it exactly.
    EXPECT_EQ(value, (c.value + std::string(8, ' ')).substr(0, 8));
    manager.TearDown();
  }
}

TEST_F(IniManagerTest, AnyTargetsTakeTheTextAndMissingEntriesKeepTheDefault) {
  WriteFile(dir / "app.ini", "[Style]\nFont=Arial\n");
  ini.SetUp((dir / "app.ini").string());
  rt::AnySlot owned;
  // An any-target owning the integer 5 takes the INI text "Arial" in its place. A key that is
  // absent leaves the 5 as it was.
  owned.Own(rt::Cell::OfInteger(5));
  ini.ReadValue("Style", "Font", owned);
  EXPECT_EQ(rt::AsText(owned.Read()), "Arial");
  rt::AnySlot missing;
  missing.Own(rt::Cell::OfInteger(5));
  ini.ReadValue("Style", "Size", missing);
  EXPECT_EQ(rt::AsInteger(missing.Read()), 5);
}

TEST_F(IniManagerTest, UnchangedWritesLeaveTheFileAndOthersKeepUnknownLines) {
  const fs::path path = dir / "app.ini";
  WriteFile(path, "; settings\n[Style]\nColour=Red\n# keep me\n[Other]\nStray=1\n");
  ini.SetUp(path.string());
  const ino_t before = Inode(path);
  // Neither write counts as a change. One names the section and key in another case, and the other
  // is a cell whose text is "Red" with spaces around it.
  ini.WriteValue("style", "colour", "Red");
  ini.WriteValue("Style", "Colour", rt::Cell::OfText("  Red "));
  // Flush leaves the inode as it was, so neither call above left a write pending.
  ini.Flush();
  EXPECT_EQ(Inode(path), before);
  // A changed value is written at once, without Flush.
  ini.WriteValue("Style", "Colour", "Blue");
  EXPECT_NE(Inode(path), before);
  ini.WriteValue("Style", "Size", rt::Cell::OfInteger(12));
  // The new key goes directly after the section's existing keys. Comments and other sections stay
  // where they were.
  EXPECT_EQ(ReadFile(path),
            "; settings\n[Style]\nColour=Blue\nSize=12\n# keep me\n[Other]\nStray=1\n");
  OnWindow([&](rt::Window* window) {
    ini.SaveWindowState("Form", window);
    const ino_t saved = Inode(path);
    // Saving the same window state a second time writes nothing.
    ini.SaveWindowState("Form", window);
    EXPECT_EQ(Inode(path), saved);
  });
}

TEST_F(IniManagerTest, EightThreadsSavingAtOnceLoseNothing) {
  const fs::path path = dir / "app.ini";
  ini.SetUp(path.string());
  // The 8 threads each write 40 keys into their own section, 320 values in all. Thread 3's key K7
  // holds "3007".
  constexpr int kThreads = 8;
  constexpr int kKeys = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < kKeys; ++k) {
        ini.WriteValue("Thread" + std::to_string(t), "K" + std::to_string(k),
                       rt::Cell::OfInteger(t * 1000 + k));
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // The file is parsed on its own, so the check covers what reached the disk and not what the
  // manager holds in memory.
  const rt::IniDocument written = rt::IniDocument::Parse(ReadFile(path));
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) {
      EXPECT_EQ(written.Find("Thread" + std::to_string(t), "K" + std::to_string(k)),
                std::to_string(t * 1000 + k));
    }
  }
}

TEST_F(IniManagerTest, AFailedWriteGoesToStandardErrorAndIsRetried) {
  const fs::path folder = dir / "settings";
  // A plain file named "settings" stands where the folder should be, so the INI file cannot be
  // created and the write fails.
  WriteFile(folder, "a file where the folder should be");
  const fs::path path = folder / "app.ini";
  ini.SetUp(path.string());
  // The failure must be reported on standard error, naming the file.
  testing::internal::CaptureStderr();
  ini.WriteValue("Preview", "Zoom", "2");
  const std::string complaint = testing::internal::GetCapturedStderr();
  EXPECT_NE(complaint.find("app.ini"), std::string::npos) << complaint;
  std::string zoom = "0";
  ini.ReadValue("Preview", "Zoom", rt::ValueRef(rt::TextType(rt::Kind::String, 1), zoom.data()));
  EXPECT_EQ(zoom, "2");  // kept in memory

  // Once the folder exists, writing the same value stores it. The failed write left it unwritten,
  // so it is not treated as unchanged.
  fs::remove(folder);
  fs::create_directories(folder);
  ini.WriteValue("Preview", "Zoom", "2");  // unchanged, but the file still lacks it
  EXPECT_EQ(ReadFile(path), "[Preview]\nZoom=2\n");
  // The failure was never put to the user as a request.
  EXPECT_TRUE(driver.AskedRequests().empty());
}

TEST_F(IniManagerTest, TearDownWritesWhatAFailedWriteLeft) {
  const fs::path folder = dir / "settings";
  // An empty file blocks the folder, just as above.
  WriteFile(folder, "");
  const fs::path path = folder / "app.ini";
  ini.SetUp(path.string());
  testing::internal::CaptureStderr();
  ini.WriteValue("Preview", "Zoom", "3");
  // The complaint on standard error is discarded. Only the value left pending matters here.
  testing::internal::GetCapturedStderr();
  fs::remove(folder);
  fs::create_directories(folder);
  // TearDown writes the value the failed write left behind.
  ini.TearDown();
  EXPECT_EQ(ReadFile(path), "[Preview]\nZoom=3\n");
  // Torn down: nothing is read or written any more.
  ini.TearDown();
  ini.WriteValue("Preview", "Zoom", "4");
  std::string zoom = "x";
  ini.ReadValue("Preview", "Zoom", rt::ValueRef(rt::TextType(rt::Kind::String, 1), zoom.data()));
  EXPECT_EQ(zoom, "x");
  // After teardown the manager has no path, and its reads and writes do nothing.
  EXPECT_EQ(ini.Path(), "");
  OnWindow([&](rt::Window* window) {
    ini.SaveWindowState("Form", window);
    ini.RestoreWindowState("Form", window);
  });
  // The write, the read and the window save after teardown left the file as TearDown wrote it.
  EXPECT_EQ(ReadFile(path), "[Preview]\nZoom=3\n");
}

TEST_F(IniManagerTest, ABackslashNameIsAFileInTheWorkingDirectoryWithItsCaseKept) {
  const fs::path here = fs::current_path();
  // The relative name is resolved against the working directory at SetUp. Changing the directory
  // back afterwards must not move the file, and the backslash is read as a separator.
  fs::current_path(dir);
  ini.SetUp(".\\RudaZaro.INI");
  fs::current_path(here);  // the name was resolved at set-up
  ini.WriteValue("Main", "Seen", "1");
  // The name keeps its case, "RudaZaro.INI".
  EXPECT_EQ(fs::path(ini.Path()), dir / "RudaZaro.INI");
  EXPECT_EQ(ReadFile(dir / "RudaZaro.INI"), "[Main]\nSeen=1\n");
}

}  // namespace
}  // namespace fw
