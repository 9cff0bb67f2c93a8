// The framework tests' own small dictionary: parents, their children and grandchildren
// linked by a case-insensitive code, an alias of the parents, with every referential
// action selectable, and the thread's file and relation managers for them.
#pragma once

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "runtime/data/fields.h"
#include "runtime/files/declaration.h"

namespace fw::test {

// Parents: a numbered primary key, a unique case-insensitive OPT code, a descending DUP
// name, a memo and a blob.
struct ParentRecord : rt::Record {
  // Each field is built with its record and a label, and the declarations and managers look fields
  // up by that label.
  rt::Long Number{this, "PAR:Number"};
  rt::String<8> Code{this, "PAR:Code"};
  rt::String<20> Name{this, "PAR:Name"};
  rt::Short Grade{this, "PAR:Grade"};
};

// The alias over the parents' physical file.
struct GuardianRecord : rt::Record {
  // Same field kinds and sizes as ParentRecord under the GUA labels. Both declarations name the
  // physical file PARENTS.
  rt::Long Number{this, "GUA:Number"};
  rt::String<8> Code{this, "GUA:Code"};
  rt::String<20> Name{this, "GUA:Name"};
  rt::Short Grade{this, "GUA:Grade"};
};

// Children: their parent's code leads a unique OPT key (a blank code is in no relation).
struct ChildRecord : rt::Record {
  // CHI:ParentCode and CHI:Seq are the link fields: the parent relation joins on the code, and the
  // grandchild relation joins on the code and the sequence.
  rt::Long Id{this, "CHI:ChildNo"};
  rt::String<8> ParentCode{this, "CHI:ParentCode"};
  rt::Long Seq{this, "CHI:Seq"};
  rt::String<10> Tag{this, "CHI:Tag"};
};

// Grandchildren: no primary key; their child's code and sequence lead a DUP key.
struct GrandchildRecord : rt::Record {
  // The first two fields mirror a child's code and sequence, so the child relation can link them
  // field by field. GRA:Line only extends the key.
  rt::String<8> ParentCode{this, "GRA:ParentCode"};
  rt::Long Seq{this, "GRA:Seq"};
  rt::Long Line{this, "GRA:Line"};
  rt::String<20> Text{this, "GRA:Text"};
};

// All four declarations below share these attributes.
inline constexpr unsigned kTestFileAttributes = rt::FileCreate | rt::FileThread;

// A function-local static, built once on the first call (thread-safe since C++11) and returned as
// the same object afterwards, so every manager and test sees one declaration.
inline const rt::FileDeclaration& Parents() {
  // KeyNumber is primary and KeyCode is OPT and case-insensitive. KeyName passes false for its one
  // component, and DynoKey lists no components.
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<ParentRecord>({
      .label = "Parents",
      .prefix = "PAR",
      .name = "PARENTS",
      .memoLabel = "PAR:Notes",
      .memoSize = 200,
      .blobLabel = "PAR:Picture",
      .keys = {{"PAR:KeyNumber", {{"PAR:Number"}}, rt::KeyPrimary},
               {"PAR:KeyCode", {{"PAR:Code"}}, rt::KeyOpt | rt::KeyNoCase},
               {"PAR:KeyName", {{"PAR:Name", false}}, rt::KeyDup},
               {"PAR:DynoKey", {}, rt::KeyDynamic | rt::KeyDup}},
      .attributes = kTestFileAttributes,
  });
  return file;
}

inline const rt::FileDeclaration& Guardians() {
  // Apart from the GUA labels, this repeats the Parents declaration field for field and key for
  // key over the same name PARENTS.
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<GuardianRecord>({
      .label = "Guardians",
      .prefix = "GUA",
      .name = "PARENTS",
      .memoLabel = "GUA:Notes",
      .memoSize = 200,
      .blobLabel = "GUA:Picture",
      .keys = {{"GUA:KeyNumber", {{"GUA:Number"}}, rt::KeyPrimary},
               {"GUA:KeyCode", {{"GUA:Code"}}, rt::KeyOpt | rt::KeyNoCase},
               {"GUA:KeyName", {{"GUA:Name", false}}, rt::KeyDup},
               {"GUA:DynoKey", {}, rt::KeyDynamic | rt::KeyDup}},
      .attributes = kTestFileAttributes,
  });
  return file;
}

inline const rt::FileDeclaration& Children() {
  // KeyParent leads with the code and then the sequence, and the tag key allows duplicates.
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<ChildRecord>({
      .label = "Children",
      .prefix = "CHI",
      .name = "children.wxm",
      .keys = {{"CHI:KeyChildNo", {{"CHI:ChildNo"}}, rt::KeyPrimary},
               {"CHI:KeyParent", {{"CHI:ParentCode"}, {"CHI:Seq"}}, rt::KeyOpt | rt::KeyNoCase},
               {"CHI:KeyTag", {{"CHI:Tag"}}, rt::KeyDup | rt::KeyOpt | rt::KeyNoCase}},
      .attributes = kTestFileAttributes,
  });
  return file;
}

inline const rt::FileDeclaration& Grandchildren() {
  // The only key holds code, sequence and line and allows duplicates. No primary key is declared.
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<GrandchildRecord>({
      .label = "Grandchildren",
      .prefix = "GRA",
      .name = "GRANDCH",
      .keys = {{"GRA:KeyChild",
                {{"GRA:ParentCode"}, {"GRA:Seq"}, {"GRA:Line"}},
                rt::KeyDup | rt::KeyOpt | rt::KeyNoCase}},
      .attributes = kTestFileAttributes,
  });
  return file;
}

// The file managers: the parents' number is automatic; a grade must lie in 0-100 and a
// child's tag must not be "BAD" (message 18 or 19 when reported, else 5).
class ParentFile : public FileManager {
 public:
  ParentFile() : FileManager(Parents()) {}
  // Casts the manager's buffer to the record type. This is only valid while BUFFER holds a
  // ParentRecord.
  ParentRecord& Rec() { return static_cast<ParentRecord&>(*BUFFER); }

