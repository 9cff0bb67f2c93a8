/*
 * Keeps the process's display as an atomic pointer that owns nothing. Display's default Dismiss
 * does nothing, and its default Advances gives kFixedAdvance per character.
 */
#include "runtime/ui/display/display.h"

#include <atomic>

namespace rt {
namespace {

std::atomic<Display*> theDisplay{nullptr};

}  // namespace

void Display::Dismiss(const std::shared_ptr<DisplayRequest>&) {}

std::vector<double> Display::Advances(const FontResource&, std::u32string_view characters) const {
  return std::vector<double>(characters.size(), kFixedAdvance);
}

void SetDisplay(Display* display) {
  theDisplay = display;
}

Display* CurrentDisplay() {
  return theDisplay;
}

}  // namespace rt
