// The frame `Main`: the program's MDI frame with its menus, the thirteen record buttons it
// forwards to the active window's thread, the status bar with the day, date and time, and
// the splash window it shows when it opens.
#pragma once

#include "framework/window/menu_theme.h"
#include "school/frame/window_procedure.h"

namespace school {

inline constexpr char kFrameModule[] = "RUDAZARO$RUDAZARO009";
inline constexpr char kFrameLabel[] = "P1$APPFRAME";
inline constexpr char kFrameCaption[] = "Dravenholmes University";
// The status bar's zones of the date and of the time.
inline constexpr int kDateZone = 3;
inline constexpr int kTimeZone = 4;

// Registers the frame's window resource, or keeps the one registered under its names; in
// either, the items of the frame's procedures are enabled exactly when each is registered
// (frame_commands.h).
void RegisterFrameResource();

// The frame's procedure; returns once the frame has closed, its answer in LastResponse.
void Main();

// Each starts the procedure of an item of its menu on a new thread; any other item is
// left alone. Each answers 0.
int MainQuillmarkMenu(int item);
int MainTreesMenu(int item);
int MainBrowseMenu(int item);
int MainReportsMenu(int item);

class MainController : public ProcedureController {
 public:
  MainController(rt::Window* frame, fw::MenuTheme& theme)
      : ProcedureController("Main"), frame_(frame), theme_(theme) {}

  void RunEventLoop() override;
  fw::Level SetUp() override;
  fw::Level OnAccepted() override;
  fw::Level OnWindowEvent() override;

 private:
  void ShowDateAndTime();

  rt::Window* frame_;
  fw::MenuTheme& theme_;
  int splashThread_ = 0;  // 0: none recorded
};

}  // namespace school
