// The teacher tree in use: inserts from every level, an enrollment's grade changed through
// its form with the class's three footers read again, a teacher renamed and found at his
// new place, and a teacher with classes kept from deletion.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "runtime/ui/events/event_loop.h"
#include "school/windows/select_window.h"
#include "school/windows/update_forms.h"
#include "tests/acceptance/teacher_tree_fixture.h"

namespace school::test {
namespace {

using namespace quillmark;
using Line = std::vector<std::string>;

constexpr char kClassForm[] = "Adding a Classes Record";
constexpr char kEnrollmentInsert[] = "Adding a Enrollment Record";
constexpr char kEnrollmentChange[] = "Changing a Enrollment Record";
constexpr char kTeacherChange[] = "Changing a Teachers Record";
constexpr char kStudentList[] = "Select Student to Enroll";

// Two teachers; Ann Baker gives class 30 with three students and class 31 with none.
void WriteTwoTeachers() {
  SchoolRecords::Major(1, "Computing");
  SchoolRecords::Course(10, "Algebra");
  SchoolRecords::Teacher(1, "Ann", "Baker", 1);
  SchoolRecords::Teacher(2, "Carl", "Cole", 1);
  SchoolRecords::Class(30, 10, 1, 5, "MWF 9:00");
  SchoolRecords::Class(31, 10, 1, 6, "TTh 11:00");
  SchoolRecords::Student(1, "Zoe", "adams");
  SchoolRecords::Student(2, "Bob", "Brown");
  SchoolRecords::Student(3, "Eve", "Clark");
  SchoolRecords::Student(4, "Dan", "Dale");  // in no class
  SchoolRecords::Enrolled(1, 30, 80, 70, 0);
  SchoolRecords::Enrolled(2, 30, 91, 0, 0);
  SchoolRecords::Enrolled(3, 30, 60, 90, 0);
}

// Column 1 with Ann Baker and her class 30 open.
const Line kClassOpen = {"Ann Baker", "MWF 9:00",  "Student",       "Zoe adams",
                         "Bob Brown", "Eve Clark", "Enrollment: 3", "",
                         "",          "TTh 11:00", "Carl Cole"};

class TeacherTreeUseTest : public TeacherTreeTest {
 protected:
  void SetUp() override {
    TeacherTreeTest::SetUp();
    StartProgram();
    Write(WriteTwoTeachers);
    OpenTree();
    Enlarge();
    Expand(1);
    Expand(2);
    ASSERT_EQ(Names(), kClassOpen);
  }
  void Select(int64_t entry) {
    ASSERT_TRUE(driver.SelectRow(kTeacherTree, kList, entry));
    ASSERT_TRUE(driver.WaitIdle());
  }
};

// An insert adds a record of the level below the node, or on an enrollment another
// enrollment of its class, its link taken from the node.
TEST_F(TeacherTreeUseTest, InsertOnEveryLevelOpensTheFormWithItsLink) {
  const struct {
    int64_t entry;
    const char* form;
    int linkEntry;
    const char* link;
    int cancel;
  } inserts[] = {
      {1, kClassForm, classes_form::kTeacherNumber, "000-00-0001", classes_form::kCancel},
      {2, kEnrollmentInsert, enrollment_form::kClassNumber, "00-00030", enrollment_form::kCancel},
      {5, kEnrollmentInsert, enrollment_form::kClassNumber, "00-00030", enrollment_form::kCancel},
  };
  for (const auto& insert : inserts) {
    SCOPED_TRACE(insert.entry);
    Select(insert.entry);
    ASSERT_TRUE(driver.Click(kTeacherTree, kInsert));
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_TRUE(Shows(insert.form));
    const rt::ControlSnapshotPtr link = driver.FindControl(insert.form, insert.linkEntry);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text, insert.link);
    ASSERT_TRUE(driver.Click(insert.form, insert.cancel));
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_FALSE(Shows(insert.form));
    EXPECT_FALSE(Shows(kStudentList));
    EXPECT_EQ(Names(), kClassOpen);
  }
}

// An enrollment added from an enrollment row joins the same class: the class is read
// again with the new enrollment in its place by last name, selected, and the footers count
// it.
TEST_F(TeacherTreeUseTest, AnEnrollmentAddedFromAnEnrollmentJoinsItsClassSelected) {
  Select(5);
  ASSERT_TRUE(driver.Click(kTeacherTree, kInsert));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kEnrollmentInsert));
  ASSERT_TRUE(Shows(kStudentList));
  int64_t dale = 0;
  for (const int64_t entry : driver.ListShownEntries(kStudentList, kSelectList)) {
    for (int column = 1; column <= 4; ++column) {
      const auto cell = driver.ListCell(kStudentList, kSelectList, entry, column);
      if (cell && cell->text.find("Dale") != std::string::npos) dale = entry;
    }
  }
  ASSERT_NE(dale, 0);
  ASSERT_TRUE(driver.DragRow(kStudentList, kSelectList, dale, kEnrollmentInsert,
                             enrollment_form::kStudentNumber));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindControl(kEnrollmentInsert, enrollment_form::kClassNumber)->text, "00-00030");
  ASSERT_TRUE(driver.Click(kEnrollmentInsert, enrollment_form::kMidterm));
  ASSERT_TRUE(driver.Type(kEnrollmentInsert, enrollment_form::kMidterm, "50"));
  ASSERT_TRUE(driver.Key(kEnrollmentInsert, rt::key::Tab));
  driver.AnswerButton(rt::DisplayRequest::kNo, "Record Added");
  ASSERT_TRUE(driver.Click(kEnrollmentInsert, enrollment_form::kOk));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kEnrollmentInsert));

  EXPECT_EQ(Names(),
            (Line{"Ann Baker", "MWF 9:00", "Student", "Zoe adams", "Bob Brown", "Eve Clark",
                  "Dan Dale", "Enrollment: 4", "", "", "TTh 11:00", "Carl Cole"}));
  EXPECT_EQ(driver.ListSelection(kTeacherTree, kList), 7);
  EXPECT_EQ(Footer(8), (Line{"Enrollment: 4", "  Avg Score:", "70", "80", ""}));
  EXPECT_EQ(Footer(9), (Line{"", "  Low Score:", "50", "70", ""}));
  EXPECT_EQ(Footer(10), (Line{"", " High Score:", "91", "90", ""}));
}

