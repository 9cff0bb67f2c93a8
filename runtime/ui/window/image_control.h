// Image controls: loading a picture by name (built in, or a file in the working directory)
// or from encoded bytes, the natural size, and the image properties. Used by the property
// dispatcher and window construction; not for the program.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/data/value.h"
#include "runtime/ui/window/properties.h"
#include "runtime/ui/window/window.h"

namespace rt {

// Loads at once; a blank name, a missing file or bad bytes leave the control empty with
// the thread's error set.
void LoadImageByName(Window& window, Control& control, std::string_view name);
// Empty bytes clear the control.
void LoadImageBytes(Window& window, Control& control, std::string_view bytes);

// Before publication: an icon file shown at a size of the place's own (not its natural
// size) takes its smallest entry at least as large as the place's larger side in pixels,
// so a 16 and 32 pixel icon enlarged past 16 is drawn from its 32 pixel entry. Leaves the
// thread's error state alone.
void FitIconToPlace(const Window& window, Control& control);

// Nothing when the property is not an image control's own.
std::optional<Value> GetImageProperty(const Control& control, Prop prop);
// False when the property is not an image control's own.
bool SetImageProperty(Window& window, Control& control, Prop prop, const Cell& value);

}  // namespace rt
