/*
 * Maps each comparison operator to its logical complement (Negated) and to its mirror when the
 * operands trade sides (Swapped).
 */
#include "runtime/filter/expression.h"

namespace rt {

FilterRelop Negated(FilterRelop relop) {
  switch (relop) {
    case FilterRelop::Equal:
      return FilterRelop::NotEqual;
    case FilterRelop::NotEqual:
      return FilterRelop::Equal;
    // Negation flips strictness, since the order is total: with both sides 3, Less is false and
    // GreaterEqual true.
    case FilterRelop::Less:
      return FilterRelop::GreaterEqual;
    case FilterRelop::LessEqual:
      return FilterRelop::Greater;
    case FilterRelop::Greater:
      return FilterRelop::LessEqual;
    case FilterRelop::GreaterEqual:
      return FilterRelop::Less;
  }
  // Reached only for a value outside the six enumerators, which is returned unchanged.
  return relop;
}

FilterRelop Swapped(FilterRelop relop) {
  switch (relop) {
    case FilterRelop::Less:
      return FilterRelop::Greater;
    case FilterRelop::LessEqual:
      return FilterRelop::GreaterEqual;
    case FilterRelop::Greater:
      return FilterRelop::Less;
    case FilterRelop::GreaterEqual:
      return FilterRelop::LessEqual;
    // Equal and NotEqual read the same with the sides swapped.
    default:
      return relop;
  }
}

}  // namespace rt
