// The list widget under the Qt display: what it draws (grabbed to images) and what the
// user's clicks, drags and wheel turn into for the list's thread.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <cctype>
#include <functional>

#include "gui/list/list_view.h"
#include "runtime/data/error.h"
#include "runtime/ui/list/list_model.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "tests/gui/display_fixture.h"
#include "tests/runtime/ui/list_test_queue.h"

namespace gui::test {
namespace {

// Both window resources are registered and constructed under this module name.
constexpr char kModule[] = "TEST$GUILIST";
// Text, four colours, icon, tree level.
constexpr char kTreeFormat[] = "120L|M*IT@s40@";
// Field numbers in the tree queue, following the format comment: text is 1, the four colours are 2
// to 5, the icon is 6 and the tree level is 7.
constexpr int kText = 1, kTextColour = 2, kLevel = 7;
// Two-line rows under a group header and a header per line.
constexpr char kBrowseFormat[] = "[50L(2)|M~First~@s10@/50L(2)|M~Second~@s10@]~Group~";
// Three columns the user may move; the second right-aligned.
constexpr char kColumnsFormat[] = "40LM~One~@s10@40R(2)M~Two~@s10@40LM~Three~@s10@";
// The three lists are controls 1 to 3 of LISTS in the order they are listed, and the entry is
// control 1 of TARGET. kRun is the event that asks the lists' thread to run the pending command.
constexpr int kTree = 1, kBrowse = 2, kColumns = 3, kTarget = 1;
constexpr int kRun = rt::event::FirstProgramEvent;

// Builds a list control whose alerts are the left, right and double left mouse keys, so those
// presses are reported to the thread with their key codes.
rt::ControlResource List(std::string name, const char* format, rt::PlaceResource place,
                         std::string use) {
  rt::ControlResource c;
  c.kind = rt::ControlKind::List;
  c.name = std::move(name);
  c.format = format;
  c.place = place;
  c.use = std::move(use);
  c.alerts = {rt::key::MouseLeft, rt::key::MouseRight, rt::key::MouseLeft2};
  return c;
}

// The tree's drag id and the entry's drop id are both "Rows", which is what lets a tree row be
// dropped on the entry; the browse and columns lists get no drop id, so they refuse such drops.
// ASSERT_TRUE only returns from this function, so a failed registration stops the rest of it and
// leaves the caller running.
void RegisterWindows() {
  rt::WindowResource lists;
  lists.caption = "Lists";
  lists.place = {0, 0, 250, 160};
  rt::ControlResource tree = List("?TREE", kTreeFormat, {4, 4, 120, 92}, "TREEQ");
  tree.dragId = "Rows";
  lists.controls = {tree, List("?BROWSE", kBrowseFormat, {130, 4, 110, 92}, "BROWSEQ"),
                    List("?COLUMNS", kColumnsFormat, {4, 100, 130, 50}, "COLUMNSQ")};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "LISTS", lists)) << rt::ErrorText();

  rt::WindowResource target;
  target.caption = "Target";
  target.place = {300, 0, 100, 40};
  rt::ControlResource entry;
  entry.kind = rt::ControlKind::Entry;
  entry.name = "?TARGET";
  entry.place = {4, 4, 80, 12};
  entry.picture = "@s20";
  // Bound to TARGETNAME, which SetUp backs with the 20-character Program::targetName.
  entry.use = "TARGETNAME";
  entry.dropId = "Rows";
  target.controls = {entry};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "TARGET", target)) << rt::ErrorText();
}

// The threads' shared state: queues, an event log and commands to run on the list thread.
struct Program {
  // Lines written by the threads' event loops and taken by the tests.
  EventLog log;
  // Window ids written on the program threads and read on the test thread, hence atomic.
  std::atomic<int64_t> lists{0};
  std::atomic<int64_t> target{0};
  // Each queue is built from the same parsed format as its list, so field numbers line up with the
  // format's columns.
  rt::test::ListQueue tree{rt::test::ParsedFormat(kTreeFormat)};
  rt::test::ListQueue browse{rt::test::ParsedFormat(kBrowseFormat)};
  rt::test::ListQueue columns{rt::test::ParsedFormat(kColumnsFormat)};
  // Exactly 20 characters, because the entry's value points at this buffer as a 20-character
  // string.
  std::string targetName = std::string(20, ' ');
  std::mutex mutex;
  // Set by OnProgram and taken by RunWindow on kRun, both under the mutex.
  std::function<void()> command;
};

