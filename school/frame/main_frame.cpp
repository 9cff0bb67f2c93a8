/*
 * Builds the application frame's resource and runs its controller. RegisterFrameResource takes a
 * resource already registered under the frame's module and label, or else builds one, disables
 * command items with no registered procedure, and registers it. Main constructs the frame from
 * that resource and runs MainController. The controller keeps the date and time in the status bar,
 * and it shows a splash until the first accepted event. Toolbar buttons go to the active window's
 * thread; menu items start their procedures on threads of their own.
 */
#include "school/frame/main_frame.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/window/toolbar.h"
#include "runtime/data/error.h"
#include "runtime/text/date_time.h"
#include "runtime/text/picture.h"
#include "runtime/threads/thread.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/resource/window_resource.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "school/frame/frame_commands.h"
#include "school/frame/globals.h"
#include "school/frame/splash.h"

namespace school {
namespace {

// Seven names of nine characters each, padded with spaces, Sunday first, so the weekday number
// times nine is where its name starts.
constexpr char kDayNames[] = "Sunday   Monday   Tuesday  WednesdayThursday Friday   Saturday ";
constexpr int kDayNameLength = 9;
constexpr char kSystemIcon[] = "~_WxMreU.ICO";
constexpr int kMenuBar = -1;
constexpr int kMenuThemeVariation = 5;
constexpr int kOneSecond = 100;  // hundredths
constexpr int kLongestTimer = 100;

rt::MenuResource Item(std::string text, std::string name, std::string status,
                      rt::StandardAction action = rt::StandardAction::None, int shortcut = 0) {
  rt::MenuResource item;
  item.text = std::move(text);
  item.name = std::move(name);
  item.status = std::move(status);
  item.action = action;
  item.shortcut = shortcut;
  return item;
}

rt::MenuResource Menu(std::string text, std::string name, std::string status,
                      std::vector<rt::MenuResource> items) {
  rt::MenuResource menu = Item(std::move(text), std::move(name), std::move(status));
  menu.items = std::move(items);
  return menu;
}

rt::MenuResource Separator(std::string name) {
  rt::MenuResource separator;
  separator.name = std::move(name);
  separator.separator = true;
  return separator;
}

// An item that starts a procedure, named by its use name.
rt::MenuResource CommandItem(int number, std::string text, std::string status = "") {
  // An item number missing from the command tables leaves the item without a use name, so it
  // starts nothing.
  const FrameCommand* command = FindFrameCommand(number);
  return Item(std::move(text), command ? std::string(command->useName) : "", std::move(status));
}

// An item that starts a procedure is enabled exactly while the procedure is registered.
void EnableRegisteredCommands(std::vector<rt::MenuResource>& items) {
  // Recurses into each item's submenu, so command items at any depth are covered; an item whose
  // name is no command's use name keeps the disabled flag it already had.
  for (rt::MenuResource& item : items) {
    if (const FrameCommand* command = FindFrameCommand(item.name))
      item.disabled = RegisteredProcedure(command->item) == nullptr;
    EnableRegisteredCommands(item.items);
  }
}

// Tile, Cascade and Arrange Icons, then the runtime lists the open windows.
rt::MenuResource WindowMenu() {
  using rt::StandardAction;
  rt::MenuResource menu = Menu(
      "&Window", "?MENU4", "Create and Arrange windows",
      {Item("T&ile", "?TILE", "Make all open windows visible", StandardAction::Tile),
       Item("&Cascade", "?CASCADE", "Stack all open windows", StandardAction::Cascade),
       Item("&Arrange Icons", "?ARRANGE", "Align all window icons", StandardAction::ArrangeIcons)});
  menu.windowMenu = true;
  return menu;
}

std::vector<rt::MenuResource> MenuBar() {
  using rt::StandardAction;
  // A shortcut is the Ctrl modifier added to the letter's key code.
  const auto ctrl = [](char letter) { return rt::key::Ctrl + rt::key::Letter(letter); };
  return {
      Menu("&File", "?MENU1", "",
           {Item("&Print Setup ...", "?PRINTSETUP", "Setup printer", StandardAction::PrintSetup),
            Separator("?SEPARATOR1"),
            Item("E&xit", "?EXIT", "Exit this application", StandardAction::Exit)}),
      Menu(
          "&Edit", "?MENU2", "",
          {Item("Cu&t", "?CUT", "Remove item to Windows Clipboard", StandardAction::Cut, ctrl('X')),
           Item("&Copy", "?COPY", "Copy item to Windows Clipboard", StandardAction::Copy,
                ctrl('C')),
           Item("&Paste", "?PASTE", "Paste contents of Windows Clipboard", StandardAction::Paste,
                ctrl('V'))}),
      Menu("Quillmark", "?QM", "",
           {CommandItem(menu::kCourseTree, "Course Tree"),
            CommandItem(menu::kTeacherTree, "Teacher Tree")}),
      Menu("RelationTree", "?TREES", "",
           {CommandItem(menu::kClassRelationTree, "&Class RelationTree"),
            CommandItem(menu::kStudentsRelationTree, "&Students RelationTree")}),
      Menu("&Browse", "?MENU3", "",
           {CommandItem(menu::kBrowseStudents, "Students ", "Browse Students"),
            CommandItem(menu::kBrowseTeachers, "Teachers ", "Browse Teachers"),
            CommandItem(menu::kBrowseClasses, "Classes ", "Browse Classes"),
            CommandItem(menu::kBrowseEnrollment, "Enrollment ", "Browse Enrollment"),
            CommandItem(menu::kBrowseCourses, "Courses ", "Browse Courses"),
            CommandItem(menu::kBrowseMajors, "Majors ", "Browse Majors"),
            CommandItem(menu::kUpdateGrades, "Update Grades")}),
      Menu("&Reports", "?REPORTMENU", "Report data",
           {CommandItem(menu::kStudentClassSchedules, "Student Class Schedules",
                        "Print ordered by by Student Number"),
            CommandItem(menu::kTeacherClassSchedules, "Teacher Class Schedules"),
            CommandItem(menu::kAttendanceSheets, "Attendance Sheets",
                        "Print ordered by by Class Number"),
            CommandItem(menu::kCourseEnrollment, "Course Enrollment",
                        "Print ordered by by Course Description"),
            CommandItem(menu::kCourseEnrollmentSummary, "Course Enrollment Summary"),
            CommandItem(menu::kFinalGrades, "Final Grades"),
            CommandItem(menu::kStudentIDs, "Student IDs")}),
      WindowMenu(),
      Menu("&Help", "?MENU5", "Windows Help",
           {Item("&Contents", "?HELPINDEX", "View the contents of the help file",
                 StandardAction::Help),
            Item("&Search for Help On...", "?HELPSEARCH", "Search for help on a subject",
                 StandardAction::Help),
            Item("&How to Use Help", "?HELPONHELP", "How to use Windows Help",
                 StandardAction::Help)}),
  };
}

std::vector<rt::ToolbarButtonResource> ToolbarButtons() {
  return {{fw::kToolbarTop, "VCRFIRST.ICO", "Go to the First Page"},
          {fw::kToolbarPageUp, "VCRPRIOR.ICO", "Go to the Prior Page"},
          {fw::kToolbarUp, "VCRUP.ICO", "Go to the Prior Record"},
          {fw::kToolbarLocate, "FIND.ICO", "Locate record"},
          {fw::kToolbarDown, "VCRDOWN.ICO", "Go to the Next Record"},
          {fw::kToolbarPageDown, "VCRNEXT.ICO", "Go to the Next Page"},
          {fw::kToolbarBottom, "VCRLAST.ICO", "Go to the Last Page"},
          {fw::kToolbarSelect, "MARK.ICO", "Select This Record"},
          {fw::kToolbarInsert, "INSERT.ICO", "Insert a New Record"},
          {fw::kToolbarChange, "EDIT.ICO", "Edit This Record"},
          {fw::kToolbarDelete, "DELETE.ICO", "Delete This Record"},
          {fw::kToolbarHistory, "DITTO.ICO", "Previous value"},
          {fw::kToolbarHelp, "HELP.ICO", "Get Help"}};
}

rt::WindowResource FrameResource() {
  rt::WindowResource frame;
  frame.kind = rt::WindowKind::Frame;
  frame.caption = kFrameCaption;
  frame.font = {"Tahoma", 8, 400};
  frame.icon = "_DravnUn.ico";
  frame.helpId = "~WexmooreUniversity";
  frame.place = {0, 0, 560, 340};
  frame.wallpaper = "QMClass.bmp";
  frame.menuBar = MenuBar();
  frame.toolbar = ToolbarButtons();
  frame.statusZones = {-1, 80, 120, 45};
  return frame;
}

// Example: a day number whose weekday is 3 takes characters 27 to 35, "Wednesday", and gives
// "Wednesday, " followed by the date in picture @D4. A shorter name such as "Monday   " is cut
// after its last letter, while for "Wednesday" the erase starts at its length and removes nothing.
std::string StatusDateText(long dayNumber) {
  const std::string_view names = kDayNames;
  std::string name(names.substr(rt::Weekday(dayNumber) * kDayNameLength, kDayNameLength));
  name.erase(name.find_last_not_of(' ') + 1);
  return name + ", " + rt::FormatInteger(dayNumber, "@D4");
}

// Scans only the given menu's commands, so an item from another menu starts nothing here. A
// registered procedure runs on a new thread with its command's stack size. The thread number is
// not kept, and the answer is 0 in every case.
int StartCommand(std::span<const FrameCommand> commands, int item) {
  for (const FrameCommand& command : commands) {
    if (command.item != item) continue;
    if (const WindowProcedure run = RegisteredProcedure(item))
      rt::StartThread(run, command.stackSize);
  }
  return 0;
}

}  // namespace

// A resource already registered under the frame's module and label takes the place of the built-in
// one. Either way, the command items are enabled anew from the entry points registered at this
// moment. A failed registration is only written to standard error, and the program goes on.
void RegisterFrameResource() {
  const rt::RegisteredWindowPtr registered = rt::FindWindowResource(kFrameModule, kFrameLabel);
  rt::WindowResource frame = registered ? registered->resource : FrameResource();
  EnableRegisteredCommands(frame.menuBar);
  if (!rt::RegisterWindowResource(kFrameModule, kFrameLabel, std::move(frame)))
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
}

int MainQuillmarkMenu(int item) {
  return StartCommand(QuillmarkCommands(), item);
}

int MainTreesMenu(int item) {
  return StartCommand(TreesCommands(), item);
}

int MainBrowseMenu(int item) {
  return StartCommand(BrowseCommands(), item);
}

int MainReportsMenu(int item) {
  return StartCommand(ReportsCommands(), item);
}

fw::Level MainController::SetUp() {
  // A base set-up that does not continue ends here, before the frame opens.
  if (const fw::Level level = ProcedureController::SetUp(); level != fw::LevelContinue) {
    return level;
  }
  // Opened before anything is set on it; the theme then applies to the menu bar.
  OpenWindow(frame_);
  RegisterAlertKeys();
  rt::SetControlProperty(0, rt::Prop::MdiTabs, 0);
  theme_.SetUp(kMenuBar);
  theme_.ApplyVariation(kMenuThemeVariation);
  return fw::LevelContinue;
}

void MainController::RunEventLoop() {
  rt::SetControlProperty(rt::kSystemTarget, rt::Prop::Icon, kSystemIcon);
  // A timer of 0 or 500 hundredths lies outside 1 .. 100 and becomes one second (100); a timer of
  // 50 is kept.
  const int64_t timer = rt::AsInteger(rt::GetControlProperty(0, rt::Prop::Timer).View());
  if (timer < 1 || timer > kLongestTimer) rt::SetControlProperty(0, rt::Prop::Timer, kOneSecond);
  // Shown once before the loop so the status bar carries the date and time before the first timer
  // event.
  ShowDateAndTime();
  ProcedureController::RunEventLoop();
}

void MainController::ShowDateAndTime() {
  rt::SetControlProperty(0, rt::Prop::StatusText, StatusDateText(rt::Today()), kDateZone);
  rt::SetControlProperty(0, rt::Prop::StatusText, rt::FormatInteger(rt::Clock(), "@T3"), kTimeZone);
}

fw::Level MainController::OnWindowEvent() {
  // The base handler runs first, and its level is returned whatever the switch below does.
  const fw::Level level = ProcedureController::OnWindowEvent();
  switch (rt::CurrentEvent()) {
    case rt::event::OpenWindow:
      // The splash runs on its own thread with stack size 0; its thread number is kept for closing
      // it.
      splashThread_ = rt::StartThread(SplashIt, 0);
      break;
    case rt::event::Timer:
      ShowDateAndTime();
      break;
    case rt::event::Accepted:
      // The first accepted event after opening closes the splash by posting to its thread; the
      // number is cleared so later ones post nothing.
      if (splashThread_ != 0) {
        rt::PostEvent(rt::event::CloseWindow, 0, splashThread_);
        splashThread_ = 0;
      }
      break;
    default:
      break;
  }
  return level;
}

fw::Level MainController::OnAccepted() {
  const int control = rt::EventControl();
  if (fw::IsFrameToolbarButton(control)) {
    // No active window (0) counts as the frame's own: a post to thread 0 would come back.
    const int active = static_cast<int>(
        rt::AsInteger(rt::GetControlProperty(rt::kSystemTarget, rt::Prop::Active).View()));
    // Another window is active: the button goes to that window's thread, and the frame answers
    // LevelNotify without handling it itself.
    if (active != 0 && active != rt::CurrentThread()) {
      rt::PostEvent(rt::event::Accepted, control, active);
      return fw::LevelNotify;
    }
    return ProcedureController::OnAccepted();
  }
  // Each dispatcher looks only in its own menu; since the item numbers in the tables are all
  // distinct, at most one procedure starts for an item.
  MainQuillmarkMenu(control);
  MainTreesMenu(control);
  MainBrowseMenu(control);
  MainReportsMenu(control);
  return ProcedureController::OnAccepted();
}

void Main() {
  // The resource is registered before the frame is constructed from the same module and label;
  // theme and controller stay on this stack until the window procedure returns.
  RegisterFrameResource();
  rt::Window* frame = rt::ConstructApplicationFrame(kFrameModule, kFrameLabel);
  fw::MenuTheme theme;
  MainController controller(frame, theme);
  RunWindowProcedure(controller, frame);
}

}  // namespace school
