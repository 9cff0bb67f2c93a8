#include "runtime/filter/filter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "runtime/filter/lexer.h"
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

// The names and literals of the tree in the order they are written: the parser keeps
// every operand in text order, chains left to right and a comparison's left side first.
void CollectLeaves(ConditionNode& node, std::vector<OperandNode*>& leaves);

void CollectLeaves(OperandNode& operand, std::vector<OperandNode*>& leaves) {
  if (operand.kind == OperandNode::Kind::Condition)
    return CollectLeaves(*operand.condition, leaves);
  leaves.push_back(&operand);
}

void CollectLeaves(ConditionNode& node, std::vector<OperandNode*>& leaves) {
  for (ConditionNode& child : node.children)
    CollectLeaves(child, leaves);
  if (node.kind == ConditionNode::Kind::Compare || node.kind == ConditionNode::Kind::Truth) {
    CollectLeaves(node.left, leaves);
  }
  if (node.kind == ConditionNode::Kind::Compare) CollectLeaves(node.right, leaves);
}

bool IsLeaf(TokenKind kind) {
  return kind == TokenKind::Name || kind == TokenKind::Text || kind == TokenKind::Number;
}

bool IsLiteral(TokenKind kind) {
  return kind == TokenKind::Text || kind == TokenKind::Number;
}

// The tokens of text; none when it does not lex.
bool Tokens(std::string_view text, std::vector<Token>& tokens) {
  tokens.clear();
  try {
    FilterLexer lexer(text);
    for (Token token = lexer.Next(); token.kind != TokenKind::End; token = lexer.Next())
      tokens.push_back(std::move(token));
  } catch (const FilterSyntaxError&) {
    return false;
  }
  return true;
}

// Whether the token in the new text stands where the compiled one stood: literals of the
// same kind, anything else the same word or operator.
bool SameShape(const Token& compiled, const Token& next) {
  if (compiled.kind != next.kind) return false;
  if (IsLiteral(next.kind)) return true;
  return next.kind == TokenKind::Relop ? compiled.relop == next.relop
                                       : compiled.value == next.value;
}

// Whether the operand is the one the parser made of the token.
bool SameLeaf(const OperandNode& operand, const Token& token) {
  switch (token.kind) {
    case TokenKind::Name:
      return operand.kind == OperandNode::Kind::Name && operand.name == token.value;
    case TokenKind::Text:
      return operand.kind == OperandNode::Kind::Text;
    default:
      return operand.kind == OperandNode::Kind::Number;
  }
}

// How many leading bytes of a and b, up to limit, are alike; compared eight at a time.
std::size_t CommonPrefix(std::string_view a, std::string_view b, std::size_t limit) {
  std::size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, a.data() + n, 8);
    std::memcpy(&y, b.data() + n, 8);
    if (x != y) break;
  }
  while (n < limit && a[n] == b[n])
    ++n;
  return n;
}

// How many trailing bytes of a and b, up to limit, are alike.
std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t limit) {
  std::size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, a.data() + a.size() - n - 8, 8);
    std::memcpy(&y, b.data() + b.size() - n - 8, 8);
    if (x != y) break;
  }
  while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n])
    ++n;
  return n;
}

}  // namespace

Filter Filter::Compile(std::string_view text, const FilterResolver& resolve) {
  ParsedFilter parsed = ParseFilter(text, resolve);
  Filter filter;
  filter.root_ = std::move(parsed.root);
  filter.error_ = std::move(parsed.error);
  if (filter.root_) {
    CollectNames(*filter.root_, filter.names_);
    CollectLeaves(*filter.root_, filter.leaves_);
    Tokens(text, filter.tokens_);
    filter.text_ = text;
  }
  return filter;
}

