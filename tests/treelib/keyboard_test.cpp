// The tree's keys and requests as a user meets them: keys typed on the list of the
// framed tree window, and a change made through a form window of the tests' own that the
// tasks' section runs on the tree's thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/window/toolbar.h"
#include "framework/window/window_controller.h"
#include "runtime/text/text.h"
#include "tests/treelib/tree_frame.h"
#include "treelib/page_loader/tree_locator.h"

namespace treelib::test {
namespace {

using Strings = std::vector<std::string>;

constexpr int kCtrl = 0x200;
constexpr int kInsertKey = 0x2D, kDeleteKey = 0x2E, kEnter = 0x0D, kDown = 0x28, kPageDown = 0x22;

const Strings kAlphaOpen = {"1 Alpha E", "-2 Ann C", "2 Bob L", "-1 Beta C", "1 Gamma L"};

// The task form: 1 the title, 2 OK, 3 Cancel.
constexpr const char* kFormCaption = "Task";
constexpr int kFormTitle = 1, kFormOk = 2, kFormCancel = 3;

void RegisterTaskForm() {
  using rt::ControlKind;
  using rt::test::MakeControl;
  rt::WindowResource w;
  w.kind = rt::WindowKind::Plain;
  w.caption = kFormCaption;
  w.place = {30, 30, 160, 60};
  w.controls = {MakeControl(ControlKind::Entry, "?TSK:TITLE", "", "TITLE", "@s20"),
                MakeControl(ControlKind::Button, "?OK", "&OK"),
                MakeControl(ControlKind::Button, "?CANCEL", "Cancel")};
  ASSERT_TRUE(rt::RegisterWindowResource(kModule, "TASKFORM", w)) << rt::ErrorText();
}

// Edits the title in the tasks' buffer; OK completes, Cancel cancels.
class TaskForm : public fw::WindowController {
 public:
  explicit TaskForm(TaskFile& tasks) : tasks_(tasks) {}
  fw::Level SetUp() override {
    WindowController::SetUp();
    rt::Window* window =
        rt::ConstructWindow(kModule, "TASKFORM", {{"TITLE", tasks_.Rec().Title.Ref()}});
    if (window == nullptr) return fw::LevelFatal;
    OpenWindow(window);
    AddButton(kFormOk, fw::ResponseCompleted);
    AddButton(kFormCancel, fw::ResponseCancelled);
    return fw::LevelContinue;
  }

 private:
  TaskFile& tasks_;
};

class KeyboardTest : public TreeFrameTest {
 protected:
  void SetUp() override {
    TreeFrameTest::SetUp();
    RegisterTaskForm();
  }
};

// Without keyboard updates Ins, Del and Ctrl+Enter are not the tree's: no form runs. The
// node and level keys act on the selected node; with the locator off letters do nothing.
TEST_F(KeyboardTest, KeysTypedOnTheListActOnTheSelectedNode) {
  std::vector<int> forms;
  OpenTree([&forms](TreeWindow& w, ThreeLevels& levels) {
    w.tree.DISABLELOCATOR = 1;
    for (LevelSection* section : {&levels.groups.section, &levels.members.section}) {
      section->SetAllow(1, 1, 1);
      section->update = [&forms](int request) {
        forms.push_back(request);
        return 1;
      };
    }
  });
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 1));
  for (const int key : {kInsertKey, kDeleteKey, kCtrl + kEnter})
    ASSERT_TRUE(driver.Key(kCaption, key));
  EXPECT_TRUE(forms.empty());
  ASSERT_TRUE(driver.Key(kCaption, kCtrl + kDown));
  EXPECT_EQ(Shown(), kAlphaOpen);
  ASSERT_TRUE(driver.Key(kCaption, 'G'));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.ListSelection(kCaption, kList), 1);
  ASSERT_TRUE(driver.Key(kCaption, kCtrl + kPageDown));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.ListSelection(kCaption, kList), 4);
  EXPECT_EQ(Shown(), kAlphaOpen);
}

