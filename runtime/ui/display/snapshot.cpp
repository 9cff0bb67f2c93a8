/*
 * Finds a snapshot's control by number in window order; null when absent.
 */
#include "runtime/ui/display/snapshot.h"

namespace rt {

const ControlSnapshot* WindowSnapshot::Control(int number) const {
  for (const auto& control : controls) {
    if (control->number == number) return control.get();
  }
  return nullptr;
}

}  // namespace rt