// "event:control" for every event; list events add the key, press row and zone.
void LogEvent(Program& p) {
  const int number = rt::CurrentEvent();
  // Selected events and program events such as kRun are left out, so the log holds only what the
  // user's actions caused.
  if (number == rt::event::Selected || number >= rt::event::FirstProgramEvent) return;
  // For example "18:1" for an event on control 1.
  std::string line = std::to_string(number) + ":" + std::to_string(rt::EventControl());
  // List events also record the key and the press row and zone, for example "2:1 key 1 row 1 zone
  // 1".
  if (number == rt::event::NewSelection || number == rt::event::AlertKey ||
      number == rt::event::Expanded || number == rt::event::Contracted) {
    // Reads an integer property of the event's control and turns it into decimal text.
    auto read = [](rt::Prop prop) {
      return std::to_string(rt::AsInteger(rt::GetControlProperty(rt::EventControl(), prop).View()));
    };
    line += " key " + std::to_string(rt::EventKeyCode()) + " row " + read(rt::Prop::ListPressRow) +
            " zone " + read(rt::Prop::ListPressZone);
  }
  p.log.Add(line);
}

// Event loop shared by both threads: every event is logged, a close request closes the window,
// which ends Accept's loop, and the window is then disposed.
void RunWindow(rt::Window* w, Program& p) {
  rt::OpenWindow(w);
  while (rt::Accept()) {
    LogEvent(p);
    if (rt::CurrentEvent() == rt::event::CloseWindow) rt::CloseWindow(w);
    if (rt::CurrentEvent() == kRun) {
      std::lock_guard lock(p.mutex);
      // exchange leaves the command empty while running it, so each posted command runs once.
      std::exchange(p.command, nullptr)();
    }
  }
  rt::DisposeWindow(w);
}

// SetUp fills the queues, then the lists' thread opens LISTS and starts a second thread for
// TARGET, so the two windows belong to different threads.
class GuiListTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    RegisterWindows();
    // Entry 2 is a closed branch hiding entry 3; entry 1's text is red.
    const int levels[] = {1, -1, 2, 1};
    // Forty entries; every entry after the fourth is level 1.
    for (int i = 1; i <= 40; ++i) {
      program_.tree.Set(kText, "e" + std::to_string(i));
      // All four colours are reset to -1 first; then the first colour is set on entry 1 only. Set
      // returns the queue, so calls chain, and Add appends the row.
      for (int colour = 0; colour < 4; ++colour)
        program_.tree.Set(kTextColour + colour, -1);
      program_.tree.Set(kTextColour, i == 1 ? 0x0000FF : -1)
          .Set(kLevel, i <= 4 ? levels[i - 1] : 1)
          .Add();
      // One field per line of the two-line browse rows, for example "A1" and "B1".
      program_.browse.Set(1, "A" + std::to_string(i)).Set(2, "B" + std::to_string(i)).Add();
    }
    program_.columns.Set(1, "one").Set(2, "two").Set(3, "three").Add();
    // The lambda constructs LISTS, binding each use name to its queue, and then runs its event
    // loop.
    Run([this] {
      rt::Window* w = rt::ConstructWindow(kModule, "LISTS",
                                          {{"TREEQ", rt::ValueRef(), &program_.tree.Get()},
                                           {"BROWSEQ", rt::ValueRef(), &program_.browse.Get()},
                                           {"COLUMNSQ", rt::ValueRef(), &program_.columns.Get()}});
      // Saved so that View and OnProgram can find this window.
      program_.lists = rt::WindowId(w);
      // Selects entry 4, which the tests expect on the third shown line.
      rt::SetControlProperty(kTree, rt::Prop::Selected, 4);
      // The target window is opened on a thread started from the lists' thread.
      rt::StartThread(
          [this] {
            rt::Window* t = rt::ConstructWindow(
                kModule, "TARGET",
                {{"TARGETNAME",
                  rt::ValueRef(rt::TextType(rt::Kind::String, 20), program_.targetName.data())}});
            program_.target = rt::WindowId(t);
            RunWindow(t, program_);
          },
          0);
      RunWindow(w, program_);
    });
    // Settles until both windows are shown before checking their widgets.
    ASSERT_TRUE(Settle());
    ASSERT_NE(View(kTree), nullptr);
    ASSERT_NE(display_->Shown().View(program_.target), nullptr);
    // Drops the events from opening the windows, so each test sees only its own.
    program_.log.Take();
  }

 public:
  // Null when the lists window is not shown yet or the control's widget is not a ListView.
  ListView* View(int control) {
    WindowView* view = display_->Shown().View(program_.lists);
    return view ? dynamic_cast<ListView*>(view->ControlWidget(control)) : nullptr;
  }
  // Dereferences without checks, so it is only valid once SetUp has seen the lists window shown.
  const rt::ListSnapshot& Published(int control) {
    return *display_->Shown().View(program_.lists)->Snapshot().Control(control)->list;
  }
  // Runs a command on the lists' thread and settles.
  void OnProgram(std::function<void()> command) {
    {
      // The lock is released before posting, so the lists' thread can take the command when kRun
      // arrives.
      std::lock_guard lock(program_.mutex);
      program_.command = std::move(command);
    }
    // Posted to the thread owning the lists window, whose RunWindow runs the command.
    rt::PostEvent(kRun, 0, rt::WindowRegistry::Instance().OwnerOf(program_.lists));
    // Settle waits until the command's effects have reached the display.
    ASSERT_TRUE(Settle());
  }
  // The parts of shown row `index`'s first column, in the viewport's pixels.
  rt::ListCellParts Parts(int control, int64_t index) {
    // `index` counts shown rows from the top, so the row is looked up at topLine + index; column 1
    // is asked for, with the tree and icon flags the snapshot gives.
    const rt::ListSnapshot& list = Published(control);
    const rt::ListRow& row = *list.Row(list.topLine + index).row;
    return list.geometry.CellParts(index, 1, row.depth, list.treeColumn != 0, list.Look(1).hasIcon);
  }
  // Only the viewport is grabbed, so image pixels are in the same coordinates ToPixels returns.
  QImage Grab(int control) { return View(control)->viewport()->grab().toImage(); }

 protected:
  Program program_;
};

