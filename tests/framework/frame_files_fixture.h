// Framework tests over real data files: the frame running in a fresh working directory of
// its own, procedures with their own files on threads of their own, and children written
// through SQLite itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/framework/window_fixture.h"

#include "tests/framework/data_fixture.h"
#include "tests/runtime/files/temp_dir.h"

namespace fw::test {

// A child's columns besides its number, as SQL writes them.
struct ChildValues {
  std::string parentCode;
  int seq = 0;
  std::string tag;
};

class FrameFilesTest : public FrameworkTest {
 protected:
  void SetUp() override {
    working_.Enter("rzframe");
    if (HasFatalFailure()) return;
    FrameworkTest::SetUp();
    RegisterResources();
    StartFrame();
  }
  void TearDown() override {
    End();
    FrameworkTest::TearDown();
    working_.Leave();
  }

  // The test's windows and reports, registered before the frame starts.
  virtual void RegisterResources() {}

  // Runs the body with the thread's own managers on a thread of its own.
  void WithFiles(std::function<void(TestFiles&)> body) {
    StartProcedure([body] {
      TestFiles files;
      files.SetUp();
      body(files);
      files.TearDown();
    });
  }

  // Children 1..count with the values `child` gives each, made through the driver and
  // stored in one transaction through SQLite itself (fast for large counts).
  void WriteChildren(int count, const std::function<ChildValues(int)>& child) {
    WithFiles([](TestFiles& f) {
      f.children.Open();
      f.children.Close();
    });
    RawFile raw("children.wxm");
    ASSERT_TRUE(raw.Exec("BEGIN"));
    for (int id = 1; id <= count; ++id) {
      const ChildValues values = child(id);
      ASSERT_TRUE(
          raw.Exec("INSERT INTO rz_records(version, ChildNo, ParentCode, Seq, Tag) VALUES(1, " +
                   std::to_string(id) + ", '" + values.parentCode + "', " +
                   std::to_string(values.seq) + ", '" + values.tag + "')"));
    }
    ASSERT_TRUE(raw.Exec("COMMIT"));
  }

 private:
  rt::test::TempWorkingDir working_;
};

}  // namespace fw::test
