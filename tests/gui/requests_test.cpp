// Requests under the Qt display: message box, popup menu, file and font dialogs answered
// by a simulated user while other threads' windows keep working; the page renderer, PDF
// printing and the non-modal preview.
#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <functional>

#include "gui/preview/page_renderer.h"
#include "gui/preview/preview_dialog.h"
#include "runtime/data/error.h"
#include "runtime/report/page_list.h"
#include "runtime/ui/events/request.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/window_registry.h"
#include "tests/gui/display_fixture.h"

namespace gui::test {
namespace {

// Both test windows are registered under this module and constructed from it by label.
constexpr char kModule[] = "TEST$GUIREQ";
// The procedure thread treats this event as "run the queued command".
constexpr int kRun = rt::event::FirstProgramEvent;
// The number under which ControlWidget hands back each window's only button.
constexpr int kButton = 1;

// Registers a 100 x 40 window with one Go button at (x, 0). Giving 0 and 200 keeps Asker and Other
// side by side. A failed registration stops only this helper, not the calling SetUp.
void RegisterWindow(const std::string& label, int x) {
  rt::WindowResource w;
  w.caption = label;
  w.place = {x, 0, 100, 40};
  rt::ControlResource button;
  button.kind = rt::ControlKind::Button;
  button.name = "?GO";
  button.text = "Go";
  button.place = {4, 4, 40, 14};
  w.controls = {button};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, label, w)) << rt::ErrorText();
}

// State shared by the test thread and both program threads. asker and other are atomics because
// RunWindow writes them on its own thread while the test reads them. mutex guards command, which
// Ask fills and the asker thread takes.
struct Program {
  EventLog log;
  std::atomic<int64_t> asker{0};
  std::atomic<int64_t> other{0};
  std::mutex mutex;
  std::function<void()> command;
};

// One program thread's event loop. It publishes the window id before opening the window, so the
// test can find the view once things settle. It logs each press of the button and runs the queued
// command on kRun.
void RunWindow(const char* label, std::atomic<int64_t>& id, Program& p) {
  rt::Window* w = rt::ConstructWindow(kModule, label);
  id = rt::WindowId(w);
  rt::OpenWindow(w);
  while (rt::Accept()) {
    if (rt::CurrentEvent() == rt::event::Accepted) p.log.Add(std::string(label) + " pressed");
    if (rt::CurrentEvent() == rt::event::CloseWindow) rt::CloseWindow(w);
    if (rt::CurrentEvent() == kRun) {
      std::function<void()> command;
      {
        std::lock_guard lock(p.mutex);
        // std::exchange takes the command and clears the slot in one step under the lock, so each
        // command runs only once.
        command = std::exchange(p.command, nullptr);
      }
      // The command runs outside the lock because it may block for a long time in a request
      // waiting for the simulated user. Holding the mutex that long would stall the next Ask.
      command();
    }
  }
  rt::DisposeWindow(w);
}

class GuiRequestTest : public DisplayFixture {
 protected:
  // Both resources must be registered before Run starts the procedure. Other runs on a started
  // thread and Asker on the procedure's own thread. The final check confirms Other's view exists,
  // because tests click it while Asker is blocked.
  void SetUp() override {
    DisplayFixture::SetUp();
    RegisterWindow("Asker", 0);
    RegisterWindow("Other", 200);
    Run([this] {
      rt::StartThread([this] { RunWindow("Other", program_.other, program_); }, 0);
      RunWindow("Asker", program_.asker, program_);
    });
    ASSERT_TRUE(Settle());
    ASSERT_NE(display_->Shown().View(program_.other), nullptr);
  }

  // Runs `command` on the asking thread; it may stay in a request after settling.
  void Ask(std::function<void()> command) {
    {
      std::lock_guard lock(program_.mutex);
      program_.command = std::move(command);
    }
    // The event goes to whichever thread owns Asker's window. Settle can return while the command
    // is still waiting in a request, so tests look at the open dialog next.
    rt::PostEvent(kRun, 0, rt::WindowRegistry::Instance().OwnerOf(program_.asker));
    ASSERT_TRUE(Settle());
  }
  template <typename W>
  W* Open() {
    const std::vector<QWidget*> open = display_->Requests().Open();
    // Searching from the newest entry means the most recent request of type W wins.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
      if (auto* widget = dynamic_cast<W*>(*it)) return widget;
    }
    return nullptr;
  }

  Program program_;
};