// Pixels clearly unlike `background`.
int Ink(const QImage& image, const QRect& area, const QColor& background) {
  // Counts pixels whose summed channel difference from the background exceeds 150: black on white
  // differs by 765 and counts, a grey of 200 on white differs by 165 and counts, a grey of 220
  // differs by 105 and does not.
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int distance = std::abs(c.red() - background.red()) +
                           std::abs(c.green() - background.green()) +
                           std::abs(c.blue() - background.blue());
      if (distance > 150) ++count;
    }
  }
  return count;
}

TEST_F(GuiListTest, CellsAreDrawnWithTheirColoursBoxesAndSelection) {
  ListView* view = View(kTree);
  const QImage image = Grab(kTree);
  const QPalette& palette = view->palette();

  // Clipped to the image so the pixel loops stay inside it.
  const QRect red = view->ToPixels(Parts(kTree, 0).text).intersected(image.rect());
  int redPixels = 0;
  for (int y = red.top(); y <= red.bottom(); ++y) {
    for (int x = red.left(); x <= red.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A loose test for red, which tolerates anti-aliased edges.
      if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++redPixels;
    }
  }
  EXPECT_GT(redPixels, 3) << "entry 1's text colour 0x0000FF is red";

  // Entry 4 is the third line shown (entry 3 is under the closed entry 2).
  const QRect selected = view->ToPixels(Parts(kTree, 2).cell);
  // The selected cell's centre is plain highlight background.
  EXPECT_EQ(image.pixel(selected.center()), palette.color(QPalette::Highlight).rgb());
  EXPECT_GT(Ink(image, selected, palette.color(QPalette::Highlight)), 3) << "its text";
  // The fourth shown line, entry 5, is not selected and keeps the base background.
  const QRect plain = view->ToPixels(Parts(kTree, 3).cell);
  EXPECT_EQ(image.pixel(plain.center()), palette.color(QPalette::Base).rgb());

  // The box's left edge at mid-height must be the dark border, its centre the plus's horizontal
  // bar, and three pixels below its top the vertical arm.
  const QRect box = view->ToPixels(Parts(kTree, 1).box).adjusted(0, 0, -1, -1);
  ASSERT_FALSE(box.isEmpty());
  EXPECT_EQ(image.pixel(box.left(), box.center().y()), palette.color(QPalette::Dark).rgb());
  EXPECT_EQ(image.pixel(box.center()), palette.color(QPalette::Text).rgb()) << "the plus";
  EXPECT_EQ(image.pixel(box.center().x(), box.top() + 3), palette.color(QPalette::Text).rgb())
      << "a closed branch's box has the vertical arm";
  // Entry 1 is followed by an entry at its own level, so it has no children.
  const QRect noBox = view->ToPixels(Parts(kTree, 0).box);
  EXPECT_EQ(image.pixel(noBox.left(), noBox.center().y()), palette.color(QPalette::Base).rgb())
      << "a row without children has no box";
}

