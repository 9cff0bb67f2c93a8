// Asking the display: message boxes, file and font dialogs, popup menus, printer set-up,
// print preview, printing and window arrangement. Each blocks only the asking thread, which counts
// as idle meanwhile while its windows refuse input.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/display/display.h"

namespace rt {

// Hands the request to the display and waits for its answer; without a display the
// request's default answer comes at once.
RequestAnswer AskDisplay(const std::shared_ptr<DisplayRequest>& request);

// Answers the button pressed.
int MessageBox(std::string_view text, std::string_view caption = "", std::string_view icon = "",
               int buttons = DisplayRequest::Ok, int defaultButton = DisplayRequest::kOk);
// No caption, one OK button.
void ShowMessage(std::string_view text);
// A box captioned "Stop" asking whether to end the program. Yes posts CloseWindow to
// every window of every thread, the frame's last, and answers true, so the caller winds
// down; No answers false.
bool StopWithMessage(std::string_view text);

// The full name of the file chosen, empty when cancelled. The working directory is the
// same afterwards whatever the dialog did.
std::string ShowFileDialog(std::string_view title, const std::vector<FileFilter>& filters,
                           std::string_view fileName = "");
// Whether a file's name matches one of the ";"-separated patterns ("*" and "?"), case-blind.
bool MatchesFileFilter(std::string_view fileName, std::string_view patterns);

// Writes the choice into `font` and answers true; false, `font` untouched, on cancel.
bool ShowFontDialog(std::string_view title, FontChoice& font);

// "|" between items, "-" alone a separator, "\t" before an item's key text.
std::vector<PopupItem> ParsePopupMenu(std::string_view text);
// The chosen item's number counting items only, 0 when dismissed. The menu opens over
// the selected row when the current event is the context-menu key on a list, else at the
// mouse.
int ShowPopupMenu(std::string_view text);
int ShowPopupMenu(const std::vector<PopupItem>& items);

// Lets the user choose the printer; the choice holds for the whole process. False on
// cancel.
bool PrinterSetup();
PrinterChoice CurrentPrinter();

struct PreviewOutcome {
  bool printed = false;
  Rect placement;  // where the user left the preview
};
// The preview stays until the user closes it, or until the frame's close answers it
// "closed, not printed"; while the frame closes no preview is shown.
PreviewOutcome ShowPrintPreview(std::shared_ptr<const PageList> pages, bool zoom,
                                const Rect& placement);
// The pages straight to the process's printer; whether they were printed.
bool PrintPageList(std::shared_ptr<const PageList> pages);

// Tiles, cascades or lines up the frame's children; the display reports the moves.
void ArrangeWindows(Arrangement arrangement);

}  // namespace rt