TEST_F(GuiRequestTest, AMessageBoxAnswersItsButtonWhileAnotherThreadWorks) {
  std::atomic<int> answer{0};
  // Yes is the default button and No is the escape button. The answer stays 0 while Other's button
  // still works, and becomes kNo only after No is clicked.
  Ask([&] {
    answer = rt::MessageBox("Delete the record?", "Confirm", "Question", rt::DisplayRequest::YesNo,
                            rt::DisplayRequest::kYes);
  });
  auto* box = Open<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->text(), "Delete the record?");
  EXPECT_EQ(box->windowTitle(), "Confirm");
  EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
  EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));

  QTest::mouseClick(display_->Shown().View(program_.other)->ControlWidget(kButton), Qt::LeftButton);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(program_.log.Take(), std::vector<std::string>{"Other pressed"});
  EXPECT_EQ(answer, 0) << "still asking";

  QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(answer, rt::DisplayRequest::kNo);
}

TEST_F(GuiRequestTest, APopupAnswersTheTriggeredItemAndZeroWhenDismissed) {
  // Items are separated by '|', "-" becomes a separator and the tab text is kept. The answer is
  // the triggered action's index, with the separator counted: index 2 is &Close and answers 2.
  // Hiding the menu without triggering anything answers 0.
  const char* menuText = "&Open\tCtrl+O|-|&Close|&Print";
  for (const int item : {2, 0}) {
    SCOPED_TRACE(item);
    std::atomic<int> answer{-1};
    Ask([&] { answer = rt::ShowPopupMenu(menuText); });
    auto* menu = Open<QMenu>();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "&Open\tCtrl+O");
    EXPECT_TRUE(actions[1]->isSeparator());
    if (item != 0) actions[item]->trigger();
    menu->hide();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(answer, item);
  }
}

// The filter patterns are upper case, yet photo.jpg must appear and notes.txt must not, so
// matching ignores case. Semicolons in the pattern become spaces in Qt's filter text. The current
// directory is restored and the folder removed only if no earlier ASSERT stopped the test.
TEST_F(GuiRequestTest, TheFileDialogOffersNamesInAnyCaseAndAnswersTheFullName) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("rz-gui-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const char* name : {"photo.jpg", "notes.txt"})
    QFile(QString::fromStdString((folder / name).string())).open(QIODevice::WriteOnly);
  std::filesystem::current_path(folder);

  std::string answer = "none";
  Ask([&] {
    answer = rt::ShowFileDialog("Choose a picture",
                                {{"*.GIF;*.BMP;*.JPG;*.PCX", "Image Files"}, {"*", "All Files"}});
  });
  auto* dialog = Open<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->nameFilters(),
            QStringList({"Image Files (*.GIF *.BMP *.JPG *.PCX)", "All Files (*)"}));
  EXPECT_EQ(dialog->directory().absolutePath().toStdString(), folder.string());
  auto* model = dialog->findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  const QModelIndex root = model->index(QString::fromStdString(folder.string()));
  // QFileSystemModel loads rows in the background, so the test pumps events for up to 10 seconds
  // until the folder has rows.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (model->rowCount(root) == 0 && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QStringList shown;
  for (int row = 0; row < model->rowCount(root); ++row) {
    const QModelIndex index = model->index(row, 0, root);
    // A name rejected by the filter can still be a disabled row, so only enabled rows count as
    // shown.
    if (!model->flags(index).testFlag(Qt::ItemIsEnabled)) continue;
    shown << model->fileName(index);
  }
  EXPECT_TRUE(shown.contains("photo.jpg")) << shown.join(",").toStdString();
  EXPECT_FALSE(shown.contains("notes.txt")) << shown.join(",").toStdString();

  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText("photo.jpg");
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(Settle());
  // The typed bare name comes back as a full path in the starting folder, and the process's
  // current directory stays where it was.
  EXPECT_EQ(answer, (folder / "photo.jpg").string());
  EXPECT_EQ(std::filesystem::current_path(), folder) << "the dialog never changes it";
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
}

