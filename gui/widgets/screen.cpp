/*
 * Holds the frame and one WindowView per child window, routing each snapshot by the window's kind.
 * The first frame snapshot creates the FrameWindow; MDI children published before any frame are
 * parked in waitingForFrame_ and replayed after the frame's next Apply. Withdrawing the frame's id
 * tears everything down.
 */
#include "gui/widgets/screen.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "runtime/ui/events/router.h"

namespace gui {

Screen::Screen() = default;

Screen::~Screen() {
  CloseAll();
}

WindowView* Screen::View(int64_t window) const {
  auto found = views_.find(window);
  return found == views_.end() ? nullptr : found->second.get();
}

void Screen::Apply(const rt::WindowSnapshotPtr& window) {
  if (window->kind != rt::WindowKind::Frame) {
    ApplyChild(window);
    return;
  }
  if (!frame_) {
    frame_ = std::make_unique<FrameWindow>(*window);
    QObject::connect(frame_->Mdi(), &QMdiArea::subWindowActivated, frame_.get(),
                     [this](QMdiSubWindow* sub) { UserActivated(sub); });
  }
  // A frame snapshot with another id than the first frame's is ignored.
  if (frame_->Id() != window->window) return;  // one frame per process
  frame_->Apply(window);
  // The waiting map is emptied before the replay; with frame_ now set, ApplyChild creates each
  // view instead of parking it again.
  for (auto& [id, child] : std::exchange(waitingForFrame_, {}))
    ApplyChild(child);
}

void Screen::ApplyChild(const rt::WindowSnapshotPtr& window) {
  if (auto* view = View(window->window)) {
    view->Apply(window);
    return;
  }
  const bool mdi = window->kind == rt::WindowKind::MdiChild;
  // Top-level children need no frame and are created at once, with no MDI area.
  if (mdi && !frame_) {
    waitingForFrame_[window->window] = window;
    return;
  }
  auto view = std::make_unique<WindowView>(*window, mdi ? frame_->Mdi() : nullptr);
  view->Apply(window);
  views_[window->window] = std::move(view);
}

void Screen::Withdraw(int64_t window) {
  const ApplyScope applying;
  waitingForFrame_.erase(window);
  views_.erase(window);
  // MDI children live inside the frame, so withdrawing the frame closes every window.
  if (frame_ && frame_->Id() == window) CloseAll();
}

void Screen::CloseAll() {
  const ApplyScope applying;
  waitingForFrame_.clear();
  // Views go before the frame: each WindowView removes and deletes its subwindow, which must
  // happen while the MDI area still exists.
  views_.clear();
  frame_.reset();
}

// The user picked a child (a click, the keyboard); activation the runtime published is
// applied while a snapshot is, and is not sent back.
void Screen::UserActivated(QMdiSubWindow* sub) {
  if (ApplyingSnapshot() || !sub) return;
  for (const auto& [id, view] : views_) {
    // A view already active in its snapshot is skipped, so activation the runtime already knows is
    // not echoed back.
    if (view->SubWindow() != sub || view->Snapshot().active) continue;
    rt::RawInput input;
    input.kind = rt::RawInput::Kind::Activate;
    input.window = id;
    rt::SendInput(input);
  }
}

}  // namespace gui
