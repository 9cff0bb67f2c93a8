/*
 * Tests the tree manager's geometry against the headless display. It covers line height from the
 * largest font size, the leading and the display unit, and fitting the list height to whole lines.
 * It also covers widening a column and reading the list's column order back after a column is
 * moved. Results are read back as properties of the list control.
 */
#include <gtest/gtest.h>

#include "runtime/ui/window/operations.h"
#include "tests/treelib/tree_fixture.h"
#include "treelib/interfaces/qm_style_manager.h"

namespace treelib::test {
namespace {

// A style manager that answers a fixed largest size.
class FixedSizes : public QMStyleManager {
 public:
  // A style manager whose only answer is the MaxFontSize it was built with; every other hook does
  // nothing.
  explicit FixedSizes(int32_t size) : size_(size) {}
  void SetUp(TreeFacer&) override {}
  void Release() override {}
  void Reload() override {}
  int32_t MaxFontSize() override { return size_; }
  int32_t StyleNumber(std::string_view) override { return 0; }
  void HandleStyleButton(int32_t) override {}

 private:
  int32_t size_;
};

int64_t ListInteger(rt::Prop prop, int index = 0) {
  return rt::test::IntegerProperty(kList, prop, index);
}

// The headless display: 96 dots per inch, one unit a pixel, so 96 / 72 units per point.
TEST_F(TreeTest, LineHeightFollowsTheLargestSizeTheLeadingAndTheUnit) {
  RunTree({}, [](TreeWindow& w) {
    EXPECT_DOUBLE_EQ(TreeLineUnit(), 96.0 / 72.0);
    struct Case {
      int32_t minimum;
      int32_t styleSize;  // -1: no style manager
      double leading;
      int64_t height;
    };
    // Worked cases: 12 points with leading 1.0 make 24 points, 32 units at 96/72, and the list
    // expects 33. 14 points with leading 0.2 make 22.4 units and 23 is expected. Minimum -3 gives
    // the same 13 as minimum 0.
    for (const Case& c :
         {Case{0, -1, 0.2, 13}, Case{-3, -1, 0.2, 13}, Case{10, 6, 0.2, 17}, Case{10, 14, 0.2, 23},
          Case{0, 14, 0.0, 19}, Case{0, 0, 0.5, 17}, Case{12, -1, 1.0, 33}}) {
      FixedSizes styles(c.styleSize);
      w.tree.STYLER = c.styleSize >= 0 ? &styles : nullptr;
      w.tree.MINIMUMLINEHEIGHT = c.minimum;
      w.tree.SetFontLeadingFactor(c.leading);
      EXPECT_EQ(ListInteger(rt::Prop::LineHeight), c.height)
          << c.minimum << " " << c.styleSize << " " << c.leading;
    }
    w.tree.STYLER = nullptr;
  });
}

// The line unit comes from the display, not from a shown window: the same before the
// window shows and while it is minimised.
TEST_F(TreeTest, LineHeightIsTheSameWhileTheWindowIsMinimised) {
  RunTree({}, [](TreeWindow& w) {
    w.tree.SetLineHeight();
    const int64_t shown = ListInteger(rt::Prop::LineHeight);
    // Control 0 is the window; minimising it must leave the height SetLineHeight computes
    // unchanged.
    rt::SetControlProperty(0, rt::Prop::Minimized, int64_t{1});
    w.tree.SetLineHeight();
    EXPECT_EQ(ListInteger(rt::Prop::LineHeight), shown);
    EXPECT_GT(shown, 1);
  });
}

TEST_F(TreeTest, FitListHeightKeepsWholeLinesWithoutShrinkingStepByStep) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    const int64_t designed = ListInteger(rt::Prop::Height);
    t.TARGETLISTHEIGHT = t.ADJUSTEDLISTHEIGHT = static_cast<int32_t>(designed);
    // Shrinks the list to whole lines not above the target. ADJUSTEDLISTHEIGHT records the height
    // set, so a later change made elsewhere can be told apart from the manager's own.
    t.FitListHeight();
    const int64_t fitted = ListInteger(rt::Prop::Height);
    EXPECT_LE(fitted, designed);
    EXPECT_EQ(t.ADJUSTEDLISTHEIGHT, fitted);
    EXPECT_EQ(t.TARGETLISTHEIGHT, designed);
    // Unchanged since: the next fit starts again from the target, not from the fitted size.
    t.FitListHeight();
    EXPECT_EQ(ListInteger(rt::Prop::Height), fitted);
    EXPECT_EQ(t.TARGETLISTHEIGHT, designed);
    // Made taller by someone else: the new height is the target.
    rt::SetControlProperty(kList, rt::Prop::Height, int64_t{160});
    t.FitListHeight();
    EXPECT_EQ(t.TARGETLISTHEIGHT, 160);
    EXPECT_LE(ListInteger(rt::Prop::Height), 160);
    // Less than one line height below 160: whole lines fill the new target as far as they fit.
    EXPECT_GT(ListInteger(rt::Prop::Height), 160 - ListInteger(rt::Prop::LineHeight));
    EXPECT_EQ(t.ADJUSTEDLISTHEIGHT, ListInteger(rt::Prop::Height));
  });
}

TEST_F(TreeTest, EnsureColumnWidthOnlyWidensAShownNarrowerColumn) {
  RunTree({}, [](TreeWindow& w) {
    struct Case {
      int64_t before, after;
    };
    // A 0-width column counts as not shown and stays 0; a column already 80 wide is never narrowed
    // to 60.
    for (const Case& c : {Case{40, 60}, Case{0, 0}, Case{80, 80}}) {
      rt::SetControlProperty(kList, rt::Prop::ColumnWidth, c.before, 2);
      w.tree.EnsureColumnWidth(2, 60);
      EXPECT_EQ(ListInteger(rt::Prop::ColumnWidth, 2), c.after) << c.before;
    }
  });
}

TEST_F(TreeTest, SyncColumnsFollowsTheListsColumnOrder) {
  TreeWindow* shown = nullptr;
  const int thread = driver.Run([&shown] {
    TreeFiles files;
    TreeWindow window(files);
    shown = &window;
    window.Execute();
  });
  ASSERT_TRUE(driver.WaitIdle());
  // Moves list column 2 to position 1 through the driver. The window runs on the driver's thread,
  // so RunOn reads the tree there only after the driver is idle.
  ASSERT_TRUE(driver.MoveColumn(kCaption, kList, 2, 1));
  ASSERT_TRUE(driver.WaitIdle());
  std::vector<std::string> columns;
  rt::test::RunOn(thread, [&] {
    TreeManager& t = shown->tree;
    t.SyncColumns();
    for (int64_t i = 1; t.FQ->GetAt(i); ++i) {
      columns.push_back(std::to_string(t.FQ->record.F) + ":" + std::to_string(t.FQ->record.C) +
                        ":" + std::to_string(t.FQ->record.C1));
    }
  });
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(columns, (std::vector<std::string>{"1:2:1", "9:1:2"}));
  ASSERT_TRUE(driver.Close(kCaption));
  ASSERT_TRUE(driver.WaitEnd());
}

}  // namespace
}  // namespace treelib::test
