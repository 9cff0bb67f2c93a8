/*
 * Checks ListFormat::Parse by turning each parsed column and group into one compact line of text
 * (Describe) and comparing those lines with expected ones, both for every format in
 * program_formats and for short hand-written texts. Describe writes, in a fixed order, the width,
 * alignment and indent, modifier letters, header, picture, group and line, and then the field
 * numbers, so one string covers the whole layout of a column. Malformed texts must be refused with
 * an exact position and reason. ExpectConsistent then states the rules every accepted parse must
 * keep, and it is run over every truncation of the program formats and over random and mutated
 * texts; each such text must either parse consistently or be refused with a position inside the
 * text and a non-empty reason.
 */
#include "runtime/ui/list/list_format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/runtime/ui/program_formats.h"

namespace rt {
namespace {

// Values outside the three enumerators fall through to '?', so an unexpected alignment shows up in
// the text instead of being dropped.
char AlignLetter(ListAlign align) {
  switch (align) {
    case ListAlign::Left:
      return 'L';
    case ListAlign::Right:
      return 'R';
    case ListAlign::Center:
      return 'C';
  }
  return '?';
}

std::string Placement(ListAlign align, int indent) {
  return AlignLetter(align) + ("(" + std::to_string(indent) + ")");
}

// Empty when there is no header. Otherwise the text between tildes followed by the header's own
// placement, e.g. " ~A~R(3)".
std::string HeaderText(const std::optional<ListHeader>& header) {
  if (!header) return "";
  return " ~" + header->text + "~" + Placement(header->align, header->indent);
}

// Letters are emitted in this fixed order whatever their order in the format text, e.g.
// "*IYPT(L)". A leading blank is added only when at least one modifier is present.
std::string Modifiers(const ListColumn& c) {
  std::string mods;
  if (c.rightBorder) mods += '|';
  if (c.resizable) mods += 'M';
  if (c.underline) mods += '_';
  if (c.hasColors) mods += '*';
  if (c.hasIcon) mods += 'I';
  if (c.hasStyle) mods += 'Y';
  if (c.hasTip) mods += 'P';
  if (c.hasTree) mods += c.treeJoinsTopLevel ? "T(L)" : "T";
  if (c.scrollWidth > 0) mods += "S(" + std::to_string(c.scrollWidth) + ")";
  return mods.empty() ? "" : " " + mods;
}

// The text field is always shown. Four consecutive colour fields collapse to a range (2,3,4,5
// becomes "c2-5"), and a zero field number means the field is absent and is omitted.
std::string Fields(const ListColumnFields& f) {
  std::string text = " f" + std::to_string(f.text);
  const auto& c = f.colors;
  if (c[0] != 0) {
    const bool consecutive = c[1] == c[0] + 1 && c[2] == c[0] + 2 && c[3] == c[0] + 3;
    text += consecutive ? " c" + std::to_string(c[0]) + "-" + std::to_string(c[3])
                        : " c" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                              std::to_string(c[2]) + "," + std::to_string(c[3]);
  }
  if (f.icon != 0) text += " i" + std::to_string(f.icon);
  if (f.treeLevel != 0) text += " t" + std::to_string(f.treeLevel);
  if (f.style != 0) text += " y" + std::to_string(f.style);
  if (f.tip != 0) text += " p" + std::to_string(f.tip);
  return text;
}

// One line per column: width and placement, modifiers, header, picture, group.line, fields.
std::string Describe(const ListColumn& c) {
  std::string text =
      std::to_string(c.width) + Placement(c.align, c.indent) + Modifiers(c) + HeaderText(c.header);
  if (!c.picture.empty()) text += " " + c.picture;
  text += " g" + std::to_string(c.group) + "." + std::to_string(c.line);
  return text + Fields(c.fields);
}

// firstColumn is zero-based but printed one-based, so firstColumn 3 with 3 columns gives "cols
// 4-6".
std::string Describe(const ListGroup& g) {
  std::string mods;
  if (g.rightBorder) mods += '|';
  if (g.resizable) mods += 'M';
  if (g.underline) mods += '_';
  return "cols " + std::to_string(g.firstColumn + 1) + "-" +
         std::to_string(g.firstColumn + g.columnCount) + " lines " + std::to_string(g.lineCount) +
         " width " + std::to_string(g.width) + (mods.empty() ? "" : " " + mods) +
         HeaderText(g.header);
}

struct ExpectedParse {
  std::string_view name;
  int fieldCount;
  int rowLines;
  int headerLines;
  std::vector<std::string> columns;
  std::vector<std::string> groups;
};

// The two tree formats differ only in the indent of the three grade columns. Field numbers run on
// across columns: the first column uses fields 1 to 8, and each later column uses six (text, four
// colours, style), e.g. 9 to 14.
std::vector<std::string> TreeColumns(std::string_view gradeIndent) {
  const std::string grade = "28R(" + std::string(gradeIndent) + ") |M*Y @S5 g0.1";
  return {"150L(2) |M*IYT(L) @S255 g0.1 f1 c2-5 i6 t7 y8",
          "50L(2) |M*Y @S16 g0.1 f9 c10-13 y14",
          "80L(2) |M*Y @S25 g0.1 f15 c16-19 y20",
          "20L(2) |M*Y @S16 g0.1 f21 c22-25 y26",
          "50L(2) |M*Y @S16 g0.1 f27 c28-31 y32",
          grade + " f33 c34-37 y38",
          grade + " f39 c40-43 y44",
          grade + " f45 c46-49 y50",
          "4L(0) M*Y @S1 g0.1 f51 c52-55 y56"};
}

const std::vector<ExpectedParse>& ExpectedProgramParses() {
  static const std::vector<ExpectedParse> expected = {
      {"QMClasses", 56, 1, 0, TreeColumns("2"), {}},
      {"QMTeacher", 56, 1, 0, TreeColumns("4"), {}},
      {"ClassTree", 7, 1, 0, {"800L(0) |M*ITS(99) @s200 g0.1 f1 c2-5 i6 t7"}, {}},
      {"StudentTree", 7, 1, 0, {"800L(0) *ITS(99) @s200 g0.1 f1 c2-5 i6 t7"}, {}},
      {"UpdateTeachersClassesBrowser",
       4,
       1,
       1,
       {"52L(2) |M ~Class Number~L(2) @P##-#####P g0.1 f1",
        "120L(2) |M ~Description~L(2) @S30 g0.1 f2", "48R(2) |M ~Room Number~C(0) @n4 g0.1 f3",
        "80L(2) |M ~Scheduled Time~L(2) @s20 g0.1 f4"},
       {}},
      {"UpdateMajorsTeachersBrowser",
       7,
       1,
       1,
       {"80L(2) |M ~First Name~L(2) @S20 g0.1 f1", "80L(2) |M ~Last Name~L(2) @S20 g0.1 f2",
        "80L(2) |M ~Address~L(2) @S20 g0.1 f3", "80L(2) |M ~City~L(2) @S20 g0.1 f4",
        "24L(2) |M ~State~L(2) @S2 g0.1 f5", "24R(2) |M ~Zip~C(0) @n05 g0.1 f6",
        "52L(2) |M ~Telephone~L(2) @s12 g0.1 f7"},
       {}},
      {"UpdateMajorsStudentsBrowser",
       9,
       1,
       1,
       {"80L(2) |M ~First Name~L(2) @S20 g0.1 f1", "80L(2) |M ~Last Name~L(2) @S20 g0.1 f2",
        "80L(2) |M ~Address~L(2) @S20 g0.1 f3", "80L(2) |M ~Address 2~L(2) @s20 g0.1 f4",
        "80L(2) |M ~City~L(2) @S20 g0.1 f5", "24L(2) |M ~State~L(2) @S2 g0.1 f6",
        "24R(2) |M ~Zip~C(0) @n05 g0.1 f7", "52L(2) |M ~Telephone~L(2) @s12 g0.1 f8",
        "40R(2) |M ~Grad Year~C(0) @n4 g0.1 f9"},
       {}},
      {"UpdateStudentsEnrollmentBrowser",
       6,
       2,
       3,
       {"52L(2) |M ~Class Number~L(2) @p##-#####p g1.1 f1",
        "80L(2) |M ~Scheduled Time~L(2) @s20 g1.1 f2", "120L(2) |M ~Description~L(2) @S30 g1.2 f3",
        "52R(2) |M ~Midterm Exam~C(0) @n3 g2.1 f4", "44R(2) |M ~Final Exam~C(0) @n3 g2.1 f5",
        "44R(2) |M ~Term Paper~C(0) @n3 g2.1 f6"},
       {"cols 1-3 lines 2 width 132 |M ~Class~C(0)", "cols 4-6 lines 1 width 140 |M ~Grades~C(0)"}},
      {"UpdateGrades",
       19,
       1,
       1,
       {"67L(1) |M_* ~Class~L(1) @S30 g0.1 f1 c2-5", "44L(1) |M_* ~Time~L(1) @s20 g0.1 f6 c7-10",
        "51L(1) |M_* ~Student~L(1) @s25 g0.1 f11 c12-15", "33R(8) |M_ ~Midterm~L(1) @n3 g0.1 f16",
        "25R(8) |M_ ~Final~L(1) @n3 g0.1 f17", "41R(8) _ ~Term Paper~L(1) @n3 g0.1 f18",
        "4R(2) _ @s1 g0.1 f19"},
       {}},
      {"BrowseClasses",
       5,
       2,
       2,
       {"49L(1) |M ~Class Number~R(0) @P##-#####P g1.1 f1", "120L(0) |M ~Course~L(0) @S30 g1.1 f2",
        "49R(1) |M ~Room~R(1) @n4 g1.2 f3", "80R(1) |M ~Scheduled Time~R(0) @s20 g1.2 f4",
        "80L(0) |M ~Instructor~L(2) @S20 g2.1 f5"},
       {"cols 1-4 lines 2 width 169 |M", "cols 5-5 lines 2 width 80 |M"}},
      {"BrowseCourses",
       2,
       1,
       1,
       {"32R(1) |M ~Number~L(2) @n4 g0.1 f1", "80L(2) |M ~Description~L(2) @S30 g0.1 f2"},
       {}},
      {"BrowseEnrollment",
       6,
       2,
       2,
       {"60L(2) |M ~Student Number~L(2) @p###-##-####p g1.1 f1",
        "80L(2) |M ~Last Name~L(2) @S20 g1.1 f2", "80L(2) |M ~First Name~L(2) @S20 g1.1 f3",
        "60C(2) M ~Midterm Exam~C(0) @n3 g1.2 f4", "79C(2) M ~Final Exam~C(0) @n3 g1.2 f5",
        "44C(2) |M ~Term Paper~C(0) @n3 g1.2 f6"},
       {"cols 1-6 lines 2 width 220 |M"}},
      {"BrowseMajors", 1, 1, 1, {"80L(2) |M ~Description~L(2) @S20 g0.1 f1"}, {}},
      {"BrowseStudents",
       11,
       3,
       3,
       {"80L(2) M ~Last Name~L(2) @S20 g1.1 f1", "80L(2) |M ~First Name~L(2) @S20 g1.1 f2",
        "80C(2) M ~Major~C(0) @S20 g1.2 f3", "40C(2) |M ~Grad Year~C(0) @n4 g1.2 f4",
        "80C(2) |M_ @s20 g1.3 f5", "123L(2) |M @S20 g2.1 f6", "80L(2) |M @s20 g2.2 f7",
        "83L(2) M_ @S20 g2.3 f8", "16L(2) M_ @S2 g2.3 f9", "24R(2) |M_ @n05 g2.3 f10",
        "52L(2) ~Telephone~L(2) @s12 g3.1 f11"},
       {"cols 1-5 lines 3 width 160 |M", "cols 6-10 lines 3 width 123 |M ~Address~C(0)",
        "cols 11-11 lines 2 width 52 |M"}},
      {"BrowseTeachers",
       8,
       1,
       1,
       {"80L(2) |M ~Department~L(2) @S20 g0.1 f1", "80L(2) |M ~Last Name~L(2) @S20 g0.1 f2",
        "80L(2) |M ~First Name~L(2) @S20 g0.1 f3", "80L(2) |M ~Address~L(2) @S20 g0.1 f4",
        "80L(2) |M ~City~L(2) @S20 g0.1 f5", "24L(2) |M ~State~L(2) @S2 g0.1 f6",
        "24R(2) |M ~Zip~C(0) @n05 g0.1 f7", "52L(2) |M ~Telephone~L(2) @s12 g0.1 f8"},
       {}},
      {"SelectClasses",
       5,
       2,
       2,
       {"52L(2) |M ~Class Number~L(2) @P##-#####P g1.1 f1",
        "120L(2) |M ~Description~L(2) @S30 g1.1 f2", "52C(2) |M ~Room~C(0) @n4 g1.2 f3",
        "80L(2) |M ~Scheduled Time~L(2) @s20 g1.2 f4", "80L(2) |M ~Instructor~L(2) @S20 g1.2 f5"},
       {"cols 1-5 lines 2 width 212 |M"}},
      {"SelectStudents",
       5,
       2,
       2,
       {"80L(2) |M ~Last Name~L(2) @S20 g1.1 f1", "80L(2) |M ~First Name~L(2) @S20 g1.1 f2",
        "80C(1) |M ~Number~C(0) @P###-##-####P g1.2 f3", "93C(3) |M ~Major~C(0) @S20 g1.2 f4",
        "40C(2) |M ~Grad Year~C(2) @n4 g1.2 f5"},
       {"cols 1-5 lines 2 width 213 |M"}},
      {"SelectCourses", 1, 1, 1, {"80L(2) |M ~Description~L(2) @S30 g0.1 f1"}, {}},
      {"SelectTeachers",
       3,
       1,
       1,
       {"80L(2) |M ~Last Name~L(2) @S20 g0.1 f1", "80L(2) |M ~First Name~L(2) @S20 g0.1 f2",
        "80L(2) |M ~Department~L(2) @S20 g0.1 f3"},
       {}},
      {"SelectMajors", 1, 1, 1, {"80L(2) |M ~Description~L(2) @S20 g0.1 f1"}, {}},
  };
  return expected;
}

// On refusal it records a failure showing where and why, then returns a parse of "1L" so the
// caller can go on without dereferencing an empty optional.
ListFormat ParseOrFail(std::string_view text) {
  ListFormatParse parse = ListFormat::Parse(text);
  EXPECT_TRUE(parse.format.has_value())
      << text << ": refused at " << parse.fault.position << ": " << parse.fault.reason;
  return parse.format ? *parse.format : *ListFormat::Parse("1L").format;
}

TEST(ListFormatTest, EveryProgramFormatParsesToItsExpectedLayout) {
  // The counts must be equal, so adding a program format without an expectation fails here.
  ASSERT_EQ(ExpectedProgramParses().size(), std::size(test::kProgramFormats));
  for (const ExpectedParse& expected : ExpectedProgramParses()) {
    SCOPED_TRACE(expected.name);
    const std::string_view text = test::ProgramFormatText(expected.name);
    ASSERT_FALSE(text.empty());
    const ListFormat format = ParseOrFail(text);
    std::vector<std::string> columns;
    for (const ListColumn& column : format.Columns())
      columns.push_back(Describe(column));
    std::vector<std::string> groups;
    for (const ListGroup& group : format.Groups())
      groups.push_back(Describe(group));
    EXPECT_EQ(columns, expected.columns);
    EXPECT_EQ(groups, expected.groups);
    EXPECT_EQ(format.FieldCount(), expected.fieldCount);
    EXPECT_EQ(format.RowLines(), expected.rowLines);
    EXPECT_EQ(format.HeaderLines(), expected.headerLines);
    // The format keeps its source text unchanged.
    EXPECT_EQ(format.Text(), text);
  }
}

// What the tree code reads through the column properties, column by column.
TEST(ListFormatTest, ColumnPropertiesOfTheTreeWindow) {
  const ListFormat format = ParseOrFail(test::ProgramFormatText("QMClasses"));
  // Column 1's tree options use fields 1 to 8, so column 2 starts at 9 and each later column
  // starts six fields further on.
  const std::vector<int> textFields = {1, 9, 15, 21, 27, 33, 39, 45, 51};
  for (int c = 1; c <= 9; ++c) {
    EXPECT_EQ(format.ColumnFieldNumber(c), textFields[static_cast<std::size_t>(c - 1)]) << c;
    EXPECT_TRUE(format.Column(c)->hasColors);
    EXPECT_TRUE(format.Column(c)->hasStyle);
    EXPECT_EQ(format.Column(c)->hasIcon, c == 1);
    EXPECT_EQ(format.Column(c)->hasTree, c == 1);
    EXPECT_FALSE(format.Column(c)->hasTip);
  }
  // Column numbers are one-based; 0, negative and past-the-end numbers give 0 and nullptr instead
  // of failing.
  EXPECT_EQ(format.ColumnFieldNumber(10), 0);
  EXPECT_EQ(format.ColumnFieldNumber(0), 0);
  EXPECT_EQ(format.ColumnFieldNumber(-1), 0);
  EXPECT_EQ(format.Column(10), nullptr);
  EXPECT_EQ(format.Column(0), nullptr);
  EXPECT_FALSE(format.HasGroups());
}

TEST(ListFormatTest, AttributeFieldsFollowAFixedOrderWhateverTheModifierOrder) {
  // Four orders of the same modifiers must give the same field order. The appended "20L*" checks
  // that numbering goes on after the first column's nine fields, so the second starts at f10 and
  // the total is 14.
  const std::string_view orders[] = {"10L*IT(L)YP", "10LPYT(L)I*", "10LT(L)P*YI", "10LYIP*T(L)"};
  for (std::string_view text : orders) {
    const ListFormat format = ParseOrFail(std::string(text) + "20L*");
    ASSERT_EQ(format.ColumnCount(), 2) << text;
    EXPECT_EQ(Describe(format.Columns()[0]), "10L(0) *IYPT(L) g0.1 f1 c2-5 i6 t7 y8 p9") << text;
    EXPECT_EQ(Describe(format.Columns()[1]), "20L(0) * g0.1 f10 c11-14") << text;
    EXPECT_EQ(format.FieldCount(), 14);
  }
}

TEST(ListFormatTest, HeaderPlacementAndHeaderBandLines) {
  struct Case {
    std::string_view text;
    std::vector<std::string> columns;
    int rowLines;
    int headerLines;
  };
  const Case cases[] = {
      // A header without alignment takes the column's; one with alignment but no indent has 0.
      {"30R(3)~A~40C(1)~B~L50L~C~R(6)",
       {"30R(3) ~A~R(3) g0.1 f1", "40C(1) ~B~L(0) g0.1 f2", "50L(0) ~C~R(6) g0.1 f3"},
       1,
       1},
      // An empty header still makes a header line; no header at all makes none.
      {"30L~~", {"30L(0) ~~L(0) g0.1 f1"}, 1, 1},
      {"30L@s5@", {"30L(0) @s5 g0.1 f1"}, 1, 0},
      // Only row lines holding a column header count; a group header adds its own line.
      {"[10L/20L~B~/30L]", {"10L(0) g1.1 f1", "20L(0) ~B~L(0) g1.2 f2", "30L(0) g1.3 f3"}, 3, 1},
      {"[10L/20L]~G~", {"10L(0) g1.1 f1", "20L(0) g1.2 f2"}, 2, 1},
      // Lone columns sit on line 1 beside a taller group.
      {"5L~A~[10L/20L~B~]",
       {"5L(0) ~A~L(0) g0.1 f1", "10L(0) g1.1 f2", "20L(0) ~B~L(0) g1.2 f3"},
       2,
       2},
      // Header and picture texts may hold the other delimiters.
      {"10L~a@b[/]~@~x~@", {"10L(0) ~a@b[/]~L(0) @~x~ g0.1 f1"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each text is expected to be accepted; a refusal fails in ParseOrFail with its position and
    // reason.
    const ListFormat format = ParseOrFail(c.text);
    std::vector<std::string> columns;
    for (const ListColumn& column : format.Columns())
      columns.push_back(Describe(column));
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(format.RowLines(), c.rowLines);
    EXPECT_EQ(format.HeaderLines(), c.headerLines);
  }
}

TEST(ListFormatTest, GroupHeadersAreCentredUnlessAligned) {
  const ListFormat format = ParseOrFail("[10L/20L]_~A~[30L]~B~R(4)");
  ASSERT_EQ(format.Groups().size(), 2u);
  EXPECT_EQ(Describe(format.Groups()[0]), "cols 1-2 lines 2 width 20 _ ~A~C(0)");
  EXPECT_EQ(Describe(format.Groups()[1]), "cols 3-3 lines 1 width 30 ~B~R(4)");
}

TEST(ListFormatTest, MalformedTextsAreRefusedWithPositionAndReason) {
  struct Case {
    std::string_view text;
    std::size_t position;
    std::string_view reason;
  };
  // Positions are zero-based offsets into the text and may equal its length, as with "80" ending
  // at 2 where an alignment was expected. An unclosed group is reported at its '['.
  const Case cases[] = {
      {"", 0, "empty format"},
      {"L(2)", 0, "missing column width"},
      {"|M~A~", 0, "missing column width"},
      {"80", 2, "missing alignment"},
      {"80X", 2, "missing alignment"},
      {"99999L", 0, "number too large"},
      {"80L(2", 3, "unclosed '('"},
      {"80L()", 4, "missing number"},
      {"80L(2)(3)", 6, "unexpected '('"},
      {"80L(2)Q", 6, "unknown modifier"},
      {"80Ll", 3, "unknown modifier"},
      {"80LMM", 4, "modifier given twice"},
      {"80LS(5)S(6)", 7, "modifier given twice"},
      {"80LS", 4, "'S' needs a width in brackets"},
      {"80LS5", 4, "'S' needs a width in brackets"},
      {"80LS(0)", 5, "zero scroll width"},
      {"80LT()", 5, "empty tree options"},
      {"80LT(X)", 5, "unknown tree option"},
      {"80LT(LL)", 6, "tree option given twice"},
      {"80LT(L", 4, "unclosed '('"},
      {"80L~Name", 3, "unclosed header"},
      {"80L~A~R(", 7, "unclosed '('"},
      {"80L@S20", 3, "unclosed picture"},
      {"80L~A~@S20", 6, "unclosed picture"},
      {"80L@@", 3, "empty picture"},
      {"80L/20L", 3, "'/' outside a group"},
      {"/", 0, "'/' outside a group"},
      {"[80L[20L]]", 4, "nested group"},
      {"[80L/[20L]]", 5, "nested group"},
      {"[80L", 0, "unclosed '['"},
      {"10L[80L/20L", 3, "unclosed '['"},
      {"80L]", 3, "']' without '['"},
      {"[80L]]", 5, "']' without '['"},
      {"80L)", 3, "')' without '('"},
      {"[]", 0, "group without columns"},
      {"[/]", 0, "group without columns"},
      {"[80L/R]", 5, "missing column width"},
      {"[80L]*", 5, "unknown group modifier"},
      {"[80L]Y~A~", 5, "unknown group modifier"},
      {"[80L]||", 6, "modifier given twice"},
      {"[80L]~A", 5, "unclosed header"},
      {"80L@S20@xyz", 8, "unexpected text"},
      {"80L~A~M", 6, "unexpected text"},
      {"80L ~A~", 3, "unexpected text"},
      {"[80L]~A~|", 8, "unexpected text"},
  };
  for (const Case& c : cases) {
    const ListFormatParse parse = ListFormat::Parse(c.text);
    EXPECT_FALSE(parse.format.has_value()) << c.text;
    EXPECT_EQ(parse.fault.position, c.position) << c.text;
    EXPECT_EQ(parse.fault.reason, c.reason) << c.text;
  }
}

TEST(ListFormatTest, OverlongTextIsRefused) {
  std::string text;
  // Repeats a valid column until the text passes 40000 characters (it ends at 40002), so only the
  // length can cause the refusal.
  while (text.size() <= 40000)
    text += "1L";
  const ListFormatParse parse = ListFormat::Parse(text);
  EXPECT_FALSE(parse.format.has_value());
  EXPECT_EQ(parse.fault.reason, "format too long");
}

// What every accepted parse must satisfy, whatever the text.
void ExpectConsistent(const ListFormat& format) {
  // Field numbers must run 1, 2, 3 and so on with no gaps, in column order and, within a column,
  // in the order text, colours, icon, tree level, style, tip. Zero entries are skipped, and
  // FieldCount must equal the last number given.
  int expectedField = 1;
  const auto expectNext = [&expectedField](int field) {
    if (field != 0) {
      EXPECT_EQ(field, expectedField++);
    }
  };
  ASSERT_GE(format.ColumnCount(), 1);
  for (const ListColumn& column : format.Columns()) {
    const ListColumnFields& f = column.fields;
    expectNext(f.text);
    for (int color : f.colors)
      expectNext(color);
    expectNext(f.icon);
    expectNext(f.treeLevel);
    expectNext(f.style);
    expectNext(f.tip);
    EXPECT_NE(f.text, 0);
    EXPECT_GE(column.line, 1);
    EXPECT_LE(column.line, format.RowLines());
    if (column.group == 0) {
      EXPECT_EQ(column.line, 1);
    }
  }
  EXPECT_EQ(format.FieldCount(), expectedField - 1);
  // Groups must come in column order without overlapping. Every column inside one carries that
  // group's one-based index and fits its line count and width.
  int nextColumn = 0;
  for (std::size_t g = 0; g < format.Groups().size(); ++g) {
    const ListGroup& group = format.Groups()[g];
    EXPECT_GE(group.firstColumn, nextColumn);
    EXPECT_GE(group.columnCount, 1);
    nextColumn = group.firstColumn + group.columnCount;
    for (int i = group.firstColumn; i < nextColumn; ++i) {
      const ListColumn& column = format.Columns()[static_cast<std::size_t>(i)];
      EXPECT_EQ(column.group, static_cast<int>(g) + 1);
      EXPECT_LE(column.line, group.lineCount);
      EXPECT_LE(column.width, group.width);
    }
  }
  // Header lines can be at most the row lines plus one extra line for a group header.
  EXPECT_LE(format.HeaderLines(), format.RowLines() + 1);
}

// Answers whether the text was accepted.
bool ExpectParsedOrRefusedWithin(std::string_view text) {
  const ListFormatParse parse = ListFormat::Parse(text);
  if (parse.format) {
    ExpectConsistent(*parse.format);
    return true;
  }
  // A fault at the very end is allowed, so the position is compared with the size using
  // less-or-equal.
  EXPECT_LE(parse.fault.position, text.size()) << text;
  EXPECT_FALSE(parse.fault.reason.empty()) << text;
  return false;
}

TEST(ListFormatTest, EveryTruncationOfAProgramFormatIsParsedOrRefusedCleanly) {
  for (const test::ProgramFormat& program : test::kProgramFormats) {
    SCOPED_TRACE(program.name);
    // n runs up to the full size, so both the empty text and the whole format are tried.
    for (std::size_t n = 0; n <= program.text.size(); ++n) {
      ExpectParsedOrRefusedWithin(program.text.substr(0, n));
    }
  }
}

TEST(ListFormatTest, RandomTextsAndMutatedFormatsNeverBreakTheParser) {
  // The format's own characters, plus a blank, letters that are not modifiers, and the bytes 0x01
  // and 0xFF.
  constexpr std::string_view kAlphabet = "0123456789LRCMIYPTS|_*~@()[]/ lx\x01\xff";
  // A fixed seed makes any failing text come back on every run.
  std::mt19937 random(20240517);
  const auto pick = [&random](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  for (int i = 0; i < 4000; ++i) {
    // Lengths run from 0 to 39, so the empty text is included.
    std::string text(pick(40), '\0');
    for (char& c : text)
      c = kAlphabet[pick(kAlphabet.size())];
    ExpectParsedOrRefusedWithin(text);
  }
  // One-character edits of real formats reach the deeper states that noise rarely does.
  int accepted = 0;
  int refused = 0;
  for (int i = 0; i < 4000; ++i) {
    const auto& program = test::kProgramFormats[pick(std::size(test::kProgramFormats))];
    std::string text(program.text);
    const std::size_t at = pick(text.size());
    const char c = kAlphabet[pick(kAlphabet.size())];
    // Replaces, inserts or deletes one character at the chosen position.
    switch (pick(3)) {
      case 0:
        text[at] = c;
        break;
      case 1:
        text.insert(at, 1, c);
        break;
      default:
        text.erase(at, 1);
        break;
    }
    // Counts the outcome in whichever tally matches.
    ++(ExpectParsedOrRefusedWithin(text) ? accepted : refused);
  }
  // Both outcomes must be reached, or the loop proves nothing.
  EXPECT_GT(accepted, 100);
  EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace rt
