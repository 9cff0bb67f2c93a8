/*
 * Carries a left-button drag from a list to a control in any window, across threads. The router
 * thread feeds raw input to RouteDrag, which keeps the gesture and matched drops in one
 * mutex-guarded process-wide state and posts internal events to the source window. On the source's
 * thread HandleDragEvent turns DragStart into a Drag event and remembers it as due; when Accept
 * next calls DragHandled after that handler, the Drop is posted to the target as DropArrived. The
 * target's thread then queues Drop, and its next DragHandled forgets the record, tying each
 * record's life to its serial.
 */
#include "runtime/ui/events/drag_drop.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/window.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

// A left press on a drag source, a drag once `started`.
struct Gesture {
  int64_t window = 0;
  int control = 0;
  std::string dragId;
  int x = 0;
  int y = 0;
  // Stays false until the pointer passes kDragThreshold; a release before that is an ordinary
  // click.
  bool started = false;
};

// A matched drop, from the router's decision until the target has handled its Drop.
struct DragRecord {
  std::string dragId;
  int sourceControl = 0;
  int64_t target = 0;
  int targetControl = 0;
  int x = 0;
  int y = 0;
  // The list's top line at release, passed to DropAt with the point.
  int64_t topLine = 1;
};

// Records whose Drop never arrives (its window closed first) are forgotten oldest first.
constexpr std::size_t kMaxRecords = 64;

// One mutex guards the gesture, the records, the serial counter and the signature.
struct Shared {
  std::mutex mutex;
  std::optional<Gesture> gesture;
  std::map<int64_t, DragRecord> records;
  // Serials start at 1 because 0 in an event's payload[3] means the event came from no drag.
  int64_t nextSerial = 1;
  std::string signature;
};

Shared& TheShared() {
  static Shared shared;
  return shared;
}

// A Drag raised on this thread whose Drop waits for the handler to finish.
struct DueDrop {
  int64_t serial = 0;
  int64_t window = 0;
  bool delivered = false;
};

// Each thread tracks only the Drag events it raised itself.
thread_local std::vector<DueDrop> dueDrops;

// The control as the window last published it.
ControlSnapshotPtr SnapshotControl(int64_t window, int control) {
  // Reads the registry's published snapshot, so matching follows what the display shows, not the
  // live model.
  const WindowSnapshotPtr snapshot = WindowRegistry::Instance().Published(window);
  if (!snapshot) return nullptr;
  for (const ControlSnapshotPtr& c : snapshot->controls) {
    if (c->number == control) return c;
  }
  return nullptr;
}

std::optional<Gesture> Arm(const RawInput& in) {
  // Only a left Press arms; a DoubleClick reaches here too and returns nothing, so it clears any
  // gesture.
  if (in.kind != RawInput::Kind::Press || in.button != 1) return std::nullopt;
  const ControlSnapshotPtr c = SnapshotControl(in.window, in.control);
  if (!c || !c->list || c->dragId.empty() || !c->takesInput) return std::nullopt;
  if (WindowRegistry::Instance().RefusesInput(in.window)) return std::nullopt;
  return Gesture{in.window, in.control, c->dragId, in.x, in.y, false};
}

bool IsOnSource(const Gesture& g, const RawInput& in) {
  return in.window == g.window && in.control == g.control;
}

bool Matches(const Gesture& g, const RawInput& in) {
  WindowRegistry& registry = WindowRegistry::Instance();
  // Window 0 means the pointer is over no window; the source window must also still be live.
  if (in.window == 0 || !registry.IsLive(g.window) || registry.RefusesInput(in.window)) {
    return false;
  }
  const ControlSnapshotPtr c = SnapshotControl(in.window, in.control);
  // The target's drop id must equal the source's drag id exactly.
  return c && c->takesInput && c->dropId == g.dragId;
}

void Forget(int64_t serial) {
  Shared& s = TheShared();
  std::lock_guard lock(s.mutex);
  s.records.erase(serial);
}

std::optional<DragRecord> Record(int64_t serial) {
  Shared& s = TheShared();
  std::lock_guard lock(s.mutex);
  auto found = s.records.find(serial);
  if (found == s.records.end()) return std::nullopt;
  return found->second;
}

bool RouteRelease(Shared& s, const RawInput& in) {
  // The gesture is copied and cleared first, so every release ends it whatever follows.
  const Gesture g = *s.gesture;
  s.gesture.reset();
  if (!g.started) return false;
  // Posted whether or not the drop matches, so the source stops showing feedback.
  WindowRegistry::Instance().PostToWindow(g.window,
                                          Event{internal_event::DragEnded, g.control, 0, {}});
  // An unmatched release over the source itself returns false so the source gets it as input;
  // anywhere else it is swallowed.
  if (!Matches(g, in)) return !IsOnSource(g, in);
  const int64_t serial = s.nextSerial++;
  s.records[serial] = {g.dragId, g.control, in.window, in.control, in.x, in.y, in.topLine};
  // The map orders by serial, so begin() is the oldest: with serials 1 to 64 kept, adding 65
  // erases 1.
  while (s.records.size() > kMaxRecords)
    s.records.erase(s.records.begin());
  WindowRegistry::Instance().PostToWindow(
      g.window, Event{internal_event::DragStart, g.control, 0, {serial, 0, 0, 0}});
  return true;
}

