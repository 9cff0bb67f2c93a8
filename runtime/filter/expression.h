// The compiled form of a filter: a tree of conditions over operands, built by the
// parser and read by the evaluator and the pushdown analysis.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "runtime/filter/number.h"
#include "runtime/filter/operand.h"

namespace rt {

enum class FilterRelop { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// The operator that holds exactly when relop does not (both orders are total).
FilterRelop Negated(FilterRelop relop);
// The operator that keeps the comparison true with its sides swapped.
FilterRelop Swapped(FilterRelop relop);

// How a comparison orders its operands, fixed at compile time.
enum class CompareKind {
  Numeric,  // either side numeric: the other read as a number
  Text,     // byte-wise, trailing blanks ignored
  NoCase,   // either side an UPPER call: case folded, trailing blanks ignored
};

struct ConditionNode;

struct OperandNode {
  enum class Kind { Name, Text, Number, Condition };
  Kind kind = Kind::Number;
  bool upper = false;                            // written inside UPPER(...)
  bool numeric = false;                          // read as a number when alone or compared
  std::string name;                              // Name: upper case
  std::size_t position = 0;                      // Name: 1-based character where it is written
  std::shared_ptr<const FilterOperand> operand;  // Name
  std::string text;                              // Text
  FilterNumber number;  // Number; Text read as a number, for numeric comparisons
  std::unique_ptr<ConditionNode> condition;  // Condition: 1 when it holds, else 0
};

struct ConditionNode {
  enum class Kind {
    Or,       // children, left to right, until one holds
    And,      // children, left to right, until one fails
    Not,      // children[0]
    Compare,  // left relop right
    Truth,    // left alone: a non-zero number or a non-blank text
  };
  Kind kind = Kind::Truth;
  std::vector<ConditionNode> children;
  OperandNode left;
  OperandNode right;
  FilterRelop relop = FilterRelop::Equal;
  CompareKind compare = CompareKind::Numeric;
};

}  // namespace rt
