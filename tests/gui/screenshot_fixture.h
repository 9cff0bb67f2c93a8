// Display tests that keep pictures for review: each in a working folder of its own (several
// test programs run at once), removed afterwards, with the school's program started over it
// when the test wants it.
#pragma once

#include <unistd.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <filesystem>
#include <string>

#include "gui/widgets/frame_window.h"
#include "school/dictionary/sample_data.h"
#include "school/frame/program.h"
#include "tests/gui/display_fixture.h"

namespace gui::test {

class ScreenshotFixture : public DisplayFixture {
 protected:
  explicit ScreenshotFixture(const std::string& name)
      : folder_(std::filesystem::temp_directory_path() /
                ("rudazaro-" + name + "-shot-" + std::to_string(::getpid()))) {}

  void SetUp() override {
    home_ = std::filesystem::current_path();
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    MakeData();
    if (HasFatalFailure()) return;
    DisplayFixture::SetUp();
  }
  void TearDown() override {
    DisplayFixture::TearDown();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
  }

  // The test's files, made in the folder before the display is set up.
  virtual void MakeData() {}

  // The captions of the frame's child windows.
  static QStringList ChildTitles(FrameWindow& frame) {
    QStringList titles;
    for (const QMdiSubWindow* window : frame.Mdi()->subWindowList())
      titles << window->windowTitle();
    return titles;
  }

  // The school's program started over the folder, settled.
  void StartProgram() {
    school::InstallThreadHooks();
    Run(school::ProgramMain);
    ASSERT_TRUE(Settle());
  }

  std::filesystem::path home_;
  std::filesystem::path folder_;
};

// The program over a generated school of 40 students.
class SchoolScreenshotFixture : public ScreenshotFixture {
 protected:
  using ScreenshotFixture::ScreenshotFixture;

  void SetUp() override {
    ScreenshotFixture::SetUp();
    if (!HasFatalFailure()) StartProgram();
  }
  void MakeData() override {
    std::string error;
    ASSERT_TRUE(school::EnsureSchoolData(school::SchoolSize::ForStudents(40), 3, error)) << error;
  }
};

}  // namespace gui::test