// On an enrollment the button, the frame's insert button and the popup's entry offer it.
TEST_F(TeacherTreeUseTest, AnEnrollmentRowOffersInsert) {
  Select(4);
  EXPECT_FALSE(driver.FindControl(kTeacherTree, kInsert)->disabled);
  for (const rt::ToolbarButtonState& button : driver.Toolbar()) {
    if (button.number == 3001) {
      EXPECT_FALSE(button.disabled);
    }
  }
  driver.AnswerPopup(0);
  ASSERT_TRUE(driver.RightClickRow(kTeacherTree, kList, 4));
  ASSERT_TRUE(driver.WaitIdle());
  const auto asked = driver.AskedRequests();
  ASSERT_FALSE(asked.empty());
  const auto& items = asked.back()->items;
  const auto insert = std::find_if(
      items.begin(), items.end(), [](const rt::PopupItem& item) { return item.text == "&Insert"; });
  ASSERT_NE(insert, items.end());
  EXPECT_TRUE(insert->enabled);
}

// The main road: a grade changed through the form shows at once, the class read again
// with its three footers, and the changed enrollment selected and in view.
TEST_F(TeacherTreeUseTest, AGradeChangedThroughTheFormRecomputesTheThreeFooters) {
  ASSERT_EQ(Footer(7), (Line{"Enrollment: 3", "  Avg Score:", "77", "80", ""}));
  ASSERT_TRUE(driver.DoubleClickRow(kTeacherTree, kList, 5));  // Bob Brown, midterm 91
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kEnrollmentChange));
  ASSERT_TRUE(driver.Click(kEnrollmentChange, enrollment_form::kMidterm));
  ASSERT_TRUE(driver.Type(kEnrollmentChange, enrollment_form::kMidterm, "40"));
  ASSERT_TRUE(driver.Key(kEnrollmentChange, rt::key::Tab));
  ASSERT_TRUE(driver.Click(kEnrollmentChange, enrollment_form::kOk));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kEnrollmentChange));

  EXPECT_EQ(Names(), kClassOpen);
  EXPECT_EQ(Texts(5)[5], " 40");
  EXPECT_EQ(Footer(7), (Line{"Enrollment: 3", "  Avg Score:", "60", "80", ""}));
  EXPECT_EQ(Footer(8), (Line{"", "  Low Score:", "40", "70", ""}));
  EXPECT_EQ(Footer(9), (Line{"", " High Score:", "80", "90", ""}));
  EXPECT_EQ(driver.ListSelection(kTeacherTree, kList), 5);
  const std::vector<int64_t> shown = driver.ListShownEntries(kTeacherTree, kList);
  EXPECT_NE(std::find(shown.begin(), shown.end(), 5), shown.end());
}

