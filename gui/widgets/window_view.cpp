/*
 * Shows one published child window, as an MDI subwindow in the frame or as a top-level window,
 * with a ControlView per control, and reports mouse, keys, typing, tab clicks, moves, resizes,
 * activation and close requests as raw input. Apply replaces the shown snapshot, then updates
 * controls, sheet tabs, placement, cursor and focus in that order under an ApplyScope, so the
 * signals it provokes are not sent back. Input is caught by event filters on the container, the
 * client and each control's widget, which carry a control-number property; the client also carries
 * a pointer to its view, so a release over any view can find that view. Keys go to the runtime
 * unless an entry keeps them for editing.
 */
#include "gui/widgets/window_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <algorithm>

#include "gui/base/images.h"
#include "gui/fonts/font_mapping.h"
#include "gui/keys/key_mapping.h"
#include "gui/list/list_view.h"
#include "runtime/ui/events/router.h"
#include "runtime/ui/window/event_codes.h"

namespace gui {
namespace {

constexpr char kDefaultWindowIcon[] = "~_WxMreU.ICO";
// The client widget's property holding its view, for finding the window under a point.
constexpr char kViewProperty[] = "rudazaroView";
constexpr int kMaxExtent = 32000;
// A window placed off its area keeps this much of itself reachable.
constexpr int kReachable = 16;

bool IsEntryKind(rt::ControlKind kind) {
  return kind == rt::ControlKind::Entry || kind == rt::ControlKind::Text;
}

// Keys an entry keeps for its own editing; everything else goes to the runtime.
bool EditingKey(rt::ControlKind kind, int code) {
  const int base = code & 0xFF;
  if (code & (rt::key::Ctrl | rt::key::Alt)) return false;
  switch (base) {
    case rt::key::Left:
    case rt::key::Right:
    case rt::key::Home:
    case rt::key::End:
    case rt::key::Backspace:
    case rt::key::Delete:
    case rt::key::Insert:
    case rt::key::Space:
      return true;
    case rt::key::Enter:
    case rt::key::Up:
    case rt::key::Down:
    case rt::key::PageUp:
    case rt::key::PageDown:
      return kind == rt::ControlKind::Text;
    default:
      break;
  }
  const bool function = base >= rt::key::F1 && base <= rt::key::F12;
  return base >= 0x30 && !function && base != rt::key::Apps;
}

// Size is limited to 1..kMaxExtent. At least kReachable pixels stay inside the area horizontally,
// the top never goes above the area, and the top edge stays above its last kReachable pixels.
// Example: area 800 wide at 0, width 200: x 900 becomes 783, x -500 becomes -184.
QRect Clamped(QRect place, const QRect& area) {
  place.setWidth(std::clamp(place.width(), 1, kMaxExtent));
  place.setHeight(std::clamp(place.height(), 1, kMaxExtent));
  const int right = std::max(area.left(), area.right() - kReachable);
  const int bottom = std::max(area.top(), area.bottom() - kReachable);
  place.moveTo(std::clamp(place.x(), area.left() - place.width() + kReachable, right),
               std::clamp(place.y(), area.top(), bottom));
  return place;
}

}  // namespace

WindowView::WindowView(const rt::WindowSnapshot& window, QMdiArea* mdi)
    : id_(window.window), font_(MappedFont(window.font)), units_(MeasureFont(font_)) {
  const ApplyScope applying;
  // The client starts without a parent: addSubWindow wraps it in a subwindow, and without an area
  // it is its own top-level window.
  client_ = new QWidget(nullptr, mdi ? Qt::Widget : Qt::Window);
  client_->setFont(font_);
  client_->setFocusPolicy(Qt::StrongFocus);
  // Closing must not delete widgets the view owns; close events are turned into input by
  // ContainerEvent instead.
  client_->setAttribute(Qt::WA_DeleteOnClose, false);
  client_->installEventFilter(this);
  // Control number 0 marks the client, so presses on its background are reported for control 0.
  client_->setProperty(kControlProperty, 0);
  client_->setProperty(kViewProperty, QVariant::fromValue(static_cast<void*>(this)));
  if (mdi) {
    sub_ = mdi->addSubWindow(client_);
    sub_->setAttribute(Qt::WA_DeleteOnClose, false);
    sub_->installEventFilter(this);
    // The subwindow's minimize, maximize and restore buttons are reported; state changes a
    // snapshot makes are skipped.
    connect(sub_, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates, Qt::WindowStates now) {
              if (ApplyingSnapshot()) return;
              using K = rt::RawInput::Kind;
              const K kind = now & Qt::WindowMinimized   ? K::Minimize
                             : now & Qt::WindowMaximized ? K::Maximize
                                                         : K::Restore;
              rt::SendInput(Input(kind));
            });
  }
}

