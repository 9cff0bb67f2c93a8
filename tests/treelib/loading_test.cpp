// Loading levels from real files: the rows a load leaves in the display queue, their
// levels and how they were formatted, the check reads, the memory of open nodes across
// reloads, and the failures of a read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/treelib/tree_levels.h"

namespace treelib::test {
namespace {

using Strings = std::vector<std::string>;

class LoadingTest : public TreeTest {
 protected:
  // Runs body on the window's thread with the three levels registered and the school in
  // the files.
  void WithLevels(const std::function<void(TreeWindow&, ThreeLevels&)>& body, bool link = true) {
    driver.Run([this, body, link] {
      TreeFiles files;
      ThreeLevels levels;
      TreeWindow window(files);
      window.registerTree = [&](TreeWindow& w) {
        levels.Register(w, link);
        AddSchool(files);
        w.tree.WINDOWOPENED = 1;
      };
      window.body = [&](TreeWindow& w) {
        body(w, levels);
        w.tree.TearDown();
      };
      window.Execute();
      levels.Destruct();
      ++ran;
    });
    ASSERT_TRUE(driver.WaitEnd());
    EXPECT_EQ(ran.exchange(0), 1);
  }
};

TEST_F(LoadingTest, OptionsDecideWhichRowsLoadOpenContractedOrAsLeaves) {
  struct Case {
    const char* what;
    bool link;
    std::function<void(TreeManager&, ThreeLevels&)> set;
    Strings rows;
  };
  const Case cases[] = {
      {"no child links", false, {}, {"1 Alpha L", "1 Beta L", "1 Gamma L"}},
      {"linked", true, {}, {"-1 Alpha C", "-1 Beta C", "1 Gamma L"}},
      {"assume children",
       true,
       [](TreeManager&, ThreeLevels& l) { l.groups.section.ASSUMECHILDREN = 1; },
       {"-1 Alpha C", "-1 Beta C", "-1 Gamma C"}},
      {"exclude childless",
       true,
       [](TreeManager&, ThreeLevels& l) { l.groups.section.EXCLUDECHILDLESS = 1; },
       {"-1 Alpha C", "-1 Beta C"}},
      {"explode",
       true,
       [](TreeManager& t, ThreeLevels&) { t.EXPLODE = 1; },
       {"1 Alpha E", "2 Ann E", "3 Read L", "3 Test L", "3 Write L", "2 Bob L", "1 Beta E",
        "2 Cid E", "3 Plan L", "1 Gamma L"}},
      {"load depth 2",
       true,
       [](TreeManager& t, ThreeLevels&) { t.LOADDEPTH = 2; },
       {"1 Alpha E", "-2 Ann C", "2 Bob L", "1 Beta E", "-2 Cid C", "1 Gamma L"}},
  };
  for (const Case& c : cases) {
    WithLevels(
        [&c](TreeWindow& w, ThreeLevels& l) {
          if (c.set) c.set(w.tree, l);
          EXPECT_EQ(TreeLoads::LoadRoots(w.tree, l.groups.section), 0) << c.what;
          EXPECT_EQ(Rows(w.queue), c.rows) << c.what;
        },
        c.link);
  }
}

}  // namespace
}  // namespace treelib::test
