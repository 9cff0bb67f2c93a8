/*
 * Builds repeatable benchmark rows for a seven-column tree list. DisplayRowLayout describes each
 * row: per column a text and seven long attributes, then five node fields. FillDisplayRow writes
 * row n into a record of that layout. Row n's place in the tree comes from its index: multiples of
 * kRowsPerCourse are courses (level 1), other multiples of kRowsPerClass are classes (level 2),
 * and all other rows are students (level 3). Every other value comes from Mix(n + 1), so the same
 * n always gives the same row. The field offsets in FillDisplayRow depend on the field order in
 * DisplayRowLayout.
 */
#include "tests/runtime/data/display_rows.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bench {
namespace {

constexpr int kColumns = 7;
// FillDisplayRow's offsets first + 1 to first + 7 assume this count is one text field plus the
// seven attributes that DisplayRowLayout adds per column.
constexpr int kFieldsPerColumn = 8;  // text, four colours, icon, tree level, style

const std::array<const char*, 8> kNames = {"Hartwig, Ellen", "Dravenholmes, Pia", "Okonkwo, Daniel",
                                           "Zoë Smith",      "Lindqvist, Maja",   "Ferreira, João",
                                           "Abernathy, Tom", "Nakamura, Yuki"};
const std::array<const char*, 5> kMajors = {"Mathematics", "History", "Computer Science", "Biology",
                                            "English Literature"};
const std::array<const char*, 4> kYears = {"Freshman", "Sophomore", "Junior", "Senior"};
// FillDisplayRow picks each colour field's text from these three by seed bits.
const std::array<const char*, 3> kColours = {"0", "16777215", "-1"};

// Scrambles the bits so that neighbouring row numbers give unrelated seeds. The same input always
// gives the same output.
uint64_t Mix(uint64_t value) {
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdULL;
  value ^= value >> 33;
  return value;
}

// Writes the low decimal digits first. For example, Digits(1234, 3) takes 4, then 3, then 2 and
// gives "432". Digits past the seed's length come out as '0'.
std::string Digits(uint64_t seed, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) {
    digits.push_back(static_cast<char>('0' + seed % 10));
    seed /= 10;
  }
  return digits;
}

// Always returns kColumns texts. The course test runs first, so a row divisible by both counts,
// such as row 0, is a course. Different shifts of the seed choose each part independently.
std::vector<std::string> ColumnTexts(int64_t n, uint64_t seed) {
  if (n % kRowsPerCourse == 0) {
    return {"MATH " + Digits(seed, 3) + " - Calculus " + std::to_string(seed % 4 + 1),
            "4 credit hours",
            "",
            "",
            "",
            "",
            ""};
  }
  if (n % kRowsPerClass == 0) {
    return {"Section " + Digits(seed, 2),
            "Dr. " + std::string(kNames[seed % kNames.size()]),
            "Room " + Digits(seed >> 8, 3),
            "MWF 9:00-9:50",
            "Fall 2025",
            "",
            ""};
  }
  const std::string number =
      Digits(seed, 3) + "-" + Digits(seed >> 12, 2) + "-" + Digits(seed >> 20, 4);
  return {kNames[seed % kNames.size()],
          number,
          kMajors[(seed >> 4) % kMajors.size()],
          kYears[(seed >> 8) % kYears.size()],
          "(555) " + Digits(seed >> 24, 3) + "-" + Digits(seed >> 36, 4),
          Digits(seed >> 40, 2) + "." + Digits(seed >> 48, 2),
          Digits(seed >> 44, 2) + ".50"};
}

}  // namespace

// Built once in a static local and shared by every caller. Fields are numbered from 1, so column
// c's text is field 1 + (c - 1) * 8.
rt::LayoutPtr DisplayRowLayout() {
  static const rt::LayoutPtr layout = [] {
    std::vector<rt::FieldDesc> fields;
    for (int c = 1; c <= kColumns; ++c) {
      const std::string column = "DQ:C" + std::to_string(c);
      fields.push_back({column, rt::TextType(rt::Kind::String, 100)});
      for (const char* attribute : {"FG", "BG", "SFG", "SBG", "ICON", "LEVEL", "STYLE"}) {
        fields.push_back({column + attribute, rt::SimpleType(rt::Kind::Long)});
      }
    }
    // The node fields follow the 56 column fields and are numbered 57 to 61.
    fields.push_back({"DQ:SECTIONID", rt::SimpleType(rt::Kind::Long)});
    fields.push_back({"DQ:ORDER", rt::SimpleType(rt::Kind::Long)});
    fields.push_back({"DQ:POSITION", rt::TextType(rt::Kind::String, 1024)});
    fields.push_back({"DQ:SNAPSHOT", rt::SimpleType(rt::Kind::Long)});
    fields.push_back({"DQ:CACHE", rt::SimpleType(rt::Kind::Long)});
    return std::make_shared<const rt::Layout>(std::move(fields));
  }();
  return layout;
}

void FillDisplayRow(rt::Record& buffer, int64_t n) {
  const uint64_t seed = Mix(static_cast<uint64_t>(n) + 1);
  const std::vector<std::string> texts = ColumnTexts(n, seed);
  // The same test order as ColumnTexts, so a row's level always matches the kind of text it got.
  const int level = n % kRowsPerCourse == 0 ? 1 : (n % kRowsPerClass == 0 ? 2 : 3);
  for (int c = 0; c < kColumns; ++c) {
    const int first = 1 + c * kFieldsPerColumn;
    buffer.Field(first).Assign(rt::Cell::OfText(texts[c]));
    // Each colour field of each column reads a different shift of the seed (colour + c), which
    // varies the choice among the three colour texts.
    for (int colour = 1; colour <= 4; ++colour) {
      buffer.Field(first + colour)
          .Assign(rt::Cell::OfText(kColours[(seed >> (colour + c)) % kColours.size()]));
    }
    buffer.Field(first + 5).Assign(rt::Cell::OfInteger(c == 0 ? level : 0));
    // One seed in three makes column 0's tree level negative. For example, level 3 with seed % 3
    // == 0 writes -3.
    buffer.Field(first + 6).Assign(rt::Cell::OfInteger(c == 0 && seed % 3 == 0 ? -level : level));
    buffer.Field(first + 7).Assign(rt::Cell::OfInteger(level));
  }
  // node is 56, so node + 1 to node + 5 are SECTIONID, ORDER, POSITION, SNAPSHOT and CACHE in
  // layout order.
  const int node = kColumns * kFieldsPerColumn;
  buffer.Field(node + 1).Assign(rt::Cell::OfInteger(level));
  buffer.Field(node + 2).Assign(rt::Cell::OfInteger(n));
  // Joins three 16-digit strings from the seed, its complement and a shifted copy into 48 digits,
  // well inside the field's 1024.
  buffer.Field(node + 3).Assign(
      rt::Cell::OfText(Digits(seed, 16) + Digits(~seed, 16) + Digits(seed >> 7, 16)));
  // Always in 0 to 999.
  buffer.Field(node + 4).Assign(rt::Cell::OfInteger(static_cast<int64_t>(seed % 1000)));
  buffer.Field(node + 5).Assign(rt::Cell::OfInteger(0));
}

}  // namespace bench
