// The test driver: plays the user against the headless display. A test runs its program
// procedure on a runtime thread and, from the test's own thread, acts through the raw
// input a display sends, failing the test rather than doing what a user could not.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "runtime/threads/thread.h"
#include "runtime/ui/headless/headless_display.h"
#include "runtime/ui/list/list_model.h"

namespace rt {

class TestDriver {
 public:
  TestDriver();
  ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  // Runs the program procedure as thread 1 (another number when the process has already
  // run a program).
  int Run(Procedure procedure);
  // Waits until every runtime thread has ended or waits with nothing to do; on timeout
  // fails the test with each thread's state.
  bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for every runtime thread to end.
  bool WaitEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Moves the hand clock on (hundredths of a second) and wakes threads with timers.
  void AdvanceClock(long hundredths);
  // While set (0: off), the clock also moves on by `hundredths` whenever the program goes
  // idle with a timer running, at once on the thread about to wait for it, as a test
  // calling AdvanceClock after each WaitIdle would; a program with a timer running then
  // never counts as idle.
  void AdvanceClockWhenIdle(long hundredths);

  // Readers.
  std::vector<WindowSnapshotPtr> Windows() const;
  WindowSnapshotPtr FindWindow(const std::string& caption) const;  // null: none, test failed
  bool IsActive(const WindowSnapshot& window) const;
  bool RefusesInput(const WindowSnapshot& window) const;
  // The control as last published; the handle keeps that snapshot alive while the test
  // reads it, whatever the program publishes meanwhile. Null: no such window or control.
  ControlSnapshotPtr FindControl(const std::string& caption, int control) const;
  std::vector<ToolbarButtonState> Toolbar() const;
  std::vector<std::string> Requests() const { return display_.Requests(); }

  // Acting as the user; each answers false (and fails the test) when the user could not.
  bool Click(const std::string& caption, int control);
  bool Press(const std::string& caption, int control, int x = 0, int y = 0, int button = 1,
             bool doubleClick = false);
  bool Release(const std::string& caption, int control, int x = 0, int y = 0);
  bool Type(const std::string& caption, int control, const std::string& text);
  bool Key(const std::string& caption, int code);
  bool ChooseTab(const std::string& caption, int sheet, int tab);
  bool Activate(const std::string& caption);
  bool Close(const std::string& caption);
  bool Resize(const std::string& caption, int width, int height);
  bool ToolbarButton(int number);
  bool MenuItem(int number);
  void Answer(ScriptedAnswer answer) { display_.QueueAnswer(std::move(answer)); }

  // Drags a shown row of a list onto a control of any window: press on the row, a move
  // past the drag threshold, release over the target (an empty caption: over no window of
  // the program; a list target takes the drop on its row `targetEntry`, 0 its first shown).
  // The target must be shown; a disabled one or a window refusing input is fair game.
  bool DragRow(const std::string& caption, int list, int64_t entry,
               const std::string& targetCaption, int target, int64_t targetEntry = 0);
  // DragRow in two halves: the press and the move with the pointer over the target, the
  // button held; then the release over that target.
  bool HoldRowOver(const std::string& caption, int list, int64_t entry,
                   const std::string& targetCaption, int target, int64_t targetEntry = 0);
  void ReleaseHeldRow();

  // Scripted answers to the next requests, in order. A message box's answer may check
  // its caption and text (empty: any).
  void AnswerButton(int button, std::string caption = "", std::string text = "");
  void AnswerFile(std::string fileName);  // empty: cancel
  void AnswerPopup(int item);             // 0: dismissed
  void AnswerFont(std::optional<FontChoice> font);
  void AnswerPrinter(std::optional<PrinterChoice> printer);
  // Placement: where the user leaves the preview; none keeps the one asked for.
  void AnswerPreview(bool printed, std::optional<Rect> placement = std::nullopt);
  // Pages sent straight to the printer: whether they came out.
  void AnswerPrint(bool printed);
  // Leaves the next request open, its thread waiting in it, until AnswerHeld answers it
  // (the kind is the request's own); false when no request is open.
  void HoldRequest();
  bool AnswerHeld(ScriptedAnswer answer) { return display_.AnswerHeld(std::move(answer)); }
  // Every request asked so far, arrangements included.
  std::vector<std::shared_ptr<const DisplayRequest>> AskedRequests() const {
    return display_.AskedRequests();
  }

