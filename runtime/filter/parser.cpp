/*
 * A recursive-descent parser that builds the ConditionNode tree straight from the lexer's tokens,
 * with one token of lookahead held in current_. OR binds loosest, then AND, then NOT, then a
 * comparison of two operands. An operand is a name, a literal, UPPER(operand) or a parenthesised
 * group. Names are resolved the moment they are read, so an unknown or unbound name stops the
 * parse. Every error is thrown as FilterSyntaxError and caught once in ParseFilter, which turns
 * its byte offset into a character position.
 */
#include "runtime/filter/parser.h"

#include <string>
#include <utility>

#include "runtime/filter/lexer.h"

namespace rt {
namespace {

// If either side is numeric the comparison is numeric, even against a text. Otherwise UPPER on
// either side makes it case-blind. With CITY a text operand, 'abc' = UPPER(CITY) is NoCase and
// CITY = 1 is Numeric.
CompareKind KindOf(const OperandNode& left, const OperandNode& right) {
  if (left.numeric || right.numeric) return CompareKind::Numeric;
  if (left.upper || right.upper) return CompareKind::NoCase;
  return CompareKind::Text;
}

class Parser {
 public:
  Parser(std::string_view text, const FilterResolver& resolve)
      : text_(text), lexer_(text), resolve_(resolve), positions_(text) {
    // The first token is read here, so a lexing error can already be thrown from the constructor.
    Advance();
  }

  std::unique_ptr<ConditionNode> ParseAll() {
    std::unique_ptr<ConditionNode> root = ParseCondition();
    if (current_.kind == TokenKind::Close) {
      Fail("unbalanced parentheses: ')' without '('");
    }
    if (current_.kind != TokenKind::End) {
      Fail("unexpected '" + std::string(Spelling(current_)) + "' after a complete condition");
    }
    return root;
  }

 private:
  // One level of parentheses or UPPER; the limit keeps recursion off the stack's end.
  class Nesting {
   public:
    // Only parentheses and UPPER count toward the depth. Runs of NOT are folded and AND/OR chains
    // are flat, so the depth follows the real recursion. The destructor takes the level back off
    // as each level returns or unwinds.
    explicit Nesting(Parser& parser) : parser_(parser) {
      if (++parser_.depth_ > kMaxFilterNesting) {
        parser_.Fail("nesting deeper than " + std::to_string(kMaxFilterNesting) + " levels");
      }
    }
    ~Nesting() { --parser_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& parser_;
  };

  void Advance() { current_ = lexer_.Next(); }

  [[noreturn]] void Fail(std::string reason) const {
    throw FilterSyntaxError{current_.offset, std::move(reason)};
  }

  std::string_view Spelling(const Token& token) const {
    return text_.substr(token.offset, token.size);
  }

  void Expect(TokenKind kind, const char* reason) {
    if (current_.kind != kind) Fail(reason);
    Advance();
  }

  // Nodes are built on the heap and operands in place, so that each level of nesting
  // costs the stack only a few pointers.
  using NodePointer = std::unique_ptr<ConditionNode>;

  NodePointer ParseCondition() { return ParseChain(ConditionNode::Kind::Or, TokenKind::Or); }

  NodePointer ParseAndTerm() { return ParseChain(ConditionNode::Kind::And, TokenKind::And); }

  // A run of terms joined by one keyword becomes one node: long runs need no recursion.
  NodePointer ParseChain(ConditionNode::Kind kind, TokenKind separator) {
    NodePointer first = ParsePart(separator);
    // With no separator after the first part, that part is returned as it is, so a single term
    // gets no one-child chain node. Children are held by value and moved out of their heap nodes.
    if (current_.kind != separator) return first;
    auto chain = std::make_unique<ConditionNode>();
    chain->kind = kind;
    chain->children.push_back(std::move(*first));
    while (current_.kind == separator) {
      Advance();
      chain->children.push_back(std::move(*ParsePart(separator)));
    }
    return chain;
  }

  NodePointer ParsePart(TokenKind separator) {
    return separator == TokenKind::Or ? ParseAndTerm() : ParseNotTerm();
  }

  // NOT NOT cancels out, so a run of NOTs is counted instead of nested.
  NodePointer ParseNotTerm() {
    bool negated = false;
    // NOT NOT a parses as a, and three NOTs become a single Not node.
    while (current_.kind == TokenKind::Not) {
      negated = !negated;
      Advance();
    }
    NodePointer term = ParseComparison();
    if (!negated) return term;
    auto node = std::make_unique<ConditionNode>();
    node->kind = ConditionNode::Kind::Not;
    node->children.push_back(std::move(*term));
    return node;
  }