TEST_F(GuiRequestTest, TheFontDialogAnswersItsValues) {
  // The dialog's widgets are found by object name. On accept the choice is written back into font:
  // the face becomes the installed family shown for Arial, the style combines weight 700 with the
  // italic and strike-out bits, and the colour is left untouched.
  rt::FontChoice font{"Arial", 10, 0x0000FF, 400, 0};
  std::atomic<bool> chosen{false};
  Ask([&] { chosen = rt::ShowFontDialog("Font", font); });
  auto* dialog = Open<QDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QSpinBox*>("size")->setValue(12);
  auto* weight = dialog->findChild<QComboBox*>("weight");
  weight->setCurrentIndex(weight->findData(700));
  dialog->findChild<QCheckBox*>("italic")->setChecked(true);
  dialog->findChild<QCheckBox*>("strikeOut")->setChecked(true);
  dialog->accept();
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(chosen);
  EXPECT_EQ(font.face, "Liberation Sans") << "the installed family shown for Arial";
  EXPECT_EQ(font.size, 12);
  EXPECT_EQ(font.style, 700 | 0x1000 | 0x4000);
  EXPECT_EQ(font.colour, 0x0000FF);
}

// Places are in thousandths of an inch. The first page holds a box from 1 to 3 inches across and 1
// to 2 inches down; the second page holds one line of text.
rt::PageList TwoPages() {
  rt::PageList list;
  list.title = "Two pages";
  rt::Page first;
  first.items.push_back(
      rt::PageBox{{1000, 1000, 2000, 1000}, 10, rt::kPageBlack, std::nullopt, ""});
  rt::Page second;
  second.items.push_back(rt::PageText{{1000, 1000, 4000, 500}, "Page two", {}, rt::kPageBlack});
  list.pages = {first, second};
  return list;
}

// At 96 dpi the box's left edge is 1000 × 96 / 1000 = 96 pixels and its right edge is 3000 × 96 /
// 1000 = 288. Row 144 lies 1.5 inches down, inside the box. Only the first and last dark pixels
// are compared, so an outline alone would pass.
TEST(GuiPageRenderer, ABoxLandsOnThePixelsOfItsInchesAt96Dpi) {
  QImage image(850, 1100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawPage(painter, TwoPages().pages[0], 96, 96);
  painter.end();
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x) {
    if (qGray(image.pixel(x, 144)) >= 128) continue;
    if (first < 0) first = x;
    last = x;
  }
  EXPECT_NEAR(first, 96, 1);
  EXPECT_NEAR(last, 288, 1);
}

TEST(GuiPageRenderer, ATwoPageListPrintsAsTwoPdfPages) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("rz-gui-print-" + std::to_string(::getpid()) + ".pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file.string()));
  ASSERT_TRUE(PrintPages(TwoPages(), printer));
  QFile pdf(QString::fromStdString(file.string()));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  int pages = 0;
  // Each page object carries "/Type /Page". The page tree's nodes carry "/Type /Pages", so any
  // match followed by an 's' after its 11 characters is skipped.
  for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0;
       at = bytes.indexOf("/Type /Page", at + 1)) {
    if (bytes.mid(at + 11, 1) != "s") ++pages;
  }
  EXPECT_EQ(pages, 2);
  std::filesystem::remove(file);
}

// What Qt says of its printers while a test prints, caught by a handler of the test's own.
class PrinterMessages {
 public:
  // Qt's handler is a plain function pointer with no context, so the caught texts live in a static
  // vector. The constructor clears it and the destructor puts the previous handler back. Copying
  // is deleted so the handler is restored exactly once.
  PrinterMessages() : previous_(qInstallMessageHandler(Catch)) { Texts().clear(); }
  ~PrinterMessages() { qInstallMessageHandler(previous_); }
  PrinterMessages(const PrinterMessages&) = delete;
  PrinterMessages& operator=(const PrinterMessages&) = delete;
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }

 private:
  static void Catch(QtMsgType, const QMessageLogContext&, const QString& text) {
    // Messages that do not mention a printer are dropped and not passed on to the previous
    // handler.
    if (text.contains("printer", Qt::CaseInsensitive)) Texts().push_back(text.toStdString());
  }
  QtMessageHandler previous_;
};

std::filesystem::path TempPdf(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("rz-gui-" + name + "-" + std::to_string(::getpid()) + ".pdf");
}

