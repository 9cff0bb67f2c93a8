// The tree's end through its window controller: the controller drops its components before
// it shuts each down, so a tree shut down leaves the controller's list alone, while a tree
// torn down directly takes itself off it.
#include <gtest/gtest.h>

#include "framework/window/popup_menu.h"
#include "framework/window/window_controller.h"
#include "tests/treelib/tree_fixture.h"

namespace treelib::test {
namespace {

// Counts the controller's calls, which reach only a tree still on its list.
class ListedTree : public TreeManager {
 public:
  int updates = 0;
  void UpdateBuffers() override { ++updates; }
};

TEST(TreeShutdownTest, ShutdownMarksTheControllerGoneBeforeTheTearDownAsksIt) {
  for (const bool shutdown : {true, false}) {
    SCOPED_TRACE(shutdown ? "Shutdown" : "TearDown");
    fw::WindowController controller;
    TreeRow row;
    rt::Queue queue{row};
    fw::PopupMenu popup;
    ListedTree tree;
    tree.SetUp(kList, queue, controller, popup, nullptr);
    if (shutdown) {
      tree.Shutdown();
    } else {
      tree.TearDown();
    }
    EXPECT_EQ(tree.WMDEAD, shutdown ? 1 : 0);
    controller.UpdateComponents();
    EXPECT_EQ(tree.updates, shutdown ? 1 : 0) << "still on the controller's list";
    controller.RemoveComponent(tree);
  }
}

}  // namespace
}  // namespace treelib::test
