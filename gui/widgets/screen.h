// Everything the display shows, on the main thread: the frame and a view per published
// window. It applies snapshots and withdrawals, and puts activation, refused input and
// the shared toolbar as the runtime's registry has them now.
#pragma once

#include <map>
#include <memory>

#include "gui/widgets/frame_window.h"
#include "gui/widgets/window_view.h"

namespace gui {

class Screen {
 public:
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void Apply(const rt::WindowSnapshotPtr& window);
  void Withdraw(int64_t window);
  void CloseAll();

  FrameWindow* Frame() const { return frame_.get(); }
  // Null for a window not (or no longer) shown, and for the frame.
  WindowView* View(int64_t window) const;

 private:
  void ApplyChild(const rt::WindowSnapshotPtr& window);
  void UserActivated(QMdiSubWindow* sub);

  std::unique_ptr<FrameWindow> frame_;
  std::map<int64_t, std::unique_ptr<WindowView>> views_;
  // MDI children published before their frame was.
  std::map<int64_t, rt::WindowSnapshotPtr> waitingForFrame_;
};

}  // namespace gui
