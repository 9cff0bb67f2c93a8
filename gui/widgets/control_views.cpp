/*
 * Creates and updates the Qt widgets behind a window's controls from runtime snapshots.
 * ControlView makes one widget per control kind, tags it with the control number, and on each
 * Apply sets geometry, visibility, enabled state and kind-specific settings, touching the font and
 * text only when they differ from the previous snapshot. ApplyScope raises a nesting counter that
 * ApplyingSnapshot reports. Entry and memo text is reconciled with what the user typed ahead of
 * the snapshots through NoteTyped and ApplyEditText. The mnemonic helpers turn "&" markup into
 * underlines, plain text or the Alt letter, and keep Qt from claiming Alt shortcuts.
 */
#include "gui/widgets/control_views.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QValidator>
#include <algorithm>
#include <cctype>

#include "gui/base/images.h"
#include "gui/fonts/font_mapping.h"
#include "gui/list/list_view.h"
#include "runtime/ui/window/window.h"

namespace gui {
namespace {

// A count rather than a flag, so nested scopes keep it raised until the outermost one ends.
int applying = 0;

// A memo holds at most this many characters.
constexpr int kTextLimit = 1000;
// QLineEdit's own maximum: an entry without a picture takes any length.
constexpr int kUnlimitedEntry = 32767;

// An image control: the decoded picture scaled to the control; nothing without pixels.
class ImageWidget : public QWidget {
 public:
  using QWidget::QWidget;
  void SetImage(QImage image) {
    image_ = std::move(image);
    update();
  }

 protected:
  // The image is stretched to the whole widget; its aspect ratio is not kept.
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image_);
  }

 private:
  QImage image_;
};

bool SameFont(const rt::FontResource& a, const rt::FontResource& b) {
  return a.face == b.face && a.size == b.size && a.style == b.style;
}

// A sheet: its tab bar over a framed page area. The controls on its tabs are the window's
// own widgets, shown as their effective visibility says.
class SheetWidget : public QWidget {
 public:
  explicit SheetWidget(QWidget* parent)
      : QWidget(parent), bar_(new QTabBar(this)), page_(new QFrame(this)) {
    page_->setFrameShape(QFrame::StyledPanel);
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->setDrawBase(false);
  }
  QTabBar* Bar() const { return bar_; }
  // The bar takes its preferred height but never more than the sheet's: with a sheet 100 high and
  // a hint of 24, the page is 76 high at y = 24.
  void Relayout() {
    const int barHeight = std::min(bar_->sizeHint().height(), height());
    bar_->setGeometry(0, 0, width(), barHeight);
    page_->setGeometry(0, barHeight, width(), height() - barHeight);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Relayout(); }

 private:
  QTabBar* bar_;
  QFrame* page_;
};

