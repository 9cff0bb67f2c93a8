// The enrollment form with its student list beside it, and the student form on its Photo
// tab, drawn by the Qt display over a generated school and kept as pictures for review.
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <string>
#include <vector>

#include "gui/widgets/frame_window.h"
#include "school/dictionary/dictionary.h"
#include "school/frame/globals.h"
#include "school/windows/update_forms.h"
#include "tests/gui/screenshot_fixture.h"
#include "tests/runtime/image/fixtures.h"

namespace gui::test {
namespace {

class FormsScreenshotTest : public SchoolScreenshotFixture {
 protected:
  FormsScreenshotTest() : SchoolScreenshotFixture("forms") {}
};

TEST_F(FormsScreenshotTest, TheEnrollmentFormWithItsStudentListIsSavedAsAPicture) {
  rt::StartThread(
      [] {
        school::EnrollmentTableRef->PrepareNewRecord(false);
        school::PendingRequest = 1;
        school::UpdateEnrollment();
      },
      0);
  ASSERT_TRUE(Settle());
  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  const QStringList titles = ChildTitles(*frame);
  EXPECT_TRUE(titles.contains("Adding a Enrollment Record")) << titles.join(", ").toStdString();
  EXPECT_TRUE(titles.contains("Select Student to Enroll")) << titles.join(", ").toStdString();

  // Room for both side by side, as the user would make it.
  frame->resize(1120, 640);
  ASSERT_TRUE(Settle());
  const QImage shot = frame->grab().toImage();
  ASSERT_FALSE(SavePicture(shot, "school-enrollment-form-with-student-list.png").isNull());
}

TEST_F(FormsScreenshotTest, TheStudentFormOnItsPhotoTabWithAScaledPictureIsSavedAsAPicture) {
  using namespace rt::image_test;
  const Bytes bmp = WriteBmp(BmpOptions{}, MakePicture(240, 160, false));
  // The first student's photograph, larger than the form shows it.
  rt::StartThread(
      [&bmp] {
        rt::FileInstance& file = *school::StudentsTableRef->FILE;
        school::StudentsTableRef->Open();
        if (file.Set(file.Key("STU:KeyStudentNumber")) && file.Next()) {
          file.Blob() = std::string(bmp.begin(), bmp.end());
          school::StudentsTableRef->Update();
          school::PendingRequest = 2;
          school::UpdateStudents();
        }
        school::StudentsTableRef->Close();
      },
      0);
  ASSERT_TRUE(Settle());
  const QString title = "Changing a Students Record";
  QWidget* form = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == title) form = widget;
  }
  ASSERT_NE(form, nullptr);
  QTabBar* tabs = form->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(tabs->currentIndex(), 2);
  EXPECT_EQ(tabs->tabText(2), "Photo");

  const QImage shot = form->grab().toImage();
  ASSERT_FALSE(SavePicture(shot, "school-student-form-photo-tab.png").isNull());
}

}  // namespace
}  // namespace gui::test
