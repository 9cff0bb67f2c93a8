// Students written from other threads and another process while this thread reads:
// the fixture of the tests of read-ahead dropped by writes, files and views alike.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/files/collation.h"
#include "runtime/files/file.h"
#include "runtime/text/date_time.h"
#include "school/dictionary/files.h"
#include "tests/runtime/files/temp_dir.h"

namespace school {

// A write by another thread, or this one, and what is read after 10 and 20.
struct InvalidationCase {
  const char* what;
  std::function<void()> change;
  std::vector<int> expectedAfter;
};

class StudentThreadsTest : public TempDirTest {
 protected:
  void TearDown() override {
    rt::SetTimeSource({});
    TempDirTest::TearDown();
  }

  static void AddStudent(int number) {
    rt::FileInstance& students = rt::ThreadFile(Students());
    auto& record = students.BufferAs<StudentRecord>();
    students.Clear();
    record.Number = number;
    record.LastName = "Name";
    ASSERT_TRUE(students.Add()) << rt::ErrorText();
  }

  // Deletes the student, or gives it another number.
  static void ChangeNumber(int from, int to) {
    rt::FileInstance& students = rt::ThreadFile(Students());
    students.BufferAs<StudentRecord>().Number = from;
    ASSERT_TRUE(students.Get(students.Key("STU:KeyStudentNumber"))) << rt::ErrorText();
    if (to == 0) {
      ASSERT_TRUE(students.Delete()) << rt::ErrorText();
    } else {
      students.BufferAs<StudentRecord>().Number = to;
      ASSERT_TRUE(students.Put()) << rt::ErrorText();
    }
  }

  static void OnOtherThread(const std::function<void()>& work) {
    std::thread([&] {
      ASSERT_TRUE(rt::ThreadFile(Students()).Open()) << rt::ErrorText();
      work();
      rt::CloseThreadFiles();
    }).join();
  }

  // Student 45 committed by a connection of its own, as another process would: no
  // counter of this process sees the commit.
  static void CommitStudent45FromAnotherProcess() {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("STUDENTS.WXM", &other), SQLITE_OK);
    ASSERT_EQ(rt::RegisterCollations(other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(
            other, "INSERT INTO rz_records(id, version, NUMBER, LASTNAME) VALUES(100, 1, 45, 'X')",
            nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
  }
};

}  // namespace school
