/*
 * Runs a frame window on a runtime thread under the Qt display and checks the Qt widgets it draws.
 * The frame's thread starts two more threads, one with an MDI child holding every control kind and
 * one with a plain top-level window. GuiDisplayTest's SetUp registers the resources, starts
 * FrameMain, settles and clears the event log. A test then posts program events to the controls
 * thread, or acts on widgets with QTest, settles again and checks widget classes, texts, fonts,
 * geometry and state. Expected pixel places come from ExpectedUnits, which measures the font apart
 * from the display's code. Program holds the values the threads and the test share.
 */
#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "gui/base/dialog_units.h"
#include "gui/fonts/font_mapping.h"
#include "gui/list/list_view.h"
#include "runtime/data/error.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "tests/gui/display_fixture.h"
#include "tests/runtime/ui/icon_file.h"
#include "tests/runtime/ui/list_test_queue.h"

namespace gui::test {
namespace {

constexpr char kModule[] = "TEST$GUI";
constexpr char kListFormat[] = "60L(2)|M~Name~@s20@";
// Program events handled by RunWindow: kChanged writes properties, kOpenNested runs a nested
// window, and kMeasure records the line unit.
constexpr int kChanged = rt::event::FirstProgramEvent;
constexpr int kOpenNested = rt::event::FirstProgramEvent + 1;
constexpr int kMeasure = rt::event::FirstProgramEvent + 2;

// The controls window, in window order (tabs and toolbar buttons nest).
enum Control {
  // Numbering starts at 1, and each control takes the next number in resource order, nested ones
  // included. So the tabs are 8 and 10, and the toolbar's button is 18.
  kPrompt = 1,
  kEntry,
  kString,
  kMemo,
  kOk,
  kDisabled,
  kSheet,
  kTab1,
  kOnTab1,
  kTab2,
  kOnTab2,
  kImage,
  kPanel,
  kProgress,
  kList,
  kHidden,
  kToolbar,
  kToolButton,
};

// Fills only kind, name, text and place; callers set any other field on the result.
rt::ControlResource Make(rt::ControlKind kind, std::string name, std::string text,
                         rt::PlaceResource place) {
  rt::ControlResource c;
  c.kind = kind;
  c.name = std::move(name);
  c.text = std::move(text);
  c.place = place;
  return c;
}

// The entry's @s20 picture gives the 20-character limit the entry test checks, and its F10 alert
// produces the PreAlert and AlertKey events. The tabs have no place of their own; their children
// are placed in window units.
rt::WindowResource ControlsResource() {
  using K = rt::ControlKind;
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = "Controls";
  w.place = {10, 20, 260, 190};
  rt::ControlResource entry = Make(K::Entry, "?NAME", "", {50, 4, 80, 12});
  entry.picture = "@s20";
  entry.use = "NAME";
  entry.tip = "The student's name";
  entry.alerts = {rt::key::F10};
  rt::ControlResource disabled = Make(K::Button, "?OFF", "Off", {4, 70, 40, 14});
  disabled.disabled = true;
  rt::ControlResource tab1 = Make(K::Tab, "?TAB1", "&General", {});
  tab1.children = {Make(K::Prompt, "?ONTAB1", "On the first tab", {8, 110, 80, 10})};
  rt::ControlResource tab2 = Make(K::Tab, "?TAB2", "&More", {});
  tab2.children = {Make(K::String, "?ONTAB2", "On the second tab", {8, 110, 80, 10})};
  rt::ControlResource sheet = Make(K::Sheet, "?SHEET", "", {4, 90, 160, 50});
  sheet.children = {tab1, tab2};
  rt::ControlResource image = Make(K::Image, "?IMAGE", "", {170, 4, 32, 32});
  image.imageFile = "~CLOSED.ICO";
  rt::ControlResource list = Make(K::List, "?LIST", "", {110, 145, 60, 40});
  list.format = kListFormat;
  list.use = "LIST";
  rt::ControlResource hidden = Make(K::String, "?HIDDEN", "Hidden", {4, 180, 40, 10});
  hidden.hidden = true;
  rt::ControlResource button = Make(K::ToolbarButton, "?REFRESH", "", {222, 4, 14, 14});
  button.icon = "REFRESH2.ICO";
  button.tip = "Refresh";
  rt::ControlResource toolbar = Make(K::Toolbar, "?TOOLBAR", "", {220, 2, 36, 18});
  toolbar.children = {button};
  w.controls = {Make(K::Prompt, "?NAME:PROMPT", "&Name", {4, 4, 40, 10}),
                entry,
                Make(K::String, "?INFO", "A display field", {4, 20, 80, 10}),
                Make(K::Text, "?MEMO", "", {4, 34, 120, 30}),
                Make(K::Button, "?OK", "&OK", {130, 70, 40, 14}),
                disabled,
                sheet,
                image,
                Make(K::Panel, "?PANEL", "", {170, 40, 40, 30}),
                Make(K::Progress, "?PROGRESS", "", {4, 145, 100, 10}),
                list,
                hidden,
                toolbar};
  return w;
}

rt::WindowResource FrameResource() {
  rt::WindowResource w;
  w.kind = rt::WindowKind::Frame;
  w.caption = "Test frame";
  w.place = {0, 0, 400, 300};
  w.mdiTabs = false;
  w.wallpaper = "QMClass.bmp";
  // Four status zones: zones 2 to 4 are 80, 120 and 45 units wide, and the test compares them with
  // lround(width * units_.x).
  w.statusZones = {-1, 80, 120, 45};
  rt::MenuResource exit;
  exit.text = "E&xit";
  exit.status = "Ends the program";
  exit.action = rt::StandardAction::Exit;
  rt::MenuResource file;
  file.text = "&File";
  file.items = {exit};
  rt::MenuResource edit;
  edit.text = "&Edit";
  rt::MenuResource copy;
  copy.text = "&Copy";
  copy.action = rt::StandardAction::Copy;
  // The Ctrl+C shortcut is shown in the item's text but not bound as a Qt shortcut.
  copy.shortcut = rt::key::Ctrl | 'C';
  edit.items = {copy};
  w.menuBar = {file, edit};
  const char* icons[] = {"MARK.ICO",     "INSERT.ICO",  "EDIT.ICO",     "DELETE.ICO",  "FIND.ICO",
                         "VCRFIRST.ICO", "VCRLAST.ICO", "VCRPRIOR.ICO", "VCRNEXT.ICO", "VCRUP.ICO",
                         "VCRDOWN.ICO",  "DITTO.ICO",   "HELP.ICO"};
  // One toolbar button per icon, numbered 3001 to 3013 with the tip "Tip " plus that number.
  for (int i = 0; i < 13; ++i)
    w.toolbar.push_back({3001 + i, icons[i], "Tip " + std::to_string(3001 + i)});
  return w;
}

// A Plain kind window, which the display shows as a top-level window rather than inside the MDI
// area.
rt::WindowResource PlainResource(const std::string& caption) {
  rt::WindowResource w;
  w.kind = rt::WindowKind::Plain;
  w.caption = caption;
  w.place = {40, 30, 120, 60};
  w.controls = {Make(rt::ControlKind::Prompt, "?P", "A plain window", {4, 4, 80, 10})};
  return w;
}

// A plain window in a font of its own, with an icon, a minimum size and a prompt in
// another font.
rt::WindowResource NestedResource() {
  rt::WindowResource w = PlainResource("Nested");
  // The layout test expects this family drawn as Liberation Serif, with client pixels measured in
  // that font at 12 points.
  w.font = {"Times New Roman", 12, 400};
  w.icon = "~CLOSED.ICO";
  w.minWidth = 100;
  w.minHeight = 40;
  // The layout test expects this prompt in Liberation Sans, bold and italic, while the window
  // keeps its own font.
  w.controls[0].font = {"Arial", 10, 700 | 0x1000};
  w.controls[0].ownFont = true;
  return w;
}

// What the test program's threads share with the test.
struct Program {
  EventLog log;
  // Window ids, 0 until the owning thread has constructed its window; atomic because program
  // threads write them and the test reads them.
  std::atomic<int64_t> controls{0};
  std::atomic<int64_t> plain{0};
  // While true, PlainMain's window ignores the first close request it accepts.
  std::atomic<bool> keepPlainOpenOnce{false};
  std::atomic<double> lineUnit{0};
  // Twenty spaces backing the 20-character NAME string; the window points into this buffer, so its
  // size must not change.
  std::string name = std::string(20, ' ');
  rt::test::ListQueue listQueue{rt::test::ParsedFormat(kListFormat)};
};

// Runs a window until it closes; a program event writes properties as a program would.
void RunWindow(rt::Window* w, Program& p, bool refuseFirstClose = false) {
  // Logs every accepted event as number:control before acting on it, so tests see events the loop
  // also handles.
  rt::OpenWindow(w);
  bool refused = false;
  while (rt::Accept()) {
    p.log.Add(rt::CurrentEvent(), rt::EventControl());
    if (rt::CurrentEvent() == rt::event::CloseWindow) {
      // All three conditions must hold, so only PlainMain's window refuses, and it refuses once;
      // continue skips the rest of the loop body.
      if (refuseFirstClose && !refused && p.keepPlainOpenOnce) {
        refused = true;
        continue;
      }
      rt::CloseWindow(w);
    }
    if (rt::CurrentEvent() == kChanged) {
      rt::SetControlProperty(kString, rt::Prop::Text, "Written by the program");
      rt::SetControlProperty(kOk, rt::Prop::Tip, "A tip of late");
      rt::SetControlProperty(kProgress, rt::Prop::Progress, 75);
      rt::HideControls(kPanel);
      rt::DisableControls(kEntry);
    }
    if (rt::CurrentEvent() == kOpenNested) {
      rt::Window* nested = rt::ConstructWindow(kModule, "NESTED");
      // Runs the nested window's loop inside this one on the same thread, so the outer window
      // accepts nothing until the nested one closes.
      RunWindow(nested, p);
      rt::DisposeWindow(nested);
    }
    // nullptr is passed for the window; the thread has to get the metric from the main thread,
    // which Settle keeps serving.
    if (rt::CurrentEvent() == kMeasure) p.lineUnit = rt::WindowLineUnit(nullptr);
  }
}

void ControlsMain(Program& p) {
  rt::Window* w = rt::ConstructMdiWindow(
      kModule, "CONTROLS",
      {{"NAME", rt::ValueRef(rt::TextType(rt::Kind::String, 20), p.name.data())},
       {"LIST", rt::ValueRef(), &p.listQueue.Get()}});
  // Published before the loop starts, so Controls() can find the view as soon as SetUp has
  // settled.
  p.controls = rt::WindowId(w);
  // Set before the window is opened; the first control test expects the bar to show 40.
  rt::SetControlProperty(kProgress, rt::Prop::Progress, 40);
  RunWindow(w, p);
  rt::DisposeWindow(w);
}

void PlainMain(Program& p) {
  rt::Window* w = rt::ConstructWindow(kModule, "PLAIN");
  p.plain = rt::WindowId(w);
  RunWindow(w, p, true);
  rt::DisposeWindow(w);
}

void FrameMain(Program& p) {
  rt::Window* frame = rt::ConstructApplicationFrame(kModule, "FRAME");
  rt::OpenWindow(frame);
  // Zones 1 and 3 get texts that the frame test reads back.
  rt::SetControlProperty(0, rt::Prop::StatusText, "Ready", 1);
  rt::SetControlProperty(0, rt::Prop::StatusText, "Monday", 3);
  // The child threads start only after the frame is open; the frame's own loop handles nothing but
  // closing.
  rt::StartThread([&p] { ControlsMain(p); }, 0);
  rt::StartThread([&p] { PlainMain(p); }, 0);
  while (rt::Accept()) {
    if (rt::CurrentEvent() == rt::event::CloseWindow) rt::CloseWindow(frame);
  }
  rt::DisposeWindow(frame);
}

// The window font's units, measured here apart from the display's own code.
struct ExpectedUnits {
  double x, y;
  explicit ExpectedUnits(const char* family = "DejaVu Sans", int points = 8) {
    QFont font(family);
    font.setPointSize(points);
    const QFontMetricsF metrics(font);
    x = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52 / 4;
    y = metrics.height() / 8;
  }
  QRect Pixels(rt::PlaceResource p) const {
    // Each value is rounded on its own, so a place's right edge can differ from the rounded sum of
    // x and width.
    auto px = [](int units, double per) { return static_cast<int>(std::lround(units * per)); };
    return QRect(px(p.x, x), px(p.y, y), px(p.width, x), px(p.height, y));
  }
};

// A label's text goes through the HTML converter to get plain text; the other widget kinds give
// their text as is, and any other kind gives an empty string.
QString TextOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
  }
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  return {};
}

class GuiDisplayTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    ASSERT_TRUE(rt::RegisterWindowResource(kModule, "FRAME", FrameResource())) << rt::ErrorText();
    ASSERT_TRUE(rt::RegisterWindowResource(kModule, "CONTROLS", ControlsResource()))
        << rt::ErrorText();
    ASSERT_TRUE(rt::RegisterWindowResource(kModule, "PLAIN", PlainResource("Plain")));
    ASSERT_TRUE(rt::RegisterWindowResource(kModule, "NESTED", NestedResource()));
    Run([this] { FrameMain(program_); });
    ASSERT_TRUE(Settle());
    ASSERT_NE(Controls(), nullptr);
    ASSERT_NE(Plain(), nullptr);
    // Drops the start-up events so that each test sees only the events its own actions cause.
    program_.log.Take();
  }

  WindowView* Controls() { return display_->Shown().View(program_.controls); }
  WindowView* Plain() { return display_->Shown().View(program_.plain); }
  QWidget* Widget(int control) { return Controls()->ControlWidget(control); }
  // Posts to the thread that owns the controls window, which is the thread running ControlsMain's
  // RunWindow.
  void Post(int event) {
    rt::PostEvent(event, 0, rt::WindowRegistry::Instance().OwnerOf(program_.controls));
  }

  // The window the controls' thread opened over its own.
  WindowView* Nested() {
    rt::WindowRegistry& registry = rt::WindowRegistry::Instance();
    // The window that the controls' thread is currently running, which is the nested one once
    // kOpenNested has been handled.
    return display_->Shown().View(registry.RunningWindow(registry.OwnerOf(program_.controls)));
  }

  Program program_;
  // Measured in the default DejaVu Sans at 8 points, the font every control in the controls window
  // is expected to use.
  ExpectedUnits units_;
};