  // Keys are registered after the base setup. Only the number key passes true, which matches the
  // automatic number named above. The second argument is either the key's label or a phrase such
  // as "Parent code".
  void SetUpFile() override {
    FileManager::SetUpFile();
    RegisterKey(FILE->Key("PAR:KeyNumber"), "PAR:KeyNumber", true);
    RegisterKey(FILE->Key("PAR:KeyCode"), "Parent code", false);
    RegisterKey(FILE->Key("PAR:KeyName"), "PAR:KeyName", false);
    RegisterKey(FILE->Key("PAR:DynoKey"), "PAR:DynoKey", false);
  }
  // Only the grade is checked here, and every other field falls through to the base. A grade of
  // 101 returns LevelNotify when report is false. Otherwise it names PAR:Grade and returns
  // whatever message 18 with the range text gives.
  Level VerifyField(int field, bool report) override {
    if (field != DictionaryField(Rec().Grade)) return FileManager::VerifyField(field, report);
    if (Rec().Grade >= 0 && Rec().Grade <= 100) return LevelContinue;
    if (!report) return LevelNotify;
    ERRORS->SetFieldName("PAR:Grade");
    return ERRORS->ReportWithText(18, "0 - 100");
  }
  // Adds the memo under PAR:Notes on top of the names the base registers.
  void RegisterFieldNames() override {
    FileManager::RegisterFieldNames();
    AddFieldName("PAR:Notes", FILE->Memo());
  }
};

// The alias validates through the parents' manager.
class GuardianFile : public FileManager {
 public:
  // Holds the parents' manager by reference, so that manager must outlive this one.
  explicit GuardianFile(ParentFile& parents) : FileManager(Guardians()), parents_(parents) {}
  GuardianRecord& Rec() { return static_cast<GuardianRecord&>(*BUFFER); }

  // ALIASEDFILE is set after the base setup and points at the parents' manager. Only the number
  // and code keys are registered for the alias.
  void SetUpFile() override {
    FileManager::SetUpFile();
    ALIASEDFILE = &parents_;
    RegisterKey(FILE->Key("GUA:KeyNumber"), "GUA:KeyNumber", false);
    RegisterKey(FILE->Key("GUA:KeyCode"), "Guardian code", false);
  }

 private:
  ParentFile& parents_;
};

class ChildFile : public FileManager {
 public:
  ChildFile() : FileManager(Children()) {}
  ChildRecord& Rec() { return static_cast<ChildRecord&>(*BUFFER); }

  void SetUpFile() override {
    FileManager::SetUpFile();
    RegisterKey(FILE->Key("CHI:KeyChildNo"), "CHI:KeyChildNo", false);
    RegisterKey(FILE->Key("CHI:KeyParent"), "Child of parent", false);
    RegisterKey(FILE->Key("CHI:KeyTag"), "CHI:KeyTag", false);
  }
  // Only the tag is checked. The test looks at the first four characters being "BAD ", so a tag
  // "BADGE" passes. A tag starting with "BAD " fails, with message 19 when reported and
  // LevelNotify otherwise.
  Level VerifyField(int field, bool report) override {
    if (field != DictionaryField(Rec().Tag)) return FileManager::VerifyField(field, report);
    if (std::string_view(Rec().Tag.Text()).substr(0, 4) != "BAD ") return LevelContinue;
    if (!report) return LevelNotify;
    ERRORS->SetFieldName("CHI:Tag");
    return ERRORS->ReportWithText(19, "anything but BAD");
  }
};

class GrandchildFile : public FileManager {
 public:
  GrandchildFile() : FileManager(Grandchildren()) {}
  GrandchildRecord& Rec() { return static_cast<GrandchildRecord&>(*BUFFER); }