bool Filter::TakeLiterals(std::string_view text) {
  if (!root_ || text.size() > kMaxFilterBytes) return false;
  // Alike up to a point, the texts lex alike up to the last token whose end the lexer
  // decided before it (it looks at most two characters past a token's end, none past a
  // blank there): only the rest is read.
  const std::size_t shorter = std::min(text.size(), text_.size());
  const std::size_t common = CommonPrefix(text, text_, shorter);
  const auto decided = [&](const Token& token) {
    const std::size_t end = token.offset + token.size;
    return end + 2 <= common || (end < common && text_[end] == ' ');
  };
  std::size_t first = 0;
  while (first < tokens_.size() && decided(tokens_[first]))
    ++first;
  const std::size_t start = first == 0 ? 0 : tokens_[first - 1].offset + tokens_[first - 1].size;
  // Alike from a point to their ends, they lex alike from a token ending there in both: the
  // reading stops at such a token, the tokens after it read as they stand, moved by the
  // difference in length (unless a name among them would then stand at another character:
  // a literal may take as many bytes in fewer characters).
  const std::size_t alikeEnds = CommonSuffix(text, text_, shorter);
  const std::size_t shift = text.size() - text_.size();  // modulo: a shorter text moves back
  // Whether the texts hold as many characters before end and oldEnd: they are alike
  // before start, where a token ended.
  const auto sameCharacters = [&](std::size_t end, std::size_t oldEnd) {
    FilterPositions now(text.substr(start, end - start));
    FilterPositions before(std::string_view(text_).substr(start, oldEnd - start));
    return now.At(end - start) == before.At(oldEnd - start);
  };
  const auto restKept = [&](std::size_t next, std::size_t end) {
    if (end + alikeEnds < text.size()) return false;
    const Token& old = tokens_[next - 1];
    const std::size_t oldEnd = old.offset + old.size;
    if (oldEnd + shift != end) return false;
    return std::none_of(tokens_.begin() + static_cast<std::ptrdiff_t>(next), tokens_.end(),
                        [](const Token& t) { return t.kind == TokenKind::Name; }) ||
           sameCharacters(end, oldEnd);
  };
  // Lexed into the storage of the text taken before.
  std::size_t count = 0;
  bool stopped = false;
  try {
    FilterLexer lexer(text, start);
    for (Token token = lexer.Next(); token.kind != TokenKind::End; token = lexer.Next()) {
      if (first + count == tokens_.size() || !SameShape(tokens_[first + count], token))
        return false;
      const std::size_t end = token.offset + token.size;
      if (count == spare_.size()) spare_.emplace_back();
      spare_[count++] = std::move(token);
      if (restKept(first + count, end)) {
        stopped = true;
        break;
      }
    }
  } catch (const FilterSyntaxError&) {
    return false;
  }
  const std::size_t rest = first + count;
  if (!stopped && rest != tokens_.size()) return false;
  std::size_t firstLeaf = 0;
  for (std::size_t t = 0; t < first; ++t) {
    if (IsLeaf(tokens_[t].kind)) ++firstLeaf;
  }
  std::size_t leaves = firstLeaf;
  for (std::size_t t = 0; t < count; ++t) {
    if (!IsLeaf(spare_[t].kind)) continue;
    if (leaves == leaves_.size() || !SameLeaf(*leaves_[leaves], spare_[t])) return false;
    ++leaves;
  }
  for (std::size_t t = rest; t < tokens_.size(); ++t) {
    if (IsLeaf(tokens_[t].kind)) ++leaves;
  }
  if (leaves != leaves_.size()) return false;
  for (const OperandNode* name : names_) {
    if (!name->operand->IsLive()) return false;
  }
  FilterPositions positions(text);
  std::size_t leaf = firstLeaf;
  for (std::size_t t = 0; t < count; ++t) {
    Token& token = spare_[t];
    if (IsLeaf(token.kind)) {
      OperandNode& operand = *leaves_[leaf++];
      if (token.kind == TokenKind::Name) {
        operand.position = positions.At(token.offset);
      } else {
        operand.number = FilterNumber::FromText(token.value);
        if (token.kind == TokenKind::Text) operand.text = token.value;
      }
    }
    std::swap(tokens_[first + t], token);
  }
  for (std::size_t t = rest; t < tokens_.size(); ++t)
    tokens_[t].offset += shift;
  text_ = text;
  return true;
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
