// Splits filter text into tokens: names, quoted texts, numbers, parentheses,
// relational operators and the keywords AND, OR, NOT and UPPER.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/filter/expression.h"

namespace rt {

enum class TokenKind { End, Name, Text, Number, Open, Close, Relop, And, Or, Not, Upper };

struct Token {
  TokenKind kind = TokenKind::End;
  std::size_t offset = 0;  // bytes from the start of the text
  std::size_t size = 0;
  std::string value;  // Name: upper case; Text: without quotes, doubled quotes single
  FilterRelop relop = FilterRelop::Equal;
};

// Thrown by the lexer and the parser; the parser turns it into a FilterError.
struct FilterSyntaxError {
  std::size_t offset;
  std::string reason;
};

// Byte offsets to 1-based character positions; callers ask in increasing order.
class FilterPositions {
 public:
  explicit FilterPositions(std::string_view text) : text_(text) {}

  std::size_t At(std::size_t offset);

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  std::size_t characters_ = 0;
};

class FilterLexer {
 public:
  // Reads from byte at on: after a token's end it reads what lexing from the start would.
  explicit FilterLexer(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}

  Token Next();

 private:
  void SkipBlanks();
  Token ReadWord();
  Token ReadText();
  Token ReadNumeral();
  Token ReadSymbol();

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace rt
