// Numbered records written from other threads and another process while this thread
// reads: the fixture of the tests of read-ahead dropped by writes, files and views alike.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/file.h"
#include "runtime/text/date_time.h"
#include "tests/runtime/files/temp_dir.h"

namespace rt::test {

// A write by another thread, or this one, and what is read after 10 and 20.
struct InvalidationCase {
  const char* what;
  std::function<void()> change;
  std::vector<int> expectedAfter;
};

// Numbered names the file written: its Declaration(), its Record (with a Number and a
// LastName, stored as the columns NUMBER and LASTNAME), the unique kNumberKey and the
// physical file kPath.
template <typename Numbered>
class WriterThreadsTest : public TempDirTest {
 protected:
  using Record = typename Numbered::Record;

  void TearDown() override {
    SetTimeSource({});
    TempDirTest::TearDown();
  }

  static FileInstance& File() { return ThreadFile(Numbered::Declaration()); }
  static Record& Buffer() { return File().template BufferAs<Record>(); }

  static void AddNumber(int number) {
    File().Clear();
    Buffer().Number = number;
    Buffer().LastName = "Name";
    ASSERT_TRUE(File().Add()) << ErrorText();
  }

  // Deletes the record, or gives it another number.
  static void ChangeNumber(int from, int to) {
    Buffer().Number = from;
    ASSERT_TRUE(File().Get(File().Key(Numbered::kNumberKey))) << ErrorText();
    if (to == 0) {
      ASSERT_TRUE(File().Delete()) << ErrorText();
    } else {
      Buffer().Number = to;
      ASSERT_TRUE(File().Put()) << ErrorText();
    }
  }

  static void OnOtherThread(const std::function<void()>& work) {
    std::thread([&] {
      ASSERT_TRUE(File().Open()) << ErrorText();
      work();
      CloseThreadFiles();
    }).join();
  }

  // Number 45 committed by a connection of its own, as another process would: no counter
  // of this process sees the commit.
  static void Commit45FromAnotherProcess() {
    TempDirTest::RawSql(
        Numbered::kPath,
        "INSERT INTO rz_records(id, version, NUMBER, LASTNAME) VALUES(100, 1, 45, 'X')");
  }
};

}  // namespace rt::test
