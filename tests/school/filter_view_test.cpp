// Filters on views: the filter language over rows, its errors, pushdown to SQL giving
// the same rows as the evaluator alone, and the plans of the statements it yields.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/data/fields.h"
#include "runtime/files/connection.h"
#include "runtime/files/file.h"
#include "runtime/files/transaction.h"
#include "runtime/files/view.h"
#include "runtime/filter/binding.h"
#include "school/dictionary/files.h"
#include "tests/runtime/files/temp_dir.h"
#include "tests/school/school_views.h"

namespace school::test {
namespace {

using rt::ErrorCode;
using Rows = std::vector<std::string>;

// Each test opens all files in a fresh temporary directory before anything is added.
class FilterViewTest : public rt::test::TempDirTest {
 protected:
  void SetUp() override {
    rt::test::TempDirTest::SetUp();
    OpenAllFiles();
  }

  // Clear comes first so that fields not set here hold cleared values and not those of the
  // previous record added.
  static void AddStudent(int number, const std::string& last, int year, int major) {
    auto& stu = rt::ThreadFile(Students());
    stu.Clear();
    auto& record = stu.BufferAs<StudentRecord>();
    record.Number = number;
    record.LastName = last;
    record.GradYear = year;
    record.Major = major;
    ASSERT_TRUE(stu.Add()) << rt::ErrorText();
  }

  static void AddMajor(int number, const std::string& description) {
    auto& maj = rt::ThreadFile(Majors());
    maj.Clear();
    maj.BufferAs<MajorRecord>().Number = number;
    maj.BufferAs<MajorRecord>().Description = description;
    ASSERT_TRUE(maj.Add()) << rt::ErrorText();
  }

  // The view is the thread's instance, so each call returns the same object with its order reset.
  static rt::ViewInstance& StudentsView(std::string_view order) {
    rt::ViewInstance& view = rt::ThreadView(BrowseStudentsView());
    EXPECT_TRUE(view.Open()) << rt::ErrorText();
    view.SetOrder(order);
    return view;
  }