// In select mode a double-click completes the selection and closes the window; it does
// not change the record.
TEST_F(KeyboardTest, ASelectingTreesDoubleClickCompletesTheSelection) {
  std::vector<int> forms;
  OpenTree([&forms](TreeWindow& w, ThreeLevels& levels) {
    w.tree.SELECTING = 1;
    w.tree.ENABLEKEYBOARDUPDATE = 1;
    levels.groups.section.SetAllow(1, 1, 1);
    levels.groups.section.ALLOWSELECT = 1;
    levels.groups.section.update = [&forms](int request) {
      forms.push_back(request);
      return 1;
    };
  });
  ASSERT_TRUE(driver.DoubleClickRow(kCaption, kList, 2));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(window_.load(), nullptr);
  EXPECT_EQ(driver.FindWindow(kCaption), nullptr);
}

// Ctrl+Enter on a task opens the task form on the tree's thread; a cancelled form leaves
// the tree as it was, a completed one moves the renamed task among its siblings, selected.
TEST_F(KeyboardTest, AChangeThroughAFormWindowFindsTheNodeAgain) {
  OpenTree([](TreeWindow& w, ThreeLevels& levels) {
    w.tree.ENABLEKEYBOARDUPDATE = 1;
    levels.tasks.section.SetAllow(0, 1, 0);
    TaskFile& tasks = w.Files().tasks;
    levels.tasks.section.update = [&tasks](int request) {
      TaskForm form(tasks);
      const int response = form.Execute();
      if (request == 2 && response == fw::ResponseCompleted) {
        EXPECT_EQ(tasks.Update(), fw::LevelContinue);
      }
      return response;
    };
  });
  ASSERT_TRUE(driver.ClickExpandBox(kCaption, kList, 1));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.ClickExpandBox(kCaption, kList, 2));
  ASSERT_TRUE(driver.WaitIdle());
  const Strings open = {"1 Alpha E", "2 Ann E", "3 Read L",  "3 Test L",
                        "3 Write L", "2 Bob L", "-1 Beta C", "1 Gamma L"};
  ASSERT_EQ(Shown(), open);
  const auto act = [this](bool done) {
    ASSERT_TRUE(done);
    ASSERT_TRUE(driver.WaitIdle());
  };
  act(driver.SelectRow(kCaption, kList, 3));
  act(driver.Key(kCaption, kCtrl + kEnter));
  ASSERT_NE(driver.FindWindow(kFormCaption), nullptr);
  act(driver.Type(kFormCaption, kFormTitle, "Abc"));
  act(driver.Click(kFormCaption, kFormCancel));
  EXPECT_EQ(Shown(), open);
  act(driver.Key(kCaption, kCtrl + kEnter));
  act(driver.Type(kFormCaption, kFormTitle, "Zed"));
  act(driver.Click(kFormCaption, kFormOk));
  EXPECT_EQ(Shown(), (Strings{"1 Alpha E", "2 Ann E", "3 Test L", "3 Write L", "3 Zed L", "2 Bob L",
                              "-1 Beta C", "1 Gamma L"}));
  EXPECT_EQ(driver.ListSelection(kCaption, kList), 5);
}

// The tree's own Open All and Close All buttons: each command disables its own button and
// enables the other's.
TEST_F(KeyboardTest, ExplodeAndCollapseTreeEnableTheTreeButtonsInTurn) {
  OpenTree();
  const auto disabled = [this](int control) {
    const rt::ControlSnapshotPtr snapshot = driver.FindControl(kCaption, control);
    return snapshot != nullptr && snapshot->disabled;
  };
  ASSERT_TRUE(driver.Click(kCaption, kExplodeTreeButton));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Shown(), (Strings{"1 Alpha E", "2 Ann E", "3 Read L", "3 Test L", "3 Write L",
                              "2 Bob L", "1 Beta E", "2 Cid E", "3 Plan L", "1 Gamma L"}));
  EXPECT_TRUE(disabled(kExplodeTreeButton));
  EXPECT_FALSE(disabled(kCollapseTreeButton));
  ASSERT_TRUE(driver.Click(kCaption, kCollapseTreeButton));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(Shown(), (Strings{"-1 Alpha C", "-1 Beta C", "1 Gamma L"}));
  EXPECT_FALSE(disabled(kExplodeTreeButton));
  EXPECT_TRUE(disabled(kCollapseTreeButton));
}

// Twenty more groups after the school's, read four at a time by name, a page located at
// the value of `locator`.
void PageTheGroups(TreeFiles& f, ThreeLevels& levels, const rt::ValueRef& locator) {
  for (int n = 1; n <= 20; ++n) {
    const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
    f.AddGroup(100 + n, "H" + number);
  }
  levels.groups.loader.AddKeyOrder(4, f.groups.Rec().Name.Ref(), locator);
}