TEST_F(GuiDisplayTest, EveryControlKindIsDrawnByItsWidgetAtItsPlace) {
  const struct {
    int control;
    const char* className;
    const char* text;
    rt::PlaceResource place;
    bool shown, enabled;
    const char* tip;
  } cases[] = {
      {kPrompt, "QLabel", "Name", {4, 4, 40, 10}, true, true, ""},
      {kEntry, "QLineEdit", "", {50, 4, 80, 12}, true, true, "The student's name"},
      {kString, "QLabel", "A display field", {4, 20, 80, 10}, true, true, ""},
      {kMemo, "QPlainTextEdit", "", {4, 34, 120, 30}, true, true, ""},
      {kOk, "QPushButton", "&OK", {130, 70, 40, 14}, true, true, ""},
      {kDisabled, "QPushButton", "Off", {4, 70, 40, 14}, true, false, ""},
      {kOnTab1, "QLabel", "On the first tab", {8, 110, 80, 10}, true, true, ""},
      {kOnTab2, "QLabel", "On the second tab", {8, 110, 80, 10}, false, true, ""},
      {kImage, "QWidget", "", {170, 4, 32, 32}, true, true, ""},
      {kPanel, "QFrame", "", {170, 40, 40, 30}, true, true, ""},
      {kProgress, "QProgressBar", "", {4, 145, 100, 10}, true, true, ""},
      {kList, "QAbstractScrollArea", "", {110, 145, 60, 40}, true, true, ""},
      {kHidden, "QLabel", "Hidden", {4, 180, 40, 10}, false, true, ""},
      {kToolbar, "QFrame", "", {220, 2, 36, 18}, true, true, ""},
      {kToolButton, "QToolButton", "", {222, 4, 14, 14}, true, true, "Refresh"},
  };
  // Checks each widget's class, text, font, pixel place, visibility, enabled state and tip. OnTab2
  // is hidden only because the first tab is current.
  for (const auto& c : cases) {
    SCOPED_TRACE("control " + std::to_string(c.control));
    QWidget* widget = Widget(c.control);
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), c.className);
    EXPECT_EQ(TextOf(widget).toStdString(), c.text);
    EXPECT_EQ(widget->font().family(), "DejaVu Sans");
    EXPECT_EQ(widget->geometry(), units_.Pixels(c.place));
    EXPECT_EQ(!widget->isHidden(), c.shown);
    EXPECT_EQ(widget->isEnabled(), c.enabled);
    EXPECT_EQ(widget->toolTip().toStdString(), c.tip);
  }
  EXPECT_EQ(Widget(kTab1), nullptr) << "tabs are drawn by their sheet";
  EXPECT_NE(dynamic_cast<ListView*>(Widget(kList)), nullptr);
  EXPECT_EQ(static_cast<QProgressBar*>(Widget(kProgress))->value(), 40);
  EXPECT_FALSE(static_cast<QToolButton*>(Widget(kToolButton))->icon().isNull());
  EXPECT_EQ(Widget(kToolButton)->focusPolicy(), Qt::NoFocus);
  auto* bar = Widget(kSheet)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->count(), 2);
  EXPECT_EQ(bar->tabText(0), "General");
  EXPECT_EQ(bar->tabText(1), "More");
  EXPECT_EQ(bar->currentIndex(), 0);
  const QImage image = Widget(kImage)->grab().toImage();
  // A pixel in the middle that differs from the window's background shows the icon was painted.
  EXPECT_NE(image.pixelColor(image.width() / 2, image.height() / 2),
            Controls()->Client()->palette().color(QPalette::Window))
      << "the image control paints its picture";
}

