// The list control's format language: a format text ("80L(2)|M~Name~@S20@...") parsed
// into an immutable description of the list's columns, groups, header band and queue fields.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class ListAlign { Left, Right, Center };

// A column or group header. A column header without its own alignment takes the column's
// alignment and indent; a group header without one is centred.
struct ListHeader {
  std::string text;
  ListAlign align = ListAlign::Left;
  int indent = 0;
};

// Queue fields a column reads, numbered from 1 across the whole format; 0 = not present.
// Whatever the order of the modifiers, the text comes first, then the four colours, icon,
// tree level, style and tip: programs lay out their queues by this order.
struct ListColumnFields {
  int text = 0;
  std::array<int, 4> colors{};  // text, background, selected text, selected background
  int icon = 0;
  int treeLevel = 0;
  int style = 0;
  int tip = 0;
};

struct ListColumn {
  int width = 0;  // dialog units; 0 hides the column
  ListAlign align = ListAlign::Left;
  int indent = 0;  // from the aligned edge; a missing "(n)" is 0

  bool rightBorder = false;        // |
  bool resizable = false;          // M
  bool underline = false;          // _
  bool hasColors = false;          // *
  bool hasIcon = false;            // I
  bool hasStyle = false;           // Y
  bool hasTip = false;             // P
  bool hasTree = false;            // T
  bool treeJoinsTopLevel = false;  // T(L): top-level rows joined by tree lines
  int scrollWidth = 0;             // S(n): sideways scrolling over n units; 0 none

  std::optional<ListHeader> header;
  std::string picture;  // "@S20": the picture with its opening '@' only; empty = text unchanged

  int group = 0;  // 1-based group number; 0 for a lone column
  int line = 1;   // line of the row it sits on, from 1; lone columns sit on line 1
  ListColumnFields fields;
};

struct ListGroup {
  int firstColumn = 0;  // index into ListFormat::Columns()
  int columnCount = 0;
  int lineCount = 1;
  int width = 0;  // its widest line
  bool rightBorder = false;
  bool resizable = false;
  bool underline = false;
  std::optional<ListHeader> header;
};

// Why a text was refused and where: position is the 0-based offset of the faulty
// character in the text (its length when the text ends too early).
struct ListFormatFault {
  std::size_t position = 0;
  std::string reason;
};

struct ListFormatParse;

class ListFormat {
 public:
  // Parses a format text; never throws, whatever the input.
  static ListFormatParse Parse(std::string_view text);

  // The whole description.
  const std::string& Text() const { return text_; }
  const std::vector<ListColumn>& Columns() const { return columns_; }
  const std::vector<ListGroup>& Groups() const { return groups_; }

  // Column c (1-based, in format order), or nullptr past either end.
  const ListColumn* Column(int c) const;
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  // The queue field of column c's text; 0 past the last column.
  int ColumnFieldNumber(int c) const;
  // The highest queue field the format reads.
  int FieldCount() const { return fieldCount_; }

  // Text lines of a row: its tallest group, 1 without groups.
  int RowLines() const { return rowLines_; }
  // Lines of the header band: one for group headers if any group has one, plus one per
  // row line on which some column has a header; 0 when nothing has a header.
  int HeaderLines() const { return headerLines_; }
  bool HasGroups() const { return !groups_.empty(); }

 private:
  friend class ListFormatParser;
  ListFormat() = default;

  std::string text_;
  std::vector<ListColumn> columns_;
  std::vector<ListGroup> groups_;
  int fieldCount_ = 0;
  int rowLines_ = 1;
  int headerLines_ = 0;
};

struct ListFormatParse {
  std::optional<ListFormat> format;  // empty when the text was refused
  ListFormatFault fault;
};

}  // namespace rt