  // The rows' positions with the filter, pushdown on or off.
  static Rows Positions(rt::ViewInstance& view, const std::string& filter, bool pushdown,
                        bool backward) {
    view.SetFilter(filter);
    view.SetPushdown(pushdown);
    Rows rows;
    EXPECT_TRUE(view.Set()) << filter << ": " << rt::ErrorText();
    while (backward ? view.Previous() : view.Next())
      rows.push_back(view.Position());
    EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable) << filter << ": " << rt::ErrorText();
    return rows;
  }
};

// One filter text and the rows it selects.
struct FilterCase {
  const char* filter;
  Rows expected;  // last names in STU:KeyLastName order
};

// NAME and CREDITS are other names of STU:LASTNAME and STU:GRADYEAR; X is a local.
const std::vector<FilterCase> kFilterCases = {
    {"CLA:TeacherNumber <> 0", {}},  // no class in this view: bound, always 0
    {"STU:NUMBER <> 0", {"Bob", "Can", "CAN&T", "CAN'T", "CAN(T", "cant", "Ärger"}},
    {"(STU:NUMBER <> 0)", {"Bob", "Can", "CAN&T", "CAN'T", "CAN(T", "cant", "Ärger"}},
    {"NAME >= 'CAN&T'", {"Can", "CAN&T", "CAN'T", "CAN(T", "cant", "Ärger"}},
    {"NAME NOT > 'CAN(T'", {"Bob", "CAN&T", "CAN'T", "CAN(T"}},
    {"NAME NOT < 'CAN(T'", {"Can", "CAN(T", "cant", "Ärger"}},
    {"STU:LASTNAME > 'CAN''T'", {"Can", "CAN(T", "cant", "Ärger"}},
    {"UPPER(NAME) >= UPPER('CAN&T')", {"CAN&T", "CAN'T", "CAN(T", "cant", "Ärger"}},
    {"UPPER(STU:LASTNAME) = UPPER('CANT')", {"cant"}},
    {"UPPER(STU:LASTNAME) = UPPER('ärger  ')", {"Ärger"}},
    {"STU:LASTNAME = 'Bob   '", {"Bob"}},
    {"CREDITS <= 2009", {"Can", "CAN'T", "Ärger"}},
    {"STU:GRADYEAR = '2010 or so'", {"Bob", "CAN&T", "cant"}},
    {"UPPER(STU:GRADYEAR) >= UPPER('2010')", {"Bob", "CAN&T", "CAN(T", "cant"}},
    {"X = 1 AND STU:GRADYEAR < 2010", {"Can", "CAN'T", "Ärger"}},
    {"STU:GRADYEAR < 2010 AND X = 1", {"Can", "CAN'T", "Ärger"}},
    {"X = 2 OR STU:Major = 2", {"Can", "cant"}},
    {"NOT STU:Major = 1 AND STU:GRADYEAR > 2009", {"CAN(T", "cant"}},
    {"NOT (STU:Major = 1 OR STU:GRADYEAR > 2009)", {"Can", "Ärger"}},
    {"STU:Major = 1 OR STU:Major = 2 AND STU:GRADYEAR = 2010", {"Bob", "CAN&T", "CAN'T", "cant"}},
    {"(STU:Major = 1 OR STU:Major = 2) AND STU:GRADYEAR = 2010", {"Bob", "CAN&T", "cant"}},
    {"MAJ:DESCRIPTION", {"Bob", "Can", "CAN&T", "CAN'T", "cant"}},
    {"MAJ:DESCRIPTION = '' AND STU:Major <> 0", {"CAN(T", "Ärger"}},
    {"(STU:NUMBER <> 0) AND UPPER(STU:LASTNAME) >= UPPER('C') AND UPPER(STU:LASTNAME) <= "
     "UPPER('CAN(T')",
     {"Can", "CAN&T", "CAN'T", "CAN(T"}},
    {"   ", {"Bob", "Can", "CAN&T", "CAN'T", "CAN(T", "cant", "Ärger"}},
};

// Students 5 and 7 have majors 7 and 9, which have no record, so MAJ:DESCRIPTION is empty for
// them; that is why "MAJ:DESCRIPTION = '' AND STU:Major <> 0" gives CAN(T and Ärger.
TEST_F(FilterViewTest, FiltersSelectTheRowsWithAndWithoutPushdown) {
  AddMajor(1, "Math");
  AddMajor(2, "History");
  AddStudent(1, "CAN'T", 2009, 1);
  AddStudent(2, "Bob", 2010, 1);
  AddStudent(3, "cant", 2010, 2);
  AddStudent(4, "CAN&T", 2010, 1);
  AddStudent(5, "CAN(T", 2011, 7);
  AddStudent(6, "Can", 2005, 2);
  AddStudent(7, "Ärger", 2000, 9);
  // The Classes buffer is cleared, so the bound CLA:TeacherNumber reads 0 and its filter selects
  // nothing.
  rt::ThreadFile(Classes()).Clear();
  rt::Long x;
  x = 1;
  // The guards keep the four names bound until the test ends.
  const rt::BindingGuard bound[] = {
      rt::Bind("X", x.Ref()), rt::Bind("NAME", rt::ThreadFile(Students()).Field("STU:LASTNAME")),
      rt::Bind("CREDITS", rt::ThreadFile(Students()).Field("STU:GRADYEAR")),
      rt::Bind("CLA:TeacherNumber", rt::ThreadFile(Classes()).Field("CLA:TeacherNumber"))};
  rt::ViewInstance& view = StudentsView("+STU:LASTNAME");
  // Comparisons follow the text's bytes: "NAME >= 'CAN&T'" keeps Can because a lowercase a sorts
  // above A, while the UPPER form drops Can since CAN sorts before CAN&T. Trailing blanks are
  // ignored, and a text literal compared with a number reads its leading number, so '2010 or so'
  // matches 2010.
  for (const FilterCase& c : kFilterCases) {
    for (const bool pushdown : {true, false}) {
      SCOPED_TRACE(std::string(c.filter) + (pushdown ? " pushed" : " evaluated"));
      view.SetFilter(c.filter);
      view.SetPushdown(pushdown);
      // Both modes must give the same expected rows; for example AND binds tighter than OR, so the
      // Major 1 OR Major 2 AND 2010 case gives the three major-1 students plus cant.
      EXPECT_EQ(ReadRows(view, {"STU:LASTNAME"}), c.expected);
    }
  }
}

// A filter set again with the same text reads what its names are bound to at that Set: a
// local bound anew, a name no longer bound (112), an ANY slot holding another kind.
TEST_F(FilterViewTest, AFilterSetAgainFollowsItsNamesBindings) {
  // Filters on YEAR bound to one local, then to another, then not bound at all.
  AddStudent(1, "Adams", 2009, 1);
  AddStudent(2, "Baker", 2010, 1);
  rt::ViewInstance& view = StudentsView("+STU:LASTNAME");
  rt::Long first;
  rt::Long second;
  first = 2009;
  second = 2010;
  // The filter is set before YEAR is bound; the name is resolved when the view is Set.
  view.SetFilter("STU:GRADYEAR = YEAR");
  {
    const rt::BindingGuard year = rt::Bind("YEAR", first.Ref());
    EXPECT_EQ(ReadRows(view, {"STU:LASTNAME"}), Rows{"Adams"});
    // Still bound, the local is read at each read, so the new value 2010 gives Baker.
    first = 2010;
    EXPECT_EQ(ReadRows(view, {"STU:LASTNAME"}), Rows{"Baker"});
  }
  {
    // YEAR now names `second`, so the same filter text follows the new binding.
    const rt::BindingGuard year = rt::Bind("YEAR", second.Ref());
    second = 2009;
    EXPECT_EQ(ReadRows(view, {"STU:LASTNAME"}), Rows{"Adams"});
  }
  // Both guards have ended, so YEAR is unknown and Set fails with InvalidFilter.
  EXPECT_FALSE(view.Set());
  EXPECT_EQ(ErrorCode(), rt::InvalidFilter);

  rt::Any any;
  // ANYVALUE is bound once; the kind its slot holds decides how the comparison reads.
  const rt::BindingGuard bound = rt::Bind("ANYVALUE", any.Ref());
  view.SetFilter("ANYVALUE < '10'");
  any.Slot().Own(rt::Cell::OfInteger(9));  // numeric: 9 < 10
  EXPECT_EQ(ReadRows(view, {"STU:LASTNAME"}), (Rows{"Adams", "Baker"}));
  any.Slot().Own(rt::Cell::OfText("9"));  // text: '9' > '10'
  EXPECT_EQ(ReadRows(view, {"STU:LASTNAME"}), Rows{});
}

// A view set again with a filter differing only in its literals (a tree's check read for
// its next parent) reads by the new values, and under whatever else changed since: the
// order, the pushdown, a name bound anew, a record written, a literal of another kind.
TEST_F(FilterViewTest, AFilterSetAgainWithOtherLiteralsReadsByThemUnderWhatChanged) {
  // The filter is changed only in its literals between reads, and other settings are changed in
  // between, to check that each read reflects them.
  AddStudent(1, "Adams", 2009, 1);
  AddStudent(2, "Baker", 2010, 2);
  AddStudent(3, "Cole", 2011, 1);
  AddStudent(4, "Dunn", 2010, 2);
  rt::Long year;
  year = 2010;
  const rt::BindingGuard first = rt::Bind("YEAR", year.Ref());
  rt::ViewInstance& view = StudentsView("+STU:LASTNAME");
  // Sets the filter and reads all last names in the current order.
  const auto rows = [&view](const char* filter) {
    view.SetFilter(filter);
    return ReadRows(view, {"STU:LASTNAME"});
  };
  EXPECT_EQ(rows("STU:Major = 1"), (Rows{"Adams", "Cole"}));
  EXPECT_EQ(rows("STU:Major = 2"), (Rows{"Baker", "Dunn"}));
  EXPECT_EQ(rows("UPPER(STU:LASTNAME) >= UPPER('b')"), (Rows{"Baker", "Cole", "Dunn"}));
  EXPECT_EQ(rows("UPPER(STU:LASTNAME) >= UPPER('d')"), Rows{"Dunn"});
  // With pushdown off, the same filter must give the same rows.
  view.SetPushdown(false);
  EXPECT_EQ(rows("STU:Major = 1"), (Rows{"Adams", "Cole"}));
  view.SetPushdown(true);
  EXPECT_EQ(rows("STU:Major = 2"), (Rows{"Baker", "Dunn"}));
  // The order is now by descending year, so Cole (2011) comes before Adams (2009).
  view.SetOrder("-STU:GRADYEAR,+STU:LASTNAME,+STU:FIRSTNAME");
  EXPECT_EQ(rows("STU:Major = 1"), (Rows{"Cole", "Adams"}));
  EXPECT_EQ(rows("STU:GRADYEAR = YEAR AND STU:Major = 2"), (Rows{"Baker", "Dunn"}));
  rt::Long other;
  other = 2011;
  // The newer binding of YEAR, to 2011, is read while the first guard still lives.
  const rt::BindingGuard second = rt::Bind("YEAR", other.Ref());
  EXPECT_EQ(rows("STU:GRADYEAR = YEAR AND STU:Major = 1"), Rows{"Cole"});
  // A record added after the filter was compiled is still read: Eve matches 2011 and major 1.
  AddStudent(5, "Eve", 2011, 1);
  EXPECT_EQ(rows("STU:GRADYEAR = YEAR AND STU:Major = 1"), (Rows{"Cole", "Eve"}));
  // The text '1 or so' reads as 1, so it gives the same rows as the number.
  EXPECT_EQ(rows("STU:GRADYEAR = YEAR AND STU:Major = '1 or so'"), (Rows{"Cole", "Eve"}));
  // '2' reads as 2; no 2011 student has major 2.
  EXPECT_EQ(rows("STU:GRADYEAR = YEAR AND STU:Major = '2'"), Rows{});
}

// Two views set in turn (a tree's levels) bind no names again while the names each filter
// reads resolve as when it was compiled; a name bound anew, hidden by a new level or gone
// is read as a compile now would read it.
TEST_F(FilterViewTest, AFilterStandsWhileTheNamesItReadsResolveAsCompiled) {
  // Two views set in turn with filters that read WANTED, then WANTED rebound, hidden by a pushed
  // level, and removed.
  AddMajor(1, "Math");
  AddMajor(2, "History");
  AddStudent(1, "Adams", 2009, 1);
  AddStudent(2, "Baker", 2010, 2);
  AddStudent(3, "Cole", 2010, 1);
  rt::Long wanted;
  rt::Long other;
  wanted = 2010;
  other = 2009;
  // Held in an optional so it can be rebound with emplace and removed with reset.
  std::optional<rt::BindingGuard> year(rt::Bind("WANTED", wanted.Ref()));
  rt::ViewInstance& students = StudentsView("+STU:LASTNAME");
  rt::ViewInstance& majors = rt::ThreadView(BrowseMajorsView());
  ASSERT_TRUE(majors.Open()) << rt::ErrorText();
  majors.SetOrder("+MAJ:DESCRIPTION");
  const auto student = [&students](int major) {
    students.SetFilter("STU:GRADYEAR = WANTED AND STU:Major = " + std::to_string(major));
    return ReadRows(students, {"STU:LASTNAME"});
  };
  const auto major = [&majors](int number) {
    majors.SetFilter("MAJ:NUMBER = " + std::to_string(number));
    return ReadRows(majors, {"MAJ:DESCRIPTION"});
  };
  EXPECT_EQ(student(1), Rows{"Cole"});
  EXPECT_EQ(major(1), Rows{"Math"});
  // Taken after both filters were compiled; the alternating reads below must not bind names again.
  const uint64_t generation = rt::BindingGeneration();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(student(2), Rows{"Baker"});
    EXPECT_EQ(major(2), Rows{"History"});
    EXPECT_EQ(student(1), Rows{"Cole"});
    EXPECT_EQ(major(1), Rows{"Math"});
  }
  EXPECT_EQ(rt::BindingGeneration(), generation) << "a view bound its names again";

