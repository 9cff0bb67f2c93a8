// Settings of the user's desktop that the program reads and changes while it runs: whether
// a dragged window shows its contents. A process-wide current instance answers; tests put
// a fake in its place.
#pragma once

#include <optional>

namespace rt {

class DesktopSettings {
 public:
  virtual ~DesktopSettings() = default;

  // Whether a window shows its contents while it is dragged; none where the desktop
  // offers no such setting.
  virtual std::optional<bool> FullWindowDragging() = 0;
  // Switches the setting on or off, for the user's profile and every program running.
  // False, with nothing changed, where the desktop offers no such setting.
  virtual bool SetFullWindowDragging(bool on) = 0;
};

// The platform's own settings. This desktop has no full-window-dragging setting: reading
// answers none and switching does nothing.
DesktopSettings& PlatformDesktopSettings();

// The instance the program uses: the platform's unless replaced. Any thread may ask.
DesktopSettings& CurrentDesktopSettings();
// Makes `settings` the current instance (null: the platform's again) and answers the one
// it replaces. The caller keeps ownership and keeps it alive while it is current.
DesktopSettings& ReplaceDesktopSettings(DesktopSettings* settings);

}  // namespace rt
