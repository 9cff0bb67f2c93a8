// The application frame on the screen: a main window with the frame's menu bar, the
// shared toolbar of thirteen buttons, the status bar's zones and the MDI area (with its
// wallpaper) that holds the MDI children.
#pragma once

#include <QMainWindow>
#include <vector>

#include "gui/base/dialog_units.h"
#include "runtime/ui/display/display.h"

class QLabel;
class QMdiArea;
class QToolBar;

namespace gui {

// The toolbar buttons' order on the screen, by number.
inline constexpr int kToolbarOrder[] = {3006, 3008, 3010, 3011, 3009, 3007, 3005,
                                        3004, 3001, 3002, 3003, 3012, 3013};

class FrameWindow : public QMainWindow {
 public:
  explicit FrameWindow(const rt::WindowSnapshot& frame);

  void Apply(const rt::WindowSnapshotPtr& frame);
  // The shared toolbar: any thread may change it, so it is read apart from the frame.
  void ApplyToolbar(const std::vector<rt::ToolbarButtonState>& buttons);

  int64_t Id() const { return id_; }
  QMdiArea* Mdi() const { return mdi_; }
  QToolBar* Toolbar() const { return toolbar_; }
  // Zone `index` from 1; null past the last.
  QLabel* StatusZone(int index) const;
  const DialogUnits& Units() const { return units_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyMenu(const std::vector<rt::MenuItemSnapshot>& menu);
  void ApplyStatus(const rt::WindowSnapshot& frame);
  void ApplyWallpaper(const std::string& name);
  void ApplyPlace(const rt::WindowSnapshot& frame);
  void ShowStatusText(const QString& text);
  void Send(rt::RawInput input) const;

  int64_t id_;
  QFont font_;
  DialogUnits units_;
  QMdiArea* mdi_;
  QToolBar* toolbar_;
  std::vector<QLabel*> zones_;
  rt::WindowSnapshotPtr shown_;
  std::vector<int> toolbarNumbers_;
};

}  // namespace gui