  // WANTED now reads 2009, so major 1 gives Adams.
  year.emplace(rt::Bind("WANTED", other.Ref()));
  EXPECT_EQ(student(1), Rows{"Adams"});
  EXPECT_EQ(major(2), Rows{"History"});
  // A new level whose binding of WANTED hides the outer one until PopBind.
  rt::PushBind();
  {
    const rt::BindingGuard inner = rt::Bind("WANTED", wanted.Ref());
    EXPECT_EQ(student(1), Rows{"Cole"});
    EXPECT_EQ(major(1), Rows{"Math"});
  }
  rt::PopBind();
  // The names the views bound inside the level went with it.
  EXPECT_EQ(student(1), Rows{"Adams"});
  EXPECT_EQ(major(2), Rows{"History"});
  // WANTED is no longer bound at all, so Set fails.
  year.reset();
  students.SetFilter("STU:GRADYEAR = WANTED AND STU:Major = 2");
  EXPECT_FALSE(students.Set());
  EXPECT_EQ(ErrorCode(), rt::InvalidFilter);
}

// Each bad filter must fail at Set with a position in the error text, and every read must fail the
// same way until a valid filter is set.
TEST_F(FilterViewTest, BadFiltersGive112AtSetAndOnEveryReadUntilAValidOne) {
  struct BadCase {
    std::string filter;
    const char* reason;
  };
  std::vector<BadCase> cases = {
      {"NOSUCH = 1", "unknown name"},
      {"STU:LASTNAME = 'open", "unterminated"},
      {"(STU:NUMBER = 1", "unbalanced"},
      {"STU:NUMBER = 1)", "unbalanced"},
      {"STU:NUMBER =", "missing operand"},
      {"STU:NUMBER = 1 2", "after a complete condition"},
      {std::string(100000, '(') + "1" + std::string(100000, ')'), ""},
      {"STU:LASTNAME = '" + std::string(1 << 20, 'a') + "'", ""},
  };
  {
    // DEAD's guard ends with this block, so by the time its case runs the name is unknown.
    rt::Long dead;
    const rt::BindingGuard guard = rt::Bind("DEAD", dead.Ref());
  }
  cases.push_back({"DEAD = 0", "unknown name"});
  AddStudent(1, "Adams", 2010, 1);
  rt::ViewInstance& view = StudentsView("+STU:LASTNAME");
  for (const BadCase& c : cases) {
    // The trace is cut to 40 characters because two filters are over 100000 characters long.
    SCOPED_TRACE(c.filter.substr(0, 40));
    view.SetFilter(c.filter);
    EXPECT_FALSE(view.Set());
    EXPECT_EQ(ErrorCode(), rt::InvalidFilter);
    EXPECT_NE(rt::ErrorText().find("position "), std::string::npos) << rt::ErrorText();
    // The two huge cases give an empty reason, and finding "" always succeeds, so only the
    // position is checked for them.
    EXPECT_NE(rt::ErrorText().find(c.reason), std::string::npos) << rt::ErrorText();
    EXPECT_FALSE(view.Next());
    EXPECT_EQ(ErrorCode(), rt::InvalidFilter);
    EXPECT_FALSE(view.Previous());
    EXPECT_EQ(ErrorCode(), rt::InvalidFilter);
  }
  // A valid filter clears the error state and reads again.
  view.SetFilter("STU:NUMBER = 1");
  ASSERT_TRUE(view.Set());
  EXPECT_TRUE(view.Next()) << rt::ErrorText();

  // A binding that dies after Set: reads fail with 112, never reading freed memory.
  auto local = std::make_unique<rt::Long>();
  auto guard = std::make_unique<rt::BindingGuard>(rt::Bind("LATER", local->Ref()));
  view.SetFilter("LATER = 0");
  ASSERT_TRUE(view.Set());
  // The guard goes before the local, so the name is gone before its storage is.
  guard.reset();
  local.reset();
  EXPECT_FALSE(view.Next());
  EXPECT_EQ(ErrorCode(), rt::InvalidFilter);
}

