// A sample of the display kept as a picture for review (a frame with a tree child and a
// browse child), and the wait cursor staying on the window whose thread set it.
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"
#include "tests/gui/display_fixture.h"
#include "tests/runtime/ui/list_test_queue.h"
#include "tests/runtime/ui/program_formats.h"

namespace gui::test {
namespace {

// The three window resources are registered under this module, and ChildMain and FrameMain
// construct them by the same module and names.
constexpr char kModule[] = "TEST$SHOT";
// Each child has only one control, so its list is control 1, the number SetUpTree's property calls
// address.
constexpr int kList = 1;
// Program events that PostToTree sends to the tree's thread. ChildMain turns them into cursor
// changes.
constexpr int kWait = rt::event::FirstProgramEvent;
constexpr int kArrow = rt::event::FirstProgramEvent + 1;
// Passed to SetMouseCursor for kWait. 0 goes back to the arrow, which the cursor test checks after
// kArrow.
constexpr int kWaitCursor = 1;
constexpr int64_t kDefault = -1;  // a list colour left to the list
constexpr int64_t kRed = 0x0000FF;
constexpr int64_t kNavy = 0x800000;
constexpr int64_t kPaleGrey = 0xE0E0E0;
// Numbers under which SetUpTree registers its styles and icons. FillTree's rows refer to them.
constexpr int kHeaderStyle = 1, kFooterStyle = 2;
constexpr int kClosedIcon = 1, kOpenedIcon = 2;

// The same parsed text serves the registered control and its ListQueue, so the queue's field
// numbers agree with the list's columns.
const std::string_view kTreeFormat = rt::test::ProgramFormatText("QMClasses");
const std::string_view kBrowseFormat =
    rt::test::ProgramFormatText("UpdateStudentsEnrollmentBrowser");

// A 480 by 300 frame with three status zones, which FrameMain fills as zones 1 to 3, and a File
// menu holding Exit. The loop pairs ids 3001 to 3009 with the icons by index, so its bound must
// stay equal to the icon count.
rt::WindowResource FrameResource() {
  rt::WindowResource w;
  w.kind = rt::WindowKind::Frame;
  w.caption = "School";
  w.place = {0, 0, 480, 300};
  w.mdiTabs = false;
  w.statusZones = {-1, 80, 60};
  rt::MenuResource exit;
  exit.text = "E&xit";
  exit.action = rt::StandardAction::Exit;
  rt::MenuResource file;
  file.text = "&File";
  file.items = {exit};
  rt::MenuResource browse;
  browse.text = "&Browse";
  rt::MenuResource help;
  help.text = "&Help";
  w.menuBar = {file, browse, help};
  const char* icons[] = {"INSERT.ICO",   "EDIT.ICO",    "DELETE.ICO",  "FIND.ICO", "VCRFIRST.ICO",
                         "VCRPRIOR.ICO", "VCRNEXT.ICO", "VCRLAST.ICO", "HELP.ICO"};
  for (int i = 0; i < 9; ++i)
    w.toolbar.push_back({3001 + i, icons[i], ""});
  return w;
}

// The list fills the child from its corner to the child's width and height. Its use name "LISTQ"
// is the binding ChildMain passes to ConstructMdiWindow, so the list shows that queue.
rt::WindowResource ListChild(const std::string& caption, std::string_view format,
                             rt::PlaceResource place) {
  rt::WindowResource w;
  w.kind = rt::WindowKind::MdiChild;
  w.caption = caption;
  w.place = place;
  rt::ControlResource list;
  list.kind = rt::ControlKind::List;
  list.name = "?LIST";
  list.format = std::string(format);
  list.place = {0, 0, place.width, place.height};
  list.use = "LISTQ";
  w.controls = {list};
  return w;
}

// One tree row: a text per column, the first column's level, icon and style, and a text
// colour per column (kDefault where the list chooses).
struct TreeRow {
  std::vector<std::string> texts;
  int level;
  int icon;
  int style;
  std::vector<int64_t> colours;
};

// Writes a row one column at a time. It puts in the text, or an empty text past row.texts. It sets
// every colour field to kDefault, then puts the row's colour in the first one. It sets the style
// only where the column has a style field. Icon and tree level go on column 0 only, and then Add
// appends the row. For example, Baker's seven colours put kRed on column 6, the Final grade.
void AddTreeRow(rt::test::ListQueue& queue, const rt::ListFormat& format, const TreeRow& row) {
  const auto& columns = format.Columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const rt::ListColumnFields& fields = columns[c].fields;
    queue.Set(fields.text, c < row.texts.size() ? row.texts[c] : "");
    for (int colour : fields.colors)
      queue.Set(colour, kDefault);
    if (c < row.colours.size()) queue.Set(fields.colors[0], row.colours[c]);
    if (fields.style != 0) queue.Set(fields.style, row.style);
  }
  queue.Set(columns[0].fields.icon, row.icon).Set(columns[0].fields.treeLevel, row.level).Add();
}

void FillTree(rt::test::ListQueue& queue, const rt::ListFormat& format) {
  const std::vector<int64_t> failingFinal = {kDefault, kDefault, kDefault, kDefault,
                                             kDefault, kDefault, kRed};
  // Header, a class with the opened icon and its three students at level 3, a second class with
  // the closed icon and level written as -2, then a footer.
  const TreeRow rows[] = {
      {{"Classes", "Number", "Teacher", "Room", "Time", "Mid", "Final", "Paper"},
       1,
       0,
       kHeaderStyle,
       {}},
      {{"Algebra I", "12-34567", "Ada Morrow", "101", "MWF 9:00"}, 2, kOpenedIcon, 0, {}},
      {{"Avery, Sam", "", "", "", "", "88", "91", "90"}, 3, 0, 0, {}},
      {{"Baker, Lee", "", "", "", "", "72", "48", "65"}, 3, 0, 0, failingFinal},
      {{"Chen, Kim", "", "", "", "", "95", "97", "99"}, 3, 0, 0, {}},
      {{"Biology", "23-45678", "Carl Hendry", "204", "TTh 10:30"}, -2, kClosedIcon, 0, {}},
      {{"Totals: 2 classes, 3 students", "", "", "", "", "85", "79", "85"}, 1, 0, kFooterStyle, {}},
  };
  for (const TreeRow& row : rows)
    AddTreeRow(queue, format, row);
}

// Writes each row's six texts into fields 1 to 6 in order, then appends the row.
void FillBrowse(rt::test::ListQueue& queue) {
  const std::array<const char*, 6> rows[] = {
      {"1234567", "MWF 9:00", "Algebra I", "88", "91", "90"},
      {"2345678", "TTh 10:30", "Biology", "72", "48", "65"},
      {"3456789", "MWF 13:00", "World History", "95", "97", "99"},
  };
  for (const auto& row : rows) {
    for (int f = 0; f < 6; ++f)
      queue.Set(f + 1, row[f]);
    queue.Add();
  }
}

// What the test program's threads share with the test.
struct Program {
  // Both queues are filled in SetUp before FrameMain starts, so the lists have their rows when the
  // children open.
  rt::test::ListQueue tree{rt::test::ParsedFormat(kTreeFormat)};
  rt::test::ListQueue browse{rt::test::ParsedFormat(kBrowseFormat)};
  // Written by the child threads in ChildMain and read by the test thread, so they are atomic.
  // Each stays 0 until its child is constructed.
  std::atomic<int64_t> treeWindow{0};
  std::atomic<int64_t> browseWindow{0};
};

// Runs an MDI child over its list queue until it closes; program events set its cursor.
void ChildMain(const char* name, rt::Queue& queue, std::atomic<int64_t>& id,
               void (*setUp)() = nullptr) {
  rt::Window* w = rt::ConstructMdiWindow(kModule, name, {{"LISTQ", rt::ValueRef(), &queue}});
  // The id is published before the window opens. The test reads it only after Settle.
  id = rt::WindowId(w);
  rt::OpenWindow(w);
  // Runs after OpenWindow on the child's own thread.
  if (setUp) setUp();
  // The cursor is set from this window's thread, which is what the cursor test relies on to keep
  // it on this window.
  while (rt::Accept()) {
    if (rt::CurrentEvent() == rt::event::CloseWindow) rt::CloseWindow(w);
    if (rt::CurrentEvent() == kWait) rt::SetMouseCursor(kWaitCursor);
    if (rt::CurrentEvent() == kArrow) rt::SetMouseCursor(0);
  }
  rt::DisposeWindow(w);
}

// The tree's styles and icons, as its window sets them up.
void SetUpTree() {
  rt::SetControlProperty(kList, rt::Prop::IconList, "~CLOSED.ICO", kClosedIcon);
  rt::SetControlProperty(kList, rt::Prop::IconList, "~OPENED.ICO", kOpenedIcon);
  rt::SetControlProperty(kList, rt::Prop::ListStyleWeight, 700, kHeaderStyle);
  rt::SetControlProperty(kList, rt::Prop::ListStyleForeground, kNavy, kHeaderStyle);
  rt::SetControlProperty(kList, rt::Prop::ListStyleWeight, 700 | 0x1000, kFooterStyle);
  rt::SetControlProperty(kList, rt::Prop::ListStyleBackground, kPaleGrey, kFooterStyle);
}

// Opens the frame, fills its status zones, then starts one thread per child. The lambdas hold p by
// reference, so Program must outlive these threads. Here it is the fixture's member.
void FrameMain(Program& p) {
  rt::Window* frame = rt::ConstructApplicationFrame(kModule, "FRAME");
  rt::OpenWindow(frame);
  rt::SetControlProperty(0, rt::Prop::StatusText, "Ready", 1);
  rt::SetControlProperty(0, rt::Prop::StatusText, "Spring", 2);
  rt::SetControlProperty(0, rt::Prop::StatusText, "3 rows", 3);
  rt::StartThread([&p] { ChildMain("TREE", p.tree.Get(), p.treeWindow, SetUpTree); }, 0);
  rt::StartThread([&p] { ChildMain("BROWSE", p.browse.Get(), p.browseWindow); }, 0);
  while (rt::Accept()) {
    if (rt::CurrentEvent() == rt::event::CloseWindow) rt::CloseWindow(frame);
  }
  rt::DisposeWindow(frame);
}

class GuiScreenshotTest : public DisplayFixture {
 protected:
  // Resources are registered and queues filled before Run, because FrameMain constructs windows by
  // name. After Settle both child views must exist, or every test stops here.
  void SetUp() override {
    DisplayFixture::SetUp();
    ASSERT_TRUE(rt::RegisterWindowResource(kModule, "FRAME", FrameResource())) << rt::ErrorText();
    ASSERT_TRUE(rt::RegisterWindowResource(kModule, "TREE",
                                           ListChild("Classes", kTreeFormat, {4, 4, 456, 84})))
        << rt::ErrorText();
    ASSERT_TRUE(rt::RegisterWindowResource(
        kModule, "BROWSE", ListChild("Enrollment", kBrowseFormat, {4, 120, 300, 110})))
        << rt::ErrorText();
    FillTree(program_.tree, rt::test::ParsedFormat(kTreeFormat));
    FillBrowse(program_.browse);
    Run([this] { FrameMain(program_); });
    ASSERT_TRUE(Settle());
    ASSERT_NE(Tree(), nullptr);
    ASSERT_NE(Browse(), nullptr);
  }