WindowView::~WindowView() {
  // Controls are cleared while the client, which owns their widgets, still exists.
  controls_.clear();
  if (sub_) {
    // The filter is removed first, so no event raised by taking the subwindow out of its area
    // reaches this view while it is being destroyed; deleting the subwindow also deletes the
    // client inside it.
    sub_->removeEventFilter(this);
    if (QMdiArea* area = sub_->mdiArea()) area->removeSubWindow(sub_);
    delete sub_;
  } else {
    delete client_;
  }
}

QWidget* WindowView::Container() const {
  return sub_ ? static_cast<QWidget*>(sub_) : client_;
}

// Null for an unknown number and for a tab, whose view has no widget.
QWidget* WindowView::ControlWidget(int number) const {
  auto found = controls_.find(number);
  return found == controls_.end() ? nullptr : found->second->Widget();
}

void WindowView::Apply(const rt::WindowSnapshotPtr& window) {
  const ApplyScope applying;
  const rt::WindowSnapshotPtr previous = std::exchange(shown_, window);
  Container()->setWindowTitle(QString::fromStdString(window->caption));
  if (!previous || previous->icon != window->icon) {
    Container()->setWindowIcon(IconNamed(window->icon.empty() ? kDefaultWindowIcon : window->icon));
  }
  client_->setMinimumSize(units_.ToPixelsX(window->minWidth), units_.ToPixelsY(window->minHeight));
  // The title bar still moves, resizes and activates a window that refuses input.
  client_->setEnabled(!window->refusesInput);
  // Controls come before tabs because ApplyTabs walks controls_, and placement before focus
  // because ApplyFocus skips widgets that are not visible. Focus moves only when the window has
  // just become active or the snapshot's focus changed.
  ApplyControls(*window);
  ApplyTabs();
  ApplyPlace(*window);
  client_->setCursor(CursorShape(*window));
  if (window->active && (!previous || !previous->active)) {
    ShowActive();
  } else if (!previous || previous->focus != window->focus) {
    ApplyFocus();
  }
}

// The pressed list keeps the mouse during a drag, so its window's cursor is the one shown,
// over whichever window the pointer is.
Qt::CursorShape WindowView::CursorShape(const rt::WindowSnapshot& window) {
  switch (window.drag) {
    case rt::DragFeedback::Accepted:
      return Qt::DragMoveCursor;
    case rt::DragFeedback::Refused:
      return Qt::ForbiddenCursor;
    case rt::DragFeedback::None:
      break;
  }
  return window.cursor != 0 ? Qt::WaitCursor : Qt::ArrowCursor;
}

// Rebuilds controls_ from the snapshot. A view whose number and kind still match is moved over; a
// changed kind gets a new widget, wired once at creation. Controls missing from the snapshot are
// destroyed with the old map on assignment, their widgets and connections with them.
void WindowView::ApplyControls(const rt::WindowSnapshot& window) {
  std::map<int, std::unique_ptr<ControlView>> kept;
  for (const rt::ControlSnapshotPtr& control : window.controls) {
    auto found = controls_.find(control->number);
    std::unique_ptr<ControlView> view;
    if (found != controls_.end() && found->second->Kind() == control->kind) {
      view = std::move(found->second);
    } else {
      view = std::make_unique<ControlView>(*control, client_);
      Wire(*view, control->number);
    }
    // Parts are shared between snapshots: an unchanged control is the same object.
    if (!view->Shows(control)) view->Apply(control, units_, font_);
    kept[control->number] = std::move(view);
  }
  controls_ = std::move(kept);
}

// Each sheet receives the texts of the Tab controls whose parent it is, in snapshot order, and its
// choice; 0 when the sheet is not in the snapshot.
void WindowView::ApplyTabs() {
  for (const auto& [number, sheet] : controls_) {
    if (sheet->Kind() != rt::ControlKind::Sheet) continue;
    std::vector<std::string> texts;
    for (const rt::ControlSnapshotPtr& control : shown_->controls) {
      if (control->kind == rt::ControlKind::Tab && control->parent == number) {
        texts.push_back(control->text);
      }
    }
    const rt::ControlSnapshot* shown = shown_->Control(number);
    sheet->SetTabs(texts, shown ? shown->choice : 0);
  }
}

