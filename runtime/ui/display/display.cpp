#include "runtime/ui/display/display.h"

#include <atomic>

namespace rt {
namespace {

std::atomic<Display*> theDisplay{nullptr};

}  // namespace

void SetDisplay(Display* display) {
  theDisplay = display;
}

Display* CurrentDisplay() {
  return theDisplay;
}

}  // namespace rt
