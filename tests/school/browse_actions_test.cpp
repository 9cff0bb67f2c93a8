// What a browse's keys, buttons, popup (by the right button or the context-menu key) and the
// frame's toolbar start, on an empty list and on one with rows: the form with its request,
// the delete question, or nothing.
#include <functional>
#include <string>
#include <vector>

#include "framework/window/toolbar.h"
#include "tests/school/browse_fixture.h"

namespace school::test {
namespace {

constexpr char kTitle[] = "Browse the Majors File";
constexpr int kList = 1, kInsert = 2, kChange = 3, kDelete = 4;

enum class Opens { Nothing, Insert, Change, Delete };

struct ActionCase {
  const char* name;
  bool empty;
  std::function<bool(rt::TestDriver&)> act;
  Opens opens;
  int popup;  // the popup's entry chosen (0 dismissed); -1 for no popup
};

void PrintTo(const ActionCase& c, std::ostream* os) {
  *os << c.name << (c.empty ? " on an empty list" : "");
}

bool Key(rt::TestDriver& d, int key) {
  return d.Key(kTitle, key);
}
// On the first row, or on the empty list.
bool DoubleClick(rt::TestDriver& d) {
  if (!d.ListShownEntries(kTitle, kList).empty()) return d.DoubleClickRow(kTitle, kList, 1);
  return d.Press(kTitle, kList, 20, 40) && d.Release(kTitle, kList, 20, 40) &&
         d.Press(kTitle, kList, 20, 40, 1, true) && d.Release(kTitle, kList, 20, 40);
}
// The right button on the first row, or on the empty list. The popup opens on the press; a
// release sent after it may meet the form the popup's Insert started, which refuses input.
bool RightClick(rt::TestDriver& d) {
  if (!d.ListShownEntries(kTitle, kList).empty()) return d.RightClickRow(kTitle, kList, 1);
  return d.Press(kTitle, kList, 20, 40, 2);
}

std::vector<ActionCase> Cases() {
  const struct {
    const char* name;
    std::function<bool(rt::TestDriver&)> act;
    Opens withRows;
    Opens whenEmpty;
    int popup = -1;
  } actions[] = {
      {"InsertKey", [](auto& d) { return Key(d, rt::key::Insert); }, Opens::Insert, Opens::Insert},
      {"DeleteKey", [](auto& d) { return Key(d, rt::key::Delete); }, Opens::Delete, Opens::Nothing},
      {"CtrlEnter", [](auto& d) { return Key(d, rt::key::CtrlEnter); }, Opens::Change,
       Opens::Nothing},
      {"DoubleClick", [](auto& d) { return DoubleClick(d); }, Opens::Change, Opens::Nothing},
      {"PopupInsert", RightClick, Opens::Insert, Opens::Insert, 1},
      {"PopupChange", RightClick, Opens::Change, Opens::Nothing, 2},
      {"PopupDelete", RightClick, Opens::Delete, Opens::Nothing, 3},
      {"PopupDismissed", RightClick, Opens::Nothing, Opens::Nothing, 0},
      {"AppsKeyPopupInsert", [](auto& d) { return Key(d, rt::key::Apps); }, Opens::Insert,
       Opens::Insert, 1},
      {"AppsKeyPopupChange", [](auto& d) { return Key(d, rt::key::Apps); }, Opens::Change,
       Opens::Nothing, 2},
      {"InsertButton", [](auto& d) { return d.Click(kTitle, kInsert); }, Opens::Insert,
       Opens::Insert},
      {"ChangeButton", [](auto& d) { return d.Click(kTitle, kChange); }, Opens::Change,
       Opens::Nothing},
      {"DeleteButton", [](auto& d) { return d.Click(kTitle, kDelete); }, Opens::Delete,
       Opens::Nothing},
      {"ToolbarInsert", [](auto& d) { return d.ToolbarButton(fw::kToolbarInsert); }, Opens::Insert,
       Opens::Insert},
      {"ToolbarChange", [](auto& d) { return d.ToolbarButton(fw::kToolbarChange); }, Opens::Change,
       Opens::Nothing},
      {"ToolbarDelete", [](auto& d) { return d.ToolbarButton(fw::kToolbarDelete); }, Opens::Delete,
       Opens::Nothing},
      // A browse has no select or locate control: the frame's two buttons do nothing.
      {"ToolbarSelect", [](auto& d) { return d.ToolbarButton(fw::kToolbarSelect); }, Opens::Nothing,
       Opens::Nothing},
      {"ToolbarLocate", [](auto& d) { return d.ToolbarButton(fw::kToolbarLocate); }, Opens::Nothing,
       Opens::Nothing},
  };
  std::vector<ActionCase> cases;
  for (const auto& action : actions) {
    cases.push_back({action.name, false, action.act, action.withRows, action.popup});
    // On an empty list the popup's Change and Delete and the two buttons are disabled:
    // nobody can choose them.
    const std::string name = action.name;
    if (name == "PopupChange" || name == "PopupDelete" || name == "AppsKeyPopupChange" ||
        name == "ChangeButton" || name == "DeleteButton")
      continue;
    cases.push_back({action.name, true, action.act, action.whenEmpty, action.popup});
  }
  return cases;
}

class BrowseActionsTest : public BrowseTest, public ::testing::WithParamInterface<ActionCase> {
 public:
  BrowseActionsTest() { withSchool = !GetParam().empty; }
};

TEST_P(BrowseActionsTest, StartsTheFormWithItsRequestOrNothing) {
  const ActionCase& c = GetParam();
  Start(BrowseMajors);
  ASSERT_TRUE(Shows(kTitle));
  if (c.empty) {
    ASSERT_TRUE(driver.Click(kTitle, kList));
  } else {
    ASSERT_TRUE(driver.SelectRow(kTitle, kList, 1));
  }
  ASSERT_TRUE(driver.WaitIdle());
  // The frame's buttons follow the list: Change and Delete only while it has rows.
  for (const rt::ToolbarButtonState& button : driver.Toolbar()) {
    if (button.number == fw::kToolbarInsert) {
      EXPECT_FALSE(button.disabled);
    } else if (button.number == fw::kToolbarSelect || button.number == fw::kToolbarLocate) {
      EXPECT_TRUE(button.disabled) << button.number;
    } else if (button.number == fw::kToolbarChange || button.number == fw::kToolbarDelete) {
      EXPECT_EQ(button.disabled, c.empty) << button.number;
    }
  }
  for (const int button : {kChange, kDelete})
    EXPECT_EQ(driver.FindControl(kTitle, button)->disabled, c.empty) << button;
  const std::size_t asked = driver.Requests().size();
  if (c.popup >= 0) driver.AnswerPopup(c.popup);
  if (c.opens == Opens::Delete) AnswerMessage(rt::DisplayRequest::kNo, "Delete Record");
  ASSERT_TRUE(c.act(driver));
  ASSERT_TRUE(driver.WaitIdle());
  const std::vector<std::string> requests = driver.Requests();
  const bool deleteAsked = requests.size() > asked && requests.back().starts_with("Delete Record");
  EXPECT_EQ(deleteAsked, c.opens == Opens::Delete);
  EXPECT_EQ(Shows("Adding a Majors Record"), c.opens == Opens::Insert);
  EXPECT_EQ(Shows("Changing a Majors Record"), c.opens == Opens::Change);
  for (const char* form : {"Adding a Majors Record", "Changing a Majors Record"}) {
    if (Shows(form)) {
      ASSERT_TRUE(Press(form, majors_form::kCancel));
    }
  }
  EXPECT_EQ(Column(kTitle, kList, 1), c.empty ? Strings() : Strings({"Biology", "History"}));
  ASSERT_TRUE(driver.Close(kTitle));
  ASSERT_TRUE(driver.WaitIdle());
}

INSTANTIATE_TEST_SUITE_P(Actions, BrowseActionsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param) {
                           return std::string(param.param.name) +
                                  (param.param.empty ? "OnEmpty" : "");
                         });

}  // namespace
}  // namespace school::test
