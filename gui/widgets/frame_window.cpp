/*
 * Keeps one QMainWindow in step with the frame's published snapshots and turns what the user does
 * on it into raw input for the runtime. Apply compares each new snapshot with the one shown before
 * and rebuilds the icon, menu bar, wallpaper and placement only when their part changed; status
 * texts are rewritten on every call, and the toolbar is rebuilt only when its sequence of button
 * numbers differs. Menu choices, toolbar presses, close requests and presses on the MDI background
 * all leave through Send, which stamps them with the frame's window number. Apply holds an
 * ApplyScope so signals raised by its own changes are recognizable as the display's doing.
 */
#include "gui/widgets/frame_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <map>

#include "gui/base/images.h"
#include "gui/fonts/font_mapping.h"
#include "gui/keys/key_mapping.h"
#include "gui/widgets/control_views.h"
#include "runtime/ui/events/router.h"

namespace gui {
namespace {

constexpr char kFrameIcon[] = "_DravnUn.ico";
constexpr char kStatusProperty[] = "rudazaroStatus";

// The number's index in kToolbarOrder. A number missing from the table gets the table's length, so
// it sorts after every listed button. Example: 3006 gives 0, 3001 gives 8, 4000 gives 13.
int ToolbarPlace(int number) {
  const auto* found = std::find(std::begin(kToolbarOrder), std::end(kToolbarOrder), number);
  return static_cast<int>(found - std::begin(kToolbarOrder));
}

// Compares only the fields the menu bar is built from, item by item in order. Lists of different
// lengths never match, and a reordering counts as a change, which rebuilds the whole bar.
bool SameMenu(const std::vector<rt::MenuItemSnapshot>& a,
              const std::vector<rt::MenuItemSnapshot>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.number == y.number && x.parent == y.parent && x.text == y.text &&
           x.status == y.status && x.separator == y.separator && x.disabled == y.disabled &&
           x.shortcut == y.shortcut && x.checked == y.checked;
  });
}

}  // namespace

FrameWindow::FrameWindow(const rt::WindowSnapshot& frame)
    : id_(frame.window),
      font_(MappedFont(frame.font)),
      units_(MeasureFont(font_)),
      mdi_(new QMdiArea(this)),
      toolbar_(addToolBar("Toolbar")) {
  setFont(font_);
  setCentralWidget(mdi_);
  // Presses on the empty background reach the viewport, not the area itself; the filter turns them
  // into Press input in eventFilter.
  mdi_->viewport()->installEventFilter(this);
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  // The toolbar never takes focus, so using it leaves focus in the active child.
  toolbar_->setFocusPolicy(Qt::NoFocus);
  toolbar_->setIconSize(QSize(16, 16));
}

// Taken by value so the window number can be set without touching the caller's copy; every input
// from the frame is addressed to this frame's id.
void FrameWindow::Send(rt::RawInput input) const {
  input.window = id_;
  rt::SendInput(input);
}

// Zones count from 1: with three zones, 3 gives zones_[2], while 0, negatives and 4 give null.
QLabel* FrameWindow::StatusZone(int index) const {
  if (index < 1 || index > static_cast<int>(zones_.size())) return nullptr;
  return zones_[index - 1];
}

