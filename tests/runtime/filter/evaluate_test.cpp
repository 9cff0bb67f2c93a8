/*
 * Runs compiled filters against test variables and checks for Accepted, Rejected or Failed. A
 * table covers precedence, case-insensitive keywords and names, mixed numeric and text comparison,
 * exact decimals, blank-padded text and UPPER. The other tests show that values are read at each
 * Evaluate and that AND and OR stop reading once decided. They also show that long NOT runs, AND
 * chains and nesting at the limit evaluate, and that a binding gone after compile makes Evaluate
 * fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/filter/filter.h"
#include "tests/runtime/filter/test_variables.h"

namespace rt::test {
namespace {

// One table row: the filter, the values bound to its names before compiling, and whether it must
// be accepted.
struct EvaluateCase {
  const char* filter;
  std::vector<std::pair<std::string, TestValue>> values;
  bool expected;
};

std::string Describe(const EvaluateCase& c) {
  std::string text = c.filter;
  for (const auto& [name, value] : c.values) {
    text += " | " + name + "=";
    if (const auto* number = std::get_if<FilterNumber>(&value)) {
      text += std::to_string(number->ToDouble());
    } else {
      text += "'" + std::get<std::string>(value) + "'";
    }
  }
  return text;
}

// Texts compare byte by byte in ASCII order, which puts '&' below the quote and '(' above it:
// CAN'T >= CAN&T holds, and CAN%T does not, since '%' is below '&'. When one side is numeric, a
// text side reads as its leading number or 0, so abc = 0 and 120abc = 120, while '10' < '9' holds
// as two texts. Bare operands are true when non-zero or non-blank.
const std::vector<EvaluateCase> kCases = {
    // The texts the reports, browses and the page loader build.
    {"CLA:TeacherNumber <> 0", {{"CLA:TeacherNumber", N(5)}}, true},
    {"CLA:TeacherNumber <> 0", {{"CLA:TeacherNumber", N(0)}}, false},
    {"ENR:StudentNumber <> 0", {{"ENR:StudentNumber", N(0)}}, false},
    {"ENR:StudentNumber <> 0", {{"ENR:StudentNumber", N(7)}}, true},
    {"(CLA:ClassNumber <> 0)", {{"CLA:ClassNumber", N(3)}}, true},
    {"(CLA:ClassNumber <> 0)", {{"CLA:ClassNumber", N(0)}}, false},
    {"NAME >= 'CAN&T'", {{"NAME", T("CAN'T")}}, true},
    {"NAME >= 'CAN&T'", {{"NAME", T("CAN&T   ")}}, true},
    {"NAME >= 'CAN&T'", {{"NAME", T("CAN%T")}}, false},
    {"NAME NOT > 'CAN(T'", {{"NAME", T("CAN'T")}}, true},
    {"NAME NOT > 'CAN(T'", {{"NAME", T("CAN(T")}}, true},
    {"NAME NOT > 'CAN(T'", {{"NAME", T("CAN)T")}}, false},
    {"UPPER(NAME) >= UPPER('CAN&T')", {{"NAME", T("can't")}}, true},
    {"UPPER(NAME) >= UPPER('CAN&T')", {{"NAME", T("can&t")}}, true},
    {"UPPER(NAME) >= UPPER('CAN&T')", {{"NAME", T("can%t")}}, false},
    {"CREDITS <= 120", {{"CREDITS", N(120)}}, true},
    {"CREDITS <= 120", {{"CREDITS", N(121)}}, false},
    {"CREDITS <= 120", {{"CREDITS", D(12001, 2)}}, false},
    {"NAME NOT < 'M'", {{"NAME", T("Z")}}, true},
    {"NAME NOT < 'M'", {{"NAME", T("M")}}, true},
    {"NAME NOT < 'M'", {{"NAME", T("A")}}, false},
    {"CREDITS NOT < 120", {{"CREDITS", N(119)}}, false},
    {"X = 1 AND NAME >= 'CAN&T'", {{"X", N(1)}, {"NAME", T("D")}}, true},
    {"X = 1 AND NAME >= 'CAN&T'", {{"X", N(2)}, {"NAME", T("D")}}, false},
    {"NAME >= 'CAN&T' AND X = 1", {{"X", N(1)}, {"NAME", T("CAN%T")}}, false},
    {"NAME >= 'CAN&T' AND X = 1", {{"X", N(1)}, {"NAME", T("CAN'T")}}, true},
    {"(CLA:TeacherNumber <> 0) AND CLA:ClassNumber >= 5 AND CLA:ClassNumber <= 9",
     {{"CLA:TeacherNumber", N(4)}, {"CLA:ClassNumber", N(9)}},
     true},
    {"(CLA:TeacherNumber <> 0) AND CLA:ClassNumber >= 5 AND CLA:ClassNumber <= 9",
     {{"CLA:TeacherNumber", N(0)}, {"CLA:ClassNumber", N(7)}},
     false},
    {"(NAME >= 'M' OR X = 2) AND UPPER(NAME) <= UPPER('P')", {{"NAME", T("n")}, {"X", N(0)}}, true},
    {"(NAME >= 'M' OR X = 2) AND UPPER(NAME) <= UPPER('P')",
     {{"NAME", T("q")}, {"X", N(2)}},
     false},

    // AND binds tighter than OR; NOT tighter than AND.
    {"X = 1 OR X = 2 AND Y = 3", {{"X", N(1)}, {"Y", N(0)}}, true},
    {"(X = 1 OR X = 2) AND Y = 3", {{"X", N(1)}, {"Y", N(0)}}, false},
    {"X = 2 AND Y = 3 OR X = 1", {{"X", N(1)}, {"Y", N(0)}}, true},
    {"NOT X = 1 AND Y = 1", {{"X", N(2)}, {"Y", N(1)}}, true},
    {"NOT X = 1 AND Y = 1", {{"X", N(1)}, {"Y", N(0)}}, false},
    {"NOT (X = 1 AND Y = 1)", {{"X", N(1)}, {"Y", N(0)}}, true},
    {"NOT NOT X = 1", {{"X", N(1)}}, true},
    {"NOT NOT NOT X = 1", {{"X", N(1)}}, false},
    {"X NOT = 1", {{"X", N(1)}}, false},
    {"X NOT <> 1", {{"X", N(1)}}, true},
    {"X NOT >= 2", {{"X", N(1)}}, true},
    {"X NOT <= 1", {{"X", N(2)}}, true},
    {"NOT X NOT = 1", {{"X", N(1)}}, true},

    // Keywords and names ignore case; names hold digits, '_' and ':'.
    {"cla:teachernumber <> 0 and not x = 1 Or Upper(name) = 'A'",
     {{"CLA:TeacherNumber", N(0)}, {"X", N(0)}, {"NAME", T("a")}},
     true},
    {"DDOF4:1 = 3 AND loc:_tmp = 'x'", {{"DDOF4:1", N(3)}, {"LOC:_TMP", T("x")}}, true},

    // Numeric when either side is numeric; the other side's leading number, or 0.
    {"CREDITS = '120'", {{"CREDITS", N(120)}}, true},
    {"CREDITS < '9'", {{"CREDITS", N(120)}}, false},
    {"CODE = 120", {{"CODE", T("120abc")}}, true},
    {"CODE = 0", {{"CODE", T("abc")}}, true},
    {"CODE > 9", {{"CODE", T("120")}}, true},
    {"CODE > '9'", {{"CODE", T("120")}}, false},
    {"CODE = CREDITS", {{"CODE", T(" 12.50 ")}, {"CREDITS", D(125, 1)}}, true},
    {"120 >= CREDITS", {{"CREDITS", N(100)}}, true},
    {"1 = 1", {}, true},
    {"'10' < '9'", {}, true},

    // Exact numbers: DECIMAL and LONG values beyond a double's 53 bits.
    {"PRICE = 12.5", {{"PRICE", D(1250, 2)}}, true},
    {"PRICE > 12.49", {{"PRICE", D(1250, 2)}}, true},
    {"PRICE < 12.51", {{"PRICE", D(1250, 2)}}, true},
    {"BIG = 9007199254740993", {{"BIG", N(9007199254740993)}}, true},
    {"BIG > 9007199254740992", {{"BIG", N(9007199254740993)}}, true},
    {"X > -1", {{"X", N(0)}}, true},
    {"X = -2.5", {{"X", D(-25, 1)}}, true},
    {"RATE = 0.1", {{"RATE", R(0.1)}}, true},
    {"RATE > 0.1", {{"RATE", R(0.1)}}, false},
    {"RATE < PRICE", {{"RATE", R(12.49)}, {"PRICE", D(1250, 2)}}, true},

    // Texts: byte-wise, trailing blanks ignored, leading ones not.
    {"NAME = 'Smith'", {{"NAME", T("Smith     ")}}, true},
    {"NAME = 'Smith  '", {{"NAME", T("Smith")}}, true},
    {"NAME = ' Smith'", {{"NAME", T("Smith")}}, false},
    {"NAME = 'smith'", {{"NAME", T("Smith")}}, false},
    {"NAME = ''", {{"NAME", T("   ")}}, true},
    {"'&' < '''' AND '''' < '('", {}, true},
    {"NAME > 'CAN&T' AND NAME < 'CAN(T'", {{"NAME", T("CAN'T")}}, true},
    {"NAME = 'A (B) & C'", {{"NAME", T("A (B) & C")}}, true},
    {"NAME = 'O''Brien'", {{"NAME", T("O'Brien")}}, true},
    {"NAME = ''''", {{"NAME", T("'")}}, true},
    {"NAME = ''''''", {{"NAME", T("''")}}, true},

    // UPPER compares through case folding on either side; of a number, it is the number.
    {"UPPER(NAME) = 'ärger'", {{"NAME", T("ÄRGER")}}, true},
    {"NAME = 'ärger'", {{"NAME", T("ÄRGER")}}, false},
    {"NAME = UPPER('mc donald')", {{"NAME", T("MC DONALD  ")}}, true},
    {"UPPER(NAME) = UPPER('straße')", {{"NAME", T("STRAßE")}}, true},
    {"UPPER(NAME) = UPPER('straße')", {{"NAME", T("STRASSE")}}, false},
    {"UPPER(NAME) < UPPER('b')", {{"NAME", T("A")}}, true},
    {"NAME < 'b'", {{"NAME", T("c")}}, false},
    {"UPPER(CREDITS) >= UPPER('9')", {{"CREDITS", N(120)}}, true},
    {"UPPER(CREDITS) = 120", {{"CREDITS", N(120)}}, true},
    {"UPPER(UPPER(NAME)) = 'x'", {{"NAME", T("X")}}, true},
    {"(UPPER(NAME)) = 'x'", {{"NAME", T("X")}}, true},

    // An operand alone: a non-zero number, a non-blank text.
    {"X", {{"X", N(0)}}, false},
    {"X", {{"X", N(3)}}, true},
    {"PRICE", {{"PRICE", D(1, 2)}}, true},
    {"RATE", {{"RATE", R(0.0)}}, false},
    {"NAME", {{"NAME", T("   ")}}, false},
    {"NAME", {{"NAME", T(" a")}}, true},
    {"NOT NAME", {{"NAME", T("")}}, true},
    {"'  '", {}, false},
    {"0", {}, false},
    {"-0.0", {}, false},
    {"UPPER('a')", {}, true},
    {"X AND NAME", {{"X", N(1)}, {"NAME", T("b")}}, true},

    // A parenthesised condition as an operand is worth 1 or 0.
    {"(X = 1) = (Y = 1)", {{"X", N(1)}, {"Y", N(1)}}, true},
    {"(X = 1) = (Y = 1)", {{"X", N(1)}, {"Y", N(2)}}, false},
    {"(X = 1 OR Y = 1) = 1", {{"X", N(0)}, {"Y", N(1)}}, true},
};

TEST(FilterEvaluate, TableOfFiltersValuesAndResults) {
  for (const EvaluateCase& c : kCases) {
    // Fresh variables per row, so a name left from an earlier row cannot resolve in a later one.
    TestVariables variables;
    for (const auto& [name, value] : c.values)
      variables.Set(name, value);
    const Filter filter = Filter::Compile(c.filter, variables.Resolver());
    // Stops at the first row that fails to compile, showing the compiler's reason.
    ASSERT_TRUE(filter.IsValid()) << Describe(c) << ": " << filter.Error().reason;
    const auto expected = c.expected ? FilterResult::Accepted : FilterResult::Rejected;
    EXPECT_EQ(filter.Evaluate(), expected) << Describe(c);
  }
}

// The variable is read when Evaluate runs, not when Compile runs: changing it through the handle
// returned by Set flips the result without compiling again. The filter spells the name in mixed
// case and still binds to STU:NUMBER.
TEST(FilterEvaluate, ReadsCurrentValuesOnEveryRow) {
  TestVariables variables;
  const auto number = variables.Set("STU:NUMBER", N(1));
  const Filter filter = Filter::Compile("STU:Number >= 5", variables.Resolver());
  EXPECT_EQ(filter.Evaluate(), FilterResult::Rejected);
  number->Assign(N(5));
  EXPECT_EQ(filter.Evaluate(), FilterResult::Accepted);
}

// Counts how often Y is read. In the last case, X = 3 makes the first parenthesised OR false, so
// AND skips the whole second group and Y is never read.
TEST(FilterEvaluate, AndAndOrStopAtTheFirstDecidingTerm) {
  struct Case {
    const char* filter;
    int64_t x;
    int yReads;
  };
  const Case cases[] = {
      {"X = 1 AND Y = 1", 0, 0},
      {"X = 1 AND Y = 1", 1, 1},
      {"X = 1 OR Y = 1", 1, 0},
      {"X = 1 OR Y = 1", 0, 1},
      {"(X = 1 OR X = 2) AND (Y = 1 OR Y = 2)", 3, 0},
  };
  for (const Case& c : cases) {
    TestVariables variables;
    variables.Set("X", N(c.x));
    const auto y = variables.Set("Y", N(1));
    const Filter filter = Filter::Compile(c.filter, variables.Resolver());
    // Only the read count matters here; the result is not checked.
    filter.Evaluate();
    EXPECT_EQ(y->reads, c.yReads) << c.filter << " with X=" << c.x;
  }
}

// 10000 NOTs cancel in pairs, so X = 1 is accepted, and one more NOT rejects it. The NOT run is
// about 40000 bytes, under kMaxFilterBytes.
TEST(FilterEvaluate, RunsOfNotAndLongAndChainsNeedNoDeepRecursion) {
  TestVariables variables;
  variables.Set("X", N(1));
  std::string nots;
  for (int i = 0; i < 10000; ++i)
    nots += "NOT ";
  EXPECT_EQ(Filter::Compile(nots + "X = 1", variables.Resolver()).Evaluate(),
            FilterResult::Accepted);
  EXPECT_EQ(Filter::Compile("NOT " + nots + "X = 1", variables.Resolver()).Evaluate(),
            FilterResult::Rejected);

  std::string chain = "X = 1";
  // Each step adds 10 bytes, so the loop ends with the chain below kMaxFilterBytes - 10, still
  // within the limit.
  while (chain.size() < kMaxFilterBytes - 20)
    chain += " AND X = 1";
  EXPECT_EQ(Filter::Compile(chain, variables.Resolver()).Evaluate(), FilterResult::Accepted);
}

TEST(FilterEvaluate, NestingUpToTheLimitEvaluates) {
  TestVariables variables;
  variables.Set("X", N(1));
  // Exactly kMaxFilterNesting levels are accepted, so the limit counts the deepest allowed level
  // itself.
  const std::string open(kMaxFilterNesting, '(');
  const std::string close(kMaxFilterNesting, ')');
  EXPECT_EQ(Filter::Compile(open + "X = 1" + close, variables.Resolver()).Evaluate(),
            FilterResult::Accepted);
  // Here both halves sit at the full depth, joined by AND inside the innermost pair; X = 2 is
  // false, so the whole filter is rejected.
  EXPECT_EQ(Filter::Compile(open + "X = 1) AND (X = 2" + close, variables.Resolver()).Evaluate(),
            FilterResult::Rejected);
}

TEST(FilterEvaluate, AGoneBindingFailsInsteadOfBeingRead) {
  TestVariables variables;
  variables.Set("X", N(1));
  const auto gone = variables.Set("LOC:Gone", N(1));
  const Filter filter = Filter::Compile("X = 1 OR LOC:Gone = 1", variables.Resolver());
  // With X = 1 the OR is decided first, and position 0 means no error has been recorded.
  ASSERT_EQ(filter.Evaluate(), FilterResult::Accepted);
  EXPECT_EQ(filter.Error().position, 0u);

  // Once LOC:Gone is marked not live, Evaluate fails without reading it, even though X = 1 alone
  // would decide the OR. Position 10 is where the name starts, after "X = 1 OR ".
  gone->live = false;
  // Reset so the check below counts only reads made by the next Evaluate.
  gone->reads = 0;
  EXPECT_EQ(filter.Evaluate(), FilterResult::Failed);
  EXPECT_EQ(gone->reads, 0);
  EXPECT_EQ(filter.Error().position, 10u);
  EXPECT_EQ(filter.Error().reason, "name LOC:GONE is no longer bound");

  // Compiling again against the same resolver fails at the same place with the same reason, with
  // the name given upper-cased.
  const Filter later = Filter::Compile("X = 1 OR loc:gone = 1", variables.Resolver());
  EXPECT_FALSE(later.IsValid());
  EXPECT_EQ(later.Error().position, 10u);
  EXPECT_EQ(later.Error().reason, "name LOC:GONE is no longer bound");
}

// The filter is compiled, replaced by assignment, then moved into another object, which must still
// evaluate its second text.
TEST(FilterEvaluate, AMovedFilterKeepsWorking) {
  TestVariables variables;
  variables.Set("X", N(1));
  Filter filter = Filter::Compile("X = 2", variables.Resolver());
  filter = Filter::Compile("X = 1 AND (X = 1)", variables.Resolver());
  const Filter moved = std::move(filter);
  EXPECT_EQ(moved.Evaluate(), FilterResult::Accepted);
}

}  // namespace
}  // namespace rt::test
