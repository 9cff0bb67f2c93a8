/*
 * Checks how filters compiled with BindingResolver reach record fields and named variables through
 * a per-thread table of bindings. BindFields binds a record's fields by label and Bind binds one
 * variable by name, each returning a BindingGuard that keeps the binding only while it lives;
 * PushBind opens a level that hides earlier names until PopBind. Compile resolves each name
 * against the table as it stands then, while Evaluate reads the bound values each time and fails,
 * naming the name, once its binding is gone. Names match ignoring case, the latest binding of a
 * name answers, and each thread sees only its own bindings.
 */
#include "runtime/filter/binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/fields.h"
#include "runtime/filter/filter.h"
#include "tests/runtime/filter/test_variables.h"

namespace rt {
namespace {

// One field of each kind so comparisons are tested per kind; Description's label differs in case
// from the names filters use, and Unlabelled has no label at all.
struct CourseRecord : Record {
  Long Number{this, "COU:NUMBER"};
  Short Credits{this, "COU:CREDITS"};
  Byte Level{this, "COU:LEVEL"};
  UShort Seats{this, "COU:SEATS"};
  ULong Budget{this, "COU:BUDGET"};
  Date Starts{this, "COU:STARTS"};
  Time Begins{this, "COU:BEGINS"};
  DecimalField<18, 2> Fee{this, "COU:FEE"};
  Real Weight{this, "COU:WEIGHT"};
  String<20> Title{this, "COU:TITLE"};
  CString<10> Room{this, "COU:ROOM"};
  Memo<1000> Description{this, "COU:CompleteDescription"};
  Long Unlabelled{this};
};

// A compile error fails the test here, so no case takes its result from an invalid filter.
FilterResult Outcome(std::string_view text) {
  const Filter filter = Filter::Compile(text, BindingResolver());
  EXPECT_TRUE(filter.IsValid()) << text << ": " << filter.Error().reason;
  return filter.Evaluate();
}

std::string CompileError(std::string_view text) {
  return Filter::Compile(text, BindingResolver()).Error().reason;
}

class BindingTest : public ::testing::Test {
 protected:
  BindingTest() {
    course_.Number = 42;
    course_.Credits = -3;
    // Values at the edges of their kinds: 200 lies above a signed byte's range and 4294967295 is
    // the largest 32-bit unsigned value, and the cases expect each to compare exactly.
    course_.Level = 200;
    course_.Seats = 65000;
    course_.Budget = 4294967295u;
    course_.Starts = 80000;
    course_.Begins = 360001;
    course_.Fee.Assign(Cell::OfDecimal(999999999999999999, 2));  // 9999999999999999.99
    course_.Weight = 2.5;
    course_.Title = "Algebra";
    course_.Room = "B12";
    course_.Description = "Groups, rings and fields";
    count_ = 9;
    label_ = "Junk";
  }