// The browse list's rows are two lines high, and its header has a group line above a line for each
// row line.
TEST_F(GuiListTest, MultiLineRowsAndHeaderLinesFollowTheGeometry) {
  ListView* view = View(kBrowse);
  const QImage image = Grab(kBrowse);
  const rt::ListGeometry& g = Published(kBrowse).geometry;
  const QColor base = view->palette().color(QPalette::Base);
  const QColor button = view->palette().color(QPalette::Button);
  ASSERT_EQ(g.rowLines, 2);
  ASSERT_EQ(g.headerRowLines, (std::vector<int>{0, 1, 2}));

  // Header band: a group line and a line per row line, each with its text.
  for (int band = 0; band < 3; ++band) {
    // Each band is 100 units wide, starts at the list frame and is one header line high; the
    // adjusted rect skips its edge pixels so only text counts as ink against the button-coloured
    // header.
    const QRect line = view->ToPixels(
        {rt::kListFrame, rt::kListFrame + band * g.headerLineHeight, 100, g.headerLineHeight});
    EXPECT_GT(Ink(image, line.adjusted(2, 1, 0, -1), button), 3) << "header line " << band;
  }
  // The band spans every header line; the pixel on its bottom edge must be the mid-coloured
  // separator.
  const QRect band = view->ToPixels({0, rt::kListFrame, g.width, g.headerHeight});
  EXPECT_EQ(image.pixel(band.center().x(), band.bottom()),
            view->palette().color(QPalette::Mid).rgb())
      << "the line under the header band";

  // Row 1's second line holds "B1", row 2 starts two lines further down.
  const auto line = [&](int index, int rowLine) {
    // The top of a row line is RowsTop + index × rowHeight + (rowLine − 1) × lineHeight; row 1's
    // first line therefore starts one rowHeight, two line heights, below RowsTop.
    return view->ToPixels({rt::kListFrame,
                           g.RowsTop() + index * g.rowHeight + (rowLine - 1) * g.lineHeight, 50,
                           g.lineHeight});
  };
  EXPECT_GT(Ink(image, line(0, 1), base), 3);
  EXPECT_GT(Ink(image, line(0, 2), base), 3);
  EXPECT_GT(Ink(image, line(1, 1), base), 3);
  EXPECT_EQ(g.rowHeight, 2 * g.lineHeight);
  // Past the group's right border (the column's "|"), one unit clear of it.
  const QRect past =
      view->ToPixels({rt::kListFrame + 51, g.RowsTop() + g.lineHeight, 50, g.lineHeight})
          .intersected(image.rect());
  EXPECT_EQ(Ink(image, past, base), 0) << "nothing past the group's width";
}

// Collects the regions a widget paints.
class PaintSpy : public QObject {
 public:
  // Listens to the widget's events without owning it.
  explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Every painted region is added up; returning false lets the paint go through.
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

TEST_F(GuiListTest, ASnapshotChangingOneRowRepaintsThatRowOnly) {
  ListView* view = View(kTree);
  PaintSpy spy(view->viewport());
  // Changes entry 5's text on the lists' thread.
  OnProgram([this] { program_.tree.Put(5, kText, "changed"); });
  // The window system may paint a little after the snapshot is applied.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (spy.painted.isEmpty() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Entry 5 is the fourth line shown.
  EXPECT_EQ(spy.painted, QRegion(view->RowPixels(3)));
}

// A list widget of its own, drawn from a model of the given format: no window, no thread.
class DrawnList {
 public:
  // Fields that start with a digit or '-' go into the queue as integers and others as text, field
  // f into column f + 1: {"12", "cd", "0"} gives 12, "cd" and 0.
  DrawnList(const char* format, const std::vector<std::vector<std::string>>& rows)
      : queue_(rt::test::ParsedFormat(format)), model_(rt::test::ParsedFormat(format)) {
    for (const auto& fields : rows) {
      for (std::size_t f = 0; f < fields.size(); ++f) {
        const bool number =
            !fields[f].empty() && (std::isdigit(fields[f][0]) || fields[f][0] == '-');
        if (number) {
          queue_.Set(static_cast<int>(f) + 1, std::stoll(fields[f]));
        } else {
          queue_.Set(static_cast<int>(f) + 1, fields[f]);
        }
      }
      queue_.Add();
    }
    // The model reads the test's queue directly; Publish then makes the snapshot the widget draws.
    model_.SetQueue(&queue_.Get());
    model_.SetSize(160, 80);
    view_.resize(400, 200);
    view_.show();  // lays the viewport out
    list_ = model_.Publish();
    // Apply gets dialog units measured from the view's own font, so unit rects map to the same
    // pixels ToPixels reports.
    view_.Apply(list_, DialogUnits(MeasureFont(view_.font())));
    image_ = view_.viewport()->grab().toImage();
  }
  // Detaches the model from the queue before the members are destroyed.
  ~DrawnList() { model_.SetQueue(nullptr); }

  // Shown row `index`'s cell in format column c.
  rt::ListCellParts Parts(int64_t index, int c) const {
    const rt::ListRow& row = *list_->Row(list_->topLine + index).row;
    // The tree flag is true only for the format's tree column.
    return list_->geometry.CellParts(index, c, row.depth, c == list_->treeColumn,
                                     list_->Look(c).hasIcon);
  }
  QRect Pixels(const rt::ListRect& rect) const { return view_.ToPixels(rect); }
  QRgb Colour(QPalette::ColorRole role) const { return view_.palette().color(role).rgb(); }