// A top-level window's geometry is taken relative to its screen's available area, the reverse of
// ApplyPlace's translation, so a place converts back unchanged. An MDI child's is the subwindow's
// position in the area plus the client's offset inside the subwindow.
QRect WindowView::ClientPixels() const {
  if (!sub_) {
    const QScreen* screen = client_->screen();
    const QPoint origin = screen ? screen->availableGeometry().topLeft() : QPoint();
    return client_->geometry().translated(-origin);
  }
  return QRect(sub_->pos() + client_->pos(), client_->size());
}

void WindowView::ApplyPlace(const rt::WindowSnapshot& window) {
  const QRect wanted = units_.ToPixels(window.place);
  if (!sub_) {
    const QScreen* screen = client_->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    client_->setGeometry(Clamped(wanted.translated(area.topLeft()), area));
    if (window.minimized) {
      client_->showMinimized();
    } else if (window.maximized) {
      client_->showMaximized();
    } else {
      client_->showNormal();
    }
    return;
  }
  // Minimized and maximized subwindows are shown in that state without touching their normal
  // geometry.
  if (window.minimized) {
    sub_->showMinimized();
    return;
  }
  if (window.maximized) {
    sub_->showMaximized();
    return;
  }
  if (sub_->isMinimized() || sub_->isMaximized() || !sub_->isVisible()) sub_->showNormal();
  // Activating the layout makes the client's offset inside the subwindow current before the frame
  // margins are measured from it. Example: a 200x200 client at (4,30) in a 208x234 subwindow gives
  // margins 4, 30, 4 and 4.
  if (QLayout* layout = sub_->layout()) layout->activate();
  const QRect inner = client_->geometry();
  const QMargins frame(inner.left(), inner.top(), sub_->width() - inner.right() - 1,
                       sub_->height() - inner.bottom() - 1);
  QRect area(QPoint(0, 0), sub_->mdiArea() ? sub_->mdiArea()->viewport()->size() : QSize());
  // A viewport under 64 pixels either way leaves the client unclamped within a 32000-pixel square.
  if (area.width() < kReachable * 4 || area.height() < kReachable * 4) {
    area.setSize(QSize(kMaxExtent, kMaxExtent));
  }
  QRect outer = Clamped(wanted, area).marginsAdded(frame);
  // The title bar stays inside the area, where it can be taken hold of.
  if (outer.top() < 0) outer.moveTop(0);
  sub_->setGeometry(outer);
}

void WindowView::ApplyFocus() {
  QWidget* focus = ControlWidget(shown_->focus);
  // A window refusing input has a disabled client, so none of its controls is enabled and focus is
  // not moved.
  if (!focus || !focus->isVisible() || !focus->isEnabled()) return;
  if (!shown_->active) return;
  focus->setFocus(Qt::OtherFocusReason);
}

void WindowView::ShowActive() {
  if (sub_) {
    // Activation is requested only when needed; the resulting subWindowActivated is ignored by
    // Screen because this runs under Apply's scope.
    if (QMdiArea* area = sub_->mdiArea(); area && area->activeSubWindow() != sub_) {
      area->setActiveSubWindow(sub_);
    }
  } else if (!client_->isActiveWindow()) {
    client_->raise();
    client_->activateWindow();
  }
  ApplyFocus();
}