// Tabs get no widget (nullptr), and a ControlView without a widget ignores Apply. Prompts use rich
// text so that MnemonicHtml's underline shows; strings stay plain.
QWidget* MakeWidget(rt::ControlKind kind, QWidget* client) {
  using K = rt::ControlKind;
  switch (kind) {
    case K::Prompt:
    case K::String: {
      auto* label = new QLabel(client);
      label->setTextFormat(kind == K::Prompt ? Qt::RichText : Qt::PlainText);
      return label;
    }
    case K::Entry:
      return new QLineEdit(client);
    case K::Text: {
      auto* text = new QPlainTextEdit(client);
      // The Tab key inserts a tab into the memo instead of moving focus.
      text->setTabChangesFocus(false);
      return text;
    }
    case K::Button:
      return new QPushButton(client);
    case K::Sheet:
      return new SheetWidget(client);
    case K::Image:
      return new ImageWidget(client);
    case K::Panel:
    case K::Toolbar: {
      auto* frame = new QFrame(client);
      frame->setFrameShape(kind == K::Panel ? QFrame::Box : QFrame::StyledPanel);
      return frame;
    }
    case K::List:
      return new ListView(client);
    case K::Progress:
      return new QProgressBar(client);
    case K::ToolbarButton: {
      auto* button = new QToolButton(client);
      button->setFocusPolicy(Qt::NoFocus);
      button->setAutoRaise(true);
      return button;
    }
    case K::Tab:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

bool ApplyingSnapshot() {
  return applying > 0;
}

ApplyScope::ApplyScope() {
  ++applying;
}

ApplyScope::~ApplyScope() {
  --applying;
}

// Example: "Save && E&xit" becomes "Save &amp; E<u>x</u>it"; a trailing lone "&" is kept, escaped.
QString MnemonicHtml(const std::string& text) {
  QString html;
  const QString source = QString::fromStdString(text);
  for (qsizetype i = 0; i < source.size(); ++i) {
    if (source[i] == '&' && i + 1 < source.size()) {
      ++i;
      const QString letter = QString(source[i]).toHtmlEscaped();
      html += source[i] == '&' ? letter : "<u>" + letter + "</u>";
    } else {
      html += QString(source[i]).toHtmlEscaped();
    }
  }
  return html;
}

// "&&" becomes "&" and "&x" becomes "x", so "E&xit" reads "Exit"; a trailing "&" stays.
QString WithoutMnemonic(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return QString::fromStdString(plain);
}

// The first "&" followed by something other than "&" gives that letter in upper case: "Save &&
// E&xit" gives 'X'. Without one the result is 0.
char MnemonicLetter(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&')
      return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    ++i;
  }
  return 0;
}

// An entry keeps of what is typed what its picture can hold, as the runtime would.
class PictureValidator : public QValidator {
 public:
  using QValidator::QValidator;
  void SetPicture(std::string picture) { picture_ = std::move(picture); }
  // The result is always Acceptable, so typing is never blocked; the input is instead replaced by
  // what the picture keeps, with the cursor clamped to the new length.
  State validate(QString& input, int& position) const override {
    const std::string typed = input.toStdString();
    const std::string kept = rt::FilterEntryText(picture_, typed);
    if (kept != typed) {
      input = QString::fromStdString(kept);
      position = std::min(position, static_cast<int>(input.size()));
    }
    return Acceptable;
  }

 private:
  std::string picture_;
};

ControlView::ControlView(const rt::ControlSnapshot& control, QWidget* client)
    : kind_(control.kind), widget_(MakeWidget(control.kind, client)) {
  if (widget_) widget_->setProperty(kControlProperty, control.number);
}

// The view deletes its widget itself, so the widget lives exactly as long as the view.
ControlView::~ControlView() {
  delete widget_;
}

void ControlView::Apply(const rt::ControlSnapshotPtr& control, const DialogUnits& units,
                        const QFont& font) {
  // On the first snapshot previous is null; the comparisons below test first before reading
  // previous.
  const bool first = !shown_;
  const rt::ControlSnapshotPtr previous = std::exchange(shown_, control);
  // shown_ is still updated for controls without a widget.
  if (!widget_) return;
  const rt::ControlSnapshot& c = *control;
  if (first || !SameFont(previous->font, c.font)) widget_->setFont(MappedFont(c.font, font));
  widget_->setGeometry(units.ToPixels(c.place));
  widget_->setVisible(c.visible);
  widget_->setEnabled(!c.disabled);
  widget_->setToolTip(QString::fromStdString(c.tip));
  if (first || previous->text != c.text || previous->image != c.image) ApplyText(c);
  if (auto* progress = qobject_cast<QProgressBar*>(widget_)) {
    // High is raised to low when it is below it, and the value is clamped into the range: with 0
    // to 100, a progress of 150 shows as 100.
    progress->setRange(c.rangeLow, std::max(c.rangeLow, c.rangeHigh));
    progress->setValue(std::clamp(c.progress, progress->minimum(), progress->maximum()));
  }
  // The list gets every snapshot; ListView itself decides which rows to repaint.
  if (auto* list = dynamic_cast<ListView*>(widget_)) list->Apply(c.list, units);
  if (auto* edit = qobject_cast<QLineEdit*>(widget_)) ApplyEntry(*edit, c);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget_)) edit->setReadOnly(c.readOnly);
}

