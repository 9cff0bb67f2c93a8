/*
 * The current settings are one atomic pointer, where null stands for the platform instance. That
 * instance reports no full-window-dragging setting and changes nothing.
 */
#include "runtime/ui/desktop/desktop_settings.h"

#include <atomic>

namespace rt {
namespace {

class UnavailableDesktopSettings final : public DesktopSettings {
 public:
  std::optional<bool> FullWindowDragging() override { return std::nullopt; }
  bool SetFullWindowDragging(bool) override { return false; }
};

std::atomic<DesktopSettings*> current{nullptr};

}  // namespace

DesktopSettings& PlatformDesktopSettings() {
  static UnavailableDesktopSettings settings;
  return settings;
}

DesktopSettings& CurrentDesktopSettings() {
  DesktopSettings* settings = current.load();
  return settings ? *settings : PlatformDesktopSettings();
}

DesktopSettings& ReplaceDesktopSettings(DesktopSettings* settings) {
  // exchange swaps the pointer and returns the old one in a single step. A null previous value is
  // reported as the platform instance.
  DesktopSettings* previous = current.exchange(settings);
  return previous ? *previous : PlatformDesktopSettings();
}

}  // namespace rt
