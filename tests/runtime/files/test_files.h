// The driver tests' own small files: people with a picture and every kind of key, groups
// with an alias over their physical file, topics with a memo, and the interests linking
// people to topics through two unique pairs.
#pragma once

#include "runtime/data/fields.h"
#include "runtime/files/declaration.h"

namespace rt::test {

struct PersonRecord : Record {
  Long Number{this, "PER:NUMBER"};
  String<20> FirstName{this, "PER:FIRSTNAME"};
  String<20> LastName{this, "PER:LASTNAME"};
  String<20> Address{this, "PER:ADDRESS"};
  Long Year{this, "PER:YEAR"};
  Long Group{this, "PER:Group"};
};

struct GroupRecord : Record {
  Long Number{this, "GRP:NUMBER"};
  String<20> Description{this, "GRP:DESCRIPTION"};
};

// The alias over the groups' physical file.
struct ClubRecord : Record {
  Long Number{this, "CLU:NUMBER"};
  String<20> Description{this, "CLU:DESCRIPTION"};
};

struct TopicRecord : Record {
  Long Number{this, "TOP:NUMBER"};
  String<40> Description{this, "TOP:DESCRIPTION"};
};

struct InterestRecord : Record {
  Long PersonNumber{this, "INT:PersonNumber"};
  Long TopicNumber{this, "INT:TopicNumber"};
  Short Score{this, "INT:Score"};
};

inline constexpr unsigned kTestFileAttributes = FileCreate | FileThread;
inline constexpr unsigned kPrimaryOpt = KeyPrimary | KeyOpt | KeyNoCase;
inline constexpr unsigned kUniqueOpt = KeyOpt | KeyNoCase;
inline constexpr unsigned kDup = KeyDup | KeyNoCase;
inline constexpr unsigned kDupOpt = KeyDup | KeyOpt | KeyNoCase;

// A primary key, a group key and a year key of three components (the year descending), a
// key on one text, and a dynamic key; the picture is a blob.
inline const FileDeclaration& People() {
  static const FileDeclaration file = FileDeclaration::Of<PersonRecord>({
      .label = "People",
      .prefix = "PER",
      .name = "PEOPLE",
      .blobLabel = "PER:PICTURE",
      .keys = {{"PER:KeyNumber", {{"PER:NUMBER"}}, kPrimaryOpt},
               {"PER:GroupKey", {{"PER:Group"}, {"PER:LASTNAME"}, {"PER:FIRSTNAME"}}, kDupOpt},
               {"PER:KeyLastName", {{"PER:LASTNAME"}}, kDup},
               {"PER:KeyYear", {{"PER:YEAR", false}, {"PER:LASTNAME"}, {"PER:FIRSTNAME"}}, kDupOpt},
               {"PER:DynoKey", {}, KeyDynamic | kDup}},
      .attributes = kTestFileAttributes,
  });
  return file;
}

inline const FileDeclaration& Groups() {
  static const FileDeclaration file = FileDeclaration::Of<GroupRecord>({
      .label = "Groups",
      .prefix = "GRP",
      .name = "groups.wxm",
      .keys = {{"GRP:KeyNumber", {{"GRP:NUMBER"}}, kPrimaryOpt},
               {"GRP:KeyDescription", {{"GRP:DESCRIPTION"}}, kUniqueOpt}},
      .attributes = kTestFileAttributes,
  });
  return file;
}

inline const FileDeclaration& Clubs() {
  static const FileDeclaration file = FileDeclaration::Of<ClubRecord>({
      .label = "Clubs",
      .prefix = "CLU",
      .name = "groups.wxm",
      .keys = {{"CLU:KeyNumber", {{"CLU:NUMBER"}}, kPrimaryOpt},
               {"CLU:KeyDescription", {{"CLU:DESCRIPTION"}}, kUniqueOpt}},
      .attributes = kTestFileAttributes,
  });
  return file;
}

inline const FileDeclaration& Topics() {
  static const FileDeclaration file = FileDeclaration::Of<TopicRecord>({
      .label = "Topics",
      .prefix = "TOP",
      .name = "TOPICS",
      .memoLabel = "TOP:Notes",
      .memoSize = 1000,
      .keys = {{"TOP:KeyNumber", {{"TOP:NUMBER"}}, kPrimaryOpt},
               {"TOP:KeyDescription", {{"TOP:DESCRIPTION"}}, kDup}},
      .attributes = kTestFileAttributes,
  });
  return file;
}

inline const FileDeclaration& Interests() {
  static const FileDeclaration file = FileDeclaration::Of<InterestRecord>({
      .label = "Interests",
      .prefix = "INT",
      .name = "Interests.wxm",
      .keys = {{"INT:PerTop", {{"INT:PersonNumber"}, {"INT:TopicNumber"}}, kUniqueOpt},
               {"INT:TopPer", {{"INT:TopicNumber"}, {"INT:PersonNumber"}}, kUniqueOpt}},
      .attributes = kTestFileAttributes,
  });
  return file;
}

}  // namespace rt::test
