/*
 * Shows the runtime's requests as Qt dialogs and menus on the main thread. Show answers requests
 * from windows no longer shown with their default, carries out arrange and print requests at once,
 * and builds a widget for every other kind, keeping it in shown_ alongside its request. Each such
 * widget deletes itself on close and answers its request from its finished, triggered or callback
 * signal, falling back to the request's default answer when nothing was chosen. WindowGone,
 * Dismiss and CancelAll look entries up in shown_ to cancel or close them, and entries whose
 * widget pointer has become null are pruned on the next Show.
 */
#include "gui/display/request_views.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>

#include "gui/fonts/font_mapping.h"
#include "gui/list/list_view.h"
#include "gui/preview/page_renderer.h"
#include "gui/preview/preview_dialog.h"
#include "gui/widgets/screen.h"

namespace gui {
namespace {

using Request = std::shared_ptr<rt::DisplayRequest>;

// Every answer outside these four, including OK itself, maps to the Ok button.
QMessageBox::StandardButton StandardButton(int answer) {
  switch (answer) {
    case rt::DisplayRequest::kCancel:
      return QMessageBox::Cancel;
    case rt::DisplayRequest::kYes:
      return QMessageBox::Yes;
    case rt::DisplayRequest::kNo:
      return QMessageBox::No;
    case rt::DisplayRequest::kRetry:
      return QMessageBox::Retry;
    default:
      return QMessageBox::Ok;
  }
}

QMessageBox::Icon BoxIcon(const std::string& icon) {
  // Matched case-insensitively by substring in this order, so a name containing both "error" and
  // "question" gets the critical icon; a non-empty name matching nothing gets the information
  // icon.
  const QString name = QString::fromStdString(icon).toLower();
  if (name.contains("stop") || name.contains("hand") || name.contains("error")) {
    return QMessageBox::Critical;
  }
  if (name.contains("question")) return QMessageBox::Question;
  if (name.contains("exclamation") || name.contains("warning")) return QMessageBox::Warning;
  if (name.isEmpty()) return QMessageBox::NoIcon;
  return QMessageBox::Information;
}

// "Image Files (*.GIF *.BMP)": the dialog's form of a filter.
QString FilterText(const rt::FileFilter& filter) {
  QString patterns = QString::fromStdString(filter.patterns);
  // Semicolon-separated patterns become space-separated, and simplified collapses repeated spaces,
  // turning "*.GIF;*.BMP" into "*.GIF *.BMP".
  patterns.replace(';', ' ');
  return QString::fromStdString(filter.description) + " (" + patterns.simplified() + ")";
}

// The weights offered; a requested weight is rounded to the nearest hundred to pick one of them.
constexpr struct {
  const char* name;
  int weight;
} kWeights[] = {{"Thin", 100},   {"Extra Light", 200}, {"Light", 300},
                {"Normal", 400}, {"Medium", 500},      {"Semi Bold", 600},
                {"Bold", 700},   {"Extra Bold", 800},  {"Black", 900}};

// The font dialog: installed families, size, weight, italic, underline, strike-out and a
// colour (Qt's own font dialog has no colour).
class FontDialog : public QDialog {
 public:
  // charset is carried through unchanged, and colour changes only when the user picks one.
  FontDialog(const rt::FontChoice& font, QWidget* parent)
      : QDialog(parent), charset_(font.charset), colour_(font.colour) {
    auto* form = new QFormLayout(this);
    family_ = Named<QFontComboBox>("family");
    family_->setCurrentFont(QFont(MappedFamily(font.face)));
    size_ = Named<QSpinBox>("size");
    size_->setRange(1, 200);
    // Sizes below 1 show as 1, and the spin box's range caps them at 200.
    size_->setValue(std::max(1, font.size));
    weight_ = Named<QComboBox>("weight");
    for (const auto& w : kWeights)
      weight_->addItem(w.name, w.weight);
    // No weight bits means normal, 400; otherwise 650 becomes (650 + 50) / 100 * 100 = 700, Bold.
    // A weight of 950 or more finds no entry, and findData's -1 is raised to index 0, Thin.
    const int wanted = (font.style & kWeightMask) == 0 ? 400 : font.style & kWeightMask;
    weight_->setCurrentIndex(std::max(0, weight_->findData((wanted + 50) / 100 * 100)));
    italic_ = Flag("italic", tr("Italic"), font.style & kItalic);
    underline_ = Flag("underline", tr("Underline"), font.style & kUnderline);
    strikeOut_ = Flag("strikeOut", tr("Strike-out"), font.style & kStrikeOut);
    colourButton_ = Named<QPushButton>("colour");
    colourButton_->setText(tr("Colour..."));
    ShowColour();
    connect(colourButton_, &QPushButton::clicked, this, [this] { AskColour(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(tr("Font"), family_);
    form->addRow(tr("Size"), size_);
    form->addRow(tr("Weight"), weight_);
    form->addRow(italic_);
    form->addRow(underline_);
    form->addRow(strikeOut_);
    form->addRow(tr("Colour"), colourButton_);
    form->addRow(buttons);
  }

  rt::FontChoice Choice() const {
    // The style is rebuilt from the chosen weight entry's data plus one flag for each checked box.
    int style = weight_->currentData().toInt();
    if (italic_->isChecked()) style |= kItalic;
    if (underline_->isChecked()) style |= kUnderline;
    if (strikeOut_->isChecked()) style |= kStrikeOut;
    return {family_->currentFont().family().toStdString(), size_->value(), colour_, style,
            charset_};
  }
  void SetColour(int bgr) {
    colour_ = bgr;
    ShowColour();
  }

 private:
  // Each widget is parented to the dialog, which owns and deletes it; the object name identifies
  // it.
  template <typename W>
  W* Named(const char* name) {
    auto* widget = new W(this);
    widget->setObjectName(name);
    return widget;
  }
  QCheckBox* Flag(const char* name, const QString& text, bool on) {
    auto* box = Named<QCheckBox>(name);
    box->setText(text);
    box->setChecked(on);
    return box;
  }
  QColor Colour() const {
    // The colour is held as BGR, red in the low byte and blue in the third, so 0x0000FF is pure
    // red.
    return QColor(colour_ & 0xFF, (colour_ >> 8) & 0xFF, (colour_ >> 16) & 0xFF);
  }
  void ShowColour() { colourButton_->setStyleSheet("background-color: " + Colour().name()); }
  void AskColour() {
    // Opened non-modally and deleted on close; closing without a choice leaves the colour
    // unchanged.
    auto* ask = new QColorDialog(Colour(), this);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    connect(ask, &QColorDialog::colorSelected, this,
            [this](const QColor& c) { SetColour(c.red() | c.green() << 8 | c.blue() << 16); });
    ask->open();
  }

  int charset_;
  int colour_;
  QFontComboBox* family_;
  QSpinBox* size_;
  QComboBox* weight_;
  QCheckBox* italic_;
  QCheckBox* underline_;
  QCheckBox* strikeOut_;
  QPushButton* colourButton_;
};

// Item 0 answers a dismissed menu; chosen items are numbered from 1.
rt::RequestAnswer Chosen(const rt::DisplayRequest& request, int item) {
  rt::RequestAnswer answer = request.DefaultAnswer();
  answer.item = item;
  return answer;
}

}  // namespace

RequestViews::~RequestViews() {
  // Every request still shown is answered with its default before the views go.
  CancelAll();
}

std::vector<QWidget*> RequestViews::Open() const {
  std::vector<QWidget*> open;
  for (const Shown& s : shown_) {
    // Entries whose widget is gone or hidden are left out.
    if (s.widget && s.widget->isVisible()) open.push_back(s.widget);
  }
  return open;
}

QWidget* RequestViews::Parent() const {
  return screen_.Frame();
}

// The asking window's rectangle on the screen; empty when it is not shown.
QRect RequestViews::AskingWindow(int64_t window) const {
  // With no view the result is empty; mapToGlobal gives the container's top-left in screen
  // coordinates.
  const WindowView* view = screen_.View(window);
  if (!view) return {};
  QWidget* container = view->Container();
  return QRect(container->mapToGlobal(QPoint(0, 0)), container->size());
}

void RequestViews::Show(const Request& request) {
  // A request from window 0 is never treated as gone; otherwise it is gone when neither a window
  // view nor the frame has that id, and it gets its default answer at once.
  const bool gone = request->window != 0 && !screen_.View(request->window) &&
                    !(screen_.Frame() && screen_.Frame()->Id() == request->window);
  if (gone) {
    request->Answer(request->DefaultAnswer());
    return;
  }
  if (request->kind == rt::DisplayRequest::Kind::Arrange) {
    // Arrange and print requests finish inside Show and are never kept in shown_.
    Arrange(request->arrangement);
    request->Answer(request->DefaultAnswer());
    return;
  }
  if (request->kind == rt::DisplayRequest::Kind::Print) {
    Print(request);
    return;
  }
  // Pruned before adding, so the list does not keep growing with entries for widgets that closed
  // themselves.
  std::erase_if(shown_, [](const Shown& s) { return !s.widget; });
  QWidget* widget = Make(request);
  // Make returns null for kinds it does not show, and the request then gets its default answer.
  if (!widget) {
    request->Answer(request->DefaultAnswer());
    return;
  }
  shown_.push_back({request, widget});
}

QWidget* RequestViews::Make(const Request& request) {
  using K = rt::DisplayRequest::Kind;
  switch (request->kind) {
    case K::Message:
      return MessageBox(request);
    case K::File:
      return FileDialog(request);
    case K::Font:
      return FontDialog(request);
    case K::Popup:
      return PopupMenu(request);
    case K::PrinterSetup:
      return PrinterSetup(request);
    case K::Preview:
      return Preview(request);
    case K::Arrange:
    case K::Print:
      // Arrange and Print are handled in Show before Make is reached.
      break;
  }
  return nullptr;
}

QWidget* RequestViews::MessageBox(const Request& request) {
  // An empty caption falls back to the application's name.
  const QString caption = request->caption.empty() ? QApplication::applicationName()
                                                   : QString::fromStdString(request->caption);
  auto* box =
      new QMessageBox(BoxIcon(request->icon), caption, QString::fromStdString(request->text),
                      QMessageBox::NoButton, Parent());
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Non-modal, so other windows keep taking input while it is open; the answer comes through
  // finished.
  box->setWindowModality(Qt::NonModal);
  const std::vector<int> answers = request->ButtonAnswers();
  for (int answer : answers) {
    QAbstractButton* button = box->addButton(StandardButton(answer));
    // The button whose answer equals defaultButton becomes the default; if none matches, no
    // default is set.
    if (answer == request->defaultButton) box->setDefaultButton(static_cast<QPushButton*>(button));
  }
  // Esc answers Cancel, else No; with neither it does nothing.
  for (int escape : {rt::DisplayRequest::kCancel, rt::DisplayRequest::kNo}) {
    if (std::find(answers.begin(), answers.end(), escape) == answers.end()) continue;
    box->setEscapeButton(box->button(StandardButton(escape)));
    break;
  }
  // The answer is found by comparing the clicked button with each answer's button; closing without
  // a click answers the default.
  QObject::connect(box, &QMessageBox::finished, box, [box, request, answers] {
    for (int answer : answers) {
      if (box->clickedButton() && box->clickedButton() == box->button(StandardButton(answer))) {
        request->Answer(answer);
        return;
      }
    }
    request->Answer(request->DefaultAnswer());
  });
  box->show();
  const QRect asking = AskingWindow(request->window);
  // Centred on the asking window after show, when the box has its size; when that window is not
  // shown the box stays where Qt placed it.
  if (!asking.isEmpty()) box->move(asking.center() - box->rect().center());
  return box;
}

QWidget* RequestViews::FileDialog(const Request& request) {
  auto* dialog =
      new QFileDialog(Parent(), QString::fromStdString(request->caption), QDir::currentPath());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  // AnyFile lets the user choose a name that does not exist yet.
  dialog->setFileMode(QFileDialog::AnyFile);
  // Without QDir::CaseSensitive the patterns match names in any case.
  dialog->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
  QStringList filters;
  for (const rt::FileFilter& filter : request->filters)
    filters << FilterText(filter);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  if (!request->fileName.empty()) dialog->selectFile(QString::fromStdString(request->fileName));
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, request](int result) {
    rt::RequestAnswer answer = request->DefaultAnswer();
    // Only the first selected file is returned; a rejected dialog answers the default.
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
      answer.fileName = dialog->selectedFiles().front().toStdString();
    }
    request->Answer(std::move(answer));
  });
  dialog->open();
  return dialog;
}

QWidget* RequestViews::FontDialog(const Request& request) {
  // Written class FontDialog to name the dialog type in the anonymous namespace, which this member
  // function's own name hides.
  auto* dialog = new class FontDialog(request->font, Parent());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QString::fromStdString(request->caption));
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, request](int result) {
    rt::RequestAnswer answer = request->DefaultAnswer();
    // The chosen font replaces the default only when the dialog is accepted.
    if (result == QDialog::Accepted) answer.font = dialog->Choice();
    request->Answer(std::move(answer));
  });
  dialog->open();
  return dialog;
}