  // GRA:KeyChild is the only key to register.
  void SetUpFile() override {
    FileManager::SetUpFile();
    RegisterKey(FILE->Key("GRA:KeyChild"), "GRA:KeyChild", false);
  }
};

// The relations, with the actions chosen before the first use.
class ParentRelations : public RelationManager {
 public:
  // Referential actions for the parent-to-child relation, read by DeclareRelations. Tests set them
  // before that runs.
  int childUpdate = RiCascade;
  int childDelete = RiCascade;
  int declared = 0;  // how often DeclareRelations ran

  // Stores the child relations by reference only. TestFiles passes a member not yet constructed,
  // which is allowed because nothing is called on it here.
  ParentRelations(ParentFile& file, RelationManager& children) : file_(file), children_(children) {}
  void Init() { SetUp(file_); }
  // Declares one child relation over CHI:KeyParent with the chosen actions, then links PAR:Code to
  // CHI:ParentCode, the first component of that key.
  void DeclareRelations() override {
    ++declared;
    AddChildRelation(children_, childUpdate, childDelete, "CHI:KeyParent");
    AddLinkFields(file_.FILE->Field("PAR:Code"), children_.ME->FILE->Field("CHI:ParentCode"));
  }

 private:
  ParentFile& file_;
  RelationManager& children_;
};

class ChildRelations : public RelationManager {
 public:
  // The grandchild relation's actions, used by DeclareRelations in the same way as the parent's.
  int grandchildUpdate = RiCascade;
  int grandchildDelete = RiCascade;

  ChildRelations(ChildFile& file, RelationManager& parents, RelationManager& grandchildren)
      : file_(file), parents_(parents), grandchildren_(grandchildren) {}
  void Init() { SetUp(file_); }
  // The link to the parents comes first. The grandchild relation then links code and sequence,
  // matching the first two components of GRA:KeyChild.
  void DeclareRelations() override {
    AddParentLink(parents_);
    AddChildRelation(grandchildren_, grandchildUpdate, grandchildDelete, "GRA:KeyChild");
    AddLinkFields(file_.FILE->Field("CHI:ParentCode"),
                  grandchildren_.ME->FILE->Field("GRA:ParentCode"));
    AddLinkFields(file_.FILE->Field("CHI:Seq"), grandchildren_.ME->FILE->Field("GRA:Seq"));
  }

 private:
  ChildFile& file_;
  RelationManager& parents_;
  RelationManager& grandchildren_;
};

class GrandchildRelations : public RelationManager {
 public:
  GrandchildRelations(GrandchildFile& file, RelationManager& children)
      : file_(file), children_(children) {}
  void Init() { SetUp(file_); }
  // Grandchildren declare only the link up to their child.
  void DeclareRelations() override { AddParentLink(children_); }

 private:
  GrandchildFile& file_;
  RelationManager& children_;
};

class GuardianRelations : public RelationManager {
 public:
  GuardianRelations(GuardianFile& file, RelationManager& parents)
      : file_(file), parents_(parents) {}
  void Init() { SetUp(file_); }
  // The guardians declare no relations of their own, only that they are an alias of the parents'
  // relations.
  void DeclareRelations() override { SetAliasOf(parents_); }

 private:
  GuardianFile& file_;
  RelationManager& parents_;
};

// One thread's managers of the whole dictionary: construct and SetUp on the thread that
// uses them; TearDown (or destruction) on the same thread.
struct TestFiles {
  // Member order matters. guardians needs parents built first, and the relation members take
  // references to one another, some before the referred member exists, which works because their
  // constructors only store them. Destruction runs in reverse order.
  ParentFile parents;
  GuardianFile guardians{parents};
  ChildFile children;
  GrandchildFile grandchildren;
  ChildRelations childRelations{children, parentRelations, grandchildRelations};
  ParentRelations parentRelations{parents, childRelations};
  GrandchildRelations grandchildRelations{grandchildren, childRelations};
  GuardianRelations guardianRelations{guardians, parentRelations};

  // Every file is set up before any relations. The relations then follow in parent, alias, child,
  // grandchild order.
  void SetUp() {
    for (FileManager* file : Files())
      file->SetUp();
    parentRelations.Init();
    guardianRelations.Init();
    childRelations.Init();
    grandchildRelations.Init();
  }
  // Relations are torn down before the files they were set up on.
  void TearDown() {
    for (RelationManager* relations : Relations())
      relations->TearDown();
    for (FileManager* file : Files())
      file->TearDown();
  }
  // Both SetUp and TearDown walk the files in this fixed order.
  std::vector<FileManager*> Files() { return {&parents, &guardians, &children, &grandchildren}; }
  std::vector<RelationManager*> Relations() {
    return {&parentRelations, &guardianRelations, &childRelations, &grandchildRelations};
  }
};

}  // namespace fw::test
