/*
 * Tests which desktop settings object is current. On this platform the current one is the platform
 * object, which has no full-window dragging setting and refuses to switch it either way. A fake
 * installs itself on construction and restores what it replaced on destruction, so nested fakes
 * unwind like a stack. Replacing with null brings back the platform object and returns the
 * instance it replaced.
 */
#include "runtime/ui/desktop/desktop_settings.h"

#include <gtest/gtest.h>

#include "tests/runtime/ui/desktop_fake.h"

namespace rt {
namespace {

TEST(DesktopSettings, ThisPlatformHasNoFullWindowDraggingSetting) {
  DesktopSettings& platform = CurrentDesktopSettings();
  EXPECT_EQ(&platform, &PlatformDesktopSettings());
  EXPECT_EQ(platform.FullWindowDragging(), std::nullopt);
  EXPECT_FALSE(platform.SetFullWindowDragging(true));
  EXPECT_FALSE(platform.SetFullWindowDragging(false));
  EXPECT_EQ(platform.FullWindowDragging(), std::nullopt);
}

TEST(DesktopSettings, AFakeReplacesTheCurrentInstanceUntilItGoes) {
  {
    test::FakeDesktopSettings outer(true);
    EXPECT_EQ(&CurrentDesktopSettings(), &outer);
    {
      test::FakeDesktopSettings inner(std::nullopt);
      EXPECT_EQ(&CurrentDesktopSettings(), &inner);
      // The inner fake has no setting, so it refuses the switch, yet it still records the request.
      EXPECT_FALSE(CurrentDesktopSettings().SetFullWindowDragging(false));
      EXPECT_EQ(inner.Switches(), std::vector<bool>{false});
    }
    EXPECT_EQ(&CurrentDesktopSettings(), &outer);
    EXPECT_TRUE(CurrentDesktopSettings().SetFullWindowDragging(false));
    EXPECT_EQ(CurrentDesktopSettings().FullWindowDragging(), false);
  }
  EXPECT_EQ(&CurrentDesktopSettings(), &PlatformDesktopSettings());
}

TEST(DesktopSettings, ReplacingAnswersThePreviousInstanceAndNullRestoresThePlatform) {
  test::FakeDesktopSettings fake(false);
  // Null restores the platform instance and hands back the fake. The fake is reinstalled before
  // its destructor runs, so that destructor can restore the platform itself.
  DesktopSettings& previous = ReplaceDesktopSettings(nullptr);
  EXPECT_EQ(&previous, &fake);
  EXPECT_EQ(&CurrentDesktopSettings(), &PlatformDesktopSettings());
  EXPECT_EQ(&ReplaceDesktopSettings(&fake), &PlatformDesktopSettings());
}

}  // namespace
}  // namespace rt
