// The list control's properties: reading and writing them on a list's model. Used by the
// property dispatcher; not for the program.
#pragma once

#include <optional>

#include "runtime/data/value.h"
#include "runtime/ui/list/list_model.h"
#include "runtime/ui/window/properties.h"

namespace rt {

// Nothing when the property is not a list's (the caller then tries the common ones).
std::optional<Value> GetListProperty(ListModel& list, Prop prop, int index);
// False when the property is not a list's.
bool SetListProperty(ListModel& list, Prop prop, const Cell& value, int index);

}  // namespace rt