// Random filters over random data: the rows must not depend on pushdown.
TEST_F(FilterViewTest, PushdownGivesTheRowsTheEvaluatorGives) {
  // A fixed seed makes a failing filter repeat on every run.
  std::mt19937 random(20240611);
  // Returns a value from 0 to n - 1.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Names differ only in case, trailing blanks, ß against SS, umlauts or quote characters, and one
  // is empty, so pushed and evaluated comparisons meet those edge cases.
  const std::vector<std::string> names = {"Ab",  "ab", "AB ", "b",  "Bä", "bÄ",     "c'd",    "c(d",
                                          "c&d", "C",  "",    "zz", "Zz", "straße", "STRASSE"};
  AddMajor(1, "Math");
  AddMajor(3, "Art");
  rt::FileInstance& stu = rt::ThreadFile(Students());
  // One transaction for the 300 adds.
  ASSERT_TRUE(rt::BeginTransaction(std::chrono::milliseconds(2000), {&stu})) << rt::ErrorText();
  for (int n = 1; n <= 300; ++n)
    AddStudent(n % 37 == 0 ? 0 : n, names[pick(names.size())], 2000 + pick(12), pick(5));
  ASSERT_TRUE(rt::Commit()) << rt::ErrorText();

  // Literals include a doubled quote, trailing blanks, an empty text and a number written as text.
  const std::vector<std::string> quoted = {"'ab'", "'AB'",   "'b'",       "'bä'",
                                           "'C'",  "'c&d'",  "'c(d'",     "'c''d'",
                                           "''",   "'zz  '", "'STRASSE'", "'2005'"};
  const auto comparison = [&]() -> std::string {
    const char* relops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= ", " NOT < ", " NOT > "};
    const std::string relop = relops[pick(8)];
    switch (pick(6)) {
      case 0:
        return "STU:LASTNAME" + relop + quoted[pick(quoted.size())];
      case 1:
        return "UPPER(STU:LASTNAME)" + relop + "UPPER(" + quoted[pick(quoted.size())] + ")";
      case 2:
        return "STU:GRADYEAR" + relop + std::to_string(2000 + pick(12));
      case 3:
        // The major is compared with a number or with its quoted text at random.
        return "STU:Major" + relop +
               (pick(2) ? std::to_string(pick(5)) : "'" + std::to_string(pick(5)) + "'");
      case 4:
        // The literal is on the left here, so reversed operands are pushed too.
        return std::to_string(pick(300)) + relop + "STU:NUMBER";
      default:
        return "MAJ:NUMBER" + relop + std::to_string(pick(4));
    }
  };
  std::vector<std::string> filters;
  // Cases whose text contains NAME, X , CREDITS or CLA: are left out, as those names are bound
  // only in the first test.
  for (const FilterCase& c : kFilterCases) {
    if (std::string(c.filter).find("NAME") == std::string::npos &&
        std::string(c.filter).find("X ") == std::string::npos &&
        std::string(c.filter).find("CREDITS") == std::string::npos &&
        std::string(c.filter).find("CLA:") == std::string::npos)
      filters.push_back(c.filter);
  }
  // Each random filter joins one to four comparisons, OR about one time in five, and is sometimes
  // grouped or negated.
  for (int n = 0; n < 300; ++n) {
    std::string filter = comparison();
    for (int more = pick(4); more > 0; --more)
      filter += (pick(5) == 0 ? " OR " : " AND ") + comparison();
    if (pick(3) == 0) filter = "(" + filter + ") AND " + comparison() + " AND " + comparison();
    if (pick(6) == 0) filter = "NOT (" + filter + ")";
    filters.push_back(filter);
  }
  const char* orders[] = {"+STU:LASTNAME", "-STU:GRADYEAR,+STU:LASTNAME,+STU:FIRSTNAME",
                          "+STU:Major,+STU:LASTNAME,+STU:FIRSTNAME", "+STU:NUMBER", ""};
  rt::ViewInstance& view = StudentsView("");
  int nonEmpty = 0;
  for (std::size_t n = 0; n < filters.size(); ++n) {
    const std::string& filter = filters[n];
    // Orders cycle by n % 5 and direction by n % 2, so each order is read in both directions.
    view.SetOrder(orders[n % 5]);
    const bool backward = n % 2 == 1;
    const Rows evaluated = Positions(view, filter, false, backward);
    EXPECT_EQ(Positions(view, filter, true, backward), evaluated)
        << filter << " in " << orders[n % 5];
    // The count is compared only when it is non-negative.
    const int64_t count = view.Records();
    if (count >= 0) {
      EXPECT_EQ(count, static_cast<int64_t>(evaluated.size())) << filter;
    }
    nonEmpty += evaluated.empty() ? 0 : 1;
  }
  // More than 100 filters must select rows, so matching empty results cannot carry the test.
  EXPECT_GT(nonEmpty, 100);
}

