// The relation manager: declarations, the related set, and changes and deletes carried
// through children and grandchildren in one transaction, against other stations.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "runtime/text/text.h"
#include "tests/framework/data_fixture.h"

namespace fw::test {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

using RelationManagerTest = DataTest;

// Relation managers declare their relations lazily: the count stays at 0 until the first lookup,
// and several lookups, including a repeat for the children, leave it at 1. A manager finds only
// the files it relates to directly. The parents reach the children but not the grandchildren,
// which are reachable only through the children.
TEST_F(RelationManagerTest, RelationsAreDeclaredOnceAtTheFirstNeedAndFoundFromTheirFiles) {
  OnThread([](TestFiles& f) {
    EXPECT_EQ(f.parentRelations.declared, 0);
    EXPECT_EQ(f.parentRelations.FindRelated(Children()), &f.childRelations);
    EXPECT_EQ(f.parentRelations.FindRelated(Grandchildren()), nullptr);
    EXPECT_EQ(f.childRelations.FindRelated(Parents()), &f.parentRelations);
    EXPECT_EQ(f.childRelations.FindRelated(Grandchildren()), &f.grandchildRelations);
    EXPECT_EQ(f.parentRelations.FindRelated(Children()), &f.childRelations);
    EXPECT_EQ(f.parentRelations.declared, 1);
    // The alias is recorded and inherits nothing.
    EXPECT_EQ(f.guardianRelations.FindRelated(Children()), nullptr);
    EXPECT_EQ(f.guardianRelations.ALIASOF, &f.parentRelations);
    // FindRelationManager looks up the manager registered for a file. It finds the children's
    // manager until that manager is torn down.
    EXPECT_EQ(FindRelationManager(Children()), &f.childRelations);
    // TearDown is called twice: the second call must do no harm, and after the first the file no
    // longer finds its manager.
    f.childRelations.TearDown();
    f.childRelations.TearDown();
    EXPECT_EQ(FindRelationManager(Children()), nullptr);
  });
}

// CollectLinkFields appends to the list the link field pairs joining one manager's file to
// another's, oriented from → to. The reverse flag swaps each pair's sides.
TEST_F(RelationManagerTest, LinkFieldsAreCollectedFromEitherSideAndReversed) {
  OnThread([](TestFiles& f) {
    const rt::ValueRef parentCode = f.parents.Rec().Code.Ref();
    const rt::ValueRef childCode = f.children.Rec().ParentCode.Ref();
    struct Case {
      RelationManager* from;
      RelationManager* to;
      bool reverse;
      std::vector<std::pair<rt::ValueRef, rt::ValueRef>> pairs;
    };
    // The grandchildren link to the children by two fields, ParentCode and Seq, so that case
    // expects two pairs in key order. Parents and grandchildren are not directly related, and an
    // alias inherits no links, so both of those cases add nothing.
    const Case cases[] = {
        {&f.parentRelations, &f.childRelations, false, {{parentCode, childCode}}},
        {&f.parentRelations, &f.childRelations, true, {{childCode, parentCode}}},
        {&f.childRelations, &f.parentRelations, false, {{childCode, parentCode}}},
        {&f.childRelations, &f.parentRelations, true, {{parentCode, childCode}}},
        {&f.grandchildRelations,
         &f.childRelations,
         false,
         {{f.grandchildren.Rec().ParentCode.Ref(), childCode},
          {f.grandchildren.Rec().Seq.Ref(), f.children.Rec().Seq.Ref()}}},
        {&f.parentRelations, &f.grandchildRelations, false, {}},
        {&f.guardianRelations, &f.childRelations, false, {}},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
      SCOPED_TRACE(n);
      const Case& c = cases[n];
      FieldPairList pairs;
      // The list is not cleared by the collection. The Name pair added first must survive, and the
      // collected pairs follow it.
      pairs.AddFieldPair(f.parents.Rec().Name.Ref(), f.parents.Rec().Name.Ref());  // kept
      c.from->CollectLinkFields(*c.to, pairs, c.reverse);
      // The expected count is the expected pairs plus the preset one.
      ASSERT_EQ(pairs.PairCount(), c.pairs.size() + 1);
      for (std::size_t p = 0; p < c.pairs.size(); ++p) {
        // Pair numbers from 1 and Pair(1) is the preset pair, so expected pair p is Pair(p + 2).
        EXPECT_TRUE(pairs.Pair(p + 2)->left == c.pairs[p].first);
        EXPECT_TRUE(pairs.Pair(p + 2)->right == c.pairs[p].second);
      }
    }
  });
}

// Declarations the framework refuses, each with its message, and nothing recorded.
class MisdeclaredRelations : public RelationManager {
 public:
  // Declares the same child relation twice on the parents, with a link set before each. The
  // framework reports each refusal as a message and keeps only what it accepted.
  explicit MisdeclaredRelations(TestFiles& files) : f_(files) {}
  void DeclareRelations() override {
    AddLinkFields(f_.parents.Rec().Code.Ref(), f_.children.Rec().ParentCode.Ref());  // 34
    AddChildRelation(f_.childRelations, RiCascade, RiCascade, "CHI:KeyParent");
    AddLinkFields(f_.parents.Rec().Code.Ref(), f_.children.Rec().Seq.Ref());       // 44
    AddChildRelation(f_.childRelations, RiRestrict, RiRestrict, "CHI:KeyParent");  // 35
  }