// An icon file whose 16 pixel entry is red and whose 32 pixel entry is blue, shown over
// places smaller and larger than 16 pixels in the window's font.
TEST_F(GuiDisplayTest, AnEnlargedIconIsDrawnFromItsLargerEntry) {
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / "rz_two_entries.ico";
  // The file holds two entries, 16 pixels red and 32 pixels blue.
  std::ofstream(file, std::ios::binary) << rt::test::IconFile({{16, 0xFF0000}, {32, 0x0000FF}});
  rt::WindowResource w = PlainResource("Icon");
  rt::ControlResource large = Make(rt::ControlKind::Image, "?LARGE", "", {4, 4, 30, 30});
  large.imageFile = file.string();
  rt::ControlResource small = Make(rt::ControlKind::Image, "?SMALL", "", {40, 4, 6, 6});
  small.imageFile = file.string();
  w.controls = {large, small};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "ICON", w)) << rt::ErrorText();
  std::atomic<int64_t> id{0};
  Run([&id] {
    rt::Window* window = rt::ConstructWindow(kModule, "ICON", {});
    id = rt::WindowId(window);
    rt::OpenWindow(window);
    while (rt::Accept()) {
      if (rt::CurrentEvent() == rt::event::CloseWindow) rt::CloseWindow(window);
    }
    rt::DisposeWindow(window);
  });
  ASSERT_TRUE(Settle());
  WindowView* view = display_->Shown().View(id);
  ASSERT_NE(view, nullptr);
  const struct {
    int control;
    QColor colour;
  } cases[] = {{1, QColor(0, 0, 255)}, {2, QColor(255, 0, 0)}};
  for (const auto& c : cases) {
    QWidget* widget = view->ControlWidget(c.control);
    ASSERT_NE(widget, nullptr);
    // This check guards the colour check: the large control must be over 16 pixels and the small
    // one not, or the choice of entry would prove nothing.
    ASSERT_EQ(std::max(widget->width(), widget->height()) > 16, c.control == 1) << c.control;
    const QImage image = widget->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), c.colour) << c.control;
  }
  std::filesystem::remove(file);
}