// A filter of nothing but number fields compared with whole numbers is answered by the
// statement alone; the rows, positions and buffers are the evaluator's all the same, also
// where a read finds no further row after the caller wrote into the buffer, and for the
// filters still evaluated (a fraction, a literal too large to bind as an integer, a text).
TEST_F(FilterViewTest, FiltersOnNumbersLeaveTheBuffersAsTheEvaluatorDoes) {
  AddMajor(1, "Math");
  AddMajor(2, "History");
  AddStudent(1, "Adams", 2009, 1);
  AddStudent(2, "Baker", 2010, 2);
  AddStudent(3, "Cole", 2011, 1);
  AddStudent(4, "Dunn", 2010, 7);
  AddStudent(5, "Eve", 2012, 2);
  // `rows` is how many rows the filter selects.
  struct NumberCase {
    const char* filter;
    std::size_t rows;
  };
  const NumberCase cases[] = {
      {"STU:Major = 1", 2},
      {"STU:GRADYEAR >= 2010 AND STU:Major <> 2", 2},
      {"(STU:Major = 2) AND (STU:GRADYEAR < 2012)", 1},
      {"2010 = STU:GRADYEAR", 2},
      {"STU:Major = '2 or so'", 2},
      {"STU:Major = 9", 0},
      {"STU:GRADYEAR > 2010.5", 2},
      {"STU:GRADYEAR < 2010.000000000000001", 3},
      {"STU:GRADYEAR < 99999999999999999", 5},
      {"STU:Major = 2 AND STU:LASTNAME >= 'C'", 1},
  };
  // STU:CITY is written by the caller; the MAJ fields come from the join, and Dunn's major 7 has
  // no record.
  const std::vector<std::string> labels = {"STU:NUMBER",   "STU:LASTNAME", "STU:CITY",
                                           "STU:GRADYEAR", "STU:Major",    "MAJ:DESCRIPTION",
                                           "MAJ:NUMBER"};
  auto& student = rt::ThreadFile(Students()).BufferAs<StudentRecord>();
  rt::ViewInstance& view = StudentsView("+STU:LASTNAME");
  const auto read = [&](const char* filter, bool pushdown, bool backward) {
    view.SetFilter(filter);
    view.SetPushdown(pushdown);
    EXPECT_TRUE(view.Set()) << rt::ErrorText();
    Rows rows;
    for (;;) {
      // Written before every read, including the last one that fails, so both modes must leave the
      // buffer alike after a failed read.
      student.City = "written";  // by the caller, between reads
      if (!(backward ? view.Previous() : view.Next())) break;
      rows.push_back(Values(labels) + "@" + view.Position());
    }
    EXPECT_EQ(ErrorCode(), rt::RecordNotAvailable) << rt::ErrorText();
    // The buffers after the failed read are recorded too, hence one more line than `rows`.
    rows.push_back("end " + Values(labels));
    return rows;
  };
  for (const NumberCase& c : cases) {
    for (const bool backward : {false, true}) {
      SCOPED_TRACE(std::string(c.filter) + (backward ? " backwards" : " forwards"));
      const Rows answered = read(c.filter, true, backward);
      EXPECT_EQ(answered.size(), c.rows + 1);
      EXPECT_EQ(answered, read(c.filter, false, backward));
    }
  }
}

