// A desktop whose settings a test sets and reads back, installed as the current instance
// for the life of the object.
#pragma once

#include <optional>
#include <vector>

#include "runtime/ui/desktop/desktop_settings.h"

namespace rt::test {

class FakeDesktopSettings final : public DesktopSettings {
 public:
  // `dragging`: the setting as the desktop holds it; none where it has no such setting.
  explicit FakeDesktopSettings(std::optional<bool> dragging)
      : dragging_(dragging), previous_(ReplaceDesktopSettings(this)) {}
  ~FakeDesktopSettings() override { ReplaceDesktopSettings(&previous_); }
  FakeDesktopSettings(const FakeDesktopSettings&) = delete;
  FakeDesktopSettings& operator=(const FakeDesktopSettings&) = delete;

  std::optional<bool> FullWindowDragging() override { return dragging_; }
  bool SetFullWindowDragging(bool on) override {
    switches_.push_back(on);
    if (!dragging_) return false;
    dragging_ = on;
    return true;
  }

  // Every switch asked for, in order, available or not.
  const std::vector<bool>& Switches() const { return switches_; }

 private:
  std::optional<bool> dragging_;
  DesktopSettings& previous_;
  std::vector<bool> switches_;
};

}  // namespace rt::test