// The property writes happen on the controls thread; they show in the widgets only after the next
// snapshot is applied, which Settle waits for.
TEST_F(GuiDisplayTest, PropertiesWrittenByTheProgramThreadShowAfterSettling) {
  Post(kChanged);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(TextOf(Widget(kString)), "Written by the program");
  EXPECT_EQ(Widget(kOk)->toolTip(), "A tip of late");
  EXPECT_EQ(static_cast<QProgressBar*>(Widget(kProgress))->value(), 75);
  EXPECT_TRUE(Widget(kPanel)->isHidden());
  EXPECT_FALSE(Widget(kEntry)->isEnabled());
}

TEST_F(GuiDisplayTest, FrameHasMenusTheToolbarInItsOrderStatusZonesAndTheMdiArea) {
  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle(), "Test frame");
  QStringList menus;
  for (QAction* action : frame->menuBar()->actions())
    menus << action->text();
  EXPECT_EQ(menus, QStringList({"&File", "&Edit"}));

  const QList<QAction*> buttons = frame->Toolbar()->actions();
  ASSERT_EQ(buttons.size(), 13);
  for (int i = 0; i < 13; ++i) {
    // The display's button order is compared against kToolbarOrder, not against the 3001 to 3013
    // order of the resource.
    EXPECT_EQ(buttons[i]->data().toInt(), kToolbarOrder[i]);
    EXPECT_EQ(buttons[i]->toolTip().toStdString(), "Tip " + std::to_string(kToolbarOrder[i]));
    EXPECT_FALSE(buttons[i]->icon().isNull());
    EXPECT_EQ(frame->Toolbar()->widgetForAction(buttons[i])->focusPolicy(), Qt::NoFocus);
  }

  // Four zones exist, and asking for a fifth gives nullptr.
  ASSERT_NE(frame->StatusZone(4), nullptr);
  EXPECT_EQ(frame->StatusZone(5), nullptr);
  EXPECT_EQ(frame->StatusZone(1)->text(), "Ready");
  EXPECT_EQ(frame->StatusZone(3)->text(), "Monday");
  const int widths[] = {80, 120, 45};
  for (int zone = 2; zone <= 4; ++zone) {
    EXPECT_EQ(frame->StatusZone(zone)->width(), std::lround(widths[zone - 2] * units_.x));
  }

  EXPECT_EQ(frame->Mdi()->viewMode(), QMdiArea::SubWindowView);
  EXPECT_EQ(frame->Mdi()->background().style(), Qt::TexturePattern) << "the wallpaper";
  ASSERT_EQ(frame->Mdi()->subWindowList().size(), 1);
  QMdiSubWindow* child = frame->Mdi()->subWindowList().front();
  EXPECT_EQ(child, Controls()->SubWindow());
  EXPECT_EQ(child->windowTitle(), "Controls");
  EXPECT_FALSE(child->windowIcon().isNull());
  // The child's client area in the viewport is the subwindow's position plus the client's offset
  // inside it.
  const QRect client(child->pos() + Controls()->Client()->pos(), Controls()->Client()->size());
  EXPECT_EQ(client, units_.Pixels({10, 20, 260, 190})) << "client area in the MDI viewport";

  EXPECT_TRUE(Plain()->Container()->isWindow());
  EXPECT_EQ(Plain()->Container()->windowTitle(), "Plain");
  EXPECT_EQ(Plain()->Client()->size(), units_.Pixels({40, 30, 120, 60}).size());
}

