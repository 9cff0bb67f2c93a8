// The input router: the display hands it every user action on the display's thread. It
// never blocks: it settles activation, drags, menu items and toolbar presses itself and
// posts the rest to the owning thread, unless the window refuses input.
#pragma once

#include "runtime/ui/display/display.h"

namespace rt {

void SendInput(const RawInput& input);

}  // namespace rt
