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

// Nothing when the property is not an image control's own.
std::optional<Value> GetImageProperty(const Control& control, Prop prop);
// False when the property is not an image control's own.
bool SetImageProperty(Window& window, Control& control, Prop prop, const Cell& value);

}  // namespace rt
