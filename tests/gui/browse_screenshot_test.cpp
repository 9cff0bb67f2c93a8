// The students' browse over a generated school, drawn by the Qt display: three-line rows
// under the "Address" and "Telephone" groups, kept as a picture for review.
#include <unistd.h>

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gui/widgets/frame_window.h"
#include "school/dictionary/sample_data.h"
#include "school/frame/program.h"
#include "school/windows/browse_windows.h"
#include "tests/gui/display_fixture.h"

namespace gui::test {
namespace {

class BrowseScreenshotTest : public DisplayFixture {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("rudazaro-browse-shot-" + std::to_string(::getpid()));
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

TEST_F(BrowseScreenshotTest, TheStudentsBrowseIsSavedAsAPicture) {
  rt::StartThread(school::BrowseStudents, 50000);
  ASSERT_TRUE(Settle());
  FrameWindow* frame = display_->Shown().Frame();
  ASSERT_NE(frame, nullptr);
  QStringList titles;
  for (const QMdiSubWindow* window : frame->Mdi()->subWindowList())
    titles << window->windowTitle();
  EXPECT_TRUE(titles.contains("Browse the Students File")) << titles.join(", ").toStdString();

  frame->resize(900, 560);
  ASSERT_TRUE(Settle());
  const QImage shot = frame->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const std::filesystem::path artifacts = RZ_TEST_ARTIFACTS;
  std::filesystem::create_directories(artifacts);
  const std::filesystem::path path = artifacts / "school-browse-students.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(shot.save(QString::fromStdString(path.string())));
  std::printf("screenshot: %s\n", path.string().c_str());
  EXPECT_FALSE(QImage(QString::fromStdString(path.string())).isNull());
}

}  // namespace
}  // namespace gui::test
