/*
 * Runs eight threads against one INI file, half through their own IniFile and half through a
 * shared one. Each thread writes its own section for 60 rounds and reads its value back.
 * Afterwards every section must hold the last round in the order written, and the folder must hold
 * only the INI file.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/ini/ini_file.h"
#include "tests/runtime/ini/temp_folder.h"

namespace rt {
namespace {

TEST(IniFileConcurrency, EightThreadsWritingTheirOwnSectionsLoseNoValue) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 60;
  const testing::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "RUDAZARO.INI";
  IniFile shared(path);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Half the threads use the shared object, half their own: both reach one document.
      IniFile own(path);
      IniFile& ini = t % 2 == 0 ? own : shared;
      const std::string section = "Thread" + std::to_string(t);
      for (int round = 1; round <= kRounds; ++round) {
        const std::string value = std::to_string(round);
        const IniEntry group[] = {{"X", value}, {"GOT", "1"}};
        EXPECT_TRUE(ini.WriteGroup(section, group));
        EXPECT_TRUE(ini.WriteLong(section, "Round", round));
        // Each thread reads back what it just wrote while others rewrite the same file.
        EXPECT_EQ(ini.ReadLong(section, "X"), round);
        EXPECT_EQ(ErrorCode(), NoError);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  const std::string expected = "X=60\nGOT=1\nRound=60\n";
  const std::string file = testing::FileBytes(path);
  for (int t = 0; t < kThreads; ++t) {
    const std::string section = "Thread" + std::to_string(t);
    EXPECT_EQ(shared.ReadLong(section, "X"), kRounds);
    EXPECT_EQ(shared.ReadLong(section, "Round"), kRounds);
    EXPECT_NE(file.find("[" + section + "]\n" + expected), std::string::npos) << file;
  }
  // One entry in the folder means no temporary file was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

}  // namespace
}  // namespace rt