// Renamed through the form, a teacher moves to his place by last name and stays selected.
TEST_F(TeacherTreeUseTest, ATeacherRenamedIsFoundAgainAtHisNewPlace) {
  ASSERT_TRUE(driver.DoubleClickRow(kTeacherTree, kList, 1));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_TRUE(Shows(kTeacherChange));
  ASSERT_TRUE(driver.Click(kTeacherChange, teachers_form::kLastName));
  ASSERT_TRUE(driver.Type(kTeacherChange, teachers_form::kLastName, "Drake"));
  ASSERT_TRUE(driver.Key(kTeacherChange, rt::key::Tab));
  ASSERT_TRUE(driver.Click(kTeacherChange, teachers_form::kOk));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_FALSE(Shows(kTeacherChange));
  const Line names = Names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "Carl Cole");
  const auto at = std::find(names.begin(), names.end(), "Ann Drake");
  ASSERT_NE(at, names.end());
  const int64_t entry =
      driver.ListShownEntries(kTeacherTree, kList).at(static_cast<size_t>(at - names.begin()));
  EXPECT_EQ(driver.ListSelection(kTeacherTree, kList), entry);
}

// A teacher who gives classes cannot be deleted: the message says why and nothing changes.
TEST_F(TeacherTreeUseTest, DeletingATeacherWithClassesIsRefused) {
  Select(1);
  driver.AnswerButton(rt::DisplayRequest::kYes, "Delete Record");
  driver.AnswerButton(rt::DisplayRequest::kOk, "Referential Integrity Delete Error",
                      "This record is referenced from the file CLASSES. This record cannot be "
                      "deleted while these references exist.");
  ASSERT_TRUE(driver.Click(kTeacherTree, kDelete));
  ASSERT_TRUE(driver.WaitIdle());
  ASSERT_EQ(driver.AskedRequests().size(), 2u);
  EXPECT_EQ(driver.AskedRequests().back()->caption, "Referential Integrity Delete Error");
  EXPECT_EQ(Names(), kClassOpen);
}

// The header's icon follows its state: closed, it hides the enrollments and footers of its
// class and shows the closed icon; opened again, the same rows and the open icon.
TEST_F(TeacherTreeUseTest, TheHeadersIconFollowsItsState) {
  EXPECT_EQ(Cell(3, 1)->icon, "~OPENED.ICO");
  Expand(3);
  EXPECT_EQ(Names(), (Line{"Ann Baker", "MWF 9:00", "Student", "TTh 11:00", "Carl Cole"}));
  EXPECT_EQ(Cell(3, 1)->icon, "~CLOSED.ICO");
  Expand(3);
  EXPECT_EQ(Names(), kClassOpen);
  EXPECT_EQ(Cell(3, 1)->icon, "~OPENED.ICO");
}

// The events the tree's thread handles: Selected on the list, and the tree's reloads, one
// for each click on Refresh Tree (which reloads at once) and each refresh event posted.
class TreeEvents {
 public:
  explicit TreeEvents(int thread) {
    rt::WatchEvents([this, thread](int on, int event, int control) {
      if (on != thread) return;
      if (event == rt::event::Selected && control == kList) ++selected;
      const bool refreshClicked = event == rt::event::Accepted && control == kRefresh;
      if (refreshClicked || event == treelib::TreeRefreshEvent ||
          event == treelib::TreeRefreshKeepSelectionEvent) {
        ++reloads;
      }
    });
  }
  ~TreeEvents() { rt::WatchEvents({}); }
  TreeEvents(const TreeEvents&) = delete;
  TreeEvents& operator=(const TreeEvents&) = delete;

  std::atomic<int> selected{0};
  std::atomic<int> reloads{0};
};

// After a refresh the tree selects its list: Refresh Tree with the focus on Close moves the
// focus to the list with one Selected event and one reload, and the program comes to rest
// (no refresh answering the selection).
TEST_F(TeacherTreeUseTest, RefreshTreeSelectsTheListOnce) {
  ASSERT_TRUE(driver.Key(kTeacherTree, rt::key::Tab));
  for (int tabs = 0; tabs < 12 && driver.FindWindow(kTeacherTree)->focus != kClose; ++tabs) {
    ASSERT_TRUE(driver.Key(kTeacherTree, rt::key::Tab));
    ASSERT_TRUE(driver.WaitIdle());
  }
  ASSERT_EQ(driver.FindWindow(kTeacherTree)->focus, kClose);
  TreeEvents events(driver.FindWindow(kTeacherTree)->thread);
  ASSERT_TRUE(driver.Click(kTeacherTree, kRefresh));
  ASSERT_TRUE(driver.WaitIdle());
  EXPECT_EQ(driver.FindWindow(kTeacherTree)->focus, kList);
  EXPECT_EQ(events.selected, 1);
  EXPECT_EQ(events.reloads, 1);
  EXPECT_EQ(Names(), kClassOpen);
}

}  // namespace
}  // namespace school::test