std::string FirstShown(const Strings& rows) {
  return rows.empty() ? "" : rows.front();
}

// Key actions 13-16 bound to keys of the test's choice, and a page control: each moves the
// paged level's loader and reloads once; page commands forget a whole-tree command.
TEST_F(KeyboardTest, PageKeysAndControlsMoveThePagedLevel) {
  constexpr int kPageFirst = kCtrl + 0x24, kPageLast = kCtrl + 0x23, kPagePrior = 0x421,
                kPageNext = 0x422;
  OpenTree([](TreeWindow& w, ThreeLevels& levels) {
    PageTheGroups(w.Files(), levels, levels.groupLocator.Ref());
    w.tree.PAGEDSECTION = &levels.groups.section;
    w.tree.VIEWCONTROL = 0;
    w.tree.FIRSTPAGECONTROL = kViewButton;
    w.tree.defineKeys = [](TestTree& t) {
      t.SetAlert(13, kPageFirst);
      t.SetAlert(14, kPageLast);
      t.SetAlert(15, kPagePrior);
      t.SetAlert(16, kPageNext);
    };
  });
  const Strings first = Shown();
  ASSERT_EQ(FirstShown(first), "-1 Alpha C");
  ASSERT_LT(first.size(), 23u);
  int refreshes = 0;
  OnTree([&refreshes](TreeWindow& w, ThreeLevels&) { refreshes = w.refreshEvents; });
  const auto press = [this, &refreshes](int key) {
    EXPECT_TRUE(driver.SelectRow(kCaption, kList, 1));
    EXPECT_TRUE(driver.Key(kCaption, key));
    EXPECT_TRUE(driver.WaitIdle());
    int now = 0;
    OnTree([&now](TreeWindow& w, ThreeLevels&) { now = w.refreshEvents; });
    EXPECT_EQ(now, refreshes + 1) << key;
    refreshes = now;
    return Shown();
  };
  const Strings next = press(kPageNext);
  EXPECT_NE(FirstShown(next), FirstShown(first));
  EXPECT_EQ(FirstShown(press(kPagePrior)), FirstShown(first));
  EXPECT_EQ(press(kPageLast).back(), "1 H20 L");
  EXPECT_EQ(FirstShown(press(kPageFirst)), FirstShown(first));
  press(kPageLast);
  OnTree([](TreeWindow& w, ThreeLevels&) { w.tree.EXPLODED = 1; });
  ASSERT_TRUE(driver.Click(kCaption, kViewButton));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(FirstShown(Shown()), FirstShown(first));
  OnTree([](TreeWindow& w, ThreeLevels&) { EXPECT_EQ(w.tree.EXPLODED, 0); });
}

