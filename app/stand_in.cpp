/*
 * Builds a frame window resource in code, registers it under a module and label, then constructs,
 * opens and runs that frame until its event loop ends. The resource holds the caption, place and
 * wallpaper, a File menu whose only item is the standard Exit action, and one toolbar button per
 * kButtons entry. Once the frame is open, its status text is set to kBuilt. A CloseWindow event is
 * answered by closing the frame, and the frame is disposed once Accept returns false.
 */
#include "app/stand_in.h"

#include <cstdio>

#include "runtime/data/error.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"

namespace app {
namespace {

// The module and label pair is both the registration key and what ConstructApplicationFrame looks
// the resource up by, so the two must match.
constexpr char kModule[] = "RUDAZARO$STANDIN";
constexpr char kLabel[] = "FRAME";
constexpr char kBuilt[] =
    "Built: the runtime (values, queues, text, threads, INI files, images, data files, "
    "windows) and the Qt display. Not yet: the framework, the tree library, the school.";

struct Button {
  int number;
  const char* icon;
  const char* tip;
};

constexpr Button kButtons[] = {
    {3001, "MARK.ICO", "Select"},         {3002, "INSERT.ICO", "Insert"},
    {3003, "EDIT.ICO", "Change"},         {3004, "DELETE.ICO", "Delete"},
    {3005, "FIND.ICO", "Locate"},         {3006, "VCRFIRST.ICO", "First page"},
    {3007, "VCRLAST.ICO", "Last page"},   {3008, "VCRPRIOR.ICO", "Prior page"},
    {3009, "VCRNEXT.ICO", "Next page"},   {3010, "VCRUP.ICO", "Prior record"},
    {3011, "VCRDOWN.ICO", "Next record"}, {3012, "DITTO.ICO", "Previous value"},
    {3013, "HELP.ICO", "Help"},
};

rt::WindowResource FrameResource() {
  rt::WindowResource frame;
  frame.kind = rt::WindowKind::Frame;
  frame.caption = "RUDAZARO";
  frame.place = {0, 0, 480, 300};
  frame.mdiTabs = false;
  frame.wallpaper = "QMClass.bmp";
  frame.statusZones = {-1, 80, 120, 45};
  rt::MenuResource exit;
  exit.text = "E&xit";
  exit.status = "Ends the program";
  exit.action = rt::StandardAction::Exit;
  rt::MenuResource file;
  file.text = "&File";
  file.items = {exit};
  frame.menuBar = {file};
  for (const Button& button : kButtons)
    frame.toolbar.push_back({button.number, button.icon, button.tip});
  return frame;
}

}  // namespace

void StandInProgramMain() {
  // If registration fails, the runtime's error text goes to stderr and no window is made; a failed
  // construction returns without a message.
  if (!rt::RegisterWindowResource(kModule, kLabel, FrameResource())) {
    std::fprintf(stderr, "rudazaro: %s\n", rt::ErrorText().c_str());
    return;
  }
  rt::Window* frame = rt::ConstructApplicationFrame(kModule, kLabel);
  if (!frame) return;
  rt::OpenWindow(frame);
  rt::SetControlProperty(0, rt::Prop::StatusText, kBuilt, 1);
  while (rt::Accept()) {
    if (rt::CurrentEvent() == rt::event::CloseWindow) rt::CloseWindow(frame);
  }
  rt::DisposeWindow(frame);
}

}  // namespace app
