// The display's answers to requests: a message box, the file and font dialogs, a popup
// menu, printer set-up, print preview, printing and the arrangement of the frame's
// children. Each is
// shown without an event loop of its own and answers through the request when the user is
// done; a request whose window goes away, or that is open when the display quits, is
// answered cancelled.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "runtime/ui/display/display.h"

namespace gui {

class Screen;

class RequestViews {
 public:
  explicit RequestViews(Screen& screen) : screen_(screen) {}
  ~RequestViews();
  RequestViews(const RequestViews&) = delete;
  RequestViews& operator=(const RequestViews&) = delete;

  void Show(const std::shared_ptr<rt::DisplayRequest>& request);
  // The asking window has gone: its open requests are answered cancelled.
  void WindowGone(int64_t window);
  // The program answered the request itself: its view closes without answering again.
  void Dismiss(const std::shared_ptr<rt::DisplayRequest>& request);
  void CancelAll();
  // The widgets of requests on the screen, oldest first.
  std::vector<QWidget*> Open() const;

 private:
  struct Shown {
    std::shared_ptr<rt::DisplayRequest> request;
    QPointer<QWidget> widget;
  };

  QWidget* Make(const std::shared_ptr<rt::DisplayRequest>& request);
  QWidget* MessageBox(const std::shared_ptr<rt::DisplayRequest>& request);
  QWidget* FileDialog(const std::shared_ptr<rt::DisplayRequest>& request);
  QWidget* FontDialog(const std::shared_ptr<rt::DisplayRequest>& request);
  QWidget* PopupMenu(const std::shared_ptr<rt::DisplayRequest>& request);
  QWidget* PrinterSetup(const std::shared_ptr<rt::DisplayRequest>& request);
  QWidget* Preview(const std::shared_ptr<rt::DisplayRequest>& request);
  void Print(const std::shared_ptr<rt::DisplayRequest>& request);
  void Arrange(rt::Arrangement arrangement);
  void Cancel(Shown& shown);
  QWidget* Parent() const;
  QRect AskingWindow(int64_t window) const;

  Screen& screen_;
  std::vector<Shown> shown_;
};

}  // namespace gui
