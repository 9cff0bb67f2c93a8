#include "runtime/data/gap_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace rt {
namespace {

std::vector<int> Contents(const GapBuffer<int>& buffer) {
  std::vector<int> contents;
  for (std::size_t i = 0; i < buffer.Size(); ++i)
    contents.push_back(buffer[i]);
  return contents;
}

// Edits jumping back and forth across the gap and through several growths keep the same
// sequence a vector keeps.
TEST(GapBuffer, KeepsTheSequenceThroughMovesOfTheGapAndGrowth) {
  GapBuffer<int> buffer;
  std::vector<int> expected;
  for (int step = 0; step < 200; ++step) {
    const std::size_t at = static_cast<std::size_t>(step * 37) % (expected.size() + 1);
    if (step % 5 == 4 && !expected.empty()) {
      buffer.Erase(at % expected.size());
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at % expected.size()));
    } else {
      buffer.Insert(at, step);
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), step);
    }
    ASSERT_EQ(Contents(buffer), expected) << "step " << step;
  }
  buffer.Clear();
  EXPECT_EQ(buffer.Size(), 0u);
  buffer.Insert(0, 7);
  EXPECT_EQ(Contents(buffer), std::vector<int>{7});
}

#ifndef NDEBUG
// The bounds are checked in the builds the tests use: an index past the end stops the
// program rather than reading or moving memory beside the elements.
TEST(GapBufferDeathTest, IndexesPastTheEndStopTheProgram) {
  GapBuffer<int> buffer;
  buffer.Insert(0, 1);
  EXPECT_DEATH(buffer.Erase(1), "index < Size");
  EXPECT_DEATH(buffer.Insert(2, 2), "index <= Size");
  EXPECT_DEATH((void)buffer[1], "index < Size");
}
#endif

}  // namespace
}  // namespace rt
