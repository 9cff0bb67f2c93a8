// Drag and drop between windows of any threads. The input router follows a left press on
// a list with a drag id, makes it a drag once the pointer has moved far enough and matches
// the release against the latest snapshot of the control under it; the source's thread
// raises Drag and, once that handler has finished, hands Drop to the target's thread. While
// the drag lasts, the source window publishes whether the control under the pointer would
// take the drop. The signature the program sets is one text for the whole process.
#pragma once

#include <string>
#include <string_view>

#include "runtime/threads/event_queue.h"
#include "runtime/ui/display/display.h"

namespace rt {

struct ThreadWindows;
class Window;

namespace internal_event {
// payload: x, y and top line on the source list, and the DragFeedback under the pointer
inline constexpr int DragMoved = 0x7F20;
inline constexpr int DragStart = 0x7F21;    // payload[0]: the drag's serial
inline constexpr int DropArrived = 0x7F22;  // payload[0]: the drag's serial
inline constexpr int DragEnded = 0x7F23;    // the button is up: no feedback any more
}  // namespace internal_event

// A press becomes a drag once the pointer moves this far either way (dialog units).
inline constexpr int kDragThreshold = 4;

// The process-wide signature: the latest set wins.
void SetDropSignature(std::string_view text);
std::string DropSignature();
// The drag id during the Drag or Drop a user's drag raised; empty otherwise (a posted
// Drop included).
std::string DragSignature();

// The runtime's side, not for the program.
// Router: true when the input was part of a drag and needs nothing more.
bool RouteDrag(const RawInput& input);
// Accept, on entry: the previous event's handler has finished; a Drop it was holding
// back goes to its target.
void DragHandled(ThreadWindows& thread);
// Accept: the drag's internal events; false for any other event.
bool HandleDragEvent(ThreadWindows& thread, Window& window, const Event& event);

}  // namespace rt
