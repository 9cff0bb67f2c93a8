// A part of a window that the window controller drives alongside its own handling: a
// list, a tree. The seven operations keep this order; implementations override all seven.
#pragma once

#include "framework/base/levels.h"

namespace fw {

class WindowComponent {
 public:
  virtual ~WindowComponent() = default;

  virtual void Shutdown() = 0;
  virtual void Refresh(bool force) = 0;
  // 1 when the component wants a Refresh after the event just handled.
  virtual Level NeedsRefresh() = 0;
  virtual void RegisterAlertKeys() = 0;
  // 0: not handled, the next component sees the event; anything else ends it.
  virtual Level HandleEvent() = 0;
  virtual void UpdateBuffers() = 0;
  virtual void UpdateDisplay() = 0;
  // Asked before the window closes: 0 lets it close, anything else keeps it open (a row
  // still being edited). Components with nothing pending need not override it.
  virtual Level AllowClose() { return LevelContinue; }
};

}  // namespace fw
