// The menu theme: the program sets a look for the frame's menu; the display draws menus in
// its own style, so the theme only records what was asked.
#pragma once

namespace fw {

class MenuTheme {
 public:
  void SetUp(int menuControl) { menuControl_ = menuControl; }
  void ApplyVariation(int variation) { variation_ = variation; }

  int MenuControl() const { return menuControl_; }
  int Variation() const { return variation_; }

 private:
  int menuControl_ = 0;
  int variation_ = 0;
};

}  // namespace fw
