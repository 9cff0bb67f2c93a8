// The grade entry window with a row in editing, drawn by the Qt display over a generated
// school and kept as a picture for review: the Change button pressed and a grade typed,
// as the user does it.
#include <unistd.h>

#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gui/widgets/frame_window.h"
#include "gui/widgets/window_view.h"
#include "runtime/ui/window/window_registry.h"
#include "school/dictionary/sample_data.h"
#include "school/frame/program.h"
#include "school/windows/update_grades.h"
#include "tests/gui/display_fixture.h"

namespace gui::test {
namespace {

using namespace school::grades_window;

class GradesScreenshotTest : public DisplayFixture {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("rudazaro-grades-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    std::string error;
    ASSERT_TRUE(school::EnsureSchoolData(school::SchoolSize::ForStudents(40), 3, error)) << error;
    DisplayFixture::SetUp();
    school::InstallThreadHooks();
    Run(school::ProgramMain);
    ASSERT_TRUE(Settle());
  }
  void TearDown() override {
    DisplayFixture::TearDown();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path home_;
  std::filesystem::path folder_;
};

TEST_F(GradesScreenshotTest, UpdateGradesWithARowInEditingIsSavedAsAPicture) {
  const int thread = rt::StartThread(school::UpdateGrades, 25000);
  ASSERT_NE(thread, 0);
  ASSERT_TRUE(Settle());
  const int64_t window = rt::WindowRegistry::Instance().RunningWindow(thread);
  WindowView* view = display_->Shown().View(window);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Snapshot().caption, school::kUpdateGradesCaption);
  // The second row, edited from its Midterm cell.
  QWidget* list = view->ControlWidget(kList);
  ASSERT_NE(list, nullptr);
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_TRUE(Settle());
  QTest::mouseClick(view->ControlWidget(kChange), Qt::LeftButton);
  ASSERT_TRUE(Settle());
  const int editor = view->Snapshot().focus;
  ASSERT_NE(editor, kList);
  QWidget* entry = view->ControlWidget(editor);
  ASSERT_NE(entry, nullptr);
  QTest::mouseClick(entry, Qt::LeftButton);
  auto* line = qobject_cast<QLineEdit*>(entry);
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(entry, "95");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(line->text(), "95");
  EXPECT_EQ(view->Snapshot().focus, editor);

  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  frame->resize(760, 520);
  ASSERT_TRUE(Settle());
  const QImage shot = view->SubWindow()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const std::filesystem::path artifacts = RZ_TEST_ARTIFACTS;
  std::filesystem::create_directories(artifacts);
  const std::filesystem::path path = artifacts / "school-update-grades-row-in-editing.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(shot.save(QString::fromStdString(path.string())));
  std::printf("screenshot: %s\n", path.string().c_str());
  EXPECT_FALSE(QImage(QString::fromStdString(path.string())).isNull());
  // Esc drops the typed grade, so that closing asks nothing.
  QTest::keyClick(entry, Qt::Key_Escape);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(view->Snapshot().focus, kList);
}

}  // namespace
}  // namespace gui::test