  CourseRecord course_;
  Long count_;
  String<10> label_;
  Any any_;
  // Guards are declared after the variables they bind, and members are destroyed in reverse order,
  // so each binding goes before its variable.
  BindingGuard fields_ = BindFields(course_);
  BindingGuard count_guard_ = Bind("Count", count_.Ref());
  BindingGuard label_guard_ = Bind("Junk", label_.Ref());
  BindingGuard any_guard_ = Bind("AnyValue", any_.Ref());
};

struct BoundCase {
  const char* filter;
  FilterResult expected;
};

TEST_F(BindingTest, FieldsAndVariablesReadByTheirKind) {
  // A number against a quoted literal compares as a number, so 42 < '120' holds though as text
  // '42' sorts after '120'; trailing spaces do not count, so 'Algebra   ' equals the title and
  // 'Junk' is not below 'Junk '.
  const std::vector<BoundCase> cases = {
      {"COU:NUMBER = 42", FilterResult::Accepted},
      {"cou:number = 42", FilterResult::Accepted},
      {"COU:NUMBER < '120'", FilterResult::Accepted},  // numeric against a quoted literal
      {"COU:CREDITS = -3", FilterResult::Accepted},
      {"COU:LEVEL = 200", FilterResult::Accepted},
      {"COU:SEATS = 65000", FilterResult::Accepted},
      {"COU:BUDGET = 4294967295", FilterResult::Accepted},
      {"COU:STARTS = 80000", FilterResult::Accepted},
      {"COU:BEGINS = 360001", FilterResult::Accepted},
      // Exact: as doubles these three would all be equal.
      {"COU:FEE = 9999999999999999.99", FilterResult::Accepted},
      {"COU:FEE > 9999999999999999.98", FilterResult::Accepted},
      {"COU:FEE < 9999999999999999.99", FilterResult::Rejected},
      {"COU:WEIGHT = 2.5", FilterResult::Accepted},
      {"COU:WEIGHT > 2.4 AND COU:WEIGHT < 2.6", FilterResult::Accepted},
      {"COU:TITLE = 'Algebra'", FilterResult::Accepted},
      {"COU:TITLE = 'Algebra   '", FilterResult::Accepted},
      {"COU:TITLE < 'Algebra2'", FilterResult::Accepted},
      {"UPPER(COU:TITLE) = UPPER('ALGEBRA')", FilterResult::Accepted},
      {"COU:ROOM = 'B12'", FilterResult::Accepted},
      {"COU:CompleteDescription = 'Groups, rings and fields'", FilterResult::Accepted},
      {"COU:COMPLETEDESCRIPTION >= 'Groups'", FilterResult::Accepted},
      {"COU:COMPLETEDESCRIPTION", FilterResult::Accepted},
      {"COUNT = 9 AND JUNK = 'Junk'", FilterResult::Accepted},
      {"COUNT < '10'", FilterResult::Accepted},
      {"JUNK < 'Junk '", FilterResult::Rejected},
  };
  for (const BoundCase& c : cases)
    EXPECT_EQ(Outcome(c.filter), c.expected) << c.filter;
  // A field without a label is bound under no name, so naming it fails to compile.
  EXPECT_NE(CompileError("COU:UNLABELLED = 0"), "");
}

TEST_F(BindingTest, EvaluationReadsTheCurrentValues) {
  const Filter filter =
      Filter::Compile("COU:NUMBER <> 0 AND COU:CompleteDescription <> ''", BindingResolver());
  ASSERT_TRUE(filter.IsValid());
  EXPECT_EQ(filter.Evaluate(), FilterResult::Accepted);
  course_.Description = "";
  EXPECT_EQ(filter.Evaluate(), FilterResult::Rejected);
  course_.Description = "x";
  course_.Number = 0;
  EXPECT_EQ(filter.Evaluate(), FilterResult::Rejected);
}

TEST_F(BindingTest, AnySlotReadsAsWhatItHoldsWhenResolved) {
  // Each Outcome compiles anew, so the slot's kind at that moment decides: integer 9 compares with
  // '10' as a number, text '9' as text, where '9' sorts after '10'.
  any_.Slot().Own(Cell::OfInteger(9));
  EXPECT_EQ(Outcome("ANYVALUE < '10'"), FilterResult::Accepted);  // numeric: 9 < 10
  any_.Slot().Own(Cell::OfText("9"));
  EXPECT_EQ(Outcome("ANYVALUE < '10'"), FilterResult::Rejected);  // text: '9' > '10'
  any_.Slot().Own(Cell::OfDecimal(1005, 2));
  EXPECT_EQ(Outcome("ANYVALUE = 10.05"), FilterResult::Accepted);

  // The kind stays the one it had at compile time; the value is read each time.
  any_.Slot().Own(Cell::OfInteger(9));
  // Compiled while the slot holds an integer, so the later text "12" is still compared as a
  // number, and 12 < 10 fails.
  const Filter numeric = Filter::Compile("ANYVALUE < '10'", BindingResolver());
  any_.Slot().Own(Cell::OfText("12"));
  EXPECT_EQ(numeric.Evaluate(), FilterResult::Rejected);
  any_.Slot().Own(Cell::OfText("abc"));
  // Compiled while the slot holds text, so the later integer 7 compares as the text '7'.
  const Filter text = Filter::Compile("ANYVALUE = '7'", BindingResolver());
  any_.Slot().Own(Cell::OfInteger(7));
  EXPECT_EQ(text.Evaluate(), FilterResult::Accepted);

  // A referring slot reads its variable.
  any_.Slot().Refer(count_.Ref());
  const Filter referring = Filter::Compile("ANYVALUE < '10'", BindingResolver());
  EXPECT_EQ(referring.Evaluate(), FilterResult::Accepted);
  count_ = 11;
  EXPECT_EQ(referring.Evaluate(), FilterResult::Rejected);
}

TEST(BindingNames, NamesIgnoreCaseAndBadNamesAreRefused) {
  Long value;
  value = 5;
  // Colons, underscores and digits are allowed in names, and matching ignores case on both sides.
  const BindingGuard colon = Bind("ddOf4:1", value.Ref());
  const BindingGuard underscore = Bind("my_Var2", value.Ref());
  EXPECT_EQ(Outcome("DDOF4:1 = 5 AND My_vAR2 = 5"), FilterResult::Accepted);

  for (const char* bad : {"", "A B", "X-1", "Größe", "NAME\n"})
    EXPECT_THROW((void)Bind(bad, value.Ref()), std::invalid_argument) << bad;
}

TEST(BindingNames, RecordWithABadLabelBindsNothing) {
  struct BadRecord : Record {
    Long Good{this, "BAD:GOOD"};
    Long Bad{this, "BAD GOOD"};
  } record;
  // The bad label makes BindFields throw and bind none of the record's fields, not even the good
  // one.
  EXPECT_THROW((void)BindFields(record), std::invalid_argument);
  EXPECT_EQ(CompileError("BAD:GOOD = 0"), "unknown name BAD:GOOD");
}

TEST(BindingNames, OfTwoFieldsWithOneLabelTheFirstAnswers) {
  struct TwinRecord : Record {
    Long First{this, "TWIN:VALUE"};
    Long Second{this, "twin:value"};
  } record;
  record.First = 1;
  record.Second = 2;
  // The two labels differ only in case, so they are one name, and the first field's 1 answers.
  const BindingGuard guard = BindFields(record);
  EXPECT_EQ(Outcome("TWIN:VALUE = 1"), FilterResult::Accepted);
}

struct Variables {
  Long outer;
  Long inner;
  Long other;
  Variables() {
    outer = 1;
    inner = 2;
    other = 3;
  }
};

TEST(BindingLevels, PushBindHidesEarlierNamesUntilPopBind) {
  Variables v;
  const BindingGuard x = Bind("X", v.outer.Ref());
  const BindingGuard y = Bind("Y", v.other.Ref());
  // A new level hides every earlier binding, Y as well as X, and not only names bound again.
  PushBind();
  EXPECT_EQ(CompileError("X = 1"), "unknown name X");
  EXPECT_EQ(CompileError("Y = 3"), "unknown name Y");
  BindingGuard inner = Bind("X", v.inner.Ref());
  EXPECT_EQ(Outcome("X = 2"), FilterResult::Accepted);
  const Filter compiledInside = Filter::Compile("X = 2", BindingResolver());

  PushBind();
  EXPECT_EQ(CompileError("X = 2"), "unknown name X");
  PopBind();
  EXPECT_EQ(Outcome("X = 2"), FilterResult::Accepted);

  PopBind();
  EXPECT_EQ(Outcome("X = 1 AND Y = 3"), FilterResult::Accepted);
  // What the level bound is gone with it, even though its guard still lives.
  EXPECT_EQ(compiledInside.Evaluate(), FilterResult::Failed);
  EXPECT_EQ(compiledInside.Error().reason, "name X is no longer bound");
  // Dropping the guard of a popped level's binding leaves the outer X answering.
  inner = BindingGuard();
  EXPECT_EQ(Outcome("X = 1"), FilterResult::Accepted);
}

TEST(BindingLevels, LatestBindingOfANameAnswersUntilItsGuardGoes) {
  Variables v;
  const BindingGuard first = Bind("X", v.outer.Ref());
  // "x" is the same name as "X", so this binding hides the first until its guard is reset.
  auto second = std::make_unique<BindingGuard>(Bind("x", v.inner.Ref()));
  EXPECT_EQ(Outcome("X = 2"), FilterResult::Accepted);
  const Filter compiled = Filter::Compile("X = 2", BindingResolver());
  second.reset();
  EXPECT_EQ(Outcome("X = 1"), FilterResult::Accepted);
  // The filter compiled through the second binding fails and does not fall back to the first.
  EXPECT_EQ(compiled.Evaluate(), FilterResult::Failed);
}

// A compiled name resolves to its binding until the name is bound anew, hidden by a level,
// or gone; an ANY slot never counts, its kind being read when resolved.
TEST(BindingLevels, ANameResolvesToItsBindingUntilTheTableMovesItElsewhere) {
  Variables v;
  Any any;
  any.Slot().Own(Cell::OfInteger(1));
  const BindingGuard x = Bind("X", v.outer.Ref());
  const BindingGuard a = Bind("A", any.Ref());
  const Filter filter = Filter::Compile("X = 1 AND A = 1", BindingResolver());
  ASSERT_TRUE(filter.IsValid());
  const OperandNode& name = *filter.Names()[0];
  ASSERT_EQ(name.name, "X");
  const auto resolves = [&name] { return ResolvesTo(name.name, *name.operand); };
  EXPECT_TRUE(resolves());
  // A, bound to an ANY slot, never counts as resolving.
  EXPECT_FALSE(ResolvesTo(filter.Names()[1]->name, *filter.Names()[1]->operand));
  EXPECT_FALSE(ResolvesTo("Y", *name.operand));
  {
    const BindingGuard y = Bind("Y", v.other.Ref());
    EXPECT_TRUE(resolves()) << "another name bound";
    // Binding X again, even to the same variable, moves the name off the compiled operand until
    // that guard ends.
    const BindingGuard again = Bind("X", v.outer.Ref());
    EXPECT_FALSE(resolves()) << "bound anew: a filter compiled now reads through the new binding";
  }
  EXPECT_TRUE(resolves());
  PushBind();
  EXPECT_FALSE(resolves()) << "hidden by a level";
  PopBind();
  EXPECT_TRUE(resolves());
  {
    auto inner = std::make_unique<BindingGuard>(Bind("X", v.inner.Ref()));
    const Filter later = Filter::Compile("X = 2", BindingResolver());
    inner.reset();
    // later was compiled against the inner binding, so once that guard is reset its operand
    // resolves nowhere, though the outer X is still bound.
    EXPECT_FALSE(ResolvesTo("X", *later.Names()[0]->operand)) << "gone";
  }
}

TEST(BindingLevels, PopBindWithoutALevelIsRefused) {
  // PopBind throws both before any PushBind and after the matching pops.
  EXPECT_THROW(PopBind(), std::logic_error);
  PushBind();
  PopBind();
  EXPECT_THROW(PopBind(), std::logic_error);
}

// The variables are freed after their guards: under ASan any read through a dead
// binding would be reported.
TEST(BindingLifetime, DeadBindingFailsWithItsNameAndIsNeverRead) {
  // Heap objects let the test free each variable right after its guard while the compiled filters
  // still hold its name.
  auto title = std::make_unique<String<20>>();
  *title = "Algebra";
  auto course = std::make_unique<CourseRecord>();
  course->Description = "text";
  auto titleGuard = std::make_unique<BindingGuard>(Bind("Title", title->Ref()));
  auto fieldsGuard = std::make_unique<BindingGuard>(BindFields(*course));

  const Filter byTitle = Filter::Compile("COU:NUMBER = 0 AND TITLE = 'Algebra'", BindingResolver());
  const Filter byMemo = Filter::Compile("COU:COMPLETEDESCRIPTION = 'text'", BindingResolver());
  ASSERT_EQ(byTitle.Evaluate(), FilterResult::Accepted);
  ASSERT_EQ(byMemo.Evaluate(), FilterResult::Accepted);

  titleGuard.reset();
  title.reset();
  // Evaluation fails instead of reading the freed title.
  EXPECT_EQ(byTitle.Evaluate(), FilterResult::Failed);
  EXPECT_EQ(byTitle.Error().reason, "name TITLE is no longer bound");
  // 20 is where TITLE begins in the filter text, counting its first character as 1.
  EXPECT_EQ(byTitle.Error().position, 20u);
  EXPECT_EQ(CompileError("TITLE = 'Algebra'"), "unknown name TITLE");

  fieldsGuard.reset();
  course.reset();
  EXPECT_EQ(byMemo.Evaluate(), FilterResult::Failed);
  // The reason spells the name as the filter wrote it, in capitals, not as the label.
  EXPECT_EQ(byMemo.Error().reason, "name COU:COMPLETEDESCRIPTION is no longer bound");
}

TEST(BindingLifetime, MovedGuardKeepsAndReplacedGuardDropsItsBinding) {
  Variables v;
  BindingGuard guard = Bind("X", v.outer.Ref());
  BindingGuard moved = std::move(guard);
  EXPECT_EQ(Outcome("X = 1"), FilterResult::Accepted);
  // Assigning a new guard drops the binding moved held, so X is unknown and Y answers.
  moved = Bind("Y", v.other.Ref());
  EXPECT_EQ(CompileError("X = 1"), "unknown name X");
  EXPECT_EQ(Outcome("Y = 3"), FilterResult::Accepted);
}

// Labelled concurrency: each thread binds, resolves and evaluates its own names while
// the others do the same.
TEST(BindingThreads, NamesAreBoundPerThread) {
  Long mine;
  mine = 1;
  const BindingGuard guard = Bind("SHARED", mine.Ref());
  constexpr int kThreads = 4;
  std::vector<std::string> errors(kThreads);
  std::vector<FilterResult> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &errors, &results] {
      // A new thread starts with none of the main thread's bindings.
      errors[t] = CompileError("SHARED = 1");
      Long own;
      own = 100 + t;
      for (int round = 0; round < 200; ++round) {
        // Each round binds SHARED to the thread's own variable and opens and pops a level around
        // LEVEL while the other threads do the same; the filter, compiled after the pop, must read
        // 100 + t.
        const BindingGuard local = Bind("SHARED", own.Ref());
        PushBind();
        const BindingGuard hidden = Bind("LEVEL", own.Ref());
        PopBind();
        results[t] =
            Filter::Compile("SHARED = " + std::to_string(100 + t), BindingResolver()).Evaluate();
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(errors[t], "unknown name SHARED") << t;
    EXPECT_EQ(results[t], FilterResult::Accepted) << t;
  }
  EXPECT_EQ(Outcome("SHARED = 1"), FilterResult::Accepted);
}

}  // namespace
}  // namespace rt