// Every control widget gets the number property and this filter. A list's sender fills in window
// and control; a release is retargeted to whatever lies under the pointer, and a move keeps the
// list as source while recording what it is over. The lambdas capture the ControlView by
// reference: it keeps its address as its unique_ptr moves between maps.
void WindowView::Wire(ControlView& view, int number) {
  QWidget* widget = view.Widget();
  if (!widget) return;
  WireWidget(widget, number);
  if (auto* list = dynamic_cast<ListView*>(widget)) {
    list->SetSender([this, number](rt::RawInput input, QPoint global) {
      input.window = Id();
      input.control = number;
      if (input.kind == rt::RawInput::Kind::Release) PointerTarget(global, input);
      if (input.kind == rt::RawInput::Kind::Move) {
        rt::RawInput over;
        PointerTarget(global, over);
        input.overWindow = over.window;
        input.overControl = over.control;
      }
      rt::SendInput(input);
    });
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    // Mouse events land on the viewport, not on the text edit itself.
    WireWidget(memo->viewport(), number);
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, &view, number] {
      // textChanged fires for programmatic changes too, so those raised by a snapshot are ignored.
      if (ApplyingSnapshot()) return;
      constexpr int kTextLimit = 1000;
      if (memo->toPlainText().size() > kTextLimit) {
        // Trimming to 1000 characters runs under its own scope so the textChanged it raises is
        // ignored; the trimmed text is then sent once below.
        const ApplyScope trimming;
        memo->setPlainText(memo->toPlainText().left(kTextLimit));
        memo->moveCursor(QTextCursor::End);
      }
      rt::RawInput input = Input(rt::RawInput::Kind::Text, number);
      input.text = memo->toPlainText().toStdString();
      // The text is noted before sending so the ControlView can recognize snapshots that still lag
      // behind it.
      view.NoteTyped(input.text);
      rt::SendInput(input);
    });
  }
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    // textEdited fires only for the user's edits, so no scope check is needed here.
    connect(edit, &QLineEdit::textEdited, this, [this, &view, number](const QString& text) {
      rt::RawInput input = Input(rt::RawInput::Kind::Text, number);
      input.text = text.toStdString();
      view.NoteTyped(input.text);
      rt::SendInput(input);
    });
  }
  if (QTabBar* bar = view.SheetBar()) {
    WireWidget(bar, number);
    connect(bar, &QTabBar::tabBarClicked, this, [this, number](int index) {
      // Qt numbers tabs from 0 and the runtime from 1; -1 means a click off every tab.
      if (index < 0) return;
      rt::RawInput input = Input(rt::RawInput::Kind::Tab, number);
      input.value = index + 1;
      rt::SendInput(input);
    });
  }
}

void WindowView::WireWidget(QWidget* widget, int number) {
  widget->setProperty(kControlProperty, number);
  widget->installEventFilter(this);
}

rt::RawInput WindowView::Input(rt::RawInput::Kind kind, int control) const {
  rt::RawInput input;
  input.kind = kind;
  input.window = Id();
  input.control = control;
  return input;
}

bool WindowView::eventFilter(QObject* watched, QEvent* event) {
  // Container events come first: a close is consumed there. Mouse handlers return false so widgets
  // still get their clicks; a forwarded key is consumed.
  if (watched == Container() && ContainerEvent(event)) return true;
  auto* widget = qobject_cast<QWidget*>(watched);
  const QVariant number = watched->property(kControlProperty);
  if (!widget || !number.isValid()) return false;
  const int control = number.toInt();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      return MouseInput(widget, control, static_cast<QMouseEvent&>(*event),
                        rt::RawInput::Kind::Press);
    case QEvent::MouseButtonDblClick:
      return MouseInput(widget, control, static_cast<QMouseEvent&>(*event),
                        rt::RawInput::Kind::DoubleClick);
    case QEvent::MouseButtonRelease:
      return MouseInput(widget, control, static_cast<QMouseEvent&>(*event),
                        rt::RawInput::Kind::Release);
    case QEvent::KeyPress:
      return KeyInput(control, static_cast<QKeyEvent&>(*event), false);
    case QEvent::ShortcutOverride:
      // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress to the widget instead of
      // firing a shortcut, so the key is sent once, at that KeyPress.
      return KeyInput(control, static_cast<QKeyEvent&>(*event), true);
    default:
      return false;
  }
}

// The close box asks; the window goes when a snapshot says so. Moves and resizes by the
// user are reported; those a snapshot made are already known.
bool WindowView::ContainerEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Close:
      event->ignore();
      rt::SendInput(Input(rt::RawInput::Kind::Close));
      return true;
    case QEvent::Move:
    case QEvent::Resize:
      if (!ApplyingSnapshot() && shown_) SendGeometry();
      return false;
    case QEvent::WindowActivate:
      // Only a top-level window reports activation here; MDI activation is reported by
      // Screen::UserActivated.
      if (!sub_ && !ApplyingSnapshot() && shown_ && !shown_->active) {
        rt::SendInput(Input(rt::RawInput::Kind::Activate));
      }
      return false;
    default:
      return false;
  }
}

void WindowView::SendGeometry() {
  // A minimized or maximized window's geometry is not its place, so nothing is reported then.
  if (Container()->isMinimized() || Container()->isMaximized()) return;
  const rt::Rect now = units_.FromPixels(ClientPixels());
  const rt::Rect& place = shown_->place;
  // Compared in dialog units with the shown place; a move and a resize are sent as separate
  // inputs, each only for its changed part.
  if (now.x != place.x || now.y != place.y) {
    rt::RawInput input = Input(rt::RawInput::Kind::Moved);
    input.x = now.x;
    input.y = now.y;
    rt::SendInput(input);
  }
  if (now.width != place.width || now.height != place.height) {
    rt::RawInput input = Input(rt::RawInput::Kind::Resized);
    input.width = now.width;
    input.height = now.height;
    rt::SendInput(input);
  }
}

