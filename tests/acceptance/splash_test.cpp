// The splash window: one per start of the frame, gone after ten seconds, on a click or
// when it loses the focus, and shown where the user left it through RUDAZARO.INI.
#include <functional>

#include "school/frame/splash.h"
#include "tests/acceptance/program_fixture.h"

namespace school::test {
namespace {

using SplashTest = ProgramTest;

constexpr rt::Rect kDesigned{140, 60, 220, 110};

rt::Rect Place(const rt::WindowSnapshot& window) {
  return window.place;
}

TEST_F(SplashTest, ExactlyOneOpensWithTheFocusAndClosesTenSecondsLater) {
  StartProgram();
  ASSERT_EQ(Splashes().size(), 1u);
  EXPECT_TRUE(driver.IsActive(*Splashes()[0]));
  EXPECT_EQ(Place(*Splashes()[0]), kDesigned);

  clock.Advance(999);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Splashes().size(), 1u);
  clock.Advance(1);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(Splashes().empty());
  EXPECT_NE(driver.FindWindow(kFrameCaption), nullptr);
}

TEST_F(SplashTest, AClickOnItOrOnTheFrameClosesItAtOnce) {
  const struct {
    const char* name;
    std::function<bool(rt::TestDriver&)> act;
  } ways[] = {
      {"left click", [](rt::TestDriver& d) { return d.Press("", 0); }},
      {"click on a line", [](rt::TestDriver& d) { return d.Press("", 5); }},
      {"double-click", [](rt::TestDriver& d) { return d.Press("", 0, 0, 0, 1, true); }},
      {"right click", [](rt::TestDriver& d) { return d.Press("", 0, 0, 0, 2); }},
      {"click on the frame", [](rt::TestDriver& d) { return d.ClickMdiBackground(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    StartProgram();
    ASSERT_EQ(Splashes().size(), 1u);
    ASSERT_TRUE(way.act(driver));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_TRUE(Splashes().empty());
    EndProgram();
  }
}

// An Accepted event of the frame window itself (control 0) closes the splash, which keeps
// the focus meanwhile; a later one finds no splash to close.
TEST_F(SplashTest, AnAcceptedEventOfTheFrameItselfClosesIt) {
  StartProgram();
  ASSERT_EQ(Splashes().size(), 1u);
  ASSERT_TRUE(driver.IsActive(*Splashes()[0]));
  rt::PostEvent(rt::event::Accepted, 0, programThread_);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(Splashes().empty());
  rt::PostEvent(rt::event::Accepted, 0, programThread_);
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_NE(driver.FindWindow(kFrameCaption), nullptr);
}

TEST_F(SplashTest, OpensWhereTheUserLeftItLastTime) {
  StartProgram();
  ASSERT_TRUE(driver.Move("", 30, 40));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Press("", 0));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Splashes().empty());
  EndProgram();
  EXPECT_NE(IniText().find("[SplashIt]"), std::string::npos) << IniText();

  StartProgram();
  ASSERT_EQ(Splashes().size(), 1u);
  EXPECT_EQ(Place(*Splashes()[0]), (rt::Rect{30, 40, 220, 110}));
}

// What the file holds decides; nothing in it stops the program.
TEST_F(SplashTest, APlaceIsTakenOnlyFromAGroupMarkedGot) {
  const struct {
    const char* name;
    std::string ini;
    rt::Rect place;
  } cases[] = {
      {"no file", "", kDesigned},
      {"marked",
       "[SplashIt]\nX=12\nY=14\nW=220\nH=110\nMAXIMIZED=0\nMINIMIZED=0\nGOT=1\n",
       {12, 14, 220, 110}},
      {"not marked", "[SplashIt]\nX=12\nY=14\nW=220\nH=110\nGOT=0\n", kDesigned},
      {"damaged lines skipped",
       "[SplashIt\n=\nX=12\n\x01\x02garbage\n[SplashIt]\nX=16\nGOT=1\n",
       {16, 60, 220, 110}},
      {"not text at all", std::string("\0\xff\xfe[[[==\n\0", 10), kDesigned},
      {"numbers out of reach", "[SplashIt]\nX=-99999\nY=abc\nGOT=1\n", {0, 0, 220, 110}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.ini);
    StartProgram();
    ASSERT_EQ(Splashes().size(), 1u);
    EXPECT_EQ(Place(*Splashes()[0]), c.place);
    EndProgram();
  }
}

}  // namespace
}  // namespace school::test
