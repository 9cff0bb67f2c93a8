// Two reports chosen from the program's menu under the Qt display: the progress window,
// the non-modal preview with zoom and every page, printing to a PDF file, the preview's
// place kept for the next time, and the first page kept as a picture for review.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "gui/preview/page_renderer.h"
#include "gui/preview/preview_dialog.h"
#include "gui/widgets/frame_window.h"
#include "runtime/report/page_list.h"
#include "runtime/ui/window/window_registry.h"
#include "school/frame/program.h"
#include "school/procedures/procedures.h"
#include "tests/gui/screenshot_fixture.h"

namespace gui::test {
namespace {

struct ReportCase {
  const char* name;
  const char* item;  // the Reports menu's text
  const char* picture;
};

void PrintTo(const ReportCase& report, std::ostream* out) {
  *out << report.name;
}

// Pages in a PDF file: its page objects, not the page tree's.
int PdfPages(const std::filesystem::path& file) {
  QFile pdf(QString::fromStdString(file.string()));
  if (!pdf.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = pdf.readAll();
  int pages = 0;
  for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0;
       at = bytes.indexOf("/Type /Page", at + 1)) {
    if (bytes.mid(at + 11, 1) != "s") ++pages;
  }
  return pages;
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class ReportScreenshotTest : public SchoolScreenshotFixture,
                             public ::testing::WithParamInterface<ReportCase> {
 protected:
  ReportScreenshotTest() : SchoolScreenshotFixture("report") {}

  void SetUp() override {
    school::RegisterProcedures();
    SchoolScreenshotFixture::SetUp();
  }

  // Chooses the item of the frame's Reports menu with that text and waits for its preview.
  PreviewDialog* Choose(const QString& item) {
    FrameWindow* frame = display_->Shown().Frame();
    if (!frame) return nullptr;
    for (QAction* menu : frame->menuBar()->actions()) {
      if (menu->text() != "&Reports" || !menu->menu()) continue;
      for (QAction* action : menu->menu()->actions()) {
        if (QString(action->text()).remove('&') == item) action->trigger();
      }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!Settle()) return nullptr;
      for (QWidget* open : display_->Requests().Open()) {
        if (auto* preview = dynamic_cast<PreviewDialog*>(open)) return preview;
      }
    }
    return nullptr;
  }

  // The page list the open preview shows.
  std::shared_ptr<const rt::PageList> ShownPages() const {
    const auto previews = rt::WindowRegistry::Instance().OpenPreviews(0);
    return previews.size() == 1 ? previews.front()->pages : nullptr;
  }
};

bool Visible(const QString& title) {
  for (const QWidget* widget : QApplication::allWidgets()) {
    if (widget->windowTitle() == title && widget->isVisible()) return true;
  }
  return false;
}

TEST_P(ReportScreenshotTest, PreviewsPrintsAndKeepsItsPlace) {
  PreviewDialog* preview = Choose(GetParam().item);
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(Visible("Report Progress...")) << "the progress window stays until the preview ends";
  EXPECT_FALSE(preview->isModal());
  bool zoom = false;
  for (const QToolBar* bar : preview->findChildren<QToolBar*>()) {
    for (const QAction* action : bar->actions())
      zoom = zoom || action->text() == "Zoom In";
  }
  EXPECT_TRUE(zoom);
  const std::shared_ptr<const rt::PageList> pages = ShownPages();
  ASSERT_NE(pages, nullptr);
  ASSERT_FALSE(pages->pages.empty());
  preview->Preview()->updatePreview();
  EXPECT_EQ(preview->Preview()->pageCount(), static_cast<int>(pages->pages.size()));
  if (std::string(GetParam().name) == "StudentIDs") {
    bool photo = false;
    for (const rt::PageItem& item : pages->pages.front().items)
      photo = photo || std::holds_alternative<rt::PageImage>(item);
    EXPECT_TRUE(photo) << "the first sheet of cards shows photographs";
  }

  // The first page as the preview shows it, fitted into a window of the paper's shape.
  preview->resize(680, 900);
  preview->Preview()->fitInView();
  ASSERT_TRUE(Settle());
  const QImage shot = preview->grab().toImage();
  ASSERT_FALSE(SavePicture(shot, GetParam().picture).isNull());

  QPrinter& printer = ProcessPrinter();
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    const std::filesystem::path pdf = folder_ / "report.pdf";
    const QString kept = printer.outputFileName();
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    preview->Print(0, 0);
    printer.setOutputFileName(kept);
    EXPECT_EQ(PdfPages(pdf), static_cast<int>(pages->pages.size()));
  }

  // Left somewhere else, the next preview opens there.
  const QRect left(70, 50, 600, 700);
  preview->setGeometry(left);
  ASSERT_TRUE(Settle());
  const QRect kept = preview->geometry();
  preview->close();
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(Visible("Report Progress..."));
  EXPECT_NE(Read(folder_ / "RUDAZARO.INI").find("[Print Preview]"), std::string::npos);
  PreviewDialog* again = Choose(GetParam().item);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->geometry(), kept);
  again->close();
  ASSERT_TRUE(Settle());
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportScreenshotTest,
                         ::testing::Values(ReportCase{"CourseEnrollment", "Course Enrollment",
                                                      "report-course-enrollment.png"},
                                           ReportCase{"StudentIDs", "Student IDs",
                                                      "report-student-ids.png"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace gui::test
