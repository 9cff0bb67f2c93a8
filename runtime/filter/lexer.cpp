/*
 * Turns filter text into tokens one at a time, and maps the byte offsets that tokens carry to the
 * 1-based character positions that errors report. Next skips blanks and picks a reader by the
 * first byte. A letter or '_' starts a word, a quote starts a text, a digit or '-' starts a
 * number, and anything else is a symbol. Each reader moves at_ past its token and fills in offset,
 * size and value. Malformed input throws FilterSyntaxError with a byte offset, which the parser
 * converts through FilterPositions.
 */
#include "runtime/filter/lexer.h"

#include <array>
#include <utility>

#include "runtime/text/utf8.h"

namespace rt {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsNameChar(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == ':';
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr std::array<std::pair<std::string_view, TokenKind>, 4> kKeywords{{
    {"AND", TokenKind::And},
    {"OR", TokenKind::Or},
    {"NOT", TokenKind::Not},
    {"UPPER", TokenKind::Upper},
}};

// Longest first, so that "<=" is never read as "<" followed by "=".
constexpr std::array<std::pair<std::string_view, FilterRelop>, 6> kRelops{{
    {"<>", FilterRelop::NotEqual},
    {"<=", FilterRelop::LessEqual},
    {">=", FilterRelop::GreaterEqual},
    {"=", FilterRelop::Equal},
    {"<", FilterRelop::Less},
    {">", FilterRelop::Greater},
}};

}  // namespace

// Decoding resumes from the last offset asked, so queries in increasing order cost one pass over
// the text; a smaller offset restarts from zero. For "é=1", offset 2 decodes the two-byte é once,
// counts one character and answers 2.
std::size_t FilterPositions::At(std::size_t offset) {
  if (offset < offset_) offset_ = characters_ = 0;
  while (offset_ < offset && offset_ < text_.size()) {
    offset_ += DecodeUtf8(text_, offset_).size;
    ++characters_;
  }
  return characters_ + 1;
}

Token FilterLexer::Next() {
  SkipBlanks();
  if (at_ >= text_.size()) return Token{TokenKind::End, at_, 0, {}, {}};
  const char c = text_[at_];
  if (IsLetter(c) || c == '_') return ReadWord();
  if (c == '\'') return ReadText();
  if (IsDigit(c) || c == '-') return ReadNumeral();
  return ReadSymbol();
}

void FilterLexer::SkipBlanks() {
  while (at_ < text_.size() && IsBlank(text_[at_]))
    ++at_;
}

// Words are upper-cased as they are read, so "and", "And" and "AND" all become the keyword AND. A
// name may contain digits and ':' but can begin only with a letter or '_'.
Token FilterLexer::ReadWord() {
  Token token{TokenKind::Name, at_, 0, {}, {}};
  while (at_ < text_.size() && IsNameChar(text_[at_]))
    token.value += AsciiUpper(text_[at_++]);
  token.size = at_ - token.offset;
  for (const auto& [word, kind] : kKeywords) {
    if (token.value == word) token.kind = kind;
  }
  return token;
}

Token FilterLexer::ReadText() {
  Token token{TokenKind::Text, at_, 0, {}, {}};
  ++at_;
  // A doubled quote stands for one quote. For 'it''s', "it" is appended, the quote after the
  // closing quote adds one quote, the search resumes and "s" is appended, giving it's.
  for (;;) {
    const std::size_t quote = text_.find('\'', at_);
    // The error points at the opening quote, not at the end of the text.
    if (quote == std::string_view::npos) throw FilterSyntaxError{token.offset, "unterminated text"};
    token.value.append(text_.substr(at_, quote - at_));
    at_ = quote + 1;
    if (at_ >= text_.size() || text_[at_] != '\'') break;
    token.value += '\'';
    ++at_;
  }
  token.size = at_ - token.offset;
  return token;
}

// Only finds the number's extent: its value is read by the runtime's one number rule.
Token FilterLexer::ReadNumeral() {
  Token token{TokenKind::Number, at_, 0, {}, {}};
  if (text_[at_] == '-') ++at_;
  const std::size_t digits = at_;
  while (at_ < text_.size() && IsDigit(text_[at_]))
    ++at_;
  if (at_ == digits) throw FilterSyntaxError{token.offset, "digits expected after '-'"};
  // A '.' counts only when a digit follows it, so in "1." the '.' is left to ReadSymbol, which
  // rejects it. No exponent is read: in "1e5" the "e5" lexes as a name.
  if (at_ + 1 < text_.size() && text_[at_] == '.' && IsDigit(text_[at_ + 1])) {
    ++at_;
    while (at_ < text_.size() && IsDigit(text_[at_]))
      ++at_;
  }
  token.size = at_ - token.offset;
  token.value = std::string(text_.substr(token.offset, token.size));
  return token;
}

Token FilterLexer::ReadSymbol() {
  const std::string_view rest = text_.substr(at_);
  Token token{TokenKind::Relop, at_, 1, {}, {}};
  if (rest[0] == '(' || rest[0] == ')') {
    token.kind = rest[0] == '(' ? TokenKind::Open : TokenKind::Close;
    ++at_;
    return token;
  }
  for (const auto& [symbol, relop] : kRelops) {
    if (rest.substr(0, symbol.size()) == symbol) {
      token.relop = relop;
      token.size = symbol.size();
      at_ += symbol.size();
      return token;
    }
  }
  // The message quotes the whole UTF-8 character, not just its first byte.
  const std::string_view character = rest.substr(0, DecodeUtf8(text_, at_).size);
  throw FilterSyntaxError{at_, "unexpected character '" + std::string(character) + "'"};
}

}  // namespace rt