void FrameWindow::Apply(const rt::WindowSnapshotPtr& frame) {
  const ApplyScope applying;
  // shown_ is replaced before any part is applied, so ShowStatusText called during this pass reads
  // the new texts. On the first call previous is null, which forces every part to be applied once.
  const rt::WindowSnapshotPtr previous = std::exchange(shown_, frame);
  setWindowTitle(QString::fromStdString(frame->caption));
  if (!previous || previous->icon != frame->icon) {
    setWindowIcon(IconNamed(frame->icon.empty() ? kFrameIcon : frame->icon));
  }
  if (!previous || !SameMenu(previous->menu, frame->menu)) ApplyMenu(frame->menu);
  ApplyStatus(*frame);
  if (!previous || previous->wallpaper != frame->wallpaper) ApplyWallpaper(frame->wallpaper);
  mdi_->setViewMode(frame->mdiTabs ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
  // Applied on every snapshot; ApplyToolbar rebuilds the buttons only when their numbers change
  // and otherwise just refreshes their states.
  ApplyToolbar(frame->toolbar);
  // Placement is reapplied only when place or the minimized/maximized flags change, so snapshots
  // that leave these alone do not move a window the user has just moved.
  if (!previous || previous->place != frame->place || previous->maximized != frame->maximized ||
      previous->minimized != frame->minimized) {
    ApplyPlace(*frame);
  }
}

// The place, in dialog units, is taken relative to the top-left of the primary screen's available
// area (a 1024x768 area at the origin when there is no screen). An empty size becomes three
// quarters of the area, the size is then capped to the area, and the position is clamped so the
// whole window lies inside it. Example: area 1920 wide at x 0, width 2000 gives width 1920 and x
// clamped to 0.
void FrameWindow::ApplyPlace(const rt::WindowSnapshot& frame) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QRect wanted = units_.ToPixels(frame.place).translated(area.topLeft());
  if (wanted.width() <= 0 || wanted.height() <= 0) wanted.setSize(area.size() * 3 / 4);
  wanted.setWidth(std::min(wanted.width(), area.width()));
  wanted.setHeight(std::min(wanted.height(), area.height()));
  wanted.moveTo(std::clamp(wanted.x(), area.left(), area.right() - wanted.width() + 1),
                std::clamp(wanted.y(), area.top(), area.bottom() - wanted.height() + 1));
  setGeometry(wanted);
  // The geometry is set first, then the show state; minimized wins over maximized when both are
  // set.
  if (frame.minimized) {
    showMinimized();
  } else if (frame.maximized) {
    showMaximized();
  } else {
    showNormal();
  }
}

// Rebuilds the bar from nothing. An item that is some item's parent becomes a submenu; any other
// item becomes an action. Each item goes into the menu already made for its parent number, and
// onto the bar when no such menu exists, so children must follow their parents in the list.
// hasItems scans the whole list for each item.
void FrameWindow::ApplyMenu(const std::vector<rt::MenuItemSnapshot>& menu) {
  menuBar()->clear();
  std::map<int, QMenu*> menus;
  auto hasItems = [&](int number) {
    return std::any_of(menu.begin(), menu.end(), [&](const auto& i) { return i.parent == number; });
  };
  for (const rt::MenuItemSnapshot& item : menu) {
    auto parent = menus.find(item.parent);
    QWidget* owner = parent == menus.end() ? static_cast<QWidget*>(menuBar()) : parent->second;
    const QString text = QString::fromStdString(item.text);
    if (hasItems(item.number)) {
      QMenu* sub = parent == menus.end() ? menuBar()->addMenu(text) : parent->second->addMenu(text);
      sub->setEnabled(!item.disabled);
      // Hovering an action shows its status text in zone 1; closing the menu puts the program's
      // text back.
      connect(sub, &QMenu::hovered, this, [this](QAction* action) {
        ShowStatusText(action->property(kStatusProperty).toString());
      });
      connect(sub, &QMenu::aboutToHide, this, [this] { ShowStatusText(QString()); });
      menus[item.number] = sub;
      continue;
    }
    // The shortcut is shown only: the runtime acts on the key, whichever window has it.
    const QString shortcut = ShortcutText(item.shortcut);
    // A separator gets no text. A shortcut goes after a tab, which QMenu shows in its shortcut
    // column without binding any key.
    QAction* action = item.separator       ? new QAction(owner)
                      : shortcut.isEmpty() ? new QAction(text, owner)
                                           : new QAction(text + '\t' + shortcut, owner);
    action->setSeparator(item.separator);
    action->setEnabled(!item.disabled);
    // Only a checked item is made checkable, so an unchecked one shows no mark at all.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    action->setProperty(kStatusProperty, QString::fromStdString(item.status));
    const int number = item.number;
    // A check mark shows the runtime's state; choosing an item does not toggle it.
    connect(action, &QAction::triggered, this, [this, action, number, checked = item.checked] {
      // Qt toggles a checkable action before emitting triggered; restoring the captured state
      // undoes that, so the mark changes only when a snapshot changes it.
      action->setChecked(checked);
      rt::RawInput input;
      input.kind = rt::RawInput::Kind::MenuItem;
      input.key = number;
      Send(input);
    });
    owner->addAction(action);
  }
}

// Zone 1 shows a hovered menu item's status text, and the program's text otherwise.
void FrameWindow::ShowStatusText(const QString& text) {
  // zones_ is filled only by ApplyStatus inside Apply, after shown_ is set, so shown_ is never
  // null past this check.
  if (zones_.empty()) return;
  const auto& texts = shown_->statusTexts;
  zones_[0]->setText(!text.isEmpty() ? text
                     : texts.empty() ? QString()
                                     : QString::fromStdString(texts[0]));
}

