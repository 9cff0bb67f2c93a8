#include "runtime/filter/filter.h"

#include <utility>

#include "runtime/filter/parser.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

bool Holds(const ConditionNode& node);

FilterNumber NumberOf(const OperandNode& operand) {
  switch (operand.kind) {
    case OperandNode::Kind::Name:
      return operand.numeric ? operand.operand->Number()
                             : FilterNumber::FromText(operand.operand->Text());
    case OperandNode::Kind::Condition:
      return FilterNumber::Integer(Holds(*operand.condition) ? 1 : 0);
    default:
      return operand.number;
  }
}

// Text operands only: numeric ones are always read as numbers.
std::string_view TextOf(const OperandNode& operand) {
  return operand.kind == OperandNode::Kind::Name ? operand.operand->Text()
                                                 : std::string_view(operand.text);
}

bool IsTrue(const OperandNode& operand) {
  return operand.numeric ? !NumberOf(operand).IsZero() : !Clip(TextOf(operand)).empty();
}

int Order(const ConditionNode& node) {
  switch (node.compare) {
    case CompareKind::Numeric:
      return Compare(NumberOf(node.left), NumberOf(node.right));
    case CompareKind::Text:
      return CollateCompare(TextOf(node.left), TextOf(node.right));
    case CompareKind::NoCase:
      return CompareNoCase(TextOf(node.left), TextOf(node.right));
  }
  return 0;
}

bool Satisfies(FilterRelop relop, int order) {
  switch (relop) {
    case FilterRelop::Equal:
      return order == 0;
    case FilterRelop::NotEqual:
      return order != 0;
    case FilterRelop::Less:
      return order < 0;
    case FilterRelop::LessEqual:
      return order <= 0;
    case FilterRelop::Greater:
      return order > 0;
    case FilterRelop::GreaterEqual:
      return order >= 0;
  }
  return false;
}

bool Holds(const ConditionNode& node) {
  switch (node.kind) {
    case ConditionNode::Kind::Or:
      for (const ConditionNode& child : node.children) {
        if (Holds(child)) return true;
      }
      return false;
    case ConditionNode::Kind::And:
      for (const ConditionNode& child : node.children) {
        if (!Holds(child)) return false;
      }
      return true;
    case ConditionNode::Kind::Not:
      return !Holds(node.children.front());
    case ConditionNode::Kind::Compare:
      return Satisfies(node.relop, Order(node));
    case ConditionNode::Kind::Truth:
      return IsTrue(node.left);
  }
  return false;
}

void CollectNames(const ConditionNode& node, std::vector<const OperandNode*>& names);

void CollectNames(const OperandNode& operand, std::vector<const OperandNode*>& names) {
  if (operand.kind == OperandNode::Kind::Name) names.push_back(&operand);
  if (operand.kind == OperandNode::Kind::Condition) CollectNames(*operand.condition, names);
}

void CollectNames(const ConditionNode& node, std::vector<const OperandNode*>& names) {
  for (const ConditionNode& child : node.children)
    CollectNames(child, names);
  if (node.kind == ConditionNode::Kind::Compare || node.kind == ConditionNode::Kind::Truth) {
    CollectNames(node.left, names);
  }
  if (node.kind == ConditionNode::Kind::Compare) CollectNames(node.right, names);
}

}  // namespace

Filter Filter::Compile(std::string_view text, const FilterResolver& resolve) {
  ParsedFilter parsed = ParseFilter(text, resolve);
  Filter filter;
  filter.root_ = std::move(parsed.root);
  filter.error_ = std::move(parsed.error);
  if (filter.root_) CollectNames(*filter.root_, filter.names_);
  return filter;
}

Filter::Filter(Filter&&) noexcept = default;
Filter& Filter::operator=(Filter&&) noexcept = default;
Filter::~Filter() = default;

FilterError Filter::Error() const {
  if (!root_) return error_;
  for (const OperandNode* name : names_) {
    if (!name->operand->IsLive())
      return {name->position, "name " + name->name + " is no longer bound"};
  }
  return {};
}

FilterResult Filter::Evaluate() const {
  if (!root_) return FilterResult::Failed;
  for (const OperandNode* name : names_) {
    if (!name->operand->IsLive()) return FilterResult::Failed;
  }
  return Holds(*root_) ? FilterResult::Accepted : FilterResult::Rejected;
}

}  // namespace rt
