/*
 * Turns a format text into a ListFormat by recursive descent. Run reads items one after another,
 * each a lone column or a bracketed group whose columns sit on '/'-separated lines. Each column
 * reads width, alignment, optional indent, modifiers, header and picture in that fixed order.
 * Every step records the first fault through Fail and returns false, which unwinds the whole
 * descent. Only a text with no fault gets the three closing passes; CountLines runs last because
 * it needs the row line count that MeasureGroups sets.
 */
#include "runtime/ui/list/list_format.h"

#include <algorithm>
#include <utility>

namespace rt {

namespace {

// Bounds every number and the text itself, so widths and field numbers summed over a
// whole format stay far inside an int.
constexpr int kMaxNumber = 32767;
constexpr std::size_t kMaxTextLength = 32767;

// Characters that may follow a column's alignment and indent; the group set is the first three of
// them.
constexpr std::string_view kColumnModifiers = "|M_*IYPTS";
constexpr std::string_view kGroupModifiers = "|M_";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::optional<ListAlign> AlignOf(char c) {
  switch (c) {
    case 'L':
      return ListAlign::Left;
    case 'R':
      return ListAlign::Right;
    case 'C':
      return ListAlign::Center;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Recursive descent over the text; every step answers false once a fault is recorded.
class ListFormatParser {
 public:
  explicit ListFormatParser(std::string_view text) : text_(text) { format_.text_ = text; }

  ListFormatParse Run();

 private:
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool AtEnd() const { return pos_ >= text_.size(); }
  bool Fail(std::size_t position, std::string reason);

  bool ParseItem();
  bool ParseGroup();
  bool ParseGroupModifiers(ListGroup& group);
  bool ParseColumn(int group, int line);
  bool ParseColumnModifiers(ListColumn& column);
  bool ParseColumnModifier(char modifier, ListColumn& column);
  bool ParseScrollWidth(ListColumn& column);
  bool ParseTreeOptions(ListColumn& column);
  bool ParseHeader(ListAlign defaultAlign, int defaultIndent, std::optional<ListHeader>& out);
  bool ParsePicture(std::string& out);
  bool ParseNumber(int& out);
  bool ParseBracketedNumber(int& out);
  bool ItemStartFault(bool afterItem);

  void NumberFields();
  void MeasureGroups();
  void CountLines();

  std::string_view text_;
  std::size_t pos_ = 0;
  ListFormat format_;
  std::optional<ListFormatFault> fault_;
};

ListFormatParse ListFormatParser::Run() {
  if (text_.empty()) {
    Fail(0, "empty format");
  } else if (text_.size() > kMaxTextLength) {
    Fail(kMaxTextLength, "format too long");
  } else {
    // Items follow one another with nothing between them; the loop stops at the end of the text or
    // at the first item that fails.
    while (!AtEnd() && ParseItem()) {
    }
  }
  if (fault_) return {std::nullopt, *fault_};
  NumberFields();
  MeasureGroups();
  CountLines();
  return {std::move(format_), {}};
}

bool ListFormatParser::Fail(std::size_t position, std::string reason) {
  if (!fault_) fault_ = ListFormatFault{position, std::move(reason)};
  return false;
}

bool ListFormatParser::ParseItem() {
  if (Peek() == '[') return ParseGroup();
  if (IsDigit(Peek())) return ParseColumn(0, 1);
  // Anything else is a fault; pos_ > 0 says whether a column came before it, which picks the
  // wording below.
  return ItemStartFault(pos_ > 0);
}

// A character where a column or group should begin.
bool ListFormatParser::ItemStartFault(bool afterItem) {
  switch (Peek()) {
    case ']':
      return Fail(pos_, "']' without '['");
    case '/':
      return Fail(pos_, "'/' outside a group");
    case ')':
      return Fail(pos_, "')' without '('");
    default:
      break;
  }
  // At the very start, or at an alignment letter with no digits before it, the width was left out;
  // otherwise the character does not belong.
  if (!afterItem || AlignOf(Peek())) return Fail(pos_, "missing column width");
  return Fail(pos_, "unexpected text");
}

bool ListFormatParser::ParseGroup() {
  // The position of '[' is kept so an unclosed or empty group is reported where it opened.
  const std::size_t open = pos_++;
  ListGroup group;
  group.firstColumn = format_.ColumnCount();
  // The group is pushed only after its columns, so the groups so far plus one gives its 1-based
  // number.
  const int number = static_cast<int>(format_.groups_.size()) + 1;
  bool lineStart = true;
  while (true) {
    if (AtEnd()) return Fail(open, "unclosed '['");
    const char c = Peek();
    if (c == ']') break;
    if (c == '[') return Fail(pos_, "nested group");
    if (c == '/') {
      ++pos_;
      ++group.lineCount;
      lineStart = true;
    } else if (IsDigit(c)) {
      if (!ParseColumn(number, group.lineCount)) return false;
      lineStart = false;
    } else {
      return ItemStartFault(!lineStart);
    }
  }
  ++pos_;
  group.columnCount = format_.ColumnCount() - group.firstColumn;
  // Both "[]" and "[/]" hold no columns and are refused.
  if (group.columnCount == 0) return Fail(open, "group without columns");
  if (!ParseGroupModifiers(group)) return false;
  format_.groups_.push_back(std::move(group));
  return true;
}

bool ListFormatParser::ParseGroupModifiers(ListGroup& group) {
  while (!AtEnd() && kGroupModifiers.find(Peek()) != std::string_view::npos) {
    bool& flag = Peek() == '|'   ? group.rightBorder
                 : Peek() == 'M' ? group.resizable
                                 : group.underline;
    if (flag) return Fail(pos_, "modifier given twice");
    flag = true;
    ++pos_;
  }
  // A group header without its own alignment is centred with no indent.
  if (Peek() == '~') return ParseHeader(ListAlign::Center, 0, group.header);
  if (IsLetter(Peek()) || (!AtEnd() && kColumnModifiers.find(Peek()) != std::string_view::npos)) {
    return Fail(pos_, "unknown group modifier");
  }
  return true;
}

bool ListFormatParser::ParseColumn(int group, int line) {
  ListColumn column;
  column.group = group;
  column.line = line;
  if (!ParseNumber(column.width)) return false;
  const auto align = AlignOf(Peek());
  if (!align) return Fail(pos_, "missing alignment");
  column.align = *align;
  ++pos_;
  // The indent must come straight after the alignment letter; a '(' after any modifier other than
  // T or S is refused below.
  if (Peek() == '(' && !ParseBracketedNumber(column.indent)) return false;
  if (!ParseColumnModifiers(column)) return false;
  // A column header defaults to the column's alignment and indent, and must come before the
  // picture.
  if (Peek() == '~' && !ParseHeader(column.align, column.indent, column.header)) return false;
  if (Peek() == '@' && !ParsePicture(column.picture)) return false;
  format_.columns_.push_back(std::move(column));
  return true;
}

bool ListFormatParser::ParseColumnModifiers(ListColumn& column) {
  while (!AtEnd() && kColumnModifiers.find(Peek()) != std::string_view::npos) {
    if (!ParseColumnModifier(Peek(), column)) return false;
  }
  if (IsLetter(Peek())) return Fail(pos_, "unknown modifier");
  if (Peek() == '(') return Fail(pos_, "unexpected '('");
  return true;
}

bool ListFormatParser::ParseColumnModifier(char modifier, ListColumn& column) {
  bool* flag = nullptr;
  switch (modifier) {
    case '|':
      flag = &column.rightBorder;
      break;
    case 'M':
      flag = &column.resizable;
      break;
    case '_':
      flag = &column.underline;
      break;
    case '*':
      flag = &column.hasColors;
      break;
    case 'I':
      flag = &column.hasIcon;
      break;
    case 'Y':
      flag = &column.hasStyle;
      break;
    case 'P':
      flag = &column.hasTip;
      break;
    case 'T':
      flag = &column.hasTree;
      break;
    default:  // 'S'
      return ParseScrollWidth(column);
  }
  // Each modifier may appear once, in any order; their order in the text does not change the field
  // numbering.
  if (*flag) return Fail(pos_, "modifier given twice");
  *flag = true;
  ++pos_;
  return modifier != 'T' || Peek() != '(' || ParseTreeOptions(column);
}

bool ListFormatParser::ParseScrollWidth(ListColumn& column) {
  if (column.scrollWidth > 0) return Fail(pos_, "modifier given twice");
  ++pos_;
  if (Peek() != '(') return Fail(pos_, "'S' needs a width in brackets");
  // Points at the first digit, so a zero width is reported there rather than at the '('.
  const std::size_t widthStart = pos_ + 1;
  if (!ParseBracketedNumber(column.scrollWidth)) return false;
  // 0 would read as "no sideways scrolling", so it is refused rather than lost.
  if (column.scrollWidth == 0) return Fail(widthStart, "zero scroll width");
  return true;
}

bool ListFormatParser::ParseTreeOptions(ListColumn& column) {
  const std::size_t open = pos_++;
  if (Peek() == ')') return Fail(pos_, "empty tree options");
  // At the end Peek returns '\0', which is not ')', so the AtEnd check inside reports the unclosed
  // bracket.
  while (Peek() != ')') {
    if (AtEnd()) return Fail(open, "unclosed '('");
    if (Peek() != 'L') return Fail(pos_, "unknown tree option");
    if (column.treeJoinsTopLevel) return Fail(pos_, "tree option given twice");
    column.treeJoinsTopLevel = true;
    ++pos_;
  }
  ++pos_;
  return true;
}

bool ListFormatParser::ParseHeader(ListAlign defaultAlign, int defaultIndent,
                                   std::optional<ListHeader>& out) {
  const std::size_t open = pos_;
  // The header runs to the next '~', whatever lies between, so a header text cannot hold '~'.
  const std::size_t close = text_.find('~', open + 1);
  if (close == std::string_view::npos) return Fail(open, "unclosed header");
  ListHeader header{std::string(text_.substr(open + 1, close - open - 1)), defaultAlign,
                    defaultIndent};
  pos_ = close + 1;
  if (const auto align = AlignOf(Peek())) {
    header.align = *align;
    // An explicit alignment drops the inherited indent: "~Name~R" has indent 0 unless "(n)"
    // follows.
    header.indent = 0;
    ++pos_;
    if (Peek() == '(' && !ParseBracketedNumber(header.indent)) return false;
  }
  out = std::move(header);
  return true;
}

bool ListFormatParser::ParsePicture(std::string& out) {
  const std::size_t open = pos_;
  const std::size_t close = text_.find('@', open + 1);
  if (close == std::string_view::npos) return Fail(open, "unclosed picture");
  if (close == open + 1) return Fail(open, "empty picture");
  // Keeps the opening '@' and drops the closing one, so "@S20@" is stored as "@S20".
  out = std::string(text_.substr(open, close - open));
  pos_ = close + 1;
  return true;
}

bool ListFormatParser::ParseNumber(int& out) {
  const std::size_t start = pos_;
  if (!IsDigit(Peek())) return Fail(pos_, "missing number");
  int value = 0;
  while (IsDigit(Peek())) {
    value = value * 10 + (Peek() - '0');
    // Checking after each digit keeps value at most kMaxNumber before the next multiply, so it
    // cannot overflow; the fault points at the number's first digit.
    if (value > kMaxNumber) return Fail(start, "number too large");
    ++pos_;
  }
  out = value;
  return true;
}

bool ListFormatParser::ParseBracketedNumber(int& out) {
  const std::size_t open = pos_++;
  if (AtEnd()) return Fail(open, "unclosed '('");
  if (!ParseNumber(out)) return false;
  if (Peek() != ')') return Fail(open, "unclosed '('");
  ++pos_;
  return true;
}

void ListFormatParser::NumberFields() {
  int next = 1;
  const auto take = [&next](bool present) { return present ? next++ : 0; };
  for (ListColumn& column : format_.columns_) {
    ListColumnFields& fields = column.fields;
    // The fields keep a fixed order: for "80L*I" then "40R", the first column gets text 1, colours
    // 2 to 5 and icon 6. The second column's text is then 7, for 7 fields in all.
    fields.text = next++;
    for (int& color : fields.colors)
      color = take(column.hasColors);
    fields.icon = take(column.hasIcon);
    fields.treeLevel = take(column.hasTree);
    fields.style = take(column.hasStyle);
    fields.tip = take(column.hasTip);
  }
  format_.fieldCount_ = next - 1;
}

void ListFormatParser::MeasureGroups() {
  for (ListGroup& group : format_.groups_) {
    // One slot per group line; each member's line lies in 1..lineCount, so indexing by line - 1
    // stays in range.
    std::vector<int> lineWidths(static_cast<std::size_t>(group.lineCount), 0);
    for (int i = 0; i < group.columnCount; ++i) {
      const ListColumn& column = format_.columns_[static_cast<std::size_t>(group.firstColumn + i)];
      lineWidths[static_cast<std::size_t>(column.line - 1)] += column.width;
    }
    group.width = *std::max_element(lineWidths.begin(), lineWidths.end());
    // rowLines_ starts at 1, so a format without groups keeps one line.
    format_.rowLines_ = std::max(format_.rowLines_, group.lineCount);
  }
}

void ListFormatParser::CountLines() {
  std::vector<bool> lineHasHeader(static_cast<std::size_t>(format_.rowLines_), false);
  for (const ListColumn& column : format_.columns_) {
    if (column.header) lineHasHeader[static_cast<std::size_t>(column.line - 1)] = true;
  }
  const bool groupHeaders = std::any_of(format_.groups_.begin(), format_.groups_.end(),
                                        [](const ListGroup& g) { return g.header.has_value(); });
  format_.headerLines_ =
      static_cast<int>(groupHeaders) +
      static_cast<int>(std::count(lineHasHeader.begin(), lineHasHeader.end(), true));
}

ListFormatParse ListFormat::Parse(std::string_view text) {
  return ListFormatParser(text).Run();
}

const ListColumn* ListFormat::Column(int c) const {
  if (c < 1 || c > ColumnCount()) return nullptr;
  return &columns_[static_cast<std::size_t>(c - 1)];
}

int ListFormat::ColumnFieldNumber(int c) const {
  const ListColumn* column = Column(c);
  return column ? column->fields.text : 0;
}

}  // namespace rt