  NodePointer ParseComparison() {
    auto node = std::make_unique<ConditionNode>();
    ParseOperand(node->left);
    // A NOT between the operands negates the operator itself, so A NOT = 1 becomes one comparison
    // with the negated relop rather than a Not node.
    const bool negated = current_.kind == TokenKind::Not;
    if (negated) {
      Advance();
      if (current_.kind != TokenKind::Relop) Fail("relational operator expected after NOT");
    }
    if (current_.kind != TokenKind::Relop) return Alone(std::move(node));
    node->kind = ConditionNode::Kind::Compare;
    node->relop = negated ? Negated(current_.relop) : current_.relop;
    Advance();
    ParseOperand(node->right);
    node->compare = KindOf(node->left, node->right);
    return node;
  }

  // "(condition)" alone is that condition, so parenthesised AND groups stay AND nodes.
  static NodePointer Alone(NodePointer node) {
    OperandNode& operand = node->left;
    // UPPER((a AND b)) keeps its UPPER, so it stays a Truth operand instead of becoming the bare
    // condition.
    if (operand.kind == OperandNode::Kind::Condition && !operand.upper) {
      return std::move(operand.condition);
    }
    node->kind = ConditionNode::Kind::Truth;
    return node;
  }

  void ParseOperand(OperandNode& operand) {
    switch (current_.kind) {
      case TokenKind::Name:
        return ParseName(operand);
      case TokenKind::Text:
        return ParseLiteral(OperandNode::Kind::Text, operand);
      case TokenKind::Number:
        return ParseLiteral(OperandNode::Kind::Number, operand);
      case TokenKind::Upper:
        return ParseUpper(operand);
      case TokenKind::Open:
        return ParseGroup(operand);
      default:
        Fail("missing operand");
    }
  }

  void ParseName(OperandNode& operand) {
    operand.kind = OperandNode::Kind::Name;
    // The resolver is given the upper-cased name, while the unknown-name message quotes the name
    // as it was written.
    operand.operand = resolve_(current_.value);
    if (!operand.operand) Fail("unknown name " + std::string(Spelling(current_)));
    if (!operand.operand->IsLive()) Fail("name " + current_.value + " is no longer bound");
    operand.numeric = operand.operand->IsNumeric();
    operand.name = std::move(current_.value);
    // Names are met left to right, which keeps the queries to positions_ in increasing order.
    operand.position = positions_.At(current_.offset);
    Advance();
  }

  void ParseLiteral(OperandNode::Kind kind, OperandNode& operand) {
    operand.kind = kind;
    operand.numeric = kind == OperandNode::Kind::Number;
    // Quoted texts get a number as well, their leading number or 0, for comparisons that turn out
    // numeric. The number has to be read before current_.value is moved into text.
    operand.number = FilterNumber::FromText(current_.value);
    if (kind == OperandNode::Kind::Text) operand.text = std::move(current_.value);
    Advance();
  }

  void ParseUpper(OperandNode& operand) {
    const Nesting nesting(*this);
    Advance();
    Expect(TokenKind::Open, "'(' expected after UPPER");
    ParseOperand(operand);
    Expect(TokenKind::Close, "unbalanced parentheses: missing ')'");
    operand.upper = true;
  }

  // "(operand)" is that operand; any other group is a condition worth 1 or 0.
  void ParseGroup(OperandNode& operand) {
    const Nesting nesting(*this);
    Advance();
    NodePointer inner = ParseCondition();
    Expect(TokenKind::Close, "unbalanced parentheses: missing ')'");
    // A group with no condition inside unwraps to its operand, so (PRICE) = 5 compares the name
    // itself. Any other group becomes a numeric operand that holds the condition.
    if (inner->kind == ConditionNode::Kind::Truth) {
      operand = std::move(inner->left);
      return;
    }
    operand.kind = OperandNode::Kind::Condition;
    operand.numeric = true;
    operand.condition = std::move(inner);
  }

  std::string_view text_;
  FilterLexer lexer_;
  const FilterResolver& resolve_;
  FilterPositions positions_;
  Token current_;
  int depth_ = 0;
};

bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

ParsedFilter ParseFilter(std::string_view text, const FilterResolver& resolve) {
  // The length is checked before any lexing, and the error reports the character that holds byte
  // 65536.
  if (text.size() > kMaxFilterBytes) {
    return {nullptr,
            {FilterPositions(text).At(kMaxFilterBytes),
             "filter longer than " + std::to_string(kMaxFilterBytes) + " bytes"}};
  }
  // Blank text is rejected before a Parser is built, at position 1.
  if (IsBlankText(text)) return {nullptr, {1, "empty filter"}};
  try {
    // The Parser is built inside the try because its constructor already reads a token.
    return {Parser(text, resolve).ParseAll(), {}};
  } catch (const FilterSyntaxError& error) {
    return {nullptr, {FilterPositions(text).At(error.offset), error.reason}};
  }
}

}  // namespace rt