  rt::test::ListQueue queue_;
  rt::ListModel model_;
  ListView view_{nullptr};
  rt::ListSnapshotPtr list_;
  QImage image_;
};

// Column 1 is a right-aligned number with an indent of 4, a border and an underline; column 2 is
// left-aligned text with an icon cell.
TEST(GuiListLook, CellsFollowTheirColumnsAlignmentBorderUnderlineAndIconCell) {
  // Right-aligned numbers with a border and an underline; left-aligned text with an icon cell.
  DrawnList drawn("50R(4)|_@n5@50LI@s10@", {{"12", "cd", "0"}, {"34", "gh", "0"}});
  const QColor base = drawn.view_.palette().color(QPalette::Base);
  ASSERT_EQ(drawn.list_->Look(1).align, rt::ListAlign::Right);

  const QRect right = drawn.Pixels(drawn.Parts(0, 1).cell);
  // One pixel is left off the bottom of each half to skip the underline, and off the right half to
  // skip the border.
  const QRect leftHalf(right.left(), right.top(), right.width() / 2, right.height() - 1);
  const QRect rightHalf(right.center().x(), right.top(), right.width() / 2 - 1, right.height() - 1);
  EXPECT_EQ(Ink(drawn.image_, leftHalf, base), 0) << "right-aligned text keeps to the right";
  EXPECT_GT(Ink(drawn.image_, rightHalf, base), 3);
  // The width of the column's 4-unit indent in pixels.
  const int indent = drawn.Pixels({0, 0, 4, 1}).width();
  // The indent is the strip just left of the border, which is not included.
  const QRect indentArea(right.right() - indent + 1, right.top(), indent - 1, right.height() - 1);
  EXPECT_EQ(Ink(drawn.image_, indentArea, base), 0) << "the indent stays clear";

  const QRgb mid = drawn.Colour(QPalette::Mid);
  // Every pixel of the cell's right edge above the bottom row is the border.
  for (int y = right.top(); y < right.bottom(); ++y)
    ASSERT_EQ(drawn.image_.pixel(right.right(), y), mid) << "the border at y " << y;
  EXPECT_EQ(drawn.image_.pixel(right.center().x(), right.bottom()), mid) << "the underline";

  const rt::ListCellParts iconed = drawn.Parts(0, 2);
  const QRect plain = drawn.Pixels(iconed.cell);
  EXPECT_EQ(drawn.image_.pixel(plain.right(), plain.center().y()), base.rgb()) << "no border";
  EXPECT_EQ(drawn.image_.pixel(plain.center().x(), plain.bottom()), base.rgb()) << "no underline";
  // The icon cell keeps its width even though these rows show no icon, and it stays blank.
  ASSERT_GT(iconed.icon.width, 0) << "the icon cell is kept without an icon";
  EXPECT_EQ(Ink(drawn.image_, drawn.Pixels(iconed.icon), base), 0);
  EXPECT_GT(Ink(drawn.image_, drawn.Pixels(iconed.text), base), 3) << "text after the icon cell";
}

TEST(GuiListLook, TreeLinesAreDrawnThroughTheCellsThePublishedRowsName) {
  // The fields are the text and the level: one root with two children, then a second root.
  DrawnList drawn("90LT@s10@", {{"root", "1"}, {"child", "2"}, {"child", "2"}, {"next", "1"}});
  const rt::ListSnapshot& list = *drawn.list_;
  const QRgb mid = drawn.Colour(QPalette::Mid);
  const QRgb base = drawn.Colour(QPalette::Base);
  const rt::ListRow& child = *list.Row(2).row;
  ASSERT_EQ(child.box, rt::ListBox::None);
  // treeLines holds one entry per tree cell, from level 0 up to the row's own depth, whose entry
  // carries its connector.
  ASSERT_GT(child.treeLines.size(), static_cast<std::size_t>(child.depth));
  ASSERT_TRUE(child.treeLines[child.depth] & rt::kListLineUp) << "the child hangs under its parent";

  int drawnLines = 0;
  // Each shown row is checked except the selected one, whose highlight would hide the line
  // colours.
  for (int64_t index = 0; index < list.lines; ++index) {
    const rt::ListSnapshot::ShownRow shown = list.Row(list.topLine + index);
    if (shown.entry == list.selected) continue;
    const rt::ListCellParts parts = drawn.Parts(index, 1);
    const QRect cell = drawn.Pixels(parts.cell);
    // The vertical centre of the row's first line, where horizontal connectors run.
    const int middle = drawn.Pixels({0, parts.cell.y, 1, list.geometry.lineHeight}).center().y();
    for (std::size_t k = 0; k < shown.row->treeLines.size(); ++k) {
      const uint8_t lines = shown.row->treeLines[k];
      // Tree cell k is one tree indent wide, k indents right of the cell's left edge.
      const QRect tree = drawn.Pixels({parts.cell.x + static_cast<int>(k) * rt::kListTreeIndent,
                                       parts.cell.y, rt::kListTreeIndent, parts.cell.height});
      const bool boxed =
          static_cast<int>(k) == shown.row->depth && shown.row->box != rt::ListBox::None;
      // A box covers the middle of its cell.
      const QPoint up(tree.center().x(), cell.top());
      const QPoint down(tree.center().x(), cell.bottom());
      const QPoint across(tree.right(), middle);
      // A set bit means the line is drawn in mid colour, and a clear one means base.
      const auto expected = [&](uint8_t line) { return (lines & line) ? mid : base; };
      EXPECT_EQ(drawn.image_.pixel(down), expected(rt::kListLineDown))
          << "row " << index << " cell " << k;
      // Where a box is drawn, only the downward line is checked.
      if (!boxed) {
        EXPECT_EQ(drawn.image_.pixel(up), expected(rt::kListLineUp))
            << "row " << index << " cell " << k;
        EXPECT_EQ(drawn.image_.pixel(across), expected(rt::kListLineRight))
            << "row " << index << " cell " << k;
      }
      // Counts tree cells holding any line, to show some were drawn at all.
      drawnLines += lines != 0;
    }
  }
  EXPECT_GT(drawnLines, 2);
}

// `point` is computed from the fixture when the case runs, since positions come from the published
// geometry.
struct ClickCase {
  const char* what;
  int control;
  std::function<QPoint(GuiListTest&)> point;
  Qt::MouseButton button;
  bool doubleClick;
  std::vector<std::string> events;
};

TEST_F(GuiListTest, ClicksReachTheListsThreadAsTheRuntimeHitTestsThem) {
  // Makes a point function for the centre of one part, chosen by member pointer, of a shown row.
  const auto centreOf = [](int control, int64_t index, rt::ListRect rt::ListCellParts::*part) {
    return [=](GuiListTest& t) {
      return t.View(control)->ToPixels(t.Parts(control, index).*part).center();
    };
  };
  // Rows in the expected lines count entries from 1: shown row 0 is row 1, and shown row 3 is row
  // 5 because entry 3 is hidden. Key 1 is the left button, key 2 the right and key 5 the
  // double-click.
  const ClickCase cases[] = {
      {"row text",
       kTree,
       centreOf(kTree, 0, &rt::ListCellParts::text),
       Qt::LeftButton,
       false,
       {"2:1 key 1 row 1 zone 1", "15:1 key 1 row 1 zone 1"}},
      {"expand box",
       kTree,
       centreOf(kTree, 1, &rt::ListCellParts::box),
       Qt::LeftButton,
       false,
       {"24:1 key 1 row 2 zone 3", "15:1 key 1 row 2 zone 3"}},
      {"header",
       kBrowse,
       [](GuiListTest& t) {
         // A point inside the browse list's header band, where row 0 is expected.
         return t.View(kBrowse)->ToPixels({10, 14, 4, 4}).center();
       },
       Qt::LeftButton,
       false,
       {"15:2 key 1 row 0 zone 2"}},
      {"right button",
       kTree,
       centreOf(kTree, 3, &rt::ListCellParts::text),
       Qt::RightButton,
       false,
       {"2:1 key 2 row 5 zone 1", "15:1 key 2 row 5 zone 1"}},
      {"double-click",
       kTree,
       centreOf(kTree, 0, &rt::ListCellParts::text),
       Qt::LeftButton,
       true,
       {"15:1 key 5 row 1 zone 1"}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget* viewport = View(c.control)->viewport();
    const QPoint point = c.point(*this);
    // The first click's events are dropped, so the log holds only what the double-click caused.
    if (c.doubleClick) {
      QTest::mouseClick(viewport, c.button, {}, point);
      ASSERT_TRUE(Settle());
      program_.log.Take();
      QTest::mouseDClick(viewport, c.button, {}, point);
    } else {
      QTest::mouseClick(viewport, c.button, {}, point);
    }
    ASSERT_TRUE(Settle());
    std::vector<std::string> log = program_.log.Take();
    for (const std::string& expected : c.events)
      EXPECT_NE(std::find(log.begin(), log.end(), expected), log.end()) << expected;
    if (c.doubleClick) {
      // Checked by count, since the logged line would be identical to the first click's.
      EXPECT_EQ(std::count(log.begin(), log.end(), "2:1 key 1 row 1 zone 1"), 0)
          << "the second click does not select anew";
    }
  }
}

// Sends the event straight to the widget, giving the held buttons and the button that changed
// separately, as the press, move and release of a drag need.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, QPoint global,
               Qt::MouseButtons buttons, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST_F(GuiListTest, DraggingAResizeGripSendsTheNewWidthOnRelease) {
  ListView* view = View(kBrowse);
  const rt::ListGeometry before = Published(kBrowse).geometry;
  const int right = before.columns[0].left + before.columns[0].width;
  // The grip is on column 1's right edge, 3 units into the second header line.
  const QPoint grip =
      view->ToPixels({right, rt::kListFrame + before.headerLineHeight + 3, 1, 1}).topLeft();
  // 20 units to the right, converted to pixels.
  const QPoint to = grip + QPoint(view->ToPixels({0, 0, 20, 1}).width(), 0);
  QWidget* viewport = view->viewport();
  SendMouse(viewport, QEvent::MouseButtonPress, grip, viewport->mapToGlobal(grip), Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::LeftButton,
            Qt::NoButton);
  // The release carries no held buttons, which ends the drag.
  SendMouse(viewport, QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::NoButton);
  ASSERT_TRUE(Settle());
  // The new width is published only after the release reaches the lists' thread.
  EXPECT_EQ(Published(kBrowse).geometry.columns[0].width, before.columns[0].width + 20);
}

// Format columns in their current order.
std::vector<int> Order(const rt::ListSnapshot& list) {
  // Format column numbers as placed from left to right.
  std::vector<int> order;
  for (const rt::ListColumnPlace& place : list.geometry.columns)
    order.push_back(place.column);
  return order;
}

TEST_F(GuiListTest, AHeaderDragSendsTheColumnMoveOnRelease) {
  ListView* view = View(kColumns);
  QWidget* viewport = view->viewport();
  // Centre of the header cell for format column `column`; a null point if there is none.
  const auto header = [&](int column) {
    for (const rt::ListHeaderCell& cell : Published(kColumns).geometry.header) {
      if (cell.column == column) return view->ToPixels(cell.rect).center();
    }
    return QPoint();
  };
  // Computed once from the starting layout, on the text of the first row.
  const QPoint row = view->ToPixels(Parts(kColumns, 0).text).center();
  const struct {
    const char* what;
    int from;
    QPoint to;
    std::vector<int> order;
  } cases[] = {
      {"onto the third header", 1, header(3), {2, 3, 1}},
      {"released over a row", 1, row, {2, 3, 1}},
      {"back onto the first header", 3, header(1), {1, 2, 3}},
  };
  // The cases run in order, each starting from the order the previous one left: releasing over a
  // row leaves {2, 3, 1} as it was.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QPoint from = header(c.from);
    const std::vector<int> before = Order(Published(kColumns));
    SendMouse(viewport, QEvent::MouseButtonPress, from, viewport->mapToGlobal(from),
              Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, c.to, viewport->mapToGlobal(c.to), Qt::LeftButton,
              Qt::NoButton);
    ASSERT_TRUE(Settle());
    // A move alone never changes the published order.
    EXPECT_EQ(Order(Published(kColumns)), before) << "nothing moves before the release";
    SendMouse(viewport, QEvent::MouseButtonRelease, c.to, viewport->mapToGlobal(c.to),
              Qt::NoButton);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Order(Published(kColumns)), c.order);
  }
}

