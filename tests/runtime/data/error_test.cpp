#include "runtime/data/error.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace rt {
namespace {

// The state after each step of a sequence: standard texts, texts of the case at hand, a
// text set from the one read, cleared, read twice or not at all in between.
TEST(ErrorStateTest, CodeAndTextFollowEveryStep) {
  ClearError();
  EXPECT_EQ(ErrorCode(), NoError);
  EXPECT_EQ(ErrorText(), "");
  const struct {
    char step;  // s: standard text, t: own text, a: own text from ErrorText, c: cleared
    int code;
    const char* text;
  } steps[] = {
      {'s', EntryNotFound, "Entry not found"},
      {'t', UnknownField, "Unknown field X"},
      {'s', UnknownField, "Unknown field"},
      {'a', BadOrderText, "Unknown field"},
      {'c', NoError, ""},
      {'s', 9999, "Runtime error"},
      {'s', EntryNotFound, "Entry not found"},
      {'c', NoError, ""},
      {'t', EntryNotFound, ""},
      {'s', RecordHeld, "Record held by another station"},
  };
  for (const bool readBetween : {true, false}) {
    for (const auto& s : steps) {
      switch (s.step) {
        case 's':
          SetError(s.code);
          break;
        case 't':
          SetError(s.code, s.text);
          break;
        case 'a':
          SetError(s.code, ErrorText());
          break;
        default:
          ClearError();
          break;
      }
      if (!readBetween && s.step != 'a') continue;
      EXPECT_EQ(ErrorCode(), s.code) << s.step << " " << s.text;
      EXPECT_EQ(ErrorText(), s.text) << s.step << " " << s.code;
      EXPECT_EQ(ErrorText(), s.text) << s.step << " " << s.code;
    }
    EXPECT_EQ(ErrorCode(), RecordHeld);
    EXPECT_EQ(ErrorText(), "Record held by another station");
  }
}

TEST(ErrorStateTest, EachThreadHasItsOwn) {
  SetError(EntryNotFound);
  std::string other;
  std::thread([&] {
    other = ErrorText();
    SetError(UnknownField, "Unknown field Y");
  }).join();
  EXPECT_EQ(other, "");
  EXPECT_EQ(ErrorCode(), EntryNotFound);
  EXPECT_EQ(ErrorText(), "Entry not found");
  ClearError();
}

}  // namespace
}  // namespace rt
