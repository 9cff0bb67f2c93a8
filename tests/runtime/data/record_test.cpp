#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/data/fields.h"
#include "runtime/data/record.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

struct StudentRecord : Record {
  Long Number{this, "STU:NUMBER"};
  String<20> FirstName{this, "STU:FirstName"};
  DecimalField<5, 2> Grade{this, "STU:GRADE"};
  Any Note{this, "STU:NOTE"};
  Memo<100> Remarks{this, "STU:REMARKS"};
  Reference<Record> Other{this};
};

struct ClassRecord : Record {
  Long Number{this, "CLA:NUMBER"};
  String<10> Room{this, "CLA:ROOM"};
};

TEST(RecordTest, MemberNumberAndLabelReachTheSameField) {
  StudentRecord student;
  ASSERT_EQ(student.Count(), 6);
  student.Number = 1042;
  EXPECT_EQ(student.Field(1).Integer(), 1042);
  EXPECT_EQ(student.Field("stu:number").Integer(), 1042);
  student.Field("STU:FIRSTNAME").Assign(Cell::OfText("Ann"));
  EXPECT_EQ(Clip(student.FirstName.View()), "Ann");
  EXPECT_EQ(student.FieldNumber(student.Grade), 3);
  EXPECT_EQ(student.GetLayout()->Field(2).label, "STU:FirstName");
  EXPECT_EQ(student.GetLayout()->Field(3).type, DecimalType(5, 2));
  EXPECT_TRUE(student.Field(0).IsNull());
  EXPECT_TRUE(student.Field(7).IsNull());
  EXPECT_TRUE(student.Field("STU:NOPE").IsNull());
}

TEST(RecordTest, CopiesCopyValuesNeverRegistrations) {
  StudentRecord original;
  original.Number = 7;
  original.FirstName = "Zoë";
  original.Note.Assign(Cell::OfText("owned"));
  original.Other = &original;

  StudentRecord copy = original;
  EXPECT_EQ(copy.Count(), 6);
  EXPECT_EQ(copy.Field(1).Data(), copy.Number.Ref().Data());
  EXPECT_EQ(copy.Field(4).Data(), copy.Note.Ref().Data());
  EXPECT_EQ(copy.GetLayout(), original.GetLayout());
  copy.Field(1).Assign(Cell::OfInteger(8));
  EXPECT_EQ(original.Number, 7);
  EXPECT_EQ(copy.Field("STU:NOTE").Text(), "owned");
  EXPECT_EQ(copy.Other.Get(), &original);

  std::vector<StudentRecord> many(3);
  many.push_back(original);  // moves the others as it grows
  for (StudentRecord& each : many) {
    EXPECT_EQ(each.Count(), 6);
    EXPECT_EQ(each.Field(2).Data(), each.FirstName.Ref().Data());
  }
  many[0] = original;
  EXPECT_EQ(many[0].Field(1).Integer(), 7);
  EXPECT_EQ(many[0].Field(1).Data(), many[0].Number.Ref().Data());
}

TEST(RecordTest, WholeRecordCopyOnlyBetweenRecordsOfOneShape) {
  StudentRecord student;
  student.Number = 5;
  student.Remarks = "long remarks";
  DynamicRecord sameShape(student.GetLayout());
  ASSERT_TRUE(sameShape.CopyFrom(student));
  EXPECT_EQ(ErrorCode(), NoError);
  EXPECT_TRUE(sameShape.Equals(student));
  EXPECT_EQ(sameShape.Field(5).Text(), "long remarks");

  ClassRecord other;
  other.Number = 99;
  EXPECT_FALSE(other.CopyFrom(student));
  EXPECT_EQ(ErrorCode(), DifferentLayouts);
  EXPECT_EQ(other.Number, 99);
  EXPECT_FALSE(other.Equals(student));

  student.Clear();
  EXPECT_EQ(student.Number, 0);
  EXPECT_EQ(student.FirstName.View(), std::string(20, ' '));
  EXPECT_TRUE(student.Remarks.View().empty());
  EXPECT_FALSE(sameShape.Equals(student));
}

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
  DynamicRecord copy = record;
  EXPECT_EQ(copy.Field(2).Text(), "any text");
  EXPECT_EQ(copy.Field(4).Read().text.size(), 2u);
  EXPECT_TRUE(copy.Equals(record));
}

}  // namespace
}  // namespace rt
