/*
 * Extracts from a compiled filter the comparisons that every passing row must satisfy, so that a
 * file driver can answer them from an index. Collect walks the tree carrying whether an odd number
 * of NOTs lies above the current node. It keeps only comparisons of a name against a literal that
 * are reached through AND, or through OR under a negation. Each term points back into the filter's
 * tree, so terms are usable only while the filter lives. TakeLiteralValues refreshes their values
 * after the filter takes new literals.
 */
#include "runtime/filter/pushdown.h"

#include <optional>

namespace rt {
namespace {

bool IsLiteral(const OperandNode& operand) {
  return operand.kind == OperandNode::Kind::Text || operand.kind == OperandNode::Kind::Number;
}

// A text column read as a number follows no index order, so such terms are left out.
bool Indexable(const OperandNode& name, const ConditionNode& node) {
  return node.compare != CompareKind::Numeric || name.numeric;
}

void TakeLiteralValue(PushdownTerm& term) {
  term.number = term.literal->number;
  // A numeric term carries only the number, while a text term carries both the number and the
  // text.
  if (term.compare != CompareKind::Numeric) term.text = term.literal->text;
}

std::optional<PushdownTerm> TermOf(const ConditionNode& node, bool negated) {
  const bool nameLeft = node.left.kind == OperandNode::Kind::Name && IsLiteral(node.right);
  const bool nameRight = node.right.kind == OperandNode::Kind::Name && IsLiteral(node.left);
  // A name compared with another name, or with a condition operand, gives no term.
  if (!nameLeft && !nameRight) return std::nullopt;
  const OperandNode& name = nameLeft ? node.left : node.right;
  const OperandNode& literal = nameLeft ? node.right : node.left;
  if (!Indexable(name, node)) return std::nullopt;
  PushdownTerm term;
  term.name = name.name;
  term.operand = name.operand.get();
  // A name written on the right mirrors the operator, so the term reads name first; any negation
  // is applied after the mirroring.
  term.relop = nameLeft ? node.relop : Swapped(node.relop);
  if (negated) term.relop = Negated(term.relop);
  term.compare = node.compare;
  term.literal = &literal;
  TakeLiteralValue(term);
  return term;
}

// NOT (a OR b) is NOT a AND NOT b, so negated OR groups give terms too.
void Collect(const ConditionNode& node, bool negated, std::vector<PushdownTerm>& terms) {
  switch (node.kind) {
    case ConditionNode::Kind::And:
    case ConditionNode::Kind::Or:
      // A plain OR, or a negated AND, yields no terms, because no single child is required to
      // hold.
      if ((node.kind == ConditionNode::Kind::And) != negated) {
        for (const ConditionNode& child : node.children)
          Collect(child, negated, terms);
      }
      return;
    case ConditionNode::Kind::Not:
      Collect(node.children.front(), !negated, terms);
      return;
    case ConditionNode::Kind::Compare:
      if (auto term = TermOf(node, negated)) terms.push_back(std::move(*term));
      return;
    case ConditionNode::Kind::Truth:
      return;
  }
}

}  // namespace

std::vector<PushdownTerm> PushdownTerms(const Filter& filter) {
  std::vector<PushdownTerm> terms;
  PushdownTerms(filter, terms);
  return terms;
}

void PushdownTerms(const Filter& filter, std::vector<PushdownTerm>& terms) {
  terms.clear();
  if (filter.IsValid()) Collect(filter.Root(), false, terms);
}

void TakeLiteralValues(std::vector<PushdownTerm>& terms) {
  for (PushdownTerm& term : terms)
    TakeLiteralValue(term);
}

}  // namespace rt
