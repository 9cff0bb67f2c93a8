/*
 * Checks PushdownTerms, which takes from a valid filter the top-level AND terms that compare a
 * bound name with a literal. Each term is printed as a driver might read it, and the list must
 * match in order. Other tests check that a term points at the bound variable and that an invalid
 * filter yields none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/filter/pushdown.h"
#include "tests/runtime/filter/test_variables.h"

namespace rt::test {
namespace {

// Turns an operator back into its filter spelling for the printed terms.
const char* RelopText(FilterRelop relop) {
  switch (relop) {
    case FilterRelop::Equal:
      return "=";
    case FilterRelop::NotEqual:
      return "<>";
    case FilterRelop::Less:
      return "<";
    case FilterRelop::LessEqual:
      return "<=";
    case FilterRelop::Greater:
      return ">";
    case FilterRelop::GreaterEqual:
      return ">=";
  }
  // Reached only for a value outside the six listed operators.
  return "?";
}

// "NAME >= 'CAN&T' nocase", "CREDITS <= 120": what a driver would turn into SQL.
std::string Describe(const PushdownTerm& term) {
  std::string text = term.name + " " + RelopText(term.relop) + " ";
  // Numeric terms print the exact number with no quotes; text terms are quoted, and NoCase ones
  // are marked.
  if (term.compare == CompareKind::Numeric) return text + term.number.Exact().Text();
  text += "'" + term.text + "'";
  return term.compare == CompareKind::NoCase ? text + " nocase" : text;
}

struct PushdownCase {
  const char* filter;
  std::vector<std::string> expected;
};

// Each term puts the name, upper-cased, on the left: "120 >= CREDITS" becomes CREDITS <= 120, and
// NOT flips the operator, so NOT > turns into <=. CREDITS is numeric, so '12.5 points' pushes as
// the number 12.5, while CODE holds text and compares numerically with 120, which gives no term.
const std::vector<PushdownCase> kCases = {
    {"CLA:TeacherNumber <> 0", {"CLA:TEACHERNUMBER <> 0"}},
    {"(CLA:ClassNumber <> 0)", {"CLA:CLASSNUMBER <> 0"}},
    {"NAME >= 'CAN&T'", {"NAME >= 'CAN&T'"}},
    {"NAME NOT > 'CAN(T'", {"NAME <= 'CAN(T'"}},
    {"NAME NOT < 'M'", {"NAME >= 'M'"}},
    {"UPPER(NAME) >= UPPER('CAN&T')", {"NAME >= 'CAN&T' nocase"}},
    {"UPPER(NAME) = UPPER('v')", {"NAME = 'v' nocase"}},
    {"UPPER(NAME) < 'b'", {"NAME < 'b' nocase"}},
    {"CREDITS <= 120", {"CREDITS <= 120"}},
    {"120 >= CREDITS", {"CREDITS <= 120"}},
    {"'M' NOT < NAME", {"NAME <= 'M'"}},
    {"CREDITS = '12.5 points'", {"CREDITS = 12.5"}},
    {"UPPER(CREDITS) >= UPPER('9')", {"CREDITS >= 9"}},
    {"X = 1 AND NAME >= 'CAN&T'", {"X = 1", "NAME >= 'CAN&T'"}},
    {"NAME >= 'CAN&T' AND X = 1", {"NAME >= 'CAN&T'", "X = 1"}},
    {"(CLA:TeacherNumber <> 0) AND CLA:ClassNumber >= 5 AND CLA:ClassNumber <= 9",
     {"CLA:TEACHERNUMBER <> 0", "CLA:CLASSNUMBER >= 5", "CLA:CLASSNUMBER <= 9"}},
    {"(X = 1 AND (UPPER(NAME) >= UPPER('a') AND UPPER(NAME) <= UPPER('c'))) AND CREDITS = 3",
     {"X = 1", "NAME >= 'a' nocase", "NAME <= 'c' nocase", "CREDITS = 3"}},
    {"((X = 1)) AND (((CREDITS > 2)))", {"X = 1", "CREDITS > 2"}},
    // NOT folds into the operator, also through De Morgan over OR; never over AND.
    {"NOT X = 1", {"X <> 1"}},
    {"NOT NOT X < 1", {"X < 1"}},
    {"NOT (X < 1 OR CREDITS > 2)", {"X >= 1", "CREDITS <= 2"}},
    {"NOT (X = 1 AND CREDITS = 2)", {}},
    // Nothing an index could answer.
    {"X = 1 OR CREDITS = 2", {}},
    {"(X = 1 OR CREDITS = 2) AND NAME = 'a'", {"NAME = 'a'"}},
    {"X = CREDITS", {}},
    {"CODE = 120", {}},
    {"X", {}},
    {"1 = 1", {}},
    {"(X = 1) = 1", {}},
    {"X = 1 AND NAME AND CREDITS = (X = 1)", {"X = 1"}},
};

TEST(FilterPushdown, TopLevelAndTermsComparingANameWithALiteral) {
  TestVariables variables;
  // These names are numeric while NAME and CODE hold text, which decides each term's comparison
  // kind.
  for (const char* name : {"CLA:TeacherNumber", "CLA:ClassNumber", "CREDITS", "X"}) {
    variables.Set(name, N(1));
  }
  variables.Set("NAME", T("a"));
  variables.Set("CODE", T("120"));
  for (const PushdownCase& c : kCases) {
    const Filter filter = Filter::Compile(c.filter, variables.Resolver());
    ASSERT_TRUE(filter.IsValid()) << c.filter << ": " << filter.Error().reason;
    std::vector<std::string> described;
    for (const PushdownTerm& term : PushdownTerms(filter))
      described.push_back(Describe(term));
    EXPECT_EQ(described, c.expected) << c.filter;
  }
}

TEST(FilterPushdown, TermsNameTheBoundOperand) {
  TestVariables variables;
  const auto credits = variables.Set("CREDITS", N(1));
  const Filter filter = Filter::Compile("credits >= 3", variables.Resolver());
  const std::vector<PushdownTerm> terms = PushdownTerms(filter);
  ASSERT_EQ(terms.size(), 1u);
  // The term carries the very variable object the resolver returned, not a copy of its value.
  EXPECT_EQ(terms[0].operand, credits.get());
}

TEST(FilterPushdown, AnInvalidFilterHasNoTerms) {
  TestVariables variables;
  // No names are bound, so X does not resolve, the compile fails and the term list is empty.
  EXPECT_TRUE(PushdownTerms(Filter::Compile("X = 1", variables.Resolver())).empty());
}

}  // namespace
}  // namespace rt::test
