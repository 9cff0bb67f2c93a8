// A fresh working directory for each test (under /dev/shm when present), left with the
// thread's files closed, and the bytes and SQL of its files as another program sees them.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/files/collation.h"
#include "runtime/files/file.h"

namespace rt::test {

// A fresh working directory (under /dev/shm when present) named from a prefix, entered
// until Leave removes it.
class TempWorkingDir {
 public:
  // A fatal failure when it cannot be made.
  void Enter(const std::string& prefix) {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  void Leave() {
    if (path_.empty()) return;
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
    path_.clear();
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    working_.Enter("rzfiles");
    dir_ = working_.Path();
  }

  void TearDown() override {
    rt::CloseThreadFiles();
    working_.Leave();
  }

  static std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // SQL run on a file through a connection of its own, as another program or process would
  // run it: nothing of this process sees it happen.
  static void RawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(RegisterCollations(db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  std::filesystem::path dir_;
  TempWorkingDir working_;
};

}  // namespace rt::test