void FrameWindow::ApplyStatus(const rt::WindowSnapshot& frame) {
  // Labels are rebuilt only when the number of zones changes; with the same count the existing
  // labels are kept and only their texts rewritten.
  if (zones_.size() != frame.statusWidths.size()) {
    for (QLabel* zone : zones_)
      delete zone;
    zones_.clear();
    for (int width : frame.statusWidths) {
      auto* zone = new QLabel(statusBar());
      zone->setFrameShape(QFrame::Panel);
      zone->setFrameShadow(QFrame::Sunken);
      // A negative width makes the zone stretch (factor 1) over the remaining space; any other
      // width is fixed, converted from dialog units. Example: widths {-1, 60} give a stretching
      // first zone and a 60-unit second one.
      if (width >= 0) zone->setFixedWidth(units_.ToPixelsX(width));
      statusBar()->addWidget(zone, width < 0 ? 1 : 0);
      zones_.push_back(zone);
    }
  }
  for (std::size_t i = 0; i < zones_.size(); ++i) {
    // Zones beyond the snapshot's texts are blanked.
    zones_[i]->setText(i < frame.statusTexts.size() ? QString::fromStdString(frame.statusTexts[i])
                                                    : QString());
  }
}

void FrameWindow::ApplyWallpaper(const std::string& name) {
  // An empty name skips the lookup entirely.
  const QImage wallpaper = name.empty() ? QImage() : ImageNamed(name);
  // A missing wallpaper leaves the area's plain background.
  mdi_->setBackground(wallpaper.isNull() ? palette().brush(QPalette::Dark)
                                         : QBrush(QPixmap::fromImage(wallpaper)));
}

// Buttons are put in screen order by kToolbarOrder; the stable sort keeps unlisted numbers in
// their given order at the end. The actions are recreated only when that number sequence changes,
// and then updated by position, actions[i] taking ordered[i]'s icon, tip, enabled and visible
// state.
void FrameWindow::ApplyToolbar(const std::vector<rt::ToolbarButtonState>& buttons) {
  std::vector<rt::ToolbarButtonState> ordered = buttons;
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return ToolbarPlace(a.number) < ToolbarPlace(b.number);
  });
  std::vector<int> numbers;
  for (const auto& button : ordered)
    numbers.push_back(button.number);
  if (numbers != toolbarNumbers_) {
    toolbar_->clear();
    for (int number : numbers) {
      QAction* action = toolbar_->addAction(QString());
      action->setData(number);
      connect(action, &QAction::triggered, this, [this, number] {
        rt::RawInput input;
        input.kind = rt::RawInput::Kind::ToolbarButton;
        input.key = number;
        Send(input);
      });
      // A press leaves the active child active, with its focus where it was.
      if (QWidget* button = toolbar_->widgetForAction(action)) button->setFocusPolicy(Qt::NoFocus);
    }
    toolbarNumbers_ = numbers;
  }
  const QList<QAction*> actions = toolbar_->actions();
  for (qsizetype i = 0; i < actions.size() && i < static_cast<qsizetype>(ordered.size()); ++i) {
    const rt::ToolbarButtonState& state = ordered[static_cast<std::size_t>(i)];
    QAction* action = actions[i];
    action->setIcon(IconNamed(state.icon));
    action->setToolTip(QString::fromStdString(state.tip));
    action->setText(QString::fromStdString(state.tip));
    action->setEnabled(!state.disabled);
    action->setVisible(!state.hidden);
  }
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  // The frame stays open: the runtime decides, and the frame goes only when Screen withdraws it.
  event->ignore();
  rt::RawInput input;
  input.kind = rt::RawInput::Kind::Close;
  Send(input);
}

// A press on the MDI area's empty background is one on the frame's client area.
bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mdi_->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto& mouse = static_cast<QMouseEvent&>(*event);
    rt::RawInput input;
    input.kind = rt::RawInput::Kind::Press;
    input.x = units_.FromPixelsX(mouse.position().toPoint().x());
    input.y = units_.FromPixelsY(mouse.position().toPoint().y());
    input.button = mouse.button() == Qt::RightButton ? 2 : 1;
    Send(input);
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace gui