// The sizes of a PDF file's pages, "width x height" in whole points, in page order.
std::vector<std::string> SheetSizes(const std::filesystem::path& file) {
  QFile pdf(QString::fromStdString(file.string()));
  if (!pdf.open(QIODevice::ReadOnly)) return {"?"};
  const QByteArray bytes = pdf.readAll();
  std::vector<std::string> sizes;
  // For each media box, the text between its 11-character key and ']' must hold four numbers. The
  // third and fourth are the width and height. Any other shape yields {"?"}.
  for (qsizetype at = bytes.indexOf("/MediaBox ["); at >= 0;
       at = bytes.indexOf("/MediaBox [", at + 1)) {
    const qsizetype end = bytes.indexOf(']', at);
    const QList<QByteArray> box = bytes.mid(at + 11, end - at - 11).simplified().split(' ');
    if (box.size() != 4) return {"?"};
    sizes.push_back(std::to_string(std::lround(box[2].toDouble())) + " x " +
                    std::to_string(std::lround(box[3].toDouble())));
  }
  return sizes;
}

// Pages of one size print, to the preview and to a file, without asking the printer for a
// new layout while it is printing (which Qt refuses with a warning).
TEST(GuiPageRenderer, PagesOfOneSizePrintWithoutChangingTheLayoutMidway) {
  // The preview pulls the pages through paintRequested, then the same list prints to a file.
  // Neither path may produce a printer message.
  const rt::PageList pages = TwoPages();
  PrinterMessages messages;
  QPrinter screen(QPrinter::ScreenResolution);
  QPrintPreviewWidget preview(&screen);
  QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                   [&pages](QPrinter* printer) { PrintPages(pages, *printer); });
  preview.updatePreview();
  EXPECT_EQ(preview.pageCount(), 2);
  const std::filesystem::path file = TempPdf("one-size");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file.string()));
  ASSERT_TRUE(PrintPages(pages, printer));
  EXPECT_EQ(PrinterMessages::Texts(), std::vector<std::string>{});
  std::filesystem::remove(file);
}

// Into a file each page still takes a sheet of its own size.
TEST(GuiPageRenderer, PagesOfTwoSizesPrintToAFileOnSheetsOfTheirOwnSizes) {
  rt::PageList pages = TwoPages();
  pages.pages[1].width = 11000;
  pages.pages[1].height = 8500;
  const std::filesystem::path file = TempPdf("two-sizes");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file.string()));
  ASSERT_TRUE(PrintPages(pages, printer));
  // The first page is left at its default size and is expected at 612 x 792 points. The second
  // page's 11000 x 8500 thousandths are 11 x 8.5 inches, which at 72 points per inch gives 792 x
  // 612.
  EXPECT_EQ(SheetSizes(file), (std::vector<std::string>{"612 x 792", "792 x 612"}));
  std::filesystem::remove(file);
}

TEST_F(GuiRequestTest, ThePreviewOpensNonModallyAndAnswersWhenClosed) {
  auto pages = std::make_shared<const rt::PageList>(TwoPages());
  std::atomic<int> printed{-1};
  // printed stays -1 until the request answers. Closing the preview without printing answers 0.
  Ask([&] { printed = rt::ShowPrintPreview(pages, true, {20, 30, 500, 600}).printed ? 1 : 0; });
  auto* preview = Open<PreviewDialog>();
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->isModal());
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->windowTitle(), "Two pages");
  QTest::mouseClick(display_->Shown().View(program_.other)->ControlWidget(kButton), Qt::LeftButton);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(program_.log.Take(), std::vector<std::string>{"Other pressed"});
  EXPECT_EQ(printed, -1);
  preview->close();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(printed, 0);
}

TEST_F(GuiRequestTest, TheProgramsOwnAnswerTakesThePreviewAway) {
  auto pages = std::make_shared<const rt::PageList>(TwoPages());
  std::atomic<int> printed{-1};
  Ask([&] { printed = rt::ShowPrintPreview(pages, true, {20, 30, 500, 600}).printed ? 1 : 0; });
  // QPointer goes null if the display deletes the dialog while it is being dismissed.
  QPointer<PreviewDialog> preview = Open<PreviewDialog>();
  ASSERT_NE(preview, nullptr);
  // As the frame's close does: answer "closed, not printed", then let the display know.
  for (const auto& request : rt::WindowRegistry::Instance().OpenPreviews(0)) {
    request->Answer(request->DefaultAnswer());
    display_->Dismiss(request);
  }
  ASSERT_TRUE(Settle());
  EXPECT_EQ(printed, 0);
  EXPECT_TRUE(preview.isNull() || !preview->isVisible());
  EXPECT_EQ(Open<PreviewDialog>(), nullptr);
}

