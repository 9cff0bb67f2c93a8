// Lays a window's controls out again when its client area changes size: growing lists,
// sheets, boxes and texts, moving what lies beyond them, or following per-control rules.
#pragma once

#include <cstdint>
#include <map>

#include "runtime/ui/display/snapshot.h"

namespace rt {
class Window;
}

namespace fw {

// Strategies.
inline constexpr int ResizeAutomatic = 1;  // every control by its kind
inline constexpr int ResizeRuled = 2;      // ruled controls by their rules, the rest automatic

// Position rules: low byte horizontal, high byte vertical.
inline constexpr int PositionKeepLeft = 0x1;   // keep the distance to the left (top) edge
inline constexpr int PositionKeepRight = 0x2;  // to the right (bottom) edge
inline constexpr int PositionProportional = 0x4;
// Size rules.
inline constexpr int SizeKeepWidth = 0x1;
inline constexpr int SizeKeepHeight = 0x2;
inline constexpr int SizeGrowWidth = 0x4;
inline constexpr int SizeGrowHeight = 0x8;

class WindowResizer {
 public:
  // A set flag makes the designed size the window's minimum (maximum) size.
  void SetUp(int strategy, int setMinimum = 0, int setMaximum = 0);
  // Records every control's designed place; otherwise done by the first rule or Resize.
  void PrepareControls();
  void SetControlRule(int control, int position, int resize);
  // Lays the running window out for its current client size; nothing while minimised. A
  // control that does not grow keeps its current size, whoever set it.
  void Resize();

  // 1: controls move only when the user's resize ends (every Sized event here).
  int DEFERMOVES = 1;

 private:
  struct Rule {
    int position = 0;
    int resize = 0;
  };
  struct Designed {
    rt::Rect place;
    int parent = 0;
    bool grows = false;  // by kind, for the automatic strategy
  };
  void Record();
  bool GrowsWidth(int control) const;
  bool GrowsHeight(int control) const;
  rt::Rect Automatic(int control, const Designed& d, int dW, int dH) const;
  rt::Rect Ruled(const Designed& d, const Rule& rule, int dW, int dH) const;

  int strategy_ = 0;
  int64_t window_ = 0;  // the window whose design is recorded
  int designedWidth_ = 0;
  int designedHeight_ = 0;
  std::map<int, Designed> designed_;  // controls that may move, by number
  std::map<int, Rule> rules_;
};

}  // namespace fw