TEST_F(GuiDisplayTest, ClicksAndKeysReachTheWindowsThread) {
  QTest::mouseClick(Widget(kOk), Qt::LeftButton);
  ASSERT_TRUE(Settle());
  // Log entries are "event:control"; 1:5 is event 1 on the OK button, control 5.
  std::vector<std::string> log = program_.log.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "1:5"), log.end()) << "Accepted on OK";

  QTest::mouseClick(Widget(kEntry), Qt::LeftButton);
  static_cast<QLineEdit*>(Widget(kEntry))->selectAll();
  QTest::keyClicks(Widget(kEntry), "Ada");
  QTest::keyClick(Widget(kEntry), Qt::Key_F10);
  ASSERT_TRUE(Settle());
  log = program_.log.Take();
  // Event 16 on the entry, control 2, after F10, one of the entry's alert keys.
  EXPECT_NE(std::find(log.begin(), log.end(), "16:2"), log.end()) << "PreAlert F10";
  EXPECT_NE(std::find(log.begin(), log.end(), "15:2"), log.end()) << "AlertKey F10";
  EXPECT_EQ(Controls()->Snapshot().Control(kEntry)->text, "Ada") << "typed text reached it";
  EXPECT_EQ(static_cast<QLineEdit*>(Widget(kEntry))->text(), "Ada");
}

