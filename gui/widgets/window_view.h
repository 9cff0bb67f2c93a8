// One published window on the screen: an MDI child (a sub-window of the frame's MDI area)
// or a plain top-level window, its client area and a widget per control. It applies
// each new snapshot of its window and sends what the user does as raw input.
#pragma once

#include <QFont>
#include <QObject>
#include <map>
#include <memory>

#include "gui/base/dialog_units.h"
#include "gui/widgets/control_views.h"
#include "runtime/ui/display/display.h"

class QMdiArea;
class QMdiSubWindow;
class QMouseEvent;
class QKeyEvent;

namespace gui {

class WindowView : public QObject {
 public:
  // An MDI child when `mdi` is given, else a plain window.
  WindowView(const rt::WindowSnapshot& window, QMdiArea* mdi);
  ~WindowView() override;

  void Apply(const rt::WindowSnapshotPtr& window);

  int64_t Id() const { return id_; }
  QWidget* Container() const;
  QWidget* Client() const { return client_; }
  QMdiSubWindow* SubWindow() const { return sub_; }
  QWidget* ControlWidget(int number) const;
  const rt::WindowSnapshot& Snapshot() const { return *shown_; }
  const DialogUnits& Units() const { return units_; }
  const QFont& WindowFont() const { return font_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyControls(const rt::WindowSnapshot& window);
  void ApplyTabs();
  void ApplyPlace(const rt::WindowSnapshot& window);
  void ApplyFocus();
  static Qt::CursorShape CursorShape(const rt::WindowSnapshot& window);
  // Brings the window in front as the runtime made it active, without telling it back.
  void ShowActive();
  void Wire(ControlView& view, int number);
  void WireWidget(QWidget* widget, int number);
  bool ContainerEvent(QEvent* event);
  void SendGeometry();
  bool MouseInput(QWidget* widget, int control, const QMouseEvent& event, rt::RawInput::Kind kind);
  bool KeyInput(int control, QKeyEvent& event, bool shortcutOverride);
  static void PointerTarget(QPoint global, rt::RawInput& input);
  void Locate(QPoint global, int control, rt::RawInput& input) const;
  bool Forwards(int control, int code) const;
  bool HasMnemonic(char letter) const;
  QRect ClientPixels() const;
  rt::RawInput Input(rt::RawInput::Kind kind, int control = 0) const;

  int64_t id_;
  QMdiSubWindow* sub_ = nullptr;
  QWidget* client_ = nullptr;
  std::map<int, std::unique_ptr<ControlView>> controls_;
  rt::WindowSnapshotPtr shown_;
  QFont font_;
  DialogUnits units_;
};

}  // namespace gui
