// Asking the display a modal question: only the asking thread waits, its windows
// refusing input meanwhile. Message boxes here; the other requests build on AskDisplay.
#pragma once

#include <memory>
#include <string_view>

#include "runtime/ui/display/display.h"

namespace rt {

// Hands the request to the display and waits for its answer; without a display the
// default button answers at once.
int AskDisplay(const std::shared_ptr<DisplayRequest>& request);

int MessageBox(std::string_view text, std::string_view caption = "", std::string_view icon = "",
               int buttons = DisplayRequest::Ok, int defaultButton = DisplayRequest::kOk);

}  // namespace rt
