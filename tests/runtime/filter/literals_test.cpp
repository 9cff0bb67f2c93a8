// A compiled filter taking the literals of a text that differs from its own only in them
// is the filter that text compiles to; any other change leaves it as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/filter/pushdown.h"
#include "tests/runtime/filter/test_variables.h"

namespace rt::test {
namespace {

struct LiteralsCase {
  const char* compiled;
  const char* next;
  bool takes;
};

const std::vector<LiteralsCase> kCases = {
    {"X = 1", "X = 25", true},
    {"X = 1", "X = -2.5", true},
    {"NAME >= 'CAN&T'", "NAME >= 'B'", true},
    {"NAME = 'a'", "NAME = 'it''s'", true},
    {"UPPER(NAME) = UPPER('a')", "UPPER(NAME) = UPPER('ärger  ')", true},
    {"X = 1 AND NAME = 'q'", "x = 7 and name = ''", true},
    {"(X = 1) AND (NAME = 'ab')", "(X = 12345) AND (NAME = 'ää')", true},
    {"NAME = 'a' AND X = 1 OR NOT X < 3", "NAME = 'ääääää' AND X = 2 OR NOT X < 300", true},
    {"NAME = '9'", "NAME = '10 or so'", true},
    {"X = 1 AND Y = 2", "X = 1 AND Y = 2", true},
    {"X = 12 AND Y = 2", "X = 123 AND Y = 2", true},
    {"X = 1", "X = 1.5", true},
    {"NAME = 'a' AND X = 1", "NAME = 'a''b' AND X = 1", true},
    {"X < 1", "X <= 1", false},
    {"X <1", "X <=1", false},
    {"X = -5 AND Y = 2", "X = 55 AND Y = 2", true},
    {"NAME = 'ab' AND X = 1", "NAME = 'ä' AND X = 1", true},
    {"NAME = 'ä' AND X = 1", "NAME = 'ab' AND X = 1", true},
    {"NAME = 'a' AND X = 1", "NAME = 'ä' AND X = 1", true},
    {"X = 1 AND Y = 2", "X = 1 AND Y = 2 OR", false},
    {"X = 1 AND Y = 2", "X = 1 AND YY = 2", false},
    {"X = 1", "X = '1'", false},
    {"X = 1", "X <> 1", false},
    {"X = 1", "Y = 1", false},
    {"X = 1", "X = 1 AND Y = 2", false},
    {"X = 1", "(X = 1)", false},
    {"X = 1 AND Y = 2", "X = 1 OR Y = 2", false},
    {"X = 1", "X = 'open", false},
    {"X = 1", "", false},
    {"UPPER(NAME) = 'a'", "NAME = 'a'", false},
};

TestVariables Variables() {
  TestVariables variables;
  variables.Set("X", N(7));
  variables.Set("Y", N(2));
  variables.Set("NAME", T("ää"));
  return variables;
}

std::string Terms(const std::vector<PushdownTerm>& terms) {
  std::string text;
  for (const PushdownTerm& term : terms) {
    text += term.name + " " + std::to_string(static_cast<int>(term.relop)) + " " +
            std::to_string(static_cast<int>(term.compare)) + " " + term.number.Exact().Text() +
            " '" + term.text + "'; ";
  }
  return text;
}

// Results over several values, the terms, and where each name stands (its gone binding's
// error position).
std::vector<std::string> Behaviour(const Filter& filter, TestVariables& variables) {
  std::vector<std::string> seen{Terms(PushdownTerms(filter))};
  for (const int64_t x : {1, 7, 25, 300}) {
    for (const char* name : {"", "a", "ää", "it's", "B", "10"}) {
      variables.Set("X", N(x));
      variables.Set("Y", N(x == 1 ? 2 : 0));
      variables.Set("NAME", T(name));
      seen.push_back(std::to_string(static_cast<int>(filter.Evaluate())));
    }
  }
  for (const auto& gone :
       {variables.Set("X", N(1)), variables.Set("Y", N(2)), variables.Set("NAME", T("a"))}) {
    gone->live = false;
    seen.push_back(std::to_string(filter.Error().position) + " " + filter.Error().reason);
    gone->live = true;
  }
  return seen;
}

TEST(FilterLiterals, ATextDifferingInItsLiteralsOnlyGivesTheFilterItCompilesTo) {
  for (const LiteralsCase& c : kCases) {
    SCOPED_TRACE(std::string(c.compiled) + " -> " + c.next);
    TestVariables variables = Variables();
    Filter filter = Filter::Compile(c.compiled, variables.Resolver());
    ASSERT_TRUE(filter.IsValid());
    EXPECT_EQ(filter.TakeLiterals(c.next), c.takes);
    const Filter expected = Filter::Compile(c.takes ? c.next : c.compiled, variables.Resolver());
    const std::vector<std::string> taken = Behaviour(filter, variables);
    EXPECT_EQ(taken, Behaviour(expected, variables));
  }
}

// One filter taking text after text, as a view set again for each parent of a tree level:
// each is the filter its text compiles to, also where only the end of a text was read again
// (the tokens after the change moved by its difference in length, names among them too),
// and its pushdown terms read once take each text's values.
TEST(FilterLiterals, TextAfterTextGivesTheFilterEachCompilesTo) {
  const std::vector<std::vector<const char*>> chains = {
      {"(X = 17)", "(X = 18)", "(X = 27)", "(X = 1234)", "(X = 5)", "(X = -5)", "(X = 55)"},
      {"X=1", "X=12", "X=-3", "X=1.5", "X=2"},
      {"(X = 123) AND (2 < 3)", "(X = 1) AND (2 < 3)", "(X = 1) AND (2 < 4)",
       "(X = 10) AND (2 < 4)", "(X = 10) AND (20 < 4)"},
      {"X = 1 AND NAME = 'a'", "X = 12 AND NAME = 'a'", "X = 3 AND NAME = 'ab'",
       "X = 3 AND NAME = 'a''b'", "X = 300 AND NAME = ''"},
      {"(UPPER(NAME) = UPPER('ab')) AND (X = 1)", "(UPPER(NAME) = UPPER('it''s  ')) AND (X = 1)",
       "(UPPER(NAME) = UPPER('')) AND (X = 10)", "(UPPER(NAME) = UPPER('ä')) AND (X = 10)"},
      {"NAME = 'a' AND X = 1 OR NOT X < 3", "NAME = 'b' AND X = 1 OR NOT X < 3",
       "NAME = 'b' AND X = 100 OR NOT X < 3", "NAME = 'b' AND X = 1 OR NOT X < 300"},
  };
  for (const auto& chain : chains) {
    TestVariables variables = Variables();
    Filter filter = Filter::Compile(chain.front(), variables.Resolver());
    ASSERT_TRUE(filter.IsValid());
    // The terms read once, each taking its literal's value again after every text.
    std::vector<PushdownTerm> terms = PushdownTerms(filter);
    for (const char* next : chain) {
      SCOPED_TRACE(std::string(chain.front()) + " ... -> " + next);
      EXPECT_TRUE(filter.TakeLiterals(next));
      TakeLiteralValues(terms);
      EXPECT_EQ(Terms(terms), Terms(PushdownTerms(filter)));
      const Filter expected = Filter::Compile(next, variables.Resolver());
      const std::vector<std::string> taken = Behaviour(filter, variables);
      EXPECT_EQ(taken, Behaviour(expected, variables));
    }
    // A text of another shape after them all still takes nothing.
    EXPECT_FALSE(filter.TakeLiterals(std::string(chain.back()) + " AND X = 1"));
  }
}

TEST(FilterLiterals, AGoneBindingOrABadFilterTakesNothing) {
  TestVariables variables = Variables();
  Filter filter = Filter::Compile("X = 1", variables.Resolver());
  const auto x = variables.Set("X", N(1));
  x->live = false;
  EXPECT_FALSE(filter.TakeLiterals("X = 2"));
  x->live = true;
  EXPECT_TRUE(filter.TakeLiterals("X = 2"));
  EXPECT_EQ(filter.Evaluate(), FilterResult::Rejected);

  Filter bad = Filter::Compile("X = ", variables.Resolver());
  ASSERT_FALSE(bad.IsValid());
  EXPECT_FALSE(bad.TakeLiterals("X = "));
  EXPECT_FALSE(bad.IsValid());
}

}  // namespace
}  // namespace rt::test
