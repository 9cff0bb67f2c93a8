/*
 * Tests how values convert when written into fields of each kind, and how cells compare and count
 * as true. It also covers the lowest and highest value of each kind, ANY slots that either own a
 * copy or refer to another variable, whole-number reads, and the null ValueRef. Most cases build a
 * one-field DynamicRecord with Variable, assign a Cell through Field(1), and read it back with
 * Held. Expected texts are therefore the stored form: padded text for STRING and plain digits for
 * numbers. Tables of named cases keep each rule to one row and report the row's name on failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/fields.h"
#include "runtime/data/record.h"
#include "runtime/data/value.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

// A variable of any type, made at run time.
DynamicRecord Variable(const FieldType& type) {
  // The layout has a single field labelled V, so the variable is always Field(1).
  return DynamicRecord(std::make_shared<const Layout>(std::vector<FieldDesc>{{"V", type}}));
}

// What a variable holds: texts exactly as held, numbers as plain text.
std::string Held(const ValueRef& ref) {
  const Cell cell = ref.Read();
  // Text cells come back unchanged, trailing padding included; every other form goes through
  // AsText.
  return cell.form == Cell::Form::Text ? std::string(cell.text) : AsText(cell);
}

struct ConversionCase {
  const char* name;
  FieldType target;
  Cell source;
  const char* expected;
};

TEST(ConversionTest, EveryRuleByTable) {
  const FieldType longType = SimpleType(Kind::Long);
  // Integer targets keep the low bits, for example 70000 to SHORT gives 70000 - 65536 = 4464, and
  // 4294967301 (2^32 + 5) to LONG gives 5. A real is first cut to 64 bits: 1e12 keeps its low 32
  // bits as -727379968, and 1e300 saturates to a value whose low 32 bits read -1. Decimals round
  // half away from zero and saturate at 999.99 for DECIMAL(5,2).
  const ConversionCase cases[] = {
      {"leading number", longType, Cell::OfText("  42abc"), "42"},
      {"no number", longType, Cell::OfText("abc"), "0"},
      {"text truncates", longType, Cell::OfText("-3.7"), "-3"},
      {"text to byte keeps low bits", SimpleType(Kind::Byte), Cell::OfText("-3.7"), "253"},
      {"long to short", SimpleType(Kind::Short), Cell::OfInteger(70000), "4464"},
      {"minus one to ushort", SimpleType(Kind::UShort), Cell::OfInteger(-1), "65535"},
      {"minus one to ulong", SimpleType(Kind::ULong), Cell::OfInteger(-1), "4294967295"},
      {"integer to long keeps low bits", longType, Cell::OfInteger(4294967301), "5"},
      {"integer past long wraps", longType, Cell::OfInteger(2147483648), "-2147483648"},
      {"negative integer to long", longType, Cell::OfInteger(-5), "-5"},
      {"real truncates", longType, Cell::OfReal(-3.99), "-3"},
      {"real saturates then narrows", longType, Cell::OfReal(1e12), "-727379968"},
      {"huge real", longType, Cell::OfReal(1e300), "-1"},
      {"text computed in 64 bits", longType, Cell::OfText("99999999999"), "1215752191"},
      {"exponent", longType, Cell::OfText("1e3"), "1000"},
      {"exponent without digits", longType, Cell::OfText("1e"), "1"},
      {"date like long", SimpleType(Kind::Date), Cell::OfText("81823"), "81823"},
      {"text to decimal rounds", DecimalType(5, 2), Cell::OfText("12.345"), "12.35"},
      {"real to decimal from shortest form", DecimalType(5, 2), Cell::OfReal(77.505), "77.51"},
      {"negative half away from zero", DecimalType(5, 2), Cell::OfReal(-77.505), "-77.51"},
      {"decimal overflow saturates", DecimalType(5, 2), Cell::OfReal(1234.5), "999.99"},
      {"decimal rescaled", DecimalType(5, 1), Cell::OfDecimal(7755, 2), "77.6"},
      {"decimal of the same scale", DecimalType(5, 2), Cell::OfDecimal(-7755, 2), "-77.55"},
      {"same scale saturates", DecimalType(5, 2), Cell::OfDecimal(123456, 2), "999.99"},
      {"same scale saturates below", DecimalType(5, 2), Cell::OfDecimal(INT64_MIN, 2), "-999.99"},
      {"decimal to long truncates", longType, Cell::OfDecimal(-7799, 2), "-77"},
      {"real to text", TextType(Kind::String, 5), Cell::OfReal(0.1 + 0.2), "0.3  "},
      {"decimal to text", TextType(Kind::String, 5), Cell::OfDecimal(7750, 2), "77.5 "},
      {"string cut", TextType(Kind::String, 5), Cell::OfText("abcdefg"), "abcde"},
      {"string never splits a character", TextType(Kind::String, 4), Cell::OfText("aé€"), "aé "},
      {"cstring unpadded", TextType(Kind::CString, 4), Cell::OfText("aé€"), "aé"},
      {"memo limit", TextType(Kind::Memo, 3), Cell::OfText("abcdef"), "abc"},
      {"text to real", SimpleType(Kind::Real), Cell::OfText(" -2.5e2x"), "-250"},
      {"decimal to real", SimpleType(Kind::Real), Cell::OfDecimal(7750, 2), "77.5"},
  };
  // A fresh variable for each row, so no row sees an earlier row's value.
  for (const ConversionCase& c : cases) {
    DynamicRecord variable = Variable(c.target);
    variable.Field(1).Assign(c.source);
    EXPECT_EQ(Held(variable.Field(1)), c.expected) << c.name;
  }
}

// An integer written without a cell lands as the same integer's cell would, in every kind.
TEST(ConversionTest, AnIntegerAssignedDirectlyEqualsItsCell) {
  // Every kind that holds a value, including the three-byte MEMO and ANY, must store the same
  // result from AssignInteger as from a converted integer cell.
  const FieldType types[] = {
      SimpleType(Kind::Byte), SimpleType(Kind::Short),   SimpleType(Kind::UShort),
      SimpleType(Kind::Long), SimpleType(Kind::ULong),   SimpleType(Kind::Real),
      DecimalType(5, 2),      TextType(Kind::String, 4), TextType(Kind::CString, 4),
      SimpleType(Kind::Date), SimpleType(Kind::Time),    TextType(Kind::Memo, 3),
      SimpleType(Kind::Any)};
  for (const FieldType& type : types) {
    // The values cover a zero, a negative, one past SHORT, more than 16 bits, and more than 32
    // bits.
    for (const int64_t value : {int64_t{0}, int64_t{-1}, int64_t{255}, int64_t{70000},
                                int64_t{0xB0B0B0}, int64_t{99999999999}}) {
      DynamicRecord direct = Variable(type);
      DynamicRecord celled = Variable(type);
      direct.Field(1).AssignInteger(value);
      celled.Field(1).Assign(Cell::OfInteger(value));
      EXPECT_EQ(Held(direct.Field(1)), Held(celled.Field(1)))
          << static_cast<int>(type.kind) << " " << value;
    }
  }
  // A null ValueRef must accept the write and do nothing.
  ValueRef().AssignInteger(1);  // a null reference ignores it
}

TEST(ConversionTest, ReadsAsRealIntegerTextAndDecimal) {
  // DECIMAL(7,3) rounds -12.3456 to -12.346; Integer truncates that to -12, and Scaled(1) gives
  // -123 at one decimal place.
  DynamicRecord variable = Variable(DecimalType(7, 3));
  variable.Field(1).Assign(Cell::OfText("-12.3456"));
  EXPECT_EQ(variable.Field(1).Text(), "-12.346");
  EXPECT_EQ(variable.Field(1).Integer(), -12);
  EXPECT_DOUBLE_EQ(variable.Field(1).Real(), -12.346);
  EXPECT_EQ(variable.Field(1).Scaled(1), -123);
}

struct LimitCase {
  FieldType type;
  const char* lowest;
  const char* highest;
};

TEST(LimitTest, LowestAndHighestOfEachKind) {
  // STRING limits fill all three bytes with spaces or 0xFF bytes, while CSTRING(3) holds at most
  // two bytes at its highest.
  const LimitCase cases[] = {
      {SimpleType(Kind::Byte), "0", "255"},
      {SimpleType(Kind::Short), "-32768", "32767"},
      {SimpleType(Kind::UShort), "0", "65535"},
      {SimpleType(Kind::Long), "-2147483648", "2147483647"},
      {SimpleType(Kind::ULong), "0", "4294967295"},
      {SimpleType(Kind::Time), "-2147483648", "2147483647"},
      {DecimalType(5, 2), "-999.99", "999.99"},
      {TextType(Kind::String, 3), "   ", "\xFF\xFF\xFF"},
      {TextType(Kind::CString, 3), "", "\xFF\xFF"},
  };
  for (const LimitCase& c : cases) {
    DynamicRecord variable = Variable(c.type);
    variable.Field(1).SetLowest();
    EXPECT_EQ(Held(variable.Field(1)), c.lowest) << static_cast<int>(c.type.kind);
    variable.Field(1).SetHighest();
    EXPECT_EQ(Held(variable.Field(1)), c.highest) << static_cast<int>(c.type.kind);
  }
  // REAL's limits are the largest finite double and its negative, compared as numbers rather than
  // as text.
  DynamicRecord real = Variable(SimpleType(Kind::Real));
  real.Field(1).SetHighest();
  EXPECT_EQ(real.Field(1).Real(), std::numeric_limits<double>::max());
  real.Field(1).SetLowest();
  EXPECT_EQ(real.Field(1).Real(), -std::numeric_limits<double>::max());
}

struct CompareCase {
  Cell a;
  Cell b;
  int expected;
};

// Compare promises only a sign, so results are reduced to -1, 0 or 1 before checking.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

TEST(CompareTest, NumbersByValueTextsByBytesMixedAsTexts) {
  // Trailing spaces are ignored, and texts order by byte value, so "Math" is above "MATH". Numbers
  // of any form compare by value, so 3 equals 3.0 and -0.5 equals -0.50. A number against a text
  // compares as texts, so "10" is below "9". An empty Cell equals 0 and blank text.
  const CompareCase cases[] = {
      {Cell::OfText("abc"), Cell::OfText("abc   "), 0},
      {Cell::OfText("&"), Cell::OfText("'"), -1},
      {Cell::OfText("'"), Cell::OfText("("), -1},
      {Cell::OfText("Math"), Cell::OfText("MATH"), 1},
      {Cell::OfInteger(3), Cell::OfReal(3.0), 0},
      {Cell::OfDecimal(350, 2), Cell::OfReal(3.5), 0},
      {Cell::OfDecimal(1, 2), Cell::OfInteger(0), 1},
      {Cell::OfDecimal(-5, 1), Cell::OfDecimal(-50, 2), 0},
      {Cell::OfInteger(INT64_MAX), Cell::OfDecimal(1, 18), 1},
      {Cell::OfInteger(10), Cell::OfText("9"), -1},
      {Cell::OfReal(-0.0), Cell::OfInteger(0), 0},
      {Cell{}, Cell::OfInteger(0), 0},
      {Cell{}, Cell::OfText("  "), 0},
  };
  for (const CompareCase& c : cases) {
    EXPECT_EQ(Sign(Compare(c.a, c.b)), c.expected) << AsText(c.a) << " vs " << AsText(c.b);
    // Every row is checked reversed as well, so Compare must be antisymmetric.
    EXPECT_EQ(Sign(Compare(c.b, c.a)), -c.expected) << AsText(c.b) << " vs " << AsText(c.a);
  }
  // CompareNoCase ignores both case and trailing spaces.
  EXPECT_EQ(CompareNoCase(Cell::OfText("Math"), Cell::OfText("MATH  ")), 0);
}

TEST(CompareTest, StringAndTruth) {
  // UfoIsString is true for any Text cell, even an empty one, and false for numbers and the empty
  // Cell.
  EXPECT_TRUE(UfoIsString(Cell::OfText("")));
  EXPECT_FALSE(UfoIsString(Cell::OfInteger(1)));
  EXPECT_FALSE(UfoIsString(Cell{}));
  // UfoIsTrue treats all-blank text, zero, a null pointer and the empty Cell as false, and text
  // with any non-blank byte or a nonzero decimal as true.
  EXPECT_FALSE(UfoIsTrue(Cell::OfText("   ")));
  EXPECT_TRUE(UfoIsTrue(Cell::OfText(" x")));
  EXPECT_FALSE(UfoIsTrue(Cell::OfReal(0.0)));
  EXPECT_TRUE(UfoIsTrue(Cell::OfDecimal(1, 2)));
  EXPECT_FALSE(UfoIsTrue(Cell::OfPointer(nullptr)));
  EXPECT_FALSE(UfoIsTrue(Cell{}));
}

TEST(AnyTest, OwnsACopyUntilToldToRefer) {
  AnySlot slot;
  EXPECT_TRUE(slot.IsEmpty());
  std::string text = "owned";
  // The slot keeps its own copy, so a later change to the source string cannot reach it.
  slot.Assign(Cell::OfText(text));
  text = "changed";
  EXPECT_EQ(slot.Read().text, "owned");
  // Assigning the slot's own view back to itself must not lose the text it is copying from.
  slot.Assign(slot.Read());  // a value viewing into the slot itself
  EXPECT_EQ(slot.Read().text, "owned");

  Long target;
  // Once it refers, the slot converts writes to the target's kind, so "42abc" lands in the LONG as
  // 42. Reads see the target's later values.
  slot.Refer(target.Ref());
  slot.Assign(Cell::OfText("42abc"));
  EXPECT_EQ(target, 42);  // written through, converted to LONG
  target = 7;
  EXPECT_EQ(AsInteger(slot.Read()), 7);

  // A copy of a referring slot refers to the same target.
  AnySlot copy = slot;  // keeps the reference
  copy.Assign(Cell::OfInteger(9));
  EXPECT_EQ(target, 9);

  // Empty drops the reference, so later writes stay in the slot and leave target at 9.
  slot.Empty();
  slot.Assign(Cell::OfInteger(1));
  EXPECT_EQ(target, 9);
  EXPECT_FALSE(slot.IsReference());
}

TEST(AnyTest, ClearsAndLimitsThroughTheReference) {
  Real average;
  average = 12.5;
  DynamicRecord holder = Variable(SimpleType(Kind::Any));
  // The ANY field's Data is its AnySlot, which is made to refer to a REAL.
  auto& slot = *static_cast<AnySlot*>(holder.Field(1).Data());
  slot.Refer(average.Ref());
  // SetHighest and Clear on the field pass through to the REAL and keep the reference. Clearing
  // the whole record instead empties the slot and leaves the REAL untouched.
  holder.Field(1).SetHighest();
  EXPECT_EQ(average, std::numeric_limits<double>::max());
  holder.Field(1).Clear();
  EXPECT_EQ(average, 0.0);
  EXPECT_TRUE(slot.IsReference());
  holder.Clear();  // clearing the record empties the slot, never the variable
  average = 3;
  EXPECT_TRUE(slot.IsEmpty());
  EXPECT_EQ(average, 3.0);
}

TEST(AnyTest, RefusesToReferToItself) {
  Any any;
  // Referring an ANY to its own value is refused, leaving the slot empty and still able to own
  // values.
  any.Slot().Refer(any.Ref());
  EXPECT_TRUE(any.Slot().IsEmpty());
  any.Assign(Cell::OfInteger(5));
  EXPECT_EQ(AsInteger(any.Read()), 5);
}

// Fields of every kind read as whole numbers: each as its value as a REAL cut to 32 bits,
// the kinds read straight from storage at their limits and signs included.
struct WholeNumbers : Record {
  // Eight fields from BYTE to an 8-byte STRING, so Field(0) and Field(9) in the test are null
  // references.
  Byte byte{this, "BYTE"};
  Short shortNumber{this, "SHORT"};
  UShort ushortNumber{this, "USHORT"};
  Long longNumber{this, "LONG"};
  ULong ulongNumber{this, "ULONG"};
  Real real{this, "REAL"};
  DecimalField<9, 2> decimal{this, "DECIMAL"};
  String<8> text{this, "TEXT"};
};

TEST(WholeTest, ReadsEveryKindAsItsValueCutToAWholeNumber) {
  WholeNumbers row;
  // Three rows: all zeros, the low limits and negatives, then the high limits and positives. Text
  // values such as "41.9" and "x" read as 41 and 0.
  const std::vector<std::vector<Cell>> rows = {
      {Cell::OfInteger(0), Cell::OfInteger(0), Cell::OfInteger(0), Cell::OfInteger(0),
       Cell::OfInteger(0), Cell::OfReal(0), Cell::OfInteger(0), Cell::OfText("")},
      {Cell::OfInteger(255), Cell::OfInteger(-32768), Cell::OfInteger(65535),
       Cell::OfInteger(INT32_MIN), Cell::OfInteger(4000000), Cell::OfReal(-2.75),
       Cell::OfText("-12.99"), Cell::OfText("41.9")},
      {Cell::OfInteger(7), Cell::OfInteger(32767), Cell::OfInteger(1), Cell::OfInteger(INT32_MAX),
       Cell::OfInteger(7), Cell::OfReal(2.75), Cell::OfText("3.5"), Cell::OfText("x")},
  };
  for (const std::vector<Cell>& values : rows) {
    for (int n = 1; n <= row.Count(); ++n)
      row.Field(n).Assign(values[static_cast<std::size_t>(n) - 1]);
    // The loop runs one past each end of the field range, so null references must give 0 too. Each
    // expectation is Real() truncated and cut to 32 bits; for example, a DECIMAL holding -12.99
    // must read -12.
    for (int n = 0; n <= row.Count() + 1; ++n) {
      const int32_t expected = static_cast<int32_t>(std::trunc(row.Field(n).Real()));
      EXPECT_EQ(row.Field(n).Whole(), expected) << n << " " << AsText(values[1]);
    }
  }
  EXPECT_EQ(ValueRef().Whole(), 0);
}

TEST(NullReferenceTest, ReadsZeroAndIgnoresWrites) {
  // A null ValueRef reads 0, 0.0 and empty text, and every write, clear, limit or copy through it
  // does nothing.
  const ValueRef null;
  EXPECT_EQ(null.Integer(), 0);
  EXPECT_EQ(null.Real(), 0.0);
  EXPECT_EQ(null.Text(), "");
  null.Assign(Cell::OfReal(77.5));  // an average written through a null target
  null.Clear();
  null.SetHighest();
  null.CopyFrom(null);
  AnySlot slot;
  // Referring a slot to a null reference is refused, so the slot stays empty.
  slot.Refer(null);
  EXPECT_TRUE(slot.IsEmpty());
}

}  // namespace
}  // namespace rt