// The VM steps of every statement of the thread's connection since the last call: the
// work SQLite did, whatever the time it took.
long long TakeSteps() {
  // Each call reads and resets the step counter of every statement still prepared on the
  // connection, so it returns the steps taken since the previous call.
  sqlite3* db = rt::ThreadConnection()->Handle();
  long long steps = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s != nullptr; s = sqlite3_next_stmt(db, s))
    steps += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
  return steps;
}

// A range filter on the order's leading component, or an equality there: each Next
// resumes after the row before, and must seek there rather than read the range again
// from its start. Reading twice the rows then costs about twice the work, not four times.
TEST_F(FilterViewTest, ResumedRangeReadsSeekFromTheResumePoint) {
  // Reading 150 rows, then 300 from a fresh Set, should cost about twice as much; rereading each
  // range from its start would cost about four times as much.
  constexpr int kRows = 150;  // read, then twice as many
  rt::FileInstance& stu = rt::ThreadFile(Students());
  rt::FileInstance& enr = rt::ThreadFile(Enrollment());
  ASSERT_TRUE(rt::BeginTransaction(std::chrono::milliseconds(2000), {&stu, &enr}));
  // In name order A... (2011, major 1), then M... and N... (2010, major 2).
  char name[16];
  for (int n = 1; n <= 3 * kRows; ++n) {
    // The letter is chosen by n % 3, so n = 3 gives "A0003" and n = 1 gives "M0001"; the M and N
    // names count 300, exactly enough for the longer read from M.
    std::snprintf(name, sizeof name, "%c%04d", "AMN"[n % 3], n);
    AddStudent(n, name, n % 3 == 0 ? 2011 : 2010, n % 3 == 0 ? 1 : 2);
  }
  // Class 5 gets 450 enrollments and classes 4 and 6 get 150 each, so "ENR:ClassNumber = 5" holds
  // enough rows for both reads.
  for (int klass = 4; klass <= 6; ++klass) {
    for (int student = 1; student <= (klass == 5 ? 3 * kRows : kRows); ++student) {
      enr.Clear();
      enr.BufferAs<EnrollmentRecord>().StudentNumber = student;
      enr.BufferAs<EnrollmentRecord>().ClassNumber = klass;
      ASSERT_TRUE(enr.Add()) << rt::ErrorText();
    }
  }
  ASSERT_TRUE(rt::Commit()) << rt::ErrorText();

  struct ResumeCase {
    const rt::ViewDeclaration& (*declaration)();
    const char* order;
    const char* filter;
    bool backward;
  };
  const ResumeCase cases[] = {
      {StudentIDsView, "+STU:LASTNAME", "UPPER(STU:LASTNAME) >= UPPER('M')", false},
      {StudentIDsView, "+STU:LASTNAME", "UPPER(STU:LASTNAME) <= UPPER('N')", true},
      {StudentIDsView, "+STU:LASTNAME",
       "(STU:NUMBER <> 0) AND UPPER(STU:LASTNAME) >= UPPER('B') AND UPPER(STU:LASTNAME) <= "
       "UPPER('O')",
       false},
      {StudentIDsView, "-STU:GRADYEAR,+STU:LASTNAME,+STU:FIRSTNAME", "STU:GRADYEAR <= 2010", false},
      {StudentIDsView, "-STU:GRADYEAR,+STU:LASTNAME,+STU:FIRSTNAME",
       "UPPER(STU:LASTNAME) >= UPPER('B')", false},
      {StudentIDsView, "-STU:GRADYEAR,+STU:LASTNAME,+STU:FIRSTNAME",
       "STU:GRADYEAR = 2010 AND UPPER(STU:LASTNAME) >= UPPER('B')", false},
      {StudentIDsView, "+STU:Major,+STU:LASTNAME,+STU:FIRSTNAME", "STU:Major = 2", false},
      {StudentIDsView, "+STU:Major,+STU:LASTNAME,+STU:FIRSTNAME", "UPPER(STU:Major) = UPPER('2')",
       true},
      {BrowseEnrollmentView, "+ENR:ClassNumber,+ENR:StudentNumber", "ENR:ClassNumber = 5", false},
      {BrowseEnrollmentView, "+ENR:ClassNumber,+ENR:StudentNumber", "(ENR:ClassNumber = 5)", true},
      {BrowseEnrollmentView, "+ENR:ClassNumber,+ENR:StudentNumber",
       "ENR:ClassNumber = 5 AND ENR:StudentNumber >= 10", false},
  };
  for (const ResumeCase& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " / " + c.filter + (c.backward ? " backward" : ""));
    rt::ViewInstance& view = rt::ThreadView(c.declaration());
    ASSERT_TRUE(view.Open());
    view.SetOrder(c.order);
    view.SetFilter(c.filter);
    long long steps[2] = {};
    for (const int rows : {kRows, 2 * kRows}) {
      ASSERT_TRUE(view.Set()) << rt::ErrorText();
      // Discards the steps spent by Set, so only the reads are counted.
      TakeSteps();
      for (int n = 0; n < rows; ++n)
        ASSERT_TRUE(c.backward ? view.Previous() : view.Next()) << n << ": " << rt::ErrorText();
      steps[rows == kRows ? 0 : 1] = TakeSteps();
    }
    // The bound of three times allows for some overhead above twice as many steps while still
    // failing at four times.
    EXPECT_LT(steps[1], 3 * steps[0]) << steps[0] << " steps, then " << steps[1];
    view.Close();
  }
}

