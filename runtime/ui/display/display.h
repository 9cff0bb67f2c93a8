// The display interface: what draws windows and talks to the user. The runtime publishes
// snapshots to it and sends it requests; it sends raw input back through the input router
// (events/router.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/display/display_request.h"
#include "runtime/ui/display/snapshot.h"

namespace rt {

struct DisplayMetrics {
  int dpi = 96;
  double pixelsPerDialogUnitX = 1.0;
  double pixelsPerDialogUnitY = 1.0;
  // The screen in pixels: restored windows are pulled back into it.
  int screenWidth = 1024;
  int screenHeight = 768;
};

struct RawInput {
  enum class Kind {
    Press,
    Release,  // over the control under the pointer, wherever the press was: a drag's end
    Move,     // relative to the pressed control while a button is down
    DoubleClick,
    Keystroke,  // key: the code with modifiers
    Text,       // an entry's whole text as the user left it typed
    Focus,
    Tab,  // the user picked tab `value` (from 1) of a sheet
    ListScrolled,
    ColumnResized,
    ColumnMoved,
    Activate,
    Moved,
    Resized,
    Minimize,
    Maximize,
    Restore,
    Close,
    MenuItem,
    ToolbarButton,
    ListScrollBar,  // a list's scroll bar: value = ListScrollAction, x = the thumb 0-100
  };
  Kind kind = Kind::Press;
  int64_t window = 0;
  int control = 0;  // 0: the client area
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int64_t topLine = 1;
  int button = 1;  // mouse code 1, 2, 3
  int key = 0;     // key code with modifiers; menu item and toolbar numbers too
  int value = 0;
  std::string text;
  // Move: the window and control under the pointer, in any window (0: none), which a drag
  // in progress is matched against.
  int64_t overWindow = 0;
  int overControl = 0;
};

// Page text is laid out with unhinted design advances in ems (a character's advance at a
// size of one em), so a run measured to fit fits at any resolution. Displays that draw no
// pages, and a program without a display, give every character this advance: at 10
// points a tenth of an inch, so tests can work out line breaks.
inline constexpr double kFixedAdvance = 0.72;

class Display {
 public:
  virtual ~Display() = default;
  // Any runtime thread may publish; a display may skip to the latest.
  virtual void Publish(WindowSnapshotPtr snapshot) = 0;
  // The window is gone: drop its state.
  virtual void Withdraw(int64_t window) = 0;
  virtual DisplayMetrics Metrics(const FontResource& font) const = 0;
  // Must not block the caller beyond handing the request over.
  virtual void Ask(std::shared_ptr<DisplayRequest> request) = 0;
  // The program answered the request itself (the frame closing during a print preview):
  // whatever shows it goes away without answering again.
  virtual void Dismiss(const std::shared_ptr<DisplayRequest>& request);
  // The advances, in ems, of `characters` in the font as page text is drawn with it (its
  // size does not matter), one per character. Callers ask for many characters at once and
  // keep the answers. The base gives kFixedAdvance.
  virtual std::vector<double> Advances(const FontResource& font,
                                       std::u32string_view characters) const;
};

// The process's display (null: none; publication and requests then do nothing, requests
// answering their default).
void SetDisplay(Display* display);
Display* CurrentDisplay();

}  // namespace rt