QWidget* RequestViews::PopupMenu(const Request& request) {
  auto* menu = new QMenu(Parent());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Separators take no number, so the third non-separator item, enabled or not, answers 3.
  int number = 0;
  for (const rt::PopupItem& item : request->items) {
    if (item.separator) {
      menu->addSeparator();
      continue;
    }
    QString text = QString::fromStdString(item.text);
    // Text after the tab shows in the menu's shortcut column.
    if (!item.keyText.empty()) text += '\t' + QString::fromStdString(item.keyText);
    QAction* action = menu->addAction(text);
    action->setEnabled(item.enabled);
    action->setData(++number);
  }
  QObject::connect(menu, &QMenu::triggered, menu, [request](QAction* action) {
    request->Answer(Chosen(*request, action->data().toInt()));
  });
  // Hiding comes before the chosen item's signal: dismissal answers only after it.
  QObject::connect(menu, &QMenu::aboutToHide, menu, [request] {
    // The zero-delay timer runs after triggered has been handled, so a chosen item's answer comes
    // first and item 0 follows it.
    QTimer::singleShot(0, [request] { request->Answer(Chosen(*request, 0)); });
  });
  QPoint at = QCursor::pos();
  // When not at the mouse, the menu opens at the bottom-left of the given row of a list control;
  // when that control is not a list view, the cursor position is kept.
  if (!request->place.atMouse) {
    const WindowView* view = screen_.View(request->place.window);
    auto* list =
        view ? dynamic_cast<ListView*>(view->ControlWidget(request->place.control)) : nullptr;
    if (list) {
      const rt::Rect& row = request->place.row;
      const QRect pixels = list->ToPixels({row.x, row.y, row.width, row.height});
      at = list->viewport()->mapToGlobal(pixels.bottomLeft());
    }
  }
  menu->popup(at);
  return menu;
}