TEST_F(GuiListTest, ARightAlignedTextFieldEndsAtItsCellsRightEdge) {
  ListView* view = View(kColumns);
  const rt::ListSnapshot& list = Published(kColumns);
  ASSERT_EQ(list.Look(2).align, rt::ListAlign::Right);
  // Shown row 0, format column 2, depth 0, with no tree and no icon.
  const QRect cell = view->ToPixels(list.geometry.CellParts(0, 2, 0, false, false).text);
  const QImage image = Grab(kColumns);
  const QColor base = view->palette().color(QPalette::Base);
  int inkRight = -1;
  // Finds the rightmost pixel column that holds any ink, one pixel off the bottom to skip the
  // row's edge.
  for (int x = cell.left(); x < cell.right(); ++x) {
    if (Ink(image, QRect(x, cell.top(), 1, cell.height() - 1), base) > 0) inkRight = x;
  }
  ASSERT_GE(inkRight, 0) << "the text is drawn";
  // The column's indent of 2 units, the widget's text pad and a glyph's side bearing.
  const int clearance = view->ToPixels({0, 0, 2, 1}).width() + 2 + 3;
  EXPECT_GE(inkRight, cell.right() - clearance) << "no trailing blanks push it left";
}

TEST_F(GuiListTest, TheWheelScrollsLocallyAndTellsTheRuntimeTheTopLine) {
  ListView* view = View(kTree);
  // One wheel step downward at viewport point (20, 40).
  QWheelEvent wheel(QPointF(20, 40), view->viewport()->mapToGlobal(QPointF(20, 40)), QPoint(),
                    QPoint(0, -QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
  // Read before settling: the widget scrolls on its own at once.
  const int64_t top = view->TopLine();
  EXPECT_GT(top, 1) << "scrolled at once";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Published(kTree).topLine, top);
  EXPECT_EQ(view->TopLine(), top);
  // The scroll bar counts from 0 while top lines count from 1.
  EXPECT_EQ(view->verticalScrollBar()->value(), top - 1) << "counted in display lines";
}

TEST_F(GuiListTest, ARowDraggedOntoAnotherThreadsEntryRaisesDragThenDrop) {
  QWidget* viewport = View(kTree)->viewport();
  auto* entry = display_->Shown().View(program_.target)->ControlWidget(kTarget);
  ASSERT_NE(entry, nullptr);
  // The press is on row 1's text; a move of 30 pixels starts the drag.
  const QPoint from = View(kTree)->ToPixels(Parts(kTree, 0).text).center();
  const QPoint moved = from + QPoint(30, 0);
  const QPoint over = entry->mapToGlobal(entry->rect().center());
  // Checks the entry is what lies under the drop point.
  ASSERT_EQ(QApplication::widgetAt(over), entry) << "the entry is under the pointer";
  SendMouse(viewport, QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseMove, moved, viewport->mapToGlobal(moved), Qt::LeftButton,
            Qt::NoButton);
  // The pressed widget keeps the mouse: the release comes to it, over the other window.
  SendMouse(viewport, QEvent::MouseButtonRelease, viewport->mapFromGlobal(over), over,
            Qt::NoButton);
  ASSERT_TRUE(Settle());
  std::vector<std::string> log = program_.log.Take();
  // Both events are logged on control 1, each by its own window's thread: the tree's drag, then
  // the entry's drop.
  const auto drag = std::find(log.begin(), log.end(), "18:1");
  const auto drop = std::find(log.begin(), log.end(), "19:1");
  ASSERT_NE(drag, log.end());
  ASSERT_NE(drop, log.end());
  // Both iterators point into the same log, so comparing them compares the order of events.
  EXPECT_LT(drag, drop);
}

TEST_F(GuiListTest, DuringADragTheCursorSaysWhetherTheControlBelowTakesTheDrop) {
  ListView* tree = View(kTree);
  QWidget* viewport = tree->viewport();
  QWidget* entry = display_->Shown().View(program_.target)->ControlWidget(kTarget);
  const QPoint from = tree->ToPixels(Parts(kTree, 0).text).center();
  const QPoint overEntry = entry->mapToGlobal(entry->rect().center());
  QWidget* browse = View(kBrowse)->viewport();
  const QPoint overBrowse = browse->mapToGlobal(browse->rect().center());
  ASSERT_EQ(QApplication::widgetAt(overEntry), entry);
  ASSERT_EQ(QApplication::widgetAt(overBrowse), browse);
  const auto moveTo = [&](QPoint global) {
    SendMouse(viewport, QEvent::MouseMove, viewport->mapFromGlobal(global), global, Qt::LeftButton,
              Qt::NoButton);
    return Settle();
  };

  // Recorded before the drag so the entry's own cursor can be checked as unchanged.
  const Qt::CursorShape entryShape = entry->cursor().shape();
  SendMouse(viewport, QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton);
  const struct {
    const char* what;
    QPoint over;
    Qt::CursorShape shape;
  } steps[] = {
      {"another thread's entry with the drag's id", overEntry, Qt::DragMoveCursor},
      {"a list without a drop id", overBrowse, Qt::ForbiddenCursor},
      {"back over the entry", overEntry, Qt::DragMoveCursor},
  };
  // The cursor is set on the pressed tree's viewport only, and changes as the pointer crosses
  // controls that do and do not take the drop.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(moveTo(step.over));
    EXPECT_EQ(viewport->cursor().shape(), step.shape);
    EXPECT_EQ(entry->cursor().shape(), entryShape) << "the target's window keeps its own";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "never application-wide";
  }
  // The drag ends over the browse list, which takes no drop.
  ASSERT_TRUE(moveTo(overBrowse));
  SendMouse(viewport, QEvent::MouseButtonRelease, viewport->mapFromGlobal(overBrowse), overBrowse,
            Qt::NoButton);
  ASSERT_TRUE(Settle());
  // After the release the viewport's cursor goes back to the arrow.
  EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor) << "the drag is over";
}

}  // namespace
}  // namespace gui::test