TEST_F(GuiRequestTest, APrintRequestPrintsEveryPageOnTheProcesssPrinter) {
  QPrinter& printer = ProcessPrinter();
  // The process printer's output file is swapped for a temporary one and put back once the request
  // settles.
  if (printer.outputFormat() != QPrinter::PdfFormat) GTEST_SKIP() << "a real printer is installed";
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("rz-gui-print-request-" + std::to_string(::getpid()) + ".pdf");
  const QString kept = printer.outputFileName();
  printer.setOutputFileName(QString::fromStdString(file.string()));
  auto pages = std::make_shared<const rt::PageList>(TwoPages());
  std::atomic<int> printed{-1};
  Ask([&] { printed = rt::PrintPageList(pages) ? 1 : 0; });
  ASSERT_TRUE(Settle());
  printer.setOutputFileName(kept);
  EXPECT_EQ(printed, 1);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(std::filesystem::file_size(file), 0u);
  std::filesystem::remove(file);
}

// The rightmost inked column of a text drawn at `dpi`, in thousandths of an inch.
double InkRight(const rt::PageText& text, int dpi) {
  // The image is 8.5 by 1 inch at dpi. Columns are scanned from the right, and the first dark
  // pixel gives the ink's right edge: at 96 dpi, a dark pixel at x = 95 returns 96 × 1000 / 96 =
  // 1000.
  const int width = 8500 * dpi / 1000, height = 1000 * dpi / 1000;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  rt::Page page;
  page.items.push_back(text);
  DrawPage(painter, page, dpi, dpi);
  painter.end();
  for (int x = width - 1; x >= 0; --x) {
    for (int y = 0; y < height; ++y) {
      if (qGray(image.pixel(x, y)) < 128) return (x + 1) * 1000.0 / dpi;
    }
  }
  return 0;
}

TEST_F(GuiRequestTest, PageTextIsMeasuredOnceAndDrawnWithinItsMeasuredWidth) {
  const rt::FontResource arial{"Arial", 10, 400};
  const std::u32string text = U"WWWWiiiiMMMM";
  std::vector<double> advances;
  // Advances are asked for on the asking thread, whose CurrentDisplay is the Qt display.
  Ask([&] { advances = rt::CurrentDisplay()->Advances(arial, text); });
  ASSERT_EQ(advances.size(), text.size());
  EXPECT_GT(advances[0], advances[4]);  // design advances, not the fixed one
  EXPECT_NE(advances[0], rt::kFixedAdvance);
  double ems = 0;
  for (double advance : advances)
    ems += advance;
  // Advances are in ems, so the total × 10 points × 1000 / 72 gives thousandths of an inch. For
  // example, 5 ems give about 694.
  const double measured = ems * 10 * 1000.0 / 72;
  // Drawn in a place far wider than the text: the ink stops within what was measured, at
  // every resolution, so a place measured to fit never clips.
  const rt::PageText run{
      {0, 100, 8000, 400}, "WWWWiiiiMMMM", {"Arial", 10, 400, 0}, rt::kPageBlack};
  for (int dpi : {96, 300, 600}) {
    const double right = InkRight(run, dpi);
    // The ink may pass the measured width by at most one pixel and must reach at least 90% of it.
    EXPECT_LE(right, measured + 1000.0 / dpi) << dpi;
    EXPECT_GE(right, measured * 0.9) << dpi;
  }
  // Asked again, the characters come from the display's cache with the same advances.
  std::vector<double> again;
  Ask([&] { again = rt::CurrentDisplay()->Advances(arial, U"MiW"); });
  // "MiW" must reuse the advances already measured for M, i and W, at indices 8, 4 and 0 of the
  // first string.
  EXPECT_EQ(again, (std::vector<double>{advances[8], advances[4], advances[0]}));
}

}  // namespace
}  // namespace gui::test
