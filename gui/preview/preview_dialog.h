// The print preview: a non-modal window over a page list with page navigation, zoom (when
// the request allows it) and printing on the process's printer. It never runs an event
// loop of its own: the print dialog opens beside it and printing follows its answer.
#pragma once

#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>

#include "runtime/ui/display/display_request.h"

class QPrintPreviewWidget;

namespace gui {

class PreviewDialog : public QDialog {
 public:
  // `done` gets whether anything was printed and where the preview was left, once.
  PreviewDialog(std::shared_ptr<const rt::PageList> pages, bool zoom, const rt::Rect& placement,
                std::function<void(bool printed, rt::Rect placement)> done, QWidget* parent);
  ~PreviewDialog() override;

  QPrintPreviewWidget* Preview() const { return preview_; }
  // Prints pages `from` to `to` (0 and 0: all) on the process's printer.
  void Print(int from, int to);

 protected:
  void done(int result) override;

 private:
  void AskToPrint();

  std::shared_ptr<const rt::PageList> pages_;
  std::unique_ptr<QPrinter> screen_;  // the preview's own device, sized page by page
  QPrintPreviewWidget* preview_;
  std::function<void(bool, rt::Rect)> done_;
  bool printed_ = false;
};

}  // namespace gui
