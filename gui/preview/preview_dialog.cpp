/*
 * Builds the preview window: a toolbar of navigation, optional zoom, print and close actions over
 * a QPrintPreviewWidget that draws on a screen-resolution printer of its own. Whenever that widget
 * asks for pages, PrintPages renders the whole list onto its printer. Printing opens a non-modal
 * print dialog on the process printer, and Print runs only from its accepted signal. done reports
 * once whether anything printed and where the window was.
 */
#include "gui/preview/preview_dialog.h"

#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "gui/preview/page_renderer.h"
#include "runtime/report/page_list.h"

namespace gui {

// screen_ is declared before preview_, so it exists when the widget is built on it; reordering
// those members would hand the widget a null printer.
PreviewDialog::PreviewDialog(std::shared_ptr<const rt::PageList> pages, bool zoom,
                             const rt::Rect& placement, std::function<void(bool, rt::Rect)> done,
                             QWidget* parent)
    : QDialog(parent, Qt::Window),
      pages_(std::move(pages)),
      screen_(std::make_unique<QPrinter>(QPrinter::ScreenResolution)),
      preview_(new QPrintPreviewWidget(screen_.get(), this)),
      done_(std::move(done)) {
  setModal(false);
  // The dialog deletes itself when closed, so no owner may keep a pointer to it past done.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(pages_ ? pages_->title : std::string()));
  auto* bar = new QToolBar(this);
  bar->addAction(tr("Print..."), this, [this] { AskToPrint(); });
  bar->addSeparator();
  bar->addAction(tr("First"), preview_, [this] { preview_->setCurrentPage(1); });
  bar->addAction(tr("Previous"), preview_,
                 [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
  bar->addAction(tr("Next"), preview_,
                 [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
  bar->addAction(tr("Last"), preview_, [this] { preview_->setCurrentPage(preview_->pageCount()); });
  if (zoom) {
    bar->addSeparator();
    bar->addAction(tr("Zoom In"), preview_, [this] { preview_->zoomIn(); });
    bar->addAction(tr("Zoom Out"), preview_, [this] { preview_->zoomOut(); });
    bar->addAction(tr("Fit Page"), preview_, [this] { preview_->fitInView(); });
  }
  bar->addSeparator();
  bar->addAction(tr("Close"), this, [this] { reject(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(preview_);
  // This runs on each preview refresh; with no page list nothing is drawn.
  connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
    if (pages_) PrintPages(*pages_, *printer);
  });
  // A stored placement is used only when both its width and height are positive; otherwise the
  // window opens at 640 by 720.
  if (placement.width > 0 && placement.height > 0) {
    setGeometry(placement.x, placement.y, placement.width, placement.height);
  } else {
    resize(640, 720);
  }
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::AskToPrint() {
  // open() returns at once and the dialog deletes itself on close, so printing happens only in the
  // accepted handler.
  auto* ask = new QPrintDialog(&ProcessPrinter(), this);
  ask->setAttribute(Qt::WA_DeleteOnClose);
  // The maximum is at least 1, even when the preview has no pages.
  ask->setMinMax(1, std::max(1, preview_->pageCount()));
  connect(ask, &QDialog::accepted, this, [this, ask] {
    // Any choice other than a page range is sent as 0 and 0, meaning all pages.
    const bool range = ask->printRange() == QAbstractPrintDialog::PageRange;
    Print(range ? ask->fromPage() : 0, range ? ask->toPage() : 0);
  });
  ask->open();
}

void PreviewDialog::Print(int from, int to) {
  // printed_ is set only when there are pages and the printer started.
  if (pages_ && !pages_->pages.empty() && PrintPages(*pages_, ProcessPrinter(), from, to)) {
    printed_ = true;
  }
}

void PreviewDialog::done(int result) {
  if (done_) {
    const QRect place = geometry();
    // std::exchange clears done_ before the call, so the callback runs at most once even if done
    // is reached again.
    std::exchange(done_, nullptr)(printed_, {place.x(), place.y(), place.width(), place.height()});
  }
  QDialog::done(result);
}

}  // namespace gui