 private:
  TestFiles& f_;
};

TEST_F(RelationManagerTest, MisdeclaredRelationsAreReportedAndIgnored) {
  // The three answers are queued before the runtime thread asks anything. The final check confirms
  // the captions came in exactly this order.
  for (const char* caption : {"Relation Error", "Key Fields Error", "Relation Error"})
    driver.AnswerButton(kOkButton, caption);
  OnThread([](TestFiles& f) {
    MisdeclaredRelations bad(f);
    bad.SetUp(f.parents);
    // The children are still found: the refused declarations do not remove the relation that was
    // accepted.
    EXPECT_EQ(bad.FindRelated(Children()), &f.childRelations);
    // Only one relation entry remains. It has no link fields and keeps the cascade delete action
    // of the first AddChildRelation, so the later restrict declaration changed nothing.
    ASSERT_EQ(bad.RELATIONS.size(), 1u);
    EXPECT_TRUE(bad.RELATIONS[0].links.empty());
    EXPECT_EQ(bad.RELATIONS[0].deleteAction, RiCascade);
    bad.TearDown();
  });
  EXPECT_EQ(Captions(), (Rows{"Relation Error", "Key Fields Error", "Relation Error"}));
}

// Open on a manager opens its primary file only, unless RequestRelatedOpen was called first. In
// that case it opens every file reachable through relations, here parents, children and
// grandchildren, but not the guardians. Close closes only what its own Open opened.
TEST_F(RelationManagerTest, TheRelatedSetOpensTransitivelyAndClosesWhatItOpened) {
  OnThread([](TestFiles& f) {
    ASSERT_EQ(f.childRelations.Open(), LevelContinue);  // the primary file alone
    EXPECT_TRUE(f.children.FILE->IsOpen());
    EXPECT_FALSE(f.parents.FILE->IsOpen());
    f.parentRelations.RequestRelatedOpen();
    ASSERT_EQ(f.parentRelations.Open(), LevelContinue);
    for (FileManager* file : std::vector<FileManager*>{&f.parents, &f.children, &f.grandchildren})
      EXPECT_TRUE(file->FILE->IsOpen()) << file->GetFileName();
    EXPECT_FALSE(f.guardians.FILE->IsOpen());
    f.parentRelations.Close();
    EXPECT_FALSE(f.parents.FILE->IsOpen());
    EXPECT_FALSE(f.grandchildren.FILE->IsOpen());
    // The children were opened by the children's manager first. The parents' Close must therefore
    // leave them open until the children's own Close.
    EXPECT_TRUE(f.children.FILE->IsOpen());  // still the first Open's
    // A Close with nothing left to close must be harmless.
    f.parentRelations.Close();               // extra
    f.childRelations.Close();
    EXPECT_FALSE(f.children.FILE->IsOpen());
  });
}

// The database header's change counter: it rises once per committed transaction.
uint32_t ChangeCounter(const std::string& path) {
  // The big-endian value at bytes 24–27 is the SQLite header's file change counter. For example,
  // bytes 00 00 01 02 give 258. A missing or short file leaves the zeroed buffer, giving 0.
  std::ifstream in(path, std::ios::binary);
  unsigned char bytes[28] = {};
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  return (uint32_t{bytes[24]} << 24) | (uint32_t{bytes[25]} << 16) | (uint32_t{bytes[26]} << 8) |
         bytes[27];
}

// The order is parents, children, grandchildren. It matches the `before` array and the RawFile
// checks, which index these paths 0, 1, 2.
const char* const kPaths[] = {"PARENTS.WXM", "children.wxm", "GRANDCH.WXM"};

enum class Op { Rename, Delete };

// One referential-integrity scenario. The defaults describe the seeded rows left untouched, so
// each case states only what differs. Parents read "Number Code", children read "ChildNo
// ParentCode Seq", and grandchildren read "ParentCode Seq Line". A blank code shows as nothing
// between the spaces.
struct ActionCase {
  const char* name;
  Op op;
  // The update and delete actions of the parents→children relation and of the
  // children→grandchildren relation.
  int childUpdate = RiCascade, childDelete = RiCascade;
  int grandUpdate = RiCascade, grandDelete = RiCascade;
  const char* code = "";  // Rename: parent 1's new code
  int parent = 1;         // the parent changed or deleted
  int deleteAnswer = 0;   // message 4's button; 0: not asked
  Rows messages = {};     // captions, each answered OK
  // The level the Update or Delete call must return.
  Level level = LevelContinue;
  Rows parents = {"1 a", "2 "};
  Rows children = {"1 a 1", "2 A 2", "3  0", "4 c 2"};
  Rows grandchildren = {"a 1 1", "a 1 2", "a 2 1", "c 2 1"};
};

// The rename "a"→"z" cascades to child 2 ("A") as well, since the key compares without case. By
// the same rule a case-only rename "a"→"A" changes no link, so restrict does not refuse it. Parent
// 2 has a blank code and child 3 a blank code, but the restrict rename of parent 2 finds no
// children. Renaming to "c" would turn child 2 into ("c", 2), which child 4 holds, so the fatal
// error leaves every default row as it was.
const ActionCase kActionCases[] = {
    {.name = "RenameCascadesTwoDeepMatchingCaseAsTheKeyDoes",
     .op = Op::Rename,
     .code = "z",
     .parents = {"1 z", "2 "},
     .children = {"1 z 1", "2 z 2", "3  0", "4 c 2"},
     .grandchildren = {"z 1 1", "z 1 2", "z 2 1", "c 2 1"}},
    {.name = "ACaseOnlyChangeIsNoLinkChange",
     .op = Op::Rename,
     .childUpdate = RiRestrict,
     .code = "A",
     .parents = {"1 A", "2 "}},
    {.name = "RestrictRefusesTheRename",
     .op = Op::Rename,
     .childUpdate = RiRestrict,
     .code = "z",
     .messages = {"Referential Integrity Update Error"},
     .level = LevelUser},
    {.name = "ChildrenOutsideTheOptKeyAreNotFound",
     .op = Op::Rename,
     .childUpdate = RiRestrict,
     .code = "q",
     .parent = 2,
     .parents = {"1 a", "2 q"}},
    {.name = "ClearBlanksTheChildrenWhoseOwnCascadeReachesTheGrandchildren",
     .op = Op::Rename,
     .childUpdate = RiClear,
     .code = "z",
     .parents = {"1 z", "2 "},
     .children = {"1  1", "2  2", "3  0", "4 c 2"},
     .grandchildren = {" 1 1", " 1 2", " 2 1", "c 2 1"}},
    {.name = "NoneChangesTheParentOnly",
     .op = Op::Rename,
     .childUpdate = RiNone,
     .code = "z",
     .parents = {"1 z", "2 "}},
    {.name = "AFailingLastChildRollsEverythingBack",
     .op = Op::Rename,
     .code = "c",  // child 2 would become ("c", 2), which child 4 holds
     .messages = {"Referential Integrity Error"},
     .level = LevelFatal},
    {.name = "DeleteCascadesTwoDeep",
     .op = Op::Delete,
     .deleteAnswer = kYesButton,
     .parents = {"2 "},
     .children = {"3  0", "4 c 2"},
     .grandchildren = {"c 2 1"}},
    {.name = "DeleteDeclinedWritesNothing",
     .op = Op::Delete,
     .deleteAnswer = kNoButton,
     .level = LevelCancel},
    {.name = "DeleteRestrictedByAChild",
     .op = Op::Delete,
     .childDelete = RiRestrict,
     .messages = {"Referential Integrity Delete Error"},
     .level = LevelUser},
    {.name = "DeleteRestrictedByAGrandchildAbortsEverything",
     .op = Op::Delete,
     .grandDelete = RiRestrict,
     .messages = {"Referential Integrity Delete Error"},
     .level = LevelUser},
    {.name = "DeleteClearsTheChildren",
     .op = Op::Delete,
     .childDelete = RiClear,
     .parents = {"2 "},
     .children = {"1  1", "2  2", "3  0", "4 c 2"},
     .grandchildren = {" 1 1", " 1 2", " 2 1", "c 2 1"}},
    {.name = "DeleteWithNoneLeavesTheChildren",
     .op = Op::Delete,
     .childDelete = RiNone,
     .parents = {"2 "}},
};

// gtest prints a failing parameter through PrintTo, so failures show the case name.
void PrintTo(const ActionCase& c, std::ostream* os) {
  *os << c.name;
}

class ActionTest : public DataTest, public ::testing::WithParamInterface<ActionCase> {};

// Each case seeds two parents, four children and four grandchildren. It then renames or deletes
// parent `c.parent` and checks the rows, the messages, the level and that each file committed at
// most once.
TEST_P(ActionTest, RowsMessageLevelAndOneTransaction) {
  const ActionCase& c = GetParam();
  OnThread([](TestFiles& f) {
    ASSERT_EQ(AddParent(f, "a", "Ann"), LevelContinue);
    ASSERT_EQ(AddParent(f, "", "Blank"), LevelContinue);
    // AddChild takes the child number, the parent code and Seq. AddGrandchild takes the parent
    // code, Seq and Line, matching the row formats of ActionCase.
    ASSERT_EQ(AddChild(f, 1, "a", 1), LevelContinue);
    ASSERT_EQ(AddChild(f, 2, "A", 2), LevelContinue);
    ASSERT_EQ(AddChild(f, 3, "", 0), LevelContinue);
    ASSERT_EQ(AddChild(f, 4, "c", 2), LevelContinue);
    ASSERT_EQ(AddGrandchild(f, "a", 1, 1), LevelContinue);
    ASSERT_EQ(AddGrandchild(f, "a", 1, 2), LevelContinue);
    ASSERT_EQ(AddGrandchild(f, "a", 2, 1), LevelContinue);
    ASSERT_EQ(AddGrandchild(f, "c", 2, 1), LevelContinue);
  });
  // The counters are read after seeding, so only the action's own commits are measured.
  uint32_t before[3];
  for (int n = 0; n < 3; ++n)
    before[n] = ChangeCounter(kPaths[n]);
  // The delete confirmation is answered only in cases that ask for it. Every other expected
  // message is answered OK.
  if (c.deleteAnswer != 0) driver.AnswerButton(c.deleteAnswer, "Delete Record");
  for (const std::string& caption : c.messages)
    driver.AnswerButton(kOkButton, caption);
  Level level = LevelContinue;
  OnThread([&c, &level](TestFiles& f) {
    // The actions are set on the managers for this case before the action runs.
    f.parentRelations.childUpdate = c.childUpdate;
    f.parentRelations.childDelete = c.childDelete;
    f.childRelations.grandchildUpdate = c.grandUpdate;
    f.childRelations.grandchildDelete = c.grandDelete;
    // A form's child list holds child 4; it must find it as it was.
    f.children.Rec().Id = 4;
    ASSERT_EQ(f.children.FetchQuietly(f.children.FILE->Key("CHI:KeyChildNo")), LevelContinue);
    const int childState = f.children.SaveState();
    f.parents.Rec().Number = c.parent;
    ASSERT_EQ(f.parents.FetchQuietly(f.parents.FILE->Key("PAR:KeyNumber")), LevelContinue);
    if (c.op == Op::Rename) {
      f.parents.Rec().Code = c.code;
      level = f.parentRelations.Update();
      if (level != LevelContinue) {
        // On refusal the parent buffer still holds the user's new code, not the stored one.
        EXPECT_EQ(std::string(rt::Clip(f.parents.Rec().Code.Text())), c.code);  // kept
      }
    } else {
      // Passing true makes Delete ask for the "Delete Record" confirmation first.
      level = f.parentRelations.Delete(c.deleteAnswer != 0);
    }
    EXPECT_FALSE(f.children.DiffersFromState(childState));
    EXPECT_EQ(f.children.Rec().Id, 4);
    f.children.FreeState(childState);
  });
  EXPECT_EQ(level, c.level);
  // Every queued caption must have been asked: the expected messages plus the confirmation when
  // one was asked.
  EXPECT_EQ(Captions().size(), c.messages.size() + (c.deleteAnswer != 0 ? 1 : 0));
  EXPECT_EQ(RawFile(kPaths[0]).Rows("SELECT Number, Code FROM rz_records ORDER BY Number"),
            c.parents);
  EXPECT_EQ(RawFile(kPaths[1]).Rows("SELECT ChildNo, ParentCode, Seq FROM rz_records ORDER BY 1"),
            c.children);
  EXPECT_EQ(RawFile(kPaths[2]).Rows("SELECT ParentCode, Seq, Line FROM rz_records ORDER BY "
                                    "id"),
            c.grandchildren);
  for (int n = 0; n < 3; ++n) {
    const uint32_t rise = ChangeCounter(kPaths[n]) - before[n];
    // Each file's counter rises by at most 1 on success, because all changes through children and
    // grandchildren share one transaction. It rises by 0 on any other level, because a refused or
    // failed action commits nothing.
    EXPECT_LE(rise, c.level == LevelContinue ? 1u : 0u) << kPaths[n];
  }
}

// The name generator makes each case's name its gtest parameter name.
INSTANTIATE_TEST_SUITE_P(Cases, ActionTest, ::testing::ValuesIn(kActionCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A restrict on the grandchildren blocks deleting a child. The message's third argument gives the
// expected text, which names the grandchildren's file as GRANDCH.
TEST_F(RelationManagerTest, RestrictionsNameTheChildFile) {
  driver.AnswerButton(kOkButton, "Referential Integrity Delete Error",
                      "This record is referenced from the file GRANDCH. This record cannot be "
                      "deleted while these references exist.");
  OnThread([](TestFiles& f) {
    f.childRelations.grandchildDelete = RiRestrict;
    ASSERT_EQ(AddChild(f, 1, "a", 1), LevelContinue);
    ASSERT_EQ(AddGrandchild(f, "a", 1, 1), LevelContinue);
    f.children.Rec().Id = 1;
    ASSERT_EQ(f.children.FetchQuietly(f.children.FILE->Key("CHI:KeyChildNo")), LevelContinue);
    // Delete(false) skips the confirmation, so the only message is the restriction.
    EXPECT_EQ(f.childRelations.Delete(false), LevelUser);
  });
}

// Another station and other threads: locks held, records changed or deleted meanwhile.
class ConflictTest : public DataTest {
 protected:
  // Every conflict test starts with one parent, number 1, named Ann.
  void SetUp() override {
    DataTest::SetUp();
    OnThread([](TestFiles& f) { ASSERT_EQ(AddParent(f, "a", "Ann"), LevelContinue); });
  }
  static Rows Names() { return RawFile("PARENTS.WXM").Rows("SELECT Name FROM rz_records"); }
  // Reads parent 1 and gives it the name.
  static void ReadAndRename(TestFiles& f, const char* name) {
    f.parentRelations.LOGOUTTIMEOUT = 0;
    f.parents.Rec().Number = 1;
    ASSERT_EQ(f.parents.FetchQuietly(f.parents.FILE->Key("PAR:KeyNumber")), LevelContinue);
    f.parents.Rec().Name = name;
  }
};

// A raw connection's BEGIN IMMEDIATE holds the write lock. Update then asks "Record Update Error",
// and Cancel makes it return LevelCancel with the user's name kept in the buffer. Delete reports
// "Record Locked" and returns LevelFatal. Neither writes, so Ann remains after the lock is
// released.
TEST_F(ConflictTest, ALockHeldElsewhereAsksRetryOrCancel) {
  RawFile other("PARENTS.WXM");
  ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
  driver.AnswerButton(kCancelButton, "Record Update Error");
  driver.AnswerButton(kOkButton, "Record Locked");
  OnThread([](TestFiles& f) {
    ReadAndRename(f, "Mine");
    EXPECT_EQ(f.parentRelations.Update(), LevelCancel);
    EXPECT_EQ(std::string(rt::Clip(f.parents.Rec().Name.Text())), "Mine");
    EXPECT_EQ(f.parentRelations.Delete(false), LevelFatal);
  });
  ASSERT_TRUE(other.Exec("COMMIT"));
  EXPECT_EQ(Names(), Rows{"Ann"});
  // Retry while still locked asks again; after the release it saves.
  ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
  // The first Retry is queued. HoldRequest then holds the next question, so the lock can be
  // released while the runtime thread waits in it.
  driver.AnswerButton(kRetryButton, "Record Update Error");
  driver.HoldRequest();
  Level level = LevelFatal;
  // The thread run by the driver sets up its own TestFiles and tears them down after the update.
  driver.Run([&level] {
    TestFiles f;
    f.SetUp();
    ReadAndRename(f, "Mine");
    level = f.parentRelations.Update();
    f.TearDown();
  });
  ASSERT_TRUE(driver.WaitIdle());  // in the second question
  ASSERT_TRUE(other.Exec("COMMIT"));
  rt::ScriptedAnswer retry;
  retry.button = kRetryButton;
  // With the lock released, the held Retry lets the update complete.
  ASSERT_TRUE(driver.AnswerHeld(retry));
  ASSERT_TRUE(driver.WaitEnd());
  EXPECT_EQ(level, LevelContinue);
  EXPECT_EQ(Names(), Rows{"Mine"});
}

// Another thread renames the parent between this thread's read and its save.
void RenameOnAnotherThread(const char* name) {
  // The thread is joined, so the other rename is committed before this function returns. The
  // thread closes its own files before ending.
  std::thread([name] {
    TestFiles g;
    g.SetUp();
    g.parents.Rec().Number = 1;
    ASSERT_EQ(g.parents.FetchQuietly(g.parents.FILE->Key("PAR:KeyNumber")), LevelContinue);
    g.parents.Rec().Name = name;
    EXPECT_EQ(g.parentRelations.Update(), LevelContinue);
    g.TearDown();
    rt::CloseThreadFiles();
  }).join();
}

// The stored record changed after the read, so the first Update asks and Cancel leaves "Theirs".
// The second Update asks again, and Retry writes the user's values over "Theirs". After that save
// the buffer matches the store, so the third change asks nothing: two captions in all.
TEST_F(ConflictTest, AChangeElsewhereAsksAndRetrySavesTheUsersValuesOverIt) {
  driver.AnswerButton(kCancelButton, "Record Update Error");
  driver.AnswerButton(kRetryButton, "Record Update Error");
  OnThread([](TestFiles& f) {
    ReadAndRename(f, "Mine");
    RenameOnAnotherThread("Theirs");
    EXPECT_EQ(f.parentRelations.Update(), LevelCancel);
    EXPECT_EQ(Names(), Rows{"Theirs"});
    EXPECT_EQ(f.parentRelations.Update(), LevelContinue);
    EXPECT_EQ(Names(), Rows{"Mine"});
    // Saved: the next change needs no question.
    f.parents.Rec().Name = "Again";
    EXPECT_EQ(f.parentRelations.Update(), LevelContinue);
  });
  EXPECT_EQ(Names(), Rows{"Again"});
  EXPECT_EQ(Captions().size(), 2u);
}

// The row is deleted by raw SQL after the read. Update reports "Record Deleted" and Delete reports
// "Record Not Available". Both return LevelUser, write nothing, and leave the buffer's name as the
// user set it.
TEST_F(ConflictTest, ARecordDeletedElsewhereIsReportedNotWritten) {
  driver.AnswerButton(kOkButton, "Record Deleted");
  driver.AnswerButton(kOkButton, "Record Not Available");
  OnThread([](TestFiles& f) {
    ReadAndRename(f, "Mine");
    ASSERT_TRUE(RawFile("PARENTS.WXM").Exec("DELETE FROM rz_records"));
    EXPECT_EQ(f.parentRelations.Update(), LevelUser);
    EXPECT_EQ(f.parentRelations.Delete(false), LevelUser);
    EXPECT_EQ(std::string(rt::Clip(f.parents.Rec().Name.Text())), "Mine");
  });
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace fw::test