QWidget* RequestViews::PrinterSetup(const Request& request) {
  // One printer object serves the whole process; the dialog edits it in place, so the answer is
  // read back from it after acceptance.
  QPrinter& printer = ProcessPrinter();
  auto* dialog = new QPrintDialog(&printer, Parent());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QString::fromStdString(request->caption));
  QObject::connect(dialog, &QDialog::finished, dialog, [request](int result) {
    rt::RequestAnswer answer = request->DefaultAnswer();
    if (result == QDialog::Accepted) {
      const QPrinter& chosen = ProcessPrinter();
      rt::PrinterChoice choice;
      // PDF output is reported as "PDF: " plus the output file name, any other output as the
      // printer's name.
      choice.printer = chosen.outputFormat() == QPrinter::PdfFormat
                           ? "PDF: " + chosen.outputFileName().toStdString()
                           : chosen.printerName().toStdString();
      choice.landscape = chosen.pageLayout().orientation() == QPageLayout::Landscape;
      choice.copies = chosen.copyCount();
      answer.printer = choice;
    }
    request->Answer(std::move(answer));
  });
  dialog->open();
  return dialog;
}

QWidget* RequestViews::Preview(const Request& request) {
  // The preview answers through its callback with whether it printed and the placement it ended
  // with.
  auto* dialog = new PreviewDialog(
      request->pages, request->zoom, request->placement,
      [request](bool printed, rt::Rect placement) {
        rt::RequestAnswer answer = request->DefaultAnswer();
        answer.printed = printed;
        answer.placement = placement;
        request->Answer(std::move(answer));
      },
      Parent());
  dialog->show();
  return dialog;
}

