// Damaged files in the working directory: a settings file of any content, and data files
// that are not data files, never stop the program; the user is told and nothing is lost.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/ui/events/request.h"
#include "tests/acceptance/program_fixture.h"

namespace school::test {
namespace {

using DamagedFilesTest = ProgramTest;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The headless screen is 1024 x 768 dialog units.
bool OnTheScreen(const rt::Rect& place) {
  return place.x >= 0 && place.y >= 0 && place.width > 0 && place.height > 0 &&
         place.x + place.width <= 1024 && place.y + place.height <= 768;
}

TEST_F(DamagedFilesTest, NoSettingsFileStopsTheProgramOrPutsTheSplashOffTheScreen) {
  const struct {
    const char* name;
    std::string ini;
  } cases[] = {
      {"binary junk", std::string("\0\x01\xff[SplashIt]\xfe\nX=\x80\x81\nGOT=1\n\0\0", 26)},
      {"huge numbers",
       "[SplashIt]\nX=99999999999\nY=99999999999999999999999\nW=2147483647\nH=2147483647\n"
       "GOT=1\n"},
      {"negative sizes", "[SplashIt]\nX=5000\nY=5000\nW=-220\nH=-110\nGOT=1\n"},
      {"not numbers", "[SplashIt]\nX=1e300\nY=-1e300\nW=nan\nH=0x10\nGOT=1\n"},
      {"one long line", std::string(4 << 20, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.ini);
    StartProgram();
    ASSERT_EQ(Splashes().size(), 1u);
    EXPECT_TRUE(OnTheScreen(Splashes()[0]->place));
    EndProgram();
    EXPECT_NE(IniText().find("[SplashIt]"), std::string::npos);
  }
}

TEST_F(DamagedFilesTest, ASettingsFileThatCannotBeReadOrWrittenStopsNothing) {
  std::filesystem::create_directory("RUDAZARO.INI");
  StartProgram();
  ASSERT_EQ(Splashes().size(), 1u);
  ASSERT_TRUE(driver.Press("", 0));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(Splashes().empty());
  EndProgram();
  EXPECT_TRUE(std::filesystem::is_directory("RUDAZARO.INI"));
}

// The program starts without opening a data file; a window's first use of the courses
// (opening them with their related files) names the file and leaves it as it was.
TEST_F(DamagedFilesTest, AFileThatIsNoDataFileIsReportedOnFirstUseAndLeftAsItWas) {
  const std::string text = "This is not a data file.\n";
  std::ofstream("COURSES.WXM") << text;
  StartProgram();
  EXPECT_TRUE(driver.Requests().empty());

  driver.AnswerButton(rt::DisplayRequest::kOk, "Invalid Data File",
                      "The file COURSES is not a data file of this program or holds another "
                      "record layout. It was left unchanged.");
  rt::StartThread(
      [this] {
        probeLog.Add("open " + std::to_string(CoursesRelationsRef->Open()));
        CoursesRelationsRef->Close();
      },
      0);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(probeLog.Take(), std::vector<std::string>{"open 3"});
  EXPECT_EQ(driver.Requests().size(), 1u);
  EXPECT_EQ(FileText("COURSES.WXM"), text);
  EndProgram();
}

}  // namespace
}  // namespace school::test
