// The part of a filter a file driver can answer from an index: the top-level AND
// terms that compare one bound name with a literal.
#pragma once

#include <string>
#include <vector>

#include "runtime/filter/expression.h"
#include "runtime/filter/filter.h"
#include "runtime/filter/number.h"
#include "runtime/filter/operand.h"

namespace rt {

// "name relop value", whichever side the name was written on and with any NOT folded
// into the operator. Every row that passes the filter satisfies every term.
struct PushdownTerm {
  std::string name;                        // upper case
  const FilterOperand* operand = nullptr;  // the bound operand, owned by the filter
  FilterRelop relop = FilterRelop::Equal;
  CompareKind compare = CompareKind::Numeric;  // Text and NoCase compare text
  FilterNumber number;                   // Numeric: the literal, a quoted one read as a number
  std::string text;                      // Text and NoCase: the literal
  const OperandNode* literal = nullptr;  // in the filter's tree
};

// The terms of a valid filter, in the order written; none for an invalid one.
std::vector<PushdownTerm> PushdownTerms(const Filter& filter);
// The same into terms' own storage.
void PushdownTerms(const Filter& filter, std::vector<PushdownTerm>& terms);
// The terms of a filter that has since taken new literals (Filter::TakeLiterals): each
// takes its literal's value again, as PushdownTerms would give it.
void TakeLiteralValues(std::vector<PushdownTerm>& terms);

}  // namespace rt
