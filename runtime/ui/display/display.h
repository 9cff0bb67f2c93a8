// The display interface: what draws windows and talks to the user. The runtime publishes
// snapshots to it and sends it requests; it sends raw input back through SendInput, whose
// router (on the display's thread, never blocking) settles activation and hands the rest
// to the owning thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/display/snapshot.h"

namespace rt {

struct DisplayMetrics {
  int dpi = 96;
  double pixelsPerDialogUnitX = 1.0;
  double pixelsPerDialogUnitY = 1.0;
};

// A modal question from a runtime thread. Only the asking thread waits; the display
// answers through Answer, from any thread.
class DisplayRequest {
 public:
  enum class Kind { Message };
  enum Buttons : int { Ok = 1, OkCancel, YesNo, YesNoCancel, RetryCancel };
  // Button answers.
  static constexpr int kOk = 1, kCancel = 2, kYes = 3, kNo = 4, kRetry = 5;

  DisplayRequest();

  Kind kind = Kind::Message;
  int thread = 0;
  std::string caption;
  std::string text;
  std::string icon;
  int buttons = Ok;
  int defaultButton = kOk;

  void Answer(int button);
  // Blocks the asking thread (idle meanwhile) until answered.
  int Wait();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct RawInput {
  enum class Kind {
    Press,
    Release,
    Move,
    DoubleClick,
    Key,
    Text,  // an entry's whole text as the user left it typed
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
};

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
};

// The process's display (null: none; publication and requests then do nothing, requests
// answering their default).
void SetDisplay(Display* display);
Display* CurrentDisplay();

// The input router: called by the display for every user action.
void SendInput(const RawInput& input);

}  // namespace rt