TEST_F(GuiDisplayTest, TheCloseBoxAsksAndTheWindowGoesOnlyWhenItsThreadClosesIt) {
  // The id is kept now because Plain() returns null once the window has gone.
  program_.keepPlainOpenOnce = true;
  const int64_t plain = program_.plain;
  Plain()->Container()->close();
  ASSERT_TRUE(Settle());
  // The close box only posts CloseWindow (513) to the thread; the refused request leaves the
  // window shown.
  EXPECT_EQ(program_.log.Take(), std::vector<std::string>{"513:0"});
  ASSERT_NE(Plain(), nullptr) << "the thread kept its window open";
  EXPECT_TRUE(Plain()->Container()->isVisible());
  Plain()->Container()->close();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(display_->Shown().View(plain), nullptr);
}

// While the controls thread runs its nested window, its older window stops taking input in the
// client area; the subwindow frame stays usable, and another thread's window is not affected.
TEST_F(GuiDisplayTest, AnOlderWindowOfABusyThreadHasItsClientDisabled) {
  Post(kOpenNested);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(Controls()->Client()->isEnabled());
  EXPECT_TRUE(Controls()->SubWindow()->isEnabled()) << "its title bar still works";
  EXPECT_TRUE(Plain()->Client()->isEnabled()) << "another thread's window";
}

TEST_F(GuiDisplayTest, AWindowIsLaidOutInItsOwnFontWithItsIconMinimumSizeAndControlFonts) {
  Post(kOpenNested);
  ASSERT_TRUE(Settle());
  WindowView* nested = Nested();
  ASSERT_NE(nested, nullptr);
  const ExpectedUnits serif("Liberation Serif", 12);
  EXPECT_EQ(nested->WindowFont().family(), "Liberation Serif");
  EXPECT_EQ(nested->Client()->size(), serif.Pixels({40, 30, 120, 60}).size());
  EXPECT_EQ(nested->Client()->minimumSize(), serif.Pixels({0, 0, 100, 40}).size());
  EXPECT_FALSE(nested->Container()->windowIcon().isNull());
  QWidget* prompt = nested->Client()->findChild<QLabel*>();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->font().family(), "Liberation Sans");
  EXPECT_TRUE(prompt->font().bold());
  EXPECT_TRUE(prompt->font().italic());
  EXPECT_EQ(prompt->geometry(), serif.Pixels({4, 4, 80, 10}));
}