// Key actions 17 and 18 and the locate controls, the window's entry showing the locator:
// the locator's value locates the paged level with one reload, accepted in the entry or
// asked for by key on the list; the locate button and key give the entry the focus and
// reload nothing. Each page command forgets a whole-tree command.
TEST_F(KeyboardTest, LocateKeysAndControlsWorkThroughTheLocateEntry) {
  constexpr int kPageLocate = kCtrl + 'L', kPageLocateEntry = kCtrl + 'E';
  OpenTree([](TreeWindow& w, ThreeLevels& levels) {
    PageTheGroups(w.Files(), levels, w.locateValue.Ref());
    w.tree.PAGEDSECTION = &levels.groups.section;
    w.tree.VIEWCONTROL = 0;
    w.tree.SELECTCONTROL = 0;
    w.tree.FIRSTPAGECONTROL = kViewButton;
    w.tree.LOCATEPAGECONTROL = kSelectButton;
    w.tree.LOCATEENTRYCONTROL = kLocateEntry;
    w.tree.defineKeys = [](TestTree& t) {
      t.SetAlert(KeyAction::PageLocate, kPageLocate);
      t.SetAlert(KeyAction::PageLocateEntry, kPageLocateEntry);
    };
  });
  ASSERT_EQ(FirstShown(Shown()), "-1 Alpha C");
  const auto focus = [this] { return driver.FindWindow(kCaption)->focus; };
  int refreshes = 0;
  OnTree([&refreshes](TreeWindow& w, ThreeLevels&) { refreshes = w.refreshEvents; });
  // Runs the action after Explode Tree was the last command; the reloads it caused.
  const auto act = [this, &refreshes](const std::function<void()>& action) {
    OnTree([](TreeWindow& w, ThreeLevels&) { w.tree.EXPLODED = 1; });
    action();
    EXPECT_TRUE(driver.WaitIdle());
    int now = 0;
    OnTree([&now](TreeWindow& w, ThreeLevels&) {
      now = w.refreshEvents;
      EXPECT_EQ(w.tree.EXPLODED, 0);
    });
    return now - std::exchange(refreshes, now);
  };
  const auto keyOnList = [this](int key) {
    return [this, key] {
      EXPECT_TRUE(driver.SelectRow(kCaption, kList, 1));
      EXPECT_TRUE(driver.Key(kCaption, key));
    };
  };

  EXPECT_EQ(act(keyOnList(kPageLocateEntry)), 0);
  EXPECT_EQ(focus(), kLocateEntry);
  EXPECT_EQ(FirstShown(Shown()), "-1 Alpha C");
  EXPECT_EQ(act([this] {
              EXPECT_TRUE(driver.Type(kCaption, kLocateEntry, "H05"));
              EXPECT_TRUE(driver.Key(kCaption, rt::key::Tab));
            }),
            1);
  EXPECT_EQ(FirstShown(Shown()), "1 H05 L");
  EXPECT_EQ(act([this] { EXPECT_TRUE(driver.Click(kCaption, kViewButton)); }), 1);
  EXPECT_EQ(FirstShown(Shown()), "-1 Alpha C");
  // The loader keeps the page's first value in the locator; the application puts another.
  OnTree([](TreeWindow& w, ThreeLevels&) { w.locateValue = "H12"; });
  EXPECT_EQ(act(keyOnList(kPageLocate)), 1);
  EXPECT_EQ(FirstShown(Shown()), "1 H12 L");
  EXPECT_EQ(act([this] { EXPECT_TRUE(driver.Click(kCaption, kSelectButton)); }), 0);
  EXPECT_EQ(focus(), kLocateEntry);
  EXPECT_EQ(FirstShown(Shown()), "1 H12 L");
}

// The locator of the tests' own: takes letters into its text and counts its redisplays.
class LetterLocator : public TreeLocator {
 public:
  std::string text;
  int redisplays = 0;
  bool TakesKey(int32_t keyCode) override {
    if (keyCode < 'A' || keyCode > 'Z') return false;
    text += static_cast<char>(keyCode);
    return true;
  }
  std::string Text() const override { return text; }
  void Redisplay() override { ++redisplays; }
  void RegisterKeys(int32_t) override {}
};

// Letters typed on the list go to the locator: the paged level reloads from the located
// value and the whole-tree commands are forgotten. Without a locator, with the locator
// disabled, they are swallowed.
TEST_F(KeyboardTest, TypedLettersLocateThePagedLevel) {
  LetterLocator locator;
  OpenTree([&locator](TreeWindow& w, ThreeLevels& levels) {
    PageTheGroups(w.Files(), levels, levels.groupLocator.Ref());
    levels.groups.loader.LOCATORMGR = &locator;
    levels.groups.loader.LOCATORTYPE = 2;
    w.tree.LOCATORVM = &levels.groups.loader;
    w.tree.ENABLETREEEXPLODE = 1;
  });
  ASSERT_EQ(FirstShown(Shown()), "-1 Alpha C");
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 1));
  ASSERT_TRUE(driver.Key(kCaption, 0x128));  // Shift+Down: Explode Tree
  ASSERT_TRUE(driver.WaitIdle());
  OnTree([](TreeWindow& w, ThreeLevels&) { EXPECT_EQ(w.tree.EXPLODED, 1); });
  ASSERT_TRUE(driver.Key(kCaption, 'H'));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(locator.text, "H");
  EXPECT_EQ(FirstShown(Shown()), "1 H01 L");
  EXPECT_GE(locator.redisplays, 1);
  OnTree([](TreeWindow& w, ThreeLevels&) {
    EXPECT_EQ(w.tree.EXPLODED, 0);
    EXPECT_EQ(w.tree.COLLAPSED, 0);
  });
}

