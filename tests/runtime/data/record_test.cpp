/*
 * Tests records built either from member fields or from a shared Layout. It covers fields reached
 * by 1-based number or by label with case ignored, copies that point their field table at their
 * own storage rather than the source's, whole-record copy allowed only between records of one
 * shape, and clearing. Typed records register each member through its this argument as it is
 * constructed, so declaration order fixes field numbers. DynamicRecord builds its storage from a
 * Layout. The tests check a field's identity through its raw Data pointer and its value through
 * ValueRef reads, and read failures back through ErrorCode.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/data/fields.h"
#include "runtime/data/record.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

// Six fields registered in declaration order, so Number is field 1 and Other field 6; Other is
// registered without a label string yet still counts in Count().
struct StudentRecord : Record {
  Long Number{this, "STU:NUMBER"};
  String<20> FirstName{this, "STU:FirstName"};
  DecimalField<5, 2> Grade{this, "STU:GRADE"};
  Any Note{this, "STU:NOTE"};
  Memo<100> Remarks{this, "STU:REMARKS"};
  Reference<Record> Other{this};
};

// A two-field record whose layout differs from StudentRecord's, used to make whole-record copies
// fail.
struct ClassRecord : Record {
  Long Number{this, "CLA:NUMBER"};
  String<10> Room{this, "CLA:ROOM"};
};

TEST(RecordTest, MemberNumberAndLabelReachTheSameField) {
  StudentRecord student;
  ASSERT_EQ(student.Count(), 6);
  student.Number = 1042;
  EXPECT_EQ(student.Field(1).Integer(), 1042);
  // Label lookup ignores case, so the lowercase label reaches the member declared as STU:NUMBER.
  EXPECT_EQ(student.Field("stu:number").Integer(), 1042);
  student.Field("STU:FIRSTNAME").Assign(Cell::OfText("Ann"));
  EXPECT_EQ(Clip(student.FirstName.View()), "Ann");
  // FieldNumber maps a member back to its 1-based position; Grade is the third member declared.
  EXPECT_EQ(student.FieldNumber(student.Grade), 3);
  EXPECT_EQ(student.GetLayout()->Field(2).label, "STU:FirstName");
  // The layout keeps the declared type, so DecimalField<5, 2> shows as DecimalType(5, 2).
  EXPECT_EQ(student.GetLayout()->Field(3).type, DecimalType(5, 2));
  // Numbers just outside 1..Count() on either side, and unknown labels, give a null reference
  // instead of failing.
  EXPECT_TRUE(student.Field(0).IsNull());
  EXPECT_TRUE(student.Field(7).IsNull());
  EXPECT_TRUE(student.Field("STU:NOPE").IsNull());
}

// Labels are found with ASCII case ignored, the first of labels equal that way winning;
// other bytes compare as they are.
TEST(RecordTest, LayoutFindsLabelsIgnoringAsciiCase) {
  // Fields 1 and 3 are equal once ASCII case is folded, and field 2 has an empty label, so the
  // table can show that the first match wins and that an empty search label finds nothing.
  const Layout layout({{"STU:Name", SimpleType(Kind::Long)},
                       {"", SimpleType(Kind::Long)},
                       {"stu:name", SimpleType(Kind::Long)},
                       {"DDOF4:1", SimpleType(Kind::Long)},
                       {"\xC3\xA4", SimpleType(Kind::Long)},
                       {"a_b[1]", SimpleType(Kind::Long)}});
  // Each row gives a label and the field number Find must return, with 0 meaning not found;
  // prefixes and extensions of a label do not match.
  const struct {
    const char* label;
    int number;
  } cases[] = {{"STU:NAME", 1},  {"stu:name", 1}, {"Stu:nAme", 1}, {"STU:NAM", 0},
               {"STU:NAMEX", 0}, {"", 0},         {"ddof4:1", 4},  {"\xC3\xA4", 5},
               {"\xC3\x84", 0},  {"A_B[1]", 6},   {"A_B{1}", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(layout.Find(c.label), c.number) << c.label;
}

TEST(RecordTest, CopiesCopyValuesNeverRegistrations) {
  StudentRecord original;
  original.Number = 7;
  original.FirstName = "Zoë";
  original.Note.Assign(Cell::OfText("owned"));
  original.Other = &original;

  // The copy must point its field table at its own members; Field(1).Data() equalling
  // copy.Number's storage proves it does not reuse the original's addresses.
  StudentRecord copy = original;
  EXPECT_EQ(copy.Count(), 6);
  EXPECT_EQ(copy.Field(1).Data(), copy.Number.Ref().Data());
  EXPECT_EQ(copy.Field(4).Data(), copy.Note.Ref().Data());
  EXPECT_EQ(copy.GetLayout(), original.GetLayout());
  // A write through the copy's field table must leave the original's 7 untouched.
  copy.Field(1).Assign(Cell::OfInteger(8));
  EXPECT_EQ(original.Number, 7);
  EXPECT_EQ(copy.Field("STU:NOTE").Text(), "owned");
  // A Reference field copies the pointer it holds, so the copy still points at original and not at
  // itself.
  EXPECT_EQ(copy.Other.Get(), &original);

  // Three default records plus one copy; growing the vector relocates the earlier elements, and
  // each must still reach its own FirstName through its field table.
  std::vector<StudentRecord> many(3);
  many.push_back(original);  // moves the others as it grows
  for (StudentRecord& each : many) {
    EXPECT_EQ(each.Count(), 6);
    EXPECT_EQ(each.Field(2).Data(), each.FirstName.Ref().Data());
  }
  // Copy assignment must also keep the target's field table pointing at its own storage.
  many[0] = original;
  EXPECT_EQ(many[0].Field(1).Integer(), 7);
  EXPECT_EQ(many[0].Field(1).Data(), many[0].Number.Ref().Data());
}

TEST(RecordTest, WholeRecordCopyOnlyBetweenRecordsOfOneShape) {
  StudentRecord student;
  student.Number = 5;
  student.Remarks = "long remarks";
  // Built from the student's own Layout pointer, so the two records have one shape and CopyFrom
  // may succeed.
  DynamicRecord sameShape(student.GetLayout());
  // On success CopyFrom sets NoError and copies the Memo as well.
  ASSERT_TRUE(sameShape.CopyFrom(student));
  EXPECT_EQ(ErrorCode(), NoError);
  EXPECT_TRUE(sameShape.Equals(student));
  EXPECT_EQ(sameShape.Field(5).Text(), "long remarks");

  ClassRecord other;
  other.Number = 99;
  // Different layouts make CopyFrom return false with DifferentLayouts and leave the target's 99
  // in place.
  EXPECT_FALSE(other.CopyFrom(student));
  EXPECT_EQ(ErrorCode(), DifferentLayouts);
  EXPECT_EQ(other.Number, 99);
  EXPECT_FALSE(other.Equals(student));

  // Clear sets Long to 0, String<20> to 20 spaces and Memo to empty; sameShape keeps its copy, so
  // the two records stop being equal.
  student.Clear();
  EXPECT_EQ(student.Number, 0);
  EXPECT_EQ(student.FirstName.View(), std::string(20, ' '));
  EXPECT_TRUE(student.Remarks.View().empty());
  EXPECT_FALSE(sameShape.Equals(student));
}

// A field of every kind, with an ANY field for each name given, then a reference and a
// last LONG.
std::vector<FieldDesc> EveryKind(std::initializer_list<const char*> anys) {
  // The thirteen fixed fields come first, so fields 1 to 11 run from BYTE to TIME, MEMO is 12 and
  // BLOB 13. ANY fields follow in the order given, then PTR, and LAST is always the final field.
  std::vector<FieldDesc> fields = {{"BYTE", SimpleType(Kind::Byte)},
                                   {"SHORT", SimpleType(Kind::Short)},
                                   {"USHORT", SimpleType(Kind::UShort)},
                                   {"LONG", SimpleType(Kind::Long)},
                                   {"ULONG", SimpleType(Kind::ULong)},
                                   {"REAL", SimpleType(Kind::Real)},
                                   {"DEC", DecimalType(9, 2)},
                                   {"STR", TextType(Kind::String, 12)},
                                   {"CSTR", TextType(Kind::CString, 12)},
                                   {"DATE", SimpleType(Kind::Date)},
                                   {"TIME", SimpleType(Kind::Time)},
                                   {"MEMO", TextType(Kind::Memo, 0)},
                                   {"BLOB", SimpleType(Kind::Blob)}};
  for (const char* name : anys)
    fields.push_back({name, SimpleType(Kind::Any)});
  fields.push_back({"PTR", SimpleType(Kind::Reference)});
  fields.push_back({"LAST", SimpleType(Kind::Long)});
  return fields;
}

// Every kind copies whole between records of one layout, of two layouts of one shape,
// and onto itself; owned values (MEMO, BLOB, an ANY's own value) become the copy's own.
TEST(RecordTest, WholeRecordCopyCarriesEveryKind) {
  const std::vector<FieldDesc> fields = EveryKind({"OWNED", "REFERS"});
  // One shared layout for source and sameLayout; sameShape gets a separate Layout built from the
  // same descriptions.
  const auto layout = std::make_shared<const Layout>(fields);
  DynamicRecord source(layout);
  Long referred;
  referred = 41;
  const char* values[] = {"200",    "-30000",   "60000",    "-2000000000", "4000000000", "2.5",
                          "-12.25", "Zoë & co", "c-string", "80000",       "4500"};
  // values[n - 1] goes to field n as text, converting into each kind from BYTE (200) to TIME
  // (4500).
  for (int n = 1; n <= 11; ++n)
    source.Field(n).Assign(Cell::OfText(values[n - 1]));
  source.Field("MEMO").Assign(Cell::OfText(std::string(300, 'm')));
  source.Field("BLOB").Assign(Cell::OfText(std::string_view("\0\1\2", 3)));
  source.Field("OWNED").Assign(Cell::OfText("owned"));
  // REFERS is made to refer to referred instead of holding a value of its own.
  static_cast<AnySlot*>(source.Field("REFERS").Data())->Refer(referred.Ref());
  source.Field("PTR").Assign(Cell::OfPointer(&referred));
  source.Field("LAST").Assign(Cell::OfInteger(-1));

  DynamicRecord sameLayout(layout);
  DynamicRecord sameShape(std::make_shared<const Layout>(fields));
  // The source also copies onto itself, which must leave every field as it was.
  for (DynamicRecord* copy : {&sameLayout, &sameShape, &source}) {
    ASSERT_TRUE(copy->CopyFrom(source));
    for (int n = 1; n <= source.Count(); ++n) {
      EXPECT_EQ(Compare(copy->Field(n).Read(), source.Field(n).Read()), 0) << "field " << n;
      // Fields whose CopyBytes is nonzero must also match byte for byte; the rest are checked by
      // read value only.
      if (layout->CopyBytes(n) != 0) {
        EXPECT_EQ(std::memcmp(copy->Field(n).Data(), source.Field(n).Data(), layout->CopyBytes(n)),
                  0)
            << "field " << n;
      }
    }
  }
  // After the source changes, the copies still hold their own MEMO and OWNED values. A write
  // through sameLayout's REFERS reaches referred, which sameShape's REFERS also refers to.
  source.Field("MEMO").Assign(Cell::OfText("changed"));
  source.Field("OWNED").Assign(Cell::OfText("changed"));
  sameLayout.Field("REFERS").Assign(Cell::OfInteger(42));
  EXPECT_EQ(sameLayout.Field("MEMO").Read().text.size(), 300u);
  EXPECT_EQ(sameShape.Field("OWNED").Text(), "owned");
  EXPECT_EQ(referred, 42);
  EXPECT_EQ(sameShape.Field("REFERS").Integer(), 42);
}

// Clearing gives every kind its cleared value, in the record cleared only: a copy clears
// its own fields, the record it was copied from keeps its values, and clearing again works
// alike.
TEST(RecordTest, ClearingEmptiesEveryKindOfThatRecordOnly) {
  const std::vector<FieldDesc> fields = EveryKind({"ANY"});
  const auto layout = std::make_shared<const Layout>(fields);
  // A fresh record that is never filled, used as the cleared value of every field.
  const DynamicRecord cleared(layout);
  Long referred;
  const auto fill = [&referred](Record& record) {
    // Numbers with every byte of their storage set, so that a part left uncleared shows.
    for (int n = 1; n <= 11; ++n)
      record.Field(n).Assign(Cell::OfText("7"));
    // Setting -1 into these kinds is meant to set every byte of their storage.
    for (const char* number : {"BYTE", "SHORT", "USHORT", "ULONG", "DATE", "TIME"})
      record.Field(number).Assign(Cell::OfInteger(-1));
    record.Field("REAL").Assign(Cell::OfReal(-1.0e300));
    record.Field("DEC").Assign(Cell::OfText("-9999999.99"));
    record.Field("MEMO").Assign(Cell::OfText("memo"));
    record.Field("BLOB").Assign(Cell::OfText("blob"));
    record.Field("ANY").Assign(Cell::OfText("any"));
    record.Field("PTR").Assign(Cell::OfPointer(&referred));
    record.Field("LAST").Assign(Cell::OfInteger(-1));
  };
  // Comparing Text alone may not tell an empty ANY or a null PTR apart from other values, so those
  // two are checked by form and pointer as well.
  const auto isCleared = [&cleared](const Record& record) {
    for (int n = 1; n <= cleared.Count(); ++n) {
      if (record.Field(n).Text() != cleared.Field(n).Text()) return false;
    }
    return record.Field("ANY").Read().form == Cell::Form::Empty &&
           record.Field("PTR").Read().pointer == nullptr;
  };
  DynamicRecord record(layout);
  fill(record);
  record.Clear();
  EXPECT_TRUE(isCleared(record));
  // A cleared STRING(12) holds twelve spaces, not an empty text.
  EXPECT_EQ(record.Field("STR").Read().text, std::string(12, ' '));
  fill(record);
  // The copy is cleared while record keeps its fill: LAST stays -1, STR stays "7" padded to twelve
  // bytes, and MEMO stays "memo".
  DynamicRecord copy = record;
  copy.Clear();
  EXPECT_TRUE(isCleared(copy));
  EXPECT_EQ(record.Field("LAST").Integer(), -1);
  EXPECT_EQ(record.Field("STR").Read().text, "7           ");
  EXPECT_EQ(record.Field("MEMO").Text(), "memo");
  fill(copy);
  // This runs the other way round: clearing record again leaves the refilled copy's LONG and ANY
  // values alone.
  record.Clear();
  EXPECT_TRUE(isCleared(record));
  EXPECT_EQ(copy.Field("LONG").Integer(), 7);
  EXPECT_EQ(copy.Field("ANY").Text(), "any");

  // Typed records follow the same rule: clearing the copy leaves the student's 3 and "Ann".
  StudentRecord student;
  student.Number = 3;
  student.FirstName = "Ann";
  StudentRecord other = student;
  other.Clear();
  EXPECT_EQ(other.Number, 0);
  EXPECT_EQ(other.FirstName.View(), std::string(20, ' '));
  EXPECT_EQ(student.Number, 3);
  EXPECT_EQ(Clip(student.FirstName.View()), "Ann");
}

// A new DynamicRecord starts cleared: STRING(4) holds four spaces and CSTRING(4) is empty.
TEST(RecordTest, DynamicRecordFromALayoutStartsCleared) {
  auto layout =
      std::make_shared<const Layout>(std::vector<FieldDesc>{{"A", TextType(Kind::String, 4)},
                                                            {"B", SimpleType(Kind::Any)},
                                                            {"C", TextType(Kind::CString, 4)},
                                                            {"D", SimpleType(Kind::Blob)}});
  DynamicRecord record(layout);
  EXPECT_EQ(record.Field("a").Read().text, "    ");
  EXPECT_EQ(record.Field("C").Read().text, "");
  record.Field("B").Assign(Cell::OfText("any text"));
  record.Field("D").Assign(Cell::OfText(std::string_view("\0\1", 2)));
  // The copy carries the ANY's own text and both BLOB bytes, including the zero byte.
  DynamicRecord copy = record;
  EXPECT_EQ(copy.Field(2).Text(), "any text");
  EXPECT_EQ(copy.Field(4).Read().text.size(), 2u);
  EXPECT_TRUE(copy.Equals(record));
}

}  // namespace
}  // namespace rt
