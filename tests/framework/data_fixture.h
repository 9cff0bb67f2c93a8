// The data-half tests' fixture: a fresh working directory, the error manager answering
// through the headless display, bodies run on runtime threads with their own managers,
// and raw SQLite for what the program must not be trusted to report about itself.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/base/error_manager.h"
#include "runtime/files/collation.h"
#include "runtime/ui/display/display_request.h"
#include "runtime/ui/headless/test_driver.h"
#include "tests/framework/test_dictionary.h"
#include "tests/runtime/files/temp_dir.h"

namespace fw::test {

inline constexpr int kOkButton = rt::DisplayRequest::kOk;
inline constexpr int kYesButton = rt::DisplayRequest::kYes;
inline constexpr int kNoButton = rt::DisplayRequest::kNo;
inline constexpr int kRetryButton = rt::DisplayRequest::kRetry;
inline constexpr int kCancelButton = rt::DisplayRequest::kCancel;

// Raw SQLite over one data file, for checks and for another station's writes.
class RawFile {
 public:
  explicit RawFile(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    rt::RegisterCollations(db_);
  }
  ~RawFile() { sqlite3_close(db_); }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  bool Exec(const std::string& sql) {
    char* message = nullptr;
    const bool done = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    error = message != nullptr ? message : "";
    sqlite3_free(message);
    return done;
  }
  // The rows of a query, columns joined by single blanks; texts as stored.
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return {"?"};
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        row += (c > 0 ? " " : "") + std::string(text != nullptr ? text : "");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
  }

  std::string error;  // of the last Exec

 private:
  sqlite3* db_ = nullptr;
};

class DataTest : public rt::test::TempDirTest {
 protected:
  void SetUp() override {
    rt::test::TempDirTest::SetUp();
    AppErrorHandler.SetUp();
  }
  void TearDown() override {
    AppErrorHandler.TearDown();
    rt::test::TempDirTest::TearDown();
  }

  // Runs the body on a runtime thread with its own set-up managers, and waits for it.
  void OnThread(std::function<void(TestFiles&)> body) {
    driver.Run([body] {
      TestFiles files;
      files.SetUp();
      body(files);
      files.TearDown();
    });
    ASSERT_TRUE(driver.WaitEnd());
  }
  // The messages shown so far, as "caption: text".
  std::vector<std::string> Messages() const { return driver.Requests(); }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& request : driver.AskedRequests())
      captions.push_back(request->caption);
    return captions;
  }

  rt::TestDriver driver;
};

// Adds a parent through its manager; the number is the automatic one.
inline Level AddParent(TestFiles& f, const std::string& code, const std::string& name,
                       int grade = 50) {
  EXPECT_EQ(f.parents.PrepareNewRecord(false), LevelContinue);
  f.parents.Rec().Code = code;
  f.parents.Rec().Name = name;
  f.parents.Rec().Grade = grade;
  return f.parents.Insert();
}

inline Level AddChild(TestFiles& f, int id, const std::string& parentCode, int seq,
                      const std::string& tag = "") {
  f.children.FILE->Clear();
  f.children.Rec().Id = id;
  f.children.Rec().ParentCode = parentCode;
  f.children.Rec().Seq = seq;
  f.children.Rec().Tag = tag;
  return f.children.Insert();
}

inline Level AddGrandchild(TestFiles& f, const std::string& parentCode, int seq, int line) {
  f.grandchildren.FILE->Clear();
  f.grandchildren.Rec().ParentCode = parentCode;
  f.grandchildren.Rec().Seq = seq;
  f.grandchildren.Rec().Line = line;
  f.grandchildren.Rec().Text = "line " + std::to_string(line);
  return f.grandchildren.Insert();
}

}  // namespace fw::test