// The source list: the press must have been on a row; the drag id travels as Drag's.
void StartDrag(ThreadWindows& t, Window& w, int64_t serial) {
  const std::optional<DragRecord> record = Record(serial);
  if (!record) return;
  Control* c = w.Find(record->sourceControl);
  // A press that was not on a cell row cannot start a drag, and its record is dropped.
  if (!c || !c->list || c->list->PressRow() == 0 || c->list->PressZone() != ListZone::Cells) {
    Forget(serial);
    return;
  }
  // payload[3] carries the serial, which lets DragSignature and DragHandled find the record.
  t.pending.push_back(Event{event::Drag, c->number, w.id, {key::MouseLeft, 0, 0, serial}});
  // The Drop is held back until this Drag's handler has finished.
  dueDrops.push_back({serial, w.id, false});
}

void ArriveDrop(ThreadWindows& t, Window& w, int64_t serial) {
  const std::optional<DragRecord> record = Record(serial);
  if (!record) return;
  Control* c = w.Find(record->targetControl);
  if (!c) {
    Forget(serial);
    return;
  }
  // The list's drop position is set before Drop is queued, and Touch republishes the list.
  if (c->list) {
    c->list->DropAt(record->x, record->y, record->topLine);
    w.Touch(*c);
  }
  t.pending.push_back(Event{event::Drop, c->number, w.id, {0, 0, 0, serial}});
}

void SendDrop(int64_t serial) {
  const std::optional<DragRecord> record = Record(serial);
  if (!record) return;
  const Event drop{internal_event::DropArrived, record->targetControl, 0, {serial, 0, 0, 0}};
  // When the target window can no longer take events, nothing will ever handle the record, so it
  // goes now.
  if (!WindowRegistry::Instance().PostToWindow(record->target, drop)) Forget(serial);
}

}  // namespace

void SetDropSignature(std::string_view text) {
  Shared& s = TheShared();
  std::lock_guard lock(s.mutex);
  s.signature = text;
}

std::string DropSignature() {
  Shared& s = TheShared();
  std::lock_guard lock(s.mutex);
  return s.signature;
}

std::string DragSignature() {
  const Event& e = CurrentThreadWindows().current;
  // A Drop posted with PostEvent carries its code in payload[0] and 0 in payload[3], so it answers
  // empty.
  if ((e.number != event::Drag && e.number != event::Drop) || e.payload[3] == 0) return {};
  const std::optional<DragRecord> record = Record(e.payload[3]);
  return record ? record->dragId : std::string();
}

bool RouteDrag(const RawInput& in) {
  Shared& s = TheShared();
  std::lock_guard lock(s.mutex);
  switch (in.kind) {
    case RawInput::Kind::Press:
    case RawInput::Kind::DoubleClick:
      s.gesture = Arm(in);
      return false;
    case RawInput::Kind::Move: {
      if (!s.gesture || !IsOnSource(*s.gesture, in)) return false;
      Gesture& g = *s.gesture;
      // The larger of the two distances counts: moving 3 across and 2 down stays a press, 4 across
      // starts the drag; once started, every move counts.
      if (!g.started && std::max(std::abs(in.x - g.x), std::abs(in.y - g.y)) < kDragThreshold) {
        return false;
      }
      g.started = true;
      // Wraps the pointer's window and control as input so Matches can judge them like a release.
      RawInput over;
      over.window = in.overWindow;
      over.control = in.overControl;
      const DragFeedback feedback =
          Matches(g, over) ? DragFeedback::Accepted : DragFeedback::Refused;
      WindowRegistry::Instance().PostToWindow(
          g.window, Event{internal_event::DragMoved,
                          g.control,
                          0,
                          {in.x, in.y, in.topLine, static_cast<int64_t>(feedback)}});
      // True keeps drag moves from reaching the window as ordinary input.
      return true;
    }
    case RawInput::Kind::Release:
      return s.gesture && RouteRelease(s, in);
    default:
      return false;
  }
}

void DragHandled(ThreadWindows& t) {
  const Event& current = t.current;
  // A Drop's handler has finished, so its record is no longer needed.
  if (current.number == event::Drop && current.payload[3] != 0) Forget(current.payload[3]);
  const Window* running = t.Running();
  std::erase_if(dueDrops, [&](DueDrop& due) {
    // The Drag just handled marks its own entry delivered.
    if (current.number == event::Drag && current.payload[3] == due.serial) due.delivered = true;
    const Window* w = t.FindWindow(due.window);
    const bool open = w && w->open;
    if (!due.delivered) {
      if (!open) Forget(due.serial);  // closed before its Drag: nothing at all
      // An undelivered entry waits while its window is open; the predicate's true removes the
      // entry.
      return !open;
    }
    // A window the Drag handler opened still runs: the handler has not finished.
    if (open && running && running != w) return false;
    // The Drag handler is done, so the target now receives its Drop.
    SendDrop(due.serial);
    return true;
  });
}

bool HandleDragEvent(ThreadWindows& t, Window& w, const Event& e) {
  switch (e.number) {
    case internal_event::DragMoved:
      if (Control* c = w.Find(e.control); c && c->list) {
        c->list->DragOver(static_cast<int>(e.payload[0]), static_cast<int>(e.payload[1]),
                          e.payload[2]);
        w.Touch(*c);
      }
      // The feedback goes on the window itself, and Touch makes it publish anew.
      w.drag = static_cast<DragFeedback>(e.payload[3]);
      w.Touch();
      return true;
    case internal_event::DragEnded:
      w.drag = DragFeedback::None;
      w.Touch();
      return true;
    // The serial in payload[0] leads back to the record kept by RouteRelease.
    case internal_event::DragStart:
      StartDrag(t, w, e.payload[0]);
      return true;
    case internal_event::DropArrived:
      ArriveDrop(t, w, e.payload[0]);
      return true;
    default:
      return false;
  }
}

}  // namespace rt