void ControlView::ApplyEntry(QLineEdit& edit, const rt::ControlSnapshot& c) {
  edit.setReadOnly(c.readOnly);
  // A maximum length of zero or less means no limit, which is Qt's own maximum.
  edit.setMaxLength(c.maxLength > 0 ? c.maxLength : kUnlimitedEntry);
  // One validator per view, parented to the edit; only its picture changes from one snapshot to
  // the next.
  if (!validator_) {
    validator_ = new PictureValidator(&edit);
    edit.setValidator(validator_);
  }
  validator_->SetPicture(c.picture);
}

void ControlView::ApplyText(const rt::ControlSnapshot& c) {
  using K = rt::ControlKind;
  switch (kind_) {
    case K::Prompt:
      static_cast<QLabel*>(widget_)->setText(MnemonicHtml(c.text));
      break;
    case K::String:
      static_cast<QLabel*>(widget_)->setText(QString::fromStdString(c.text));
      break;
    case K::Entry:
    case K::Text:
      ApplyEditText(c.text);
      break;
    case K::Button: {
      auto* button = static_cast<QPushButton*>(widget_);
      button->setText(QString::fromStdString(c.text));
      // The mnemonic is drawn, but Alt+letter is the runtime's to act on.
      button->setShortcut(QKeySequence());
      break;
    }
    case K::Image:
      static_cast<ImageWidget*>(widget_)->SetImage(c.image ? ToQImage(*c.image) : QImage());
      break;
    case K::ToolbarButton: {
      auto* button = static_cast<QToolButton*>(widget_);
      button->setIcon(IconNamed(c.icon));
      // The text is used only when no icon is found under that name.
      if (button->icon().isNull()) button->setText(WithoutMnemonic(c.text));
      break;
    }
    default:
      break;
  }
}

void ControlView::NoteTyped(const std::string& text) {
  typed_.push_back(text);
}

// Snapshots follow typing with a delay: a text the user typed on the way to the current
// one is no reason to undo what was typed since.
void ControlView::ApplyEditText(const std::string& text) {
  // Example: after typing "a", "ab", "abc", a snapshot of "ab" drops the first two and returns
  // with "abc" still pending, so the widget keeps "abc". A snapshot of "abc" then empties the list
  // and sets nothing, since the text matches; a text never typed clears the list and replaces the
  // widget's text.
  auto seen = std::find(typed_.begin(), typed_.end(), text);
  if (seen != typed_.end()) {
    typed_.erase(typed_.begin(), seen + 1);
    if (!typed_.empty()) return;
  } else {
    typed_.clear();
  }
  const QString shown = QString::fromStdString(text);
  if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
    // Setting only on a difference leaves the cursor and undo history alone when the text already
    // matches.
    if (edit->text() != shown) edit->setText(shown);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget_)) {
    // A memo is cut to kTextLimit characters when set.
    if (memo->toPlainText() != shown) memo->setPlainText(shown.left(kTextLimit));
  }
}

QTabBar* ControlView::SheetBar() const {
  auto* sheet = dynamic_cast<SheetWidget*>(widget_);
  return sheet ? sheet->Bar() : nullptr;
}

void ControlView::SetTabs(const std::vector<std::string>& texts, int choice) {
  auto* sheet = dynamic_cast<SheetWidget*>(widget_);
  if (!sheet) return;
  QTabBar* bar = sheet->Bar();
  // Rebuilding the tabs emits no tab-bar signals.
  const QSignalBlocker block(bar);
  // Surplus tabs are removed from the end, missing ones are appended, and all are retitled.
  while (bar->count() > static_cast<int>(texts.size()))
    bar->removeTab(bar->count() - 1);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int index = static_cast<int>(i);
    // Without "&": a tab bar would claim Alt+letter, which is the runtime's.
    if (index >= bar->count()) bar->addTab(QString());
    bar->setTabText(index, WithoutMnemonic(texts[i]));
  }
  // choice counts from 1; a value outside 1 to the tab count leaves the current tab as it is.
  if (choice >= 1 && choice <= bar->count()) bar->setCurrentIndex(choice - 1);
  // New tab texts can change the bar's preferred height, so the page area is laid out again.
  sheet->Relayout();
}

}  // namespace gui