// Straight to the process's printer, each page at its own size.
void RequestViews::Print(const Request& request) {
  rt::RequestAnswer answer = request->DefaultAnswer();
  // Without pages, or with an empty page list, the answer is not printed and the printer is never
  // touched.
  answer.printed = request->pages && !request->pages->pages.empty() &&
                   PrintPages(*request->pages, ProcessPrinter());
  request->Answer(std::move(answer));
}

// Tile and cascade are the MDI area's own; Arrange Icons lines the minimised children up
// along the bottom. The children's moves go back to the runtime as the user's would.
void RequestViews::Arrange(rt::Arrangement arrangement) {
  FrameWindow* frame = screen_.Frame();
  if (!frame) return;
  QMdiArea* area = frame->Mdi();
  switch (arrangement) {
    case rt::Arrangement::Tile:
      area->tileSubWindows();
      return;
    case rt::Arrangement::Cascade:
      area->cascadeSubWindows();
      return;
    case rt::Arrangement::ArrangeIcons:
      break;
  }
  // Minimised children are placed side by side from the left edge along the viewport's bottom, in
  // the area's list order, each starting where the previous one ended.
  int x = 0;
  const int bottom = area->viewport()->height();
  for (QMdiSubWindow* sub : area->subWindowList()) {
    if (!sub->isMinimized()) continue;
    sub->move(x, bottom - sub->height());
    x += sub->width();
  }
}

void RequestViews::Cancel(Shown& shown) {
  // The default answer comes before the close, so it is the first answer the request gets from
  // here.
  shown.request->Answer(shown.request->DefaultAnswer());
  if (shown.widget) shown.widget->close();
}

void RequestViews::WindowGone(int64_t window) {
  for (Shown& shown : shown_) {
    if (shown.request->window == window) Cancel(shown);
  }
  // Erased after the loop, so the references the loop used stay valid while it runs.
  std::erase_if(shown_, [window](const Shown& s) { return s.request->window == window; });
}

void RequestViews::Dismiss(const Request& request) {
  for (Shown& shown : shown_) {
    // Closes without answering here; any answer comes from the widget's own handlers.
    if (shown.request == request && shown.widget) shown.widget->close();
  }
  std::erase_if(shown_, [&](const Shown& s) { return s.request == request; });
}

void RequestViews::CancelAll() {
  // exchange empties shown_ before cancelling, so a close that reaches back into these views finds
  // nothing left to cancel.
  for (Shown& shown : std::exchange(shown_, {}))
    Cancel(shown);
}

}  // namespace gui
