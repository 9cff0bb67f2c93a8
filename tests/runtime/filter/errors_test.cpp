/*
 * Checks that Filter::Compile rejects malformed texts with a 1-based character position and a
 * fixed reason, and that such a filter evaluates to Failed. Further tests show that the byte
 * length limit is inclusive, and that each name reaches the resolver upper-cased, once, in the
 * order it appears.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/filter/filter.h"
#include "tests/runtime/filter/test_variables.h"

namespace rt::test {
namespace {

// One malformed text, the character position counted from 1, and the reason its compile must
// report.
struct BadCase {
  std::string filter;
  std::size_t position;
  std::string reason;
};

// Builds count copies of part, for the long and deeply nested texts of the limit cases.
std::string Repeat(std::string_view part, std::size_t count) {
  std::string text;
  text.reserve(part.size() * count);
  for (std::size_t i = 0; i < count; ++i)
    text += part;
  return text;
}

const std::string kTooLong = "filter longer than 65536 bytes";
const std::string kTooDeep = "nesting deeper than 256 levels";

// Positions count characters, not bytes: in "NAME = 'ééé' ;" the ';' is character 14 though byte
// 17. So 40000 two-byte 'é' pass the 65536-byte limit after 8 + 32764 characters, reported at
// 32773. Depth errors point at the opener that would make level 257: the 257th UPPER starts at 6 *
// 256 + 1, and the second '(' of the 256th "((X = 1) AND " sits at 2 + 13 * 255.
std::vector<BadCase> BadCases() {
  return {
      {"", 1, "empty filter"},
      {"  \t ", 1, "empty filter"},
      {"NOPE = 1", 1, "unknown name NOPE"},
      {"X = 1 AND cla:Nope = 1", 11, "unknown name cla:Nope"},
      {"NAME = 'abc", 8, "unterminated text"},
      {"NAME = 'it''s", 8, "unterminated text"},
      {"(X = 1", 7, "unbalanced parentheses: missing ')'"},
      {"((X = 1) AND (X = 2)", 21, "unbalanced parentheses: missing ')'"},
      {"UPPER(NAME = 'a'", 12, "unbalanced parentheses: missing ')'"},
      {"X = 1)", 6, "unbalanced parentheses: ')' without '('"},
      {"(X = 1))", 8, "unbalanced parentheses: ')' without '('"},
      {"X =", 4, "missing operand"},
      {"X = 1 AND", 10, "missing operand"},
      {"X = 1 OR OR X = 2", 10, "missing operand"},
      {"= 1", 1, "missing operand"},
      {"()", 2, "missing operand"},
      {"NOT", 4, "missing operand"},
      {"X = 1 Y = 2", 7, "unexpected 'Y' after a complete condition"},
      {"X = 1 2", 7, "unexpected '2' after a complete condition"},
      {"X = 1 = 2", 7, "unexpected '=' after a complete condition"},
      {"X # 1", 3, "unexpected character '#'"},
      {"NAME = 'ééé' ;", 14, "unexpected character ';'"},
      {"NAME = é", 8, "unexpected character 'é'"},
      {"X == 1", 4, "missing operand"},
      {"UPPER NAME", 7, "'(' expected after UPPER"},
      {"UPPER", 6, "'(' expected after UPPER"},
      {"X NOT NAME", 7, "relational operator expected after NOT"},
      {"X = -", 5, "digits expected after '-'"},
      {"X = -.5", 5, "digits expected after '-'"},
      {"X = 1.", 6, "unexpected character '.'"},
      // Limits: text first, then nesting, wherever the depth comes from.
      {Repeat("(", 100000) + "X" + Repeat(")", 100000), 65537, kTooLong},
      {Repeat("X = 1 AND ", 100000) + "X = 1", 65537, kTooLong},
      {"NAME = '" + std::string(1 << 20, 'a') + "'", 65537, kTooLong},
      {"NAME = '" + Repeat("é", 40000) + "'", 32773, kTooLong},
      {Repeat("(", 30000) + "X" + Repeat(")", 30000), 257, kTooDeep},
      {Repeat("UPPER(", 5000) + "X" + Repeat(")", 5000), 6 * 256 + 1, kTooDeep},
      {Repeat("((X = 1) AND ", 300) + "X" + Repeat(")", 300), 2 + 13 * 255, kTooDeep},
  };
}

TEST(FilterErrors, BadTextsGiveTheirPositionAndReason) {
  TestVariables variables;
  variables.Set("X", N(1));
  variables.Set("NAME", T("a"));
  for (const BadCase& c : BadCases()) {
    // Failure messages show at most the first 60 bytes, keeping the 100000-character limit texts
    // readable.
    const std::string shown = c.filter.substr(0, 60);
    const Filter filter = Filter::Compile(c.filter, variables.Resolver());
    ASSERT_FALSE(filter.IsValid()) << shown;
    EXPECT_EQ(filter.Error().position, c.position) << shown;
    EXPECT_EQ(filter.Error().reason, c.reason) << shown;
    // An invalid filter can still be evaluated, and gives Failed rather than Accepted or Rejected.
    EXPECT_EQ(filter.Evaluate(), FilterResult::Failed) << shown;
  }
}

TEST(FilterErrors, FilterAtTheLengthLimitIsAccepted) {
  TestVariables variables;
  variables.Set("NAME", T("a"));
  const std::string prefix = "NAME <> '";
  // 9 prefix bytes, kMaxFilterBytes - 10 'b's and the closing quote make exactly the limit; NAME
  // is 'a', so <> accepts.
  const std::string exact = prefix + std::string(kMaxFilterBytes - prefix.size() - 1, 'b') + "'";
  ASSERT_EQ(exact.size(), kMaxFilterBytes);
  EXPECT_EQ(Filter::Compile(exact, variables.Resolver()).Evaluate(), FilterResult::Accepted);
  // A single trailing blank, harmless in meaning, already takes the text one byte past the limit.
  EXPECT_FALSE(Filter::Compile(exact + " ", variables.Resolver()).IsValid());
}

TEST(FilterErrors, NamesReachTheResolverInUpperCaseOnce) {
  std::vector<std::string> asked;
  const auto x = std::make_shared<TestVariable>(N(1));
  // Records every name asked and answers each with the same numeric variable, so only the asked
  // names are checked.
  const FilterResolver resolve = [&](std::string_view name) {
    asked.emplace_back(name);
    return x;
  };
  EXPECT_TRUE(Filter::Compile("Cla:Teacher_No1 = 1 OR x = 2", resolve).IsValid());
  EXPECT_EQ(asked, (std::vector<std::string>{"CLA:TEACHER_NO1", "X"}));
}

}  // namespace
}  // namespace rt::test