// The plans of a view's statements for the filters the framework installs: the order's
// index, and no sort.
TEST_F(FilterViewTest, ViewStatementsUseTheOrdersIndexWithoutSorting) {
  struct PlanCase {
    const rt::ViewDeclaration& (*declaration)();
    const char* order;
    const char* filter;
    const char* index;
    // When true, the first statement's plan must contain SEARCH.
    bool range;  // the first read searches a range of the index
  };
  const PlanCase cases[] = {
      {EnrollSummaryView, "+COU:DESCRIPTION", "ENR:StudentNumber <> 0", "key_KeyDescription",
       false},
      {BrowseClassesView, "+CLA:CourseNumber,+CLA:ClassNumber",
       "(CLA:ClassNumber <> 0) AND CLA:CourseNumber = 5", "key_KeyCourseNumber", true},
      {BrowseClassesView, "+CLA:CourseNumber,+CLA:ClassNumber",
       "(CLA:TeacherNumber <> 0) AND CLA:CourseNumber >= 5 AND CLA:CourseNumber <= 9",
       "key_KeyCourseNumber", true},
      {BrowseEnrollmentView, "+ENR:ClassNumber,+ENR:StudentNumber", "ENR:ClassNumber = 1000",
       "key_SeqStu", true},
      {BrowseStudentsView, "+STU:LASTNAME", "UPPER(STU:LASTNAME) >= UPPER('CAN&T')",
       "key_KeyLastName", true},
      {BrowseStudentsView, "+STU:LASTNAME", "STU:GRADYEAR = 2010 AND STU:LASTNAME NOT > 'CAN(T'",
       "key_KeyLastName", false},
      {BrowseStudentsView, "-STU:GRADYEAR,+STU:LASTNAME,+STU:FIRSTNAME",
       "(STU:Major <> 0) AND STU:GRADYEAR NOT < 2005", "key_KeyGradYear", true},
      {BrowseStudentsView, "+STU:Major,+STU:LASTNAME,+STU:FIRSTNAME",
       "(STU:GRADYEAR <> 2005) AND STU:Major = 1 AND UPPER(STU:LASTNAME) = UPPER('b')",
       "key_MajorKey", true},
      {BrowseTeachersView, "+TEA:Department", "TEA:Department >= 1 AND TEA:Department <= 2",
       "key_KeyDepartment", true},
      {BrowseMajorsView, "+MAJ:DESCRIPTION", "UPPER(MAJ:DESCRIPTION) >= UPPER('M')",
       "key_KeyDescription", true},
      // Joins read in their parent's statement, under the primary and under joins giving
      // several records.
      {ClassSchedules1View, "+ENR:StudentNumber,+ENR:ClassNumber", "", "key_StuSeq", false},
      {CourseEnrollmentView, "+COU:DESCRIPTION", "", "key_KeyDescription", false},
      {FinalGradesView, "+STU:LASTNAME", "ENR:StudentNumber <> 0", "key_KeyLastName", false},
  };
  sqlite3* db = rt::ThreadConnection()->Handle();
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " / " + c.filter);
    rt::ViewInstance& view = rt::ThreadView(c.declaration());
    ASSERT_TRUE(view.Open());
    view.SetOrder(c.order);
    view.SetFilter(c.filter);
    ASSERT_TRUE(view.Set()) << rt::ErrorText();
    const std::vector<std::string> texts = view.StatementTexts();
    ASSERT_FALSE(texts.empty());
    for (std::size_t t = 0; t < texts.size(); ++t) {
      sqlite3_stmt* statement = nullptr;
      // Column 3 of each EXPLAIN QUERY PLAN row is its detail text; the rows are joined into one
      // string.
      ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + texts[t]).c_str(), -1, &statement,
                                   nullptr),
                SQLITE_OK)
          << texts[t] << ": " << sqlite3_errmsg(db);
      std::string plan;
      while (sqlite3_step(statement) == SQLITE_ROW)
        plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3))) + ";";
      sqlite3_finalize(statement);
      // A TEMP B-TREE step would be a sort, and "SCAN j" a full scan of the table aliased j.
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << texts[t] << "\n" << plan;
      EXPECT_EQ(plan.find("SCAN j"), std::string::npos) << texts[t] << "\n" << plan;
      EXPECT_NE(plan.find("INDEX"), std::string::npos) << texts[t] << "\n" << plan;
      // Only the first statement, the first read, must name the order's index and, when ranged,
      // search it.
      if (t == 0) {
        EXPECT_NE(plan.find(c.index), std::string::npos) << texts[t] << "\n" << plan;
        if (c.range) {
          EXPECT_NE(plan.find("SEARCH"), std::string::npos) << texts[t] << "\n" << plan;
        }
      }
    }
    view.Close();
  }
}

}  // namespace
}  // namespace school::test