  // Looks the view up by the id the child thread published. It is null while that id is still 0 or
  // not yet shown.
  WindowView* Tree() { return display_->Shown().View(program_.treeWindow); }
  WindowView* Browse() { return display_->Shown().View(program_.browseWindow); }
  // Sends the event to the thread that owns the tree window. Settle lets ChildMain handle it
  // before the test reads the cursor.
  void PostToTree(int event) {
    rt::PostEvent(event, 0, rt::WindowRegistry::Instance().OwnerOf(program_.treeWindow));
    ASSERT_TRUE(Settle());
  }

  Program program_;
};

TEST_F(GuiScreenshotTest, TheFrameWithATreeAndABrowseChildIsSavedAsAPicture) {
  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  // Exactly the tree child and the browse child.
  ASSERT_EQ(frame->Mdi()->subWindowList().size(), 2);
  const QImage shot = frame->grab().toImage();
  const QImage saved = SavePicture(shot, "mdi-tree-and-browse.png");
  ASSERT_FALSE(saved.isNull()) << "the file holds a picture";
  // The saved file must keep the grabbed frame's full size. Varied then rejects a blank picture.
  EXPECT_EQ(saved.size(), frame->size());
  EXPECT_TRUE(Varied(saved)) << "the screenshot is blank";
}

// Only the tree's thread sets the wait cursor. The browse, the frame and the application must keep
// theirs.
TEST_F(GuiScreenshotTest, TheWaitCursorShowsOnlyOnTheWindowOfTheThreadThatSetIt) {
  PostToTree(kWait);
  EXPECT_EQ(Tree()->Client()->cursor().shape(), Qt::WaitCursor);
  EXPECT_NE(Browse()->Client()->cursor().shape(), Qt::WaitCursor) << "another thread's window";
  EXPECT_NE(display_->Shown().Frame()->cursor().shape(), Qt::WaitCursor);
  // A null override cursor shows that the wait cursor was set on one widget and not for the whole
  // application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "not for the whole application";

  // kArrow makes ChildMain call SetMouseCursor(0), which must bring back the arrow.
  PostToTree(kArrow);
  EXPECT_EQ(Tree()->Client()->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace gui::test