TEST_F(GuiDisplayTest, AnEntryTakesOnlyWhatItsPictureHolds) {
  auto* entry = static_cast<QLineEdit*>(Widget(kEntry));
  EXPECT_EQ(entry->maxLength(), 20);
  QTest::mouseClick(entry, Qt::LeftButton);
  entry->selectAll();
  // The typed text is 33 letters, and only the first 20 reach both the widget and the runtime's
  // snapshot.
  QTest::keyClicks(entry, "A name longer than twenty letters");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(entry->text(), "A name longer than t");
  EXPECT_EQ(Controls()->Snapshot().Control(kEntry)->text, "A name longer than t");
}

TEST_F(GuiDisplayTest, MenuItemsShowTheirShortcutWithoutActingOnIt) {
  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  QMenu* edit = frame->menuBar()->actions().at(1)->menu();
  ASSERT_NE(edit, nullptr);
  QAction* copy = edit->actions().at(0);
  EXPECT_EQ(copy->text(), "&Copy\tCtrl+C");
  EXPECT_TRUE(copy->shortcut().isEmpty()) << "the runtime acts on the key";
}

// The window menu's check mark follows the runtime: choosing the marked item leaves it
// marked until a snapshot says otherwise.
TEST(GuiFrameTest, AMenuItemShowsTheCheckMarkItsSnapshotGives) {
  auto frame = std::make_shared<rt::WindowSnapshot>();
  frame->kind = rt::WindowKind::Frame;
  const auto item = [](int number, int parent, std::string text) {
    rt::MenuItemSnapshot shown;
    shown.number = number;
    shown.parent = parent;
    shown.text = std::move(text);
    return shown;
  };
  frame->menu = {item(-2, -1, "&Window"), item(-3, -2, "T&ile"), item(-4, -2, "&1 A"),
                 item(-5, -2, "&2 B")};
  frame->menu[2].checked = true;
  FrameWindow window(*frame);
  window.Apply(frame);
  QMenu* menu = window.menuBar()->actions().at(0)->menu();
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_FALSE(items[0]->isChecked());
  EXPECT_TRUE(items[1]->isChecked());
  EXPECT_FALSE(items[2]->isChecked());
  items[1]->trigger();
  items[2]->trigger();
  EXPECT_TRUE(items[1]->isChecked());
  EXPECT_FALSE(items[2]->isChecked());
}

TEST_F(GuiDisplayTest, AThreadAskingForMetricsGetsTheMainThreadsMeasure) {
  Post(kMeasure);
  ASSERT_TRUE(Settle());
  const rt::DisplayMetrics measured = MeasureFont(MappedFont(rt::FontResource{}));
  // The line unit is points per dialog unit of height. For example, at 96 dpi with 2 pixels per
  // unit, 96 / 72 / 2 is about 0.667.
  EXPECT_DOUBLE_EQ(program_.lineUnit, measured.dpi / 72.0 / measured.pixelsPerDialogUnitY);
  // The display's measure must match the one ExpectedUnits takes apart from it.
  EXPECT_DOUBLE_EQ(measured.pixelsPerDialogUnitY, units_.y);
}

TEST_F(GuiDisplayTest, ScreenshotOfTheFrameWithAChild) {
  FrameWindow* frame = display_->Shown().Frame();
  const QImage shot = frame->grab().toImage();
  ASSERT_FALSE(SavePicture(shot, "frame-with-child.png").isNull());
  // Varied samples every fifth pixel against the corner colour, so a single-coloured grab fails.
  EXPECT_TRUE(Varied(shot)) << "the screenshot is blank";
}

}  // namespace
}  // namespace gui::test
