// The school's Quillmark tree windows under the Qt display: a school of one course, one
// teacher and one class of three students written before the window opens, and the list's
// published rows and pixels read back.
#pragma once

#include <QColor>
#include <QImage>
#include <QTest>
#include <string>

#include "gui/list/list_view.h"
#include "gui/widgets/screen.h"
#include "gui/widgets/window_view.h"
#include "runtime/ui/window/window_registry.h"
#include "school/dictionary/dictionary.h"
#include "school/frame/program.h"
#include "school/procedures/procedures.h"
#include "school/windows/quillmark_tree.h"
#include "tests/gui/screenshot_fixture.h"

namespace gui::test {

inline constexpr int kList = school::quillmark::kList;

// One course with one class of three students, graded A, C and F on the midterm.
inline void WriteSchool() {
  using namespace school;
  const std::vector<fw::FileManager*> tables = {MajorsTableRef,   CoursesTableRef,
                                                TeachersTableRef, ClassesTableRef,
                                                StudentsTableRef, EnrollmentTableRef};
  for (fw::FileManager* table : tables)
    table->Open();
  MajorsTableRef->Rec().Number = 1;
  MajorsTableRef->Rec().Description = "Physics";
  MajorsTableRef->FILE->Add();
  TeachersTableRef->Rec().Number = 7;
  TeachersTableRef->Rec().FirstName = "Ada";
  TeachersTableRef->Rec().LastName = "Lovelace";
  TeachersTableRef->Rec().Department = 1;
  TeachersTableRef->FILE->Add();
  CoursesTableRef->Rec().Number = 1;
  CoursesTableRef->Rec().Description = "Optics";
  CoursesTableRef->FILE->Add();
  ClassRecord& klass = ClassesTableRef->Rec();
  klass.ClassNumber = 10;
  klass.CourseNumber = 1;
  klass.TeacherNumber = 7;
  klass.RoomNumber = 101;
  klass.ScheduledTime = "MWF 9:00";
  ClassesTableRef->FILE->Add();
  const struct {
    int32_t number;
    const char* first;
    const char* last;
    int16_t midterm;
  } students[] = {{100, "Ann", "Abel", 95}, {101, "Bob", "Bell", 75}, {102, "Cid", "Cole", 40}};
  for (const auto& s : students) {
    StudentsTableRef->FILE->Clear();
    StudentsTableRef->Rec().Number = s.number;
    StudentsTableRef->Rec().FirstName = s.first;
    StudentsTableRef->Rec().LastName = s.last;
    StudentsTableRef->Rec().Major = 1;
    StudentsTableRef->Rec().GradYear = 2027;
    StudentsTableRef->FILE->Add();
    EnrollmentTableRef->FILE->Clear();
    EnrollmentTableRef->Rec().StudentNumber = s.number;
    EnrollmentTableRef->Rec().ClassNumber = 10;
    EnrollmentTableRef->Rec().MidtermExam = s.midterm;
    EnrollmentTableRef->Rec().FinalExam = 0;
    EnrollmentTableRef->Rec().TermPaper = 85;
    EnrollmentTableRef->FILE->Add();
  }
  for (fw::FileManager* table : tables)
    table->Close();
}

// A colour as the program gives it (0x00BBGGRR).
inline QColor Windows(int32_t colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Pixels of the area in exactly that colour.
inline int CountOf(const QImage& image, const QRect& area, const QColor& colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x)
      count += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
  }
  return count;
}

class TreeScreenshotTest : public ScreenshotFixture {
 protected:
  TreeScreenshotTest() : ScreenshotFixture("tree") {}

  void SetUp() override {
    ScreenshotFixture::SetUp();
    school::RegisterProcedures();
    StartProgram();
    if (HasFatalFailure()) return;
    rt::StartThread(WriteSchool, 0);
    ASSERT_TRUE(Settle());
  }

  // Starts the window procedure on a thread of its own and finds its view.
  void Open(void (*procedure)()) {
    const int thread = rt::StartThread(procedure, 0);
    ASSERT_TRUE(Settle());
    view_ = display_->Shown().View(rt::WindowRegistry::Instance().RunningWindow(thread));
    ASSERT_NE(view_, nullptr);
    ASSERT_NE(List(), nullptr);
  }
  // The window as drawn, kept under that name in the build's artifacts.
  void Keep(const std::string& name) {
    ASSERT_FALSE(SavePicture(view_->Container()->grab().toImage(), name).isNull());
  }
  // Whether more than half the pixels of the cell are of that colour.
  bool Mostly(const QImage& list, int64_t entry, int column, int32_t colour) {
    const QRect area = Area(entry, column, &rt::ListCellParts::cell);
    return CountOf(list, area, Windows(colour)) * 2 > area.width() * area.height();
  }
  // Whether the cell's icon draws something other than the row's background.
  bool HasIcon(const QImage& list, int64_t entry, int32_t background) {
    const QRect icon = Area(entry, 1, &rt::ListCellParts::icon);
    return !icon.isEmpty() &&
           CountOf(list, icon, Windows(background)) < icon.width() * icon.height();
  }

  const rt::ListSnapshot& Published() { return *view_->Snapshot().Control(kList)->list; }
  ListView* List() { return dynamic_cast<ListView*>(view_->ControlWidget(kList)); }
  // The parts of row `entry`'s column in the list's pixels.
  rt::ListCellParts Parts(int64_t entry, int column) {
    const rt::ListSnapshot& list = Published();
    const rt::ListRow& row = *list.Row(entry).row;
    return list.geometry.CellParts(entry - list.topLine, column, row.depth, list.treeColumn != 0,
                                   list.Look(column).hasIcon);
  }
  QRect Area(int64_t entry, int column, rt::ListRect rt::ListCellParts::*part) {
    return List()->ToPixels(Parts(entry, column).*part).adjusted(1, 1, -1, -1);
  }
  void ClickExpandBox(int64_t entry) {
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                      List()->ToPixels(Parts(entry, 1).box).center());
    ASSERT_TRUE(Settle());
  }

  WindowView* view_ = nullptr;
};

}  // namespace gui::test