// Coordinates are relative to the control's own widget even when the event arrived on a part of
// it, such as a text edit's viewport or a sheet's tab bar; control 0 is the client. Returns false
// so the widget still handles the click.
bool WindowView::MouseInput(QWidget* widget, int control, const QMouseEvent& event,
                            rt::RawInput::Kind kind) {
  QWidget* target = control == 0 ? client_ : ControlWidget(control);
  if (!target) target = widget;
  const QPoint point = widget->mapTo(Container()->window(), event.position().toPoint());
  const QPoint local = target->mapFrom(Container()->window(), point);
  rt::RawInput input = Input(kind, control);
  input.x = units_.FromPixelsX(local.x());
  input.y = units_.FromPixelsY(local.y());
  input.button = MouseButtonCode(event.button());
  input.key = ModifierBits(event.modifiers());
  if (kind == rt::RawInput::Kind::Release) PointerTarget(event.globalPosition().toPoint(), input);
  rt::SendInput(input);
  return false;
}

// The pressed widget keeps the mouse; the release belongs to whatever lies under the
// pointer, in any window of any thread (nothing: window 0).
void WindowView::PointerTarget(QPoint global, rt::RawInput& input) {
  input.window = 0;
  input.control = 0;
  int control = -1;
  // The nearest widget carrying a control number names the control; the client carries both
  // properties, so the walk ends at the latest there. When nothing is found the input keeps window
  // 0.
  for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
    if (const QVariant number = w->property(kControlProperty); control < 0 && number.isValid()) {
      control = number.toInt();
    }
    const QVariant view = w->property(kViewProperty);
    if (view.isValid() && control >= 0) {
      static_cast<const WindowView*>(view.value<void*>())->Locate(global, control, input);
      return;
    }
  }
}

// A list reports its own units and top line; anything else reports this view's dialog units. A
// control no longer shown leaves the input at window 0.
void WindowView::Locate(QPoint global, int control, rt::RawInput& input) const {
  QWidget* target = control == 0 ? client_ : ControlWidget(control);
  if (!target) return;
  input.window = Id();
  input.control = control;
  if (auto* list = dynamic_cast<ListView*>(target)) {
    const QPoint point = list->ToUnits(list->viewport()->mapFromGlobal(global));
    input.x = point.x();
    input.y = point.y();
    input.topLine = list->TopLine();
    return;
  }
  const QPoint local = target->mapFromGlobal(global);
  input.x = units_.FromPixelsX(local.x());
  input.y = units_.FromPixelsY(local.y());
}

bool WindowView::HasMnemonic(char letter) const {
  return std::any_of(shown_->controls.begin(), shown_->controls.end(), [&](const auto& c) {
    // Only visible, enabled controls count.
    return c->visible && !c->disabled && MnemonicLetter(c->text) == letter;
  });
}

bool WindowView::Forwards(int control, int code) const {
  const int base = code & 0xFF;
  const bool alnum = (base >= '0' && base <= '9') || (base >= 'A' && base <= 'Z');
  // Alt+letter: the window in front wins over the frame's menus.
  if ((code & rt::key::Alt) && !(code & rt::key::Ctrl) && alnum) {
    return HasMnemonic(static_cast<char>(base));
  }
  const rt::ControlSnapshot* c = shown_->Control(control);
  // Every key from a control that is not an entry goes to the runtime.
  if (!c || !IsEntryKind(c->kind)) return true;
  const auto alerted = [code](const std::vector<int>& alerts) {
    return std::find(alerts.begin(), alerts.end(), code) != alerts.end();
  };
  // Keys listed in the control's or the window's alerts reach the runtime even when they are
  // editing keys.
  return alerted(c->alerts) || alerted(shown_->alerts) || !EditingKey(c->kind, code);
}

bool WindowView::KeyInput(int control, QKeyEvent& event, bool shortcutOverride) {
  const int code = KeyCode(event.key(), event.modifiers());
  // Code 0 is a key with no mapping; it and kept keys stay with Qt.
  if (code == 0 || !Forwards(control, code)) return false;
  if (shortcutOverride) {
    event.accept();
    return true;
  }
  rt::RawInput input = Input(rt::RawInput::Kind::Keystroke, control);
  input.key = code;
  rt::SendInput(input);
  return true;
}

}  // namespace gui