  // Lists: rows are queue entries, columns places in the current order counting from 1,
  // as the program's column numbers do (a row action's column 0 aims at the first column
  // shown). Each action fails the test when the user could not reach its target: the
  // row, box, header or grip not shown, the list hidden or disabled, the window refusing
  // input.
  bool SelectRow(const std::string& caption, int list, int64_t entry, int column = 0);
  bool RightClickRow(const std::string& caption, int list, int64_t entry, int column = 0);
  // Press, release, the second press of a double-click, release.
  bool DoubleClickRow(const std::string& caption, int list, int64_t entry, int column = 0);
  bool ClickExpandBox(const std::string& caption, int list, int64_t entry);
  bool DoubleClickExpandBox(const std::string& caption, int list, int64_t entry);
  bool PressHeader(const std::string& caption, int list, int column);
  bool ReleaseHeader(const std::string& caption, int list, int column);
  bool ClickHeader(const std::string& caption, int list, int column);
  // The scroll bar; ScrollListTo drags a plain list to show `topLine` first.
  bool ScrollList(const std::string& caption, int list, ListScrollAction action, int thumb = 0);
  bool ScrollListTo(const std::string& caption, int list, int64_t topLine);
  // Drags the column's right edge in the header so that it becomes `width` wide.
  bool ResizeColumn(const std::string& caption, int list, int column, int width);
  // Drags the column's header onto the header of place `to` (a column that does not move
  // stays where it is).
  bool MoveColumn(const std::string& caption, int list, int from, int to);

  // A list cell as displayed.
  struct ListCellView {
    std::string text;
    ListColors colors = kListDefaultColors;  // resolved, as drawn
    std::string icon;                        // image name, empty none
    int style = 0;
    int level = 0;  // the row's tree level as the queue holds it
    ListBox box = ListBox::None;
    ListTreeCells treeLines;  // the row's, whatever the column
  };
  // Nothing (no failure) when the entry is not on a whole row shown.
  std::optional<ListCellView> ListCell(const std::string& caption, int list, int64_t entry,
                                       int column) const;
  // The entries on the whole rows shown, top to bottom.
  std::vector<int64_t> ListShownEntries(const std::string& caption, int list) const;
  int64_t ListTopLine(const std::string& caption, int list) const;
  int64_t ListSelection(const std::string& caption, int list) const;

  // Windows: state changes by the user, and a press on the frame's MDI background.
  bool Minimize(const std::string& caption);
  bool Maximize(const std::string& caption);
  bool Restore(const std::string& caption);
  bool Move(const std::string& caption, int x, int y);
  bool ClickMdiBackground();
  // The menu item under the pointer in an open menu (0: none), and the status bar's zones
  // as drawn (zone 1 from the highlighted item, the focused control or the frame).
  void HighlightMenuItem(int number) { highlightedMenuItem_ = number; }
  std::string StatusText(int zone) const;

 private:
  bool Reach(const std::string& caption, int control, WindowSnapshotPtr& window) const;
  // Keeps which window the pointer is pressed on, as the router does.
  void Send(RawInput input);
  // The list as the user sees it, and the window showing it; false (test failed) when
  // the user could not reach it.
  bool ReachList(const std::string& caption, int list, WindowSnapshotPtr& window,
                 ListSnapshotPtr& shown) const;
  bool ListPoint(const std::string& caption, int list, int64_t entry, int column, bool box,
                 RawInput& input) const;
  bool HeaderPoint(const std::string& caption, int list, int column, RawInput& input) const;
  void SendMouse(RawInput input, RawInput::Kind kind, int button = 1);

  HeadlessDisplay display_;
  int highlightedMenuItem_ = 0;
  std::optional<RawInput> heldRelease_;  // the release a held row drag ends with
  int64_t pointerWindow_ = 0;            // pressed on and not yet released
};

}  // namespace rt
