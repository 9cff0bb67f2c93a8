// The editing keys of a row edited in place: what each key does with the row under each
// of the list's key actions.
#include <gtest/gtest.h>

#include "framework/window/cell_edit_controller.h"
#include "runtime/ui/window/event_codes.h"

namespace fw {
namespace {

namespace key = rt::key;

// One row of the table: the key, the editing state and list actions it is pressed under, and the
// plan PlanEditKey must return. An empty {} leaves the actions at their defaults, which is why
// "tab last changed asks" plans Ask while the same state with tab action 1 plans Save.
struct KeyCase {
  const char* name;
  int keyCode;
  EditKeyState state;
  EditKeyActions actions;
  EditKeyPlan plan;
};

// Worked trace: Down at column 2 of 3 with arrow action 0x08 plans a Save, keeps the row open,
// moves one row down and lands on column 0, while Up with 0x18 moves one row up and keeps column
// 2. A letter is not taken, so it reaches the editor as typed.
TEST(CellEditKeysTest, KeyRules) {
  using F = RowFinish;
  // state: column, columns, changed, row to move to. actions: tab, arrow, enter, delete.
  // plan: taken, finish, end, row move, column, press Delete.
  const KeyCase cases[] = {
      {"tab to next", key::Tab, {0, 3, true, true}, {}, {true, F::None, false, 0, 1, false}},
      {"tab last changed asks",
       key::Tab,
       {2, 3, true, true},
       {},
       {true, F::Ask, true, 0, 2, false}},
      {"tab last unchanged ends",
       key::Tab,
       {2, 3, false, true},
       {},
       {true, F::None, true, 0, 2, false}},
      {"tab last action 1 saves",
       key::Tab,
       {2, 3, false, true},
       {1, 0, 0, 0},
       {true, F::Save, true, 0, 2, false}},
      {"shift tab back",
       key::ShiftTab,
       {2, 3, true, true},
       {},
       {true, F::None, false, 0, 1, false}},
      {"shift tab stays first",
       key::ShiftTab,
       {0, 3, true, true},
       {},
       {true, F::None, false, 0, 0, false}},
      {"down saves and ends",
       key::Down,
       {1, 3, true, true},
       {0, 0, 0, 0},
       {true, F::Save, true, 0, 1, false}},
      {"down asks and ends",
       key::Up,
       {1, 3, true, true},
       {0, 1, 0, 0},
       {true, F::Ask, true, 0, 1, false}},
      {"down moves first column",
       key::Down,
       {2, 3, true, true},
       {0, 0x08, 0, 0},
       {true, F::Save, false, 1, 0, false}},
      {"up moves same column",
       key::Up,
       {2, 3, true, true},
       {0, 0x18, 0, 0},
       {true, F::Save, false, -1, 2, false}},
      {"down unchanged moves quietly",
       key::Down,
       {1, 3, false, true},
       {0, 0x19, 0, 0},
       {true, F::None, false, 1, 1, false}},
      {"down at no row stays",
       key::Down,
       {1, 3, true, false},
       {0, 0x18, 0, 0},
       {true, F::None, false, 0, 1, false}},
      {"down without moving ends at no row",
       key::Down,
       {1, 3, true, false},
       {0, 0, 0, 0},
       {true, F::Save, true, 0, 1, false}},
      {"enter saves",
       key::Enter,
       {1, 3, true, true},
       {0, 0, 0, 0},
       {true, F::Save, true, 0, 1, false}},
      {"enter unchanged ends",
       key::Enter,
       {1, 3, false, true},
       {0, 0, 1, 0},
       {true, F::None, true, 0, 1, false}},
      {"enter asks",
       key::Enter,
       {1, 3, true, true},
       {0, 0, 1, 0},
       {true, F::Ask, true, 0, 1, false}},
      {"esc drops", key::Escape, {1, 3, true, true}, {}, {true, F::Drop, true, 0, 1, false}},
      {"delete edits text",
       key::Delete,
       {1, 3, true, true},
       {0, 0, 0, 1},
       {false, F::None, false, 0, 1, false}},
      {"delete drops and presses",
       key::Delete,
       {1, 3, true, true},
       {0, 0, 0, 0},
       {true, F::Drop, true, 0, 1, true}},
      {"letter goes to editor", 'A', {1, 3, true, true}, {}, {false, F::None, false, 0, 1, false}},
  };
  // Every case is checked independently, and SCOPED_TRACE puts its name on any failure.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the key, state and actions go in, so the table needs no window or list to run.
    const EditKeyPlan plan = PlanEditKey(c.keyCode, c.state, c.actions);
    // The fields are compared one by one, so a failure shows which part of the plan differs.
    EXPECT_EQ(plan.taken, c.plan.taken);
    EXPECT_EQ(plan.finish, c.plan.finish);
    EXPECT_EQ(plan.end, c.plan.end);
    EXPECT_EQ(plan.rowMove, c.plan.rowMove);
    EXPECT_EQ(plan.column, c.plan.column);
    EXPECT_EQ(plan.pressDelete, c.plan.pressDelete);
  }
}

}  // namespace
}  // namespace fw