// With a locator view the typing stays on the list: the locate entry hands the focus back
// when it gets it, and the locate key ends on the list with the locator redisplayed.
TEST_F(KeyboardTest, WithALocatorTheLocateEntryHandsTheFocusBackToTheList) {
  constexpr int kPageLocateEntry = kCtrl + 'E';
  LetterLocator locator;
  OpenTree([&locator](TreeWindow& w, ThreeLevels& levels) {
    PageTheGroups(w.Files(), levels, levels.groupLocator.Ref());
    levels.groups.loader.LOCATORMGR = &locator;
    levels.groups.loader.LOCATORTYPE = 2;
    w.tree.LOCATORVM = &levels.groups.loader;
    w.tree.PAGEDSECTION = &levels.groups.section;
    w.tree.LOCATEENTRYCONTROL = kLocateEntry;
    w.tree.defineKeys = [](TestTree& t) {
      t.SetAlert(KeyAction::PageLocateEntry, kPageLocateEntry);
    };
  });
  const auto focus = [this] { return driver.FindWindow(kCaption)->focus; };
  ASSERT_TRUE(driver.Click(kCaption, kLocateEntry));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(focus(), kList);
  const int redisplays = locator.redisplays;
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 1));
  ASSERT_TRUE(driver.Key(kCaption, kPageLocateEntry));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(focus(), kList);
  EXPECT_GT(locator.redisplays, redisplays);
}

// The window's buttons for the tree's requests: one that is both the insert and the view
// control inserts.
TEST_F(KeyboardTest, AButtonThatIsInsertAndViewControlInserts) {
  std::vector<int> forms;
  OpenTree([&forms](TreeWindow& w, ThreeLevels& levels) {
    w.tree.VIEWCONTROL = kInsertButton;
    levels.groups.section.insertChild = levels.members.id;
    levels.members.section.SetAllow(1, 0, 0);
    for (LevelSection* section : {&levels.groups.section, &levels.members.section}) {
      section->update = [&forms](int request) {
        forms.push_back(request);
        return 2;
      };
    }
  });
  ASSERT_TRUE(driver.SelectRow(kCaption, kList, 1));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.Click(kCaption, kInsertButton));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(forms, std::vector<int>{1});
}

// A selecting tree that takes no updates: insert, change and delete are off on every node,
// on the window's buttons and the frame's; select and view follow the node.
TEST_F(KeyboardTest, ASelectingTreeWithoutUpdatesOffersOnlySelectAndView) {
  OpenTree([](TreeWindow& w, ThreeLevels& levels) {
    w.tree.SELECTING = 1;
    w.tree.DISABLESELECTORUPDATE = 1;
    levels.AllowEverything();
    levels.taskHeader.title = "Tasks";
    w.tree.AddHeader(levels.taskHeader, levels.tasks.id);
  });
  const auto enabled = [this](int control) {
    const rt::ControlSnapshotPtr snapshot = driver.FindControl(kCaption, control);
    return snapshot != nullptr && !snapshot->disabled;
  };
  const auto frameEnabled = [this](int button) {
    for (const rt::ToolbarButtonState& state : driver.Toolbar())
      if (state.number == button) return !state.disabled;
    return false;
  };
  ASSERT_TRUE(driver.ClickExpandBox(kCaption, kList, 1));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(driver.ClickExpandBox(kCaption, kList, 2));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_EQ(Shown()[2], "-3 Tasks Sum");
  struct Case {
    int64_t row;
    bool selectAndView;
  };
  for (const Case c : {Case{1, true}, Case{3, false}, Case{2, true}}) {
    ASSERT_TRUE(driver.SelectRow(kCaption, kList, c.row));
    ASSERT_TRUE(driver.WaitIdle());
    for (const int control : {kInsertButton, kChangeButton, kDeleteButton})
      EXPECT_FALSE(enabled(control)) << c.row << " " << control;
    for (const int button : {fw::kToolbarInsert, fw::kToolbarChange, fw::kToolbarDelete})
      EXPECT_FALSE(frameEnabled(button)) << c.row << " " << button;
    EXPECT_EQ(enabled(kSelectButton), c.selectAndView) << c.row;
    EXPECT_EQ(enabled(kViewButton), c.selectAndView) << c.row;
    EXPECT_EQ(frameEnabled(fw::kToolbarSelect), c.selectAndView) << c.row;
  }
}

}  // namespace
}  // namespace treelib::test
