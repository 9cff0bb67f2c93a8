/*
 * Tests what the tree manager sets up and records as the application registers with it: defaults
 * after SetUp, column fields, section ids and the section registry, parent–child links, alerts,
 * the toolbar, the progress control and what TearDown releases. Each test runs its body through
 * RunTree on the window's thread, registers file levels through TreeWindow::AddLevel and reads the
 * manager's queues back with GetAt loops from position 1. The loops stop at the first position
 * GetAt fails to read. Most bodies end with TearDown, and several check what it leaves behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/data/error.h"

#include "tests/treelib/tree_fixture.h"

namespace treelib::test {
namespace {

using Strings = std::vector<std::string>;

// Flattens the section registry, in queue order, into "ID:TYPE:BLOCKTYPE:LINKEDOBJECT" strings. It
// leaves SETQ's buffer on the last entry read.
Strings Registry(TreeManager& tree) {
  Strings entries;
  for (int64_t i = 1; tree.SETQ->GetAt(i); ++i) {
    const SectionRegistryRecord& e = tree.SETQ->record;
    entries.push_back(std::to_string(e.ID) + ":" + std::to_string(e.TYPE) + ":" +
                      std::to_string(e.BLOCKTYPE) + ":" + std::to_string(e.LINKEDOBJECT));
  }
  return entries;
}

// Flattens a child-link queue into "ID>CHILDID@CHILDIX" strings, in the queue's own order.
Strings ChildLinks(ChildLinkQueue& links) {
  Strings entries;
  for (int64_t i = 1; links.GetAt(i); ++i) {
    entries.push_back(std::to_string(links.record.ID) + ">" + std::to_string(links.record.CHILDID) +
                      "@" + std::to_string(links.record.CHILDIX));
  }
  return entries;
}

TEST_F(TreeTest, SetUpGivesTheDefaultsAndOwnedQueues) {
  // Before SetUp, a TestTree already has its leading factor but EMPTYTREEINSERT is still 0; SetUp
  // is what sets it to 1.
  TestTree fresh;
  EXPECT_DOUBLE_EQ(fresh.FONTLEADINGFACTOR, 1.2);
  EXPECT_EQ(fresh.EMPTYTREEINSERT, 0);
  RunTree({}, [](TreeWindow& w) {
    EXPECT_EQ(w.tree.EMPTYTREEINSERT, 1);
    EXPECT_EQ(w.tree.COLUMNSORTKEY, 0x81);
    EXPECT_EQ(w.tree.LISTBOX, kList);
    EXPECT_EQ(w.tree.PLUSCLICKEXPLODE, 0);
    EXPECT_EQ(w.tree.MINIMUMLINEHEIGHT, 0);
    EXPECT_TRUE(w.tree.FQ && w.tree.IQ && w.tree.AQ && w.tree.CHQ && w.tree.ENQ && w.tree.RSQ &&
                w.tree.PQL && w.tree.SETQ && w.tree.CACHES);
    EXPECT_TRUE(w.tree.COMPUTEDFIELDS && w.tree.RESETFIELDS);
  });
}

TEST_F(TreeTest, AddFieldNamesNodeFieldsAndKeepsOneEntryPerColumnField) {
  RunTree({}, [](TreeWindow& w) {
    TreeManager& t = w.tree;
    EXPECT_EQ((std::vector<int>{t.LEVEL, t.POSITION, t.POSQ, t.SECTIONID, t.ORDER, t.CACHE}),
              (std::vector<int>{kLevel, kPosition, kPosQ, kSectionId, kOrder, kCacheItem}));
    // A column of 0 with field kinds 0 and 7 leaves every node field number as registered.
    for (int kind : {0, 7})
      t.AddField(0, 99, kind);
    EXPECT_EQ((std::vector<int>{t.LEVEL, t.POSITION, t.POSQ, t.SECTIONID, t.ORDER, t.CACHE}),
              (std::vector<int>{kLevel, kPosition, kPosQ, kSectionId, kOrder, kCacheItem}));

    t.AddField(2, 21, 0);
    // Registering field 21 a second time, now for column 5, updates its entry instead of adding
    // one. That leaves three entries: field 21 plus the two already present, 1 and 9.
    t.AddField(5, 21, 0);
    EXPECT_EQ(t.FQ->Records(), 3);
    // GetByKey looks up whatever key the buffer holds, so the field is set first.
    t.FQ->record.F = 21;
    ASSERT_TRUE(t.FQ->GetByKey({t.FQ->record.F}));
    EXPECT_EQ(t.FQ->record.C, 5);
    EXPECT_EQ(t.FQ->record.C1, 5);
    // Kept in field order whatever the order of registration.
    Strings fields;
    for (int64_t i = 1; t.FQ->GetAt(i); ++i)
      fields.push_back(std::to_string(t.FQ->record.F));
    EXPECT_EQ(fields, (Strings{"1", "9", "21"}));
  });
}

TEST_F(TreeTest, SectionIdsFollowRegistrationOrderAcrossKinds) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups, members, more;
    TreeHeaderSection header;
    TreeSection footer;
    TreeFiles& f = w.Files();
    // Ids are handed out in one sequence across levels, headers and footers. The registry shows
    // file levels with type 3 and block type 1, and the header (type 5) and footer (type 6) linked
    // to section 2.
    EXPECT_EQ(w.AddLevel(groups, f.groupRelations), 1);
    EXPECT_EQ(w.AddLevel(members, f.memberRelations), 2);
    EXPECT_EQ(w.AddLevel(more, f.memberRelations), 3);
    // Adding a header to section 2 also sets that section's HEADER, HDRMGR and HASHEADER and its
    // loader's HASHDR. Section 1's loader is left at 0.
    EXPECT_EQ(w.tree.AddHeader(header, 2), 4);
    EXPECT_EQ(w.tree.AddFooter(footer, 2, 1), 5);
    EXPECT_EQ(Registry(w.tree), (Strings{"1:3:1:0", "2:3:1:0", "3:3:1:0", "4:5:0:2", "5:6:0:2"}));
    EXPECT_EQ(members.section.HEADER, 4);
    EXPECT_EQ(members.section.HDRMGR, &header);
    EXPECT_EQ(members.section.HASHEADER, 1);
    EXPECT_EQ(members.loader.HASHDR, 1);
    EXPECT_EQ(groups.loader.HASHDR, 0);
    EXPECT_EQ(header.SECTIONID, 4);
    EXPECT_EQ(header.TM, &w.tree);
    EXPECT_EQ(header.TREEQ, &w.queue);
    // Every file section's cache queue is listed, in registration order.
    ASSERT_EQ(w.tree.CACHES->Records(), 3);
    w.tree.CACHES->GetAt(2);
    EXPECT_EQ(w.tree.CACHES->record.CACHE.Get(), &members.cacheQueue);
    w.tree.TearDown();
  });
}

// A section's entry is read at its number when that is where a keyed read finds it; an id
// given twice (a section registered after another was torn down) still finds its first, and
// so does each id after entries were written or deleted behind the registry.
TEST_F(TreeTest, EachIdFindsTheEntryAKeyedReadFinds) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups;
    TreeSection first, second, third;
    w.AddLevel(groups, w.Files().groupRelations);
    w.tree.AddFooter(first, 1, 1);
    w.tree.AddFooter(second, 1, 2);
    first.TearDown();
    // With first's entry gone, two entries remain and third is given id 3, the same id second
    // already holds. The registry then lists "3:6:0:1" twice.
    EXPECT_EQ(w.tree.AddFooter(third, 1, 3), 3);
    EXPECT_EQ(Registry(w.tree), (Strings{"1:3:1:0", "3:6:0:1", "3:6:0:1"}));
    // Looks up an id and names the section the registry buffer points at, or "none" when the
    // lookup found no entry.
    const auto found = [&](int id) {
      w.tree.GetSectionEntry(id, 0);
      const TreeSection* section = w.tree.SETQ->record.S.Get();
      return std::to_string(w.tree.SETQ->record.ID) + ":" +
             (section == &groups.section ? "groups"
              : section == &second       ? "second"
              : section == &third        ? "third"
                                         : "none");
    };
    // Id 2 finds nothing, and id 3 finds second because it is the first entry holding that id.
    EXPECT_EQ((Strings{found(1), found(2), found(3), found(4)}),
              (Strings{"1:groups", "2:none", "3:second", "4:none"}));
    // Entries written and deleted behind the registry: each id again finds its first.
    SectionRegistry& registry = *w.tree.SETQ;
    // Rewriting the second entry's id to 2 in place leaves the ids 1, 2, 3, so each id now finds
    // its own section.
    registry.GetAt(2);
    registry.record.ID = 2;
    registry.Put();
    EXPECT_EQ((Strings{found(1), found(2), found(3), found(4)}),
              (Strings{"1:groups", "2:second", "3:third", "4:none"}));
    // Deleting the first entry leaves id 1 with nothing to find, while the later ids still
    // resolve.
    registry.GetAt(1);
    registry.Delete();
    EXPECT_EQ((Strings{found(1), found(2), found(3), found(4)}),
              (Strings{"1:none", "2:second", "3:third", "4:none"}));
    w.tree.TearDown();
  });
}

// An entry asked for again while the buffer holds it is not read again; whatever changed
// the buffer, the queue or where it stands meanwhile reads it again.
TEST_F(TreeTest, AnEntryAskedForAgainIsTheEntryWhateverChangedMeanwhile) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups, members;
    w.AddLevel(groups, w.Files().groupRelations);
    w.AddLevel(members, w.Files().memberRelations);
    SectionRegistry& registry = *w.tree.SETQ;
    // Reads id 2 and reports the entry's ID, its LINKEDOBJECT and whether it points at the members
    // section.
    const auto entry = [&] {
      w.tree.GetSectionEntry(2, 0);
      const TreeSection* section = registry.record.S.Get();
      return std::to_string(registry.record.ID) + ":" +
             std::to_string(registry.record.LINKEDOBJECT) + ":" +
             (section == &members.section ? "members" : "other");
    };
    // Each change runs between two reads of the same entry. Edits to the buffer alone, clearing
    // it, moving to another entry or a failed read never show in the second read. Only the stored
    // value of 7 does, and it keeps showing through the last case.
    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] { registry.record.S = &groups.section; },
        [&] { registry.record.LINKEDOBJECT = 9; },
        [&] { registry.ClearBuffer(); },
        [&] { registry.GetAt(1); },
        [&] {
          // Written through the queue, then the buffer put back as it was loaded.
          registry.record.LINKEDOBJECT = 7;
          registry.Put();
          // Restores the buffer to the value it was loaded with, so only a fresh read can show the
          // stored 7.
          registry.record.LINKEDOBJECT = 0;
        },
        [&] { registry.GetAt(7); },  // no such entry: the error is set
    };
    const Strings expected = {"2:0:members", "2:0:members", "2:0:members", "2:0:members",
                              "2:0:members", "2:7:members", "2:7:members"};
    Strings seen;
    for (const auto& change : changes) {
      entry();
      change();
      seen.push_back(entry());
      // The second read also leaves no error, even after GetAt(7) failed.
      EXPECT_EQ(rt::ErrorCode(), 0);
    }
    EXPECT_EQ(seen, expected);
    w.tree.TearDown();
  });
}

TEST_F(TreeTest, FootersAreListedByIndexWhateverTheRegistrationOrder) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups;
    TreeSection second, first, third;
    w.AddLevel(groups, w.Files().groupRelations);
    EXPECT_EQ(groups.section.HASFOOTER, 0);
    const int idSecond = w.tree.AddFooter(second, 1, 2);
    // Registering the first footer on section 1 is what turns on its HASFOOTER.
    EXPECT_EQ(groups.section.HASFOOTER, 1);
    const int idFirst = w.tree.AddFooter(first, 1, 1);
    const int idThird = w.tree.AddFooter(third, 1, 3);
    Strings order;
    FooterQueue& footers = *groups.section.FOOTQ;
    // FOOTQ is ordered by footer index (1, 2, 3), not by the order the footers were added (2, 1,
    // 3).
    for (int64_t i = 1; footers.GetAt(i); ++i) {
      order.push_back(std::to_string(footers.record.FOOTERID));
    }
    EXPECT_EQ(order, (Strings{std::to_string(idFirst), std::to_string(idSecond),
                              std::to_string(idThird)}));
    w.tree.TearDown();
  });
}

TEST_F(TreeTest, ConfigureMayRegisterFileSections) {
  FileLevel* registered = nullptr;
  RunTree({}, [&registered](TreeWindow& w) {
    FileLevel level;
    TestTree tree;
    TreeRow row;
    rt::Queue queue(row);
    fw::PopupMenu popup;
    // configure runs inside SetUp, so a file section registered from it gets id 1 in the new tree
    // and its cache queue is listed in CACHES.
    tree.configure = [&](TestTree& t) {
      EXPECT_EQ(t.AddFileSection(level.section, w.Files().groupRelations, level.loadQueue,
                                 level.cacheQueue, nullptr, level.loader),
                1);
    };
    tree.SetUp(kList, queue, w, popup, nullptr);
    ASSERT_EQ(tree.CACHES->Records(), 1);
    tree.CACHES->GetAt(1);
    EXPECT_EQ(tree.CACHES->record.CACHE.Get(), &level.cacheQueue);
    registered = &level;
    tree.TearDown();
  });
  // Shows the body ran to its end rather than stopping at a failed ASSERT.
  EXPECT_NE(registered, nullptr);
}

TEST_F(TreeTest, LinksCollectTheRelationsLinkFieldsAndOrderChildren) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups, members, others;
    TreeFiles& f = w.Files();
    w.AddLevel(groups, f.groupRelations);
    w.AddLevel(members, f.memberRelations);
    w.AddLevel(others, f.groupRelations);
    // AddLink takes the child id, the parent id and the child's index. The children are added here
    // in reverse index order.
    w.tree.AddLink(2, 1, 2);
    w.tree.AddLink(3, 1, 1);

    EXPECT_EQ(members.section.MYPARENT, &groups.section);
    EXPECT_EQ(members.section.ISCHILD, 1);
    EXPECT_EQ(members.section.SAMEBUFFER, 0);
    w.tree.GetSectionEntry(2, 0);
    EXPECT_EQ(w.tree.SETQ->record.LINKEDOBJECT, 1);
    const fw::FieldPairList* links = w.tree.SETQ->record.LINKFIELDS.Get();
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->PairCount(), 1u);
    // The link fields pair the parent file's group number with the child file's group field, taken
    // from the relation.
    EXPECT_EQ(links->Pair(1)->left, f.groups.FILE->Field("GRP:Number"));
    EXPECT_EQ(links->Pair(1)->right, f.members.FILE->Field("MEM:Group"));
    // Both levels read the same file: they share its buffer and have no link fields.
    EXPECT_EQ(others.section.SAMEBUFFER, 1);
    w.tree.GetSectionEntry(3, 0);
    EXPECT_EQ(w.tree.SETQ->record.LINKFIELDS->PairCount(), 0u);

    // Both the parent's CHQ and the tree-wide CHQ list children by CHILDIX, so section 3 (index 1)
    // comes before section 2 (index 2).
    EXPECT_EQ(ChildLinks(*groups.section.CHQ), (Strings{"1>3@1", "1>2@2"}));
    EXPECT_EQ(ChildLinks(*w.tree.CHQ), (Strings{"1>3@1", "1>2@2"}));
    w.tree.TearDown();
  });
}

TEST_F(TreeTest, LinkingAChildTwiceStopsWithTheProgrammingErrorAndKeepsOneLink) {
  // Answering No lets the program go on after the message about the repeated link.
  driver.AnswerButton(
      rt::DisplayRequest::kNo, "Stop",
      "Programming Error! Multiple AddLink calls for same link\n\nEnd the program?");
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups, members;
    w.AddLevel(groups, w.Files().groupRelations);
    w.AddLevel(members, w.Files().memberRelations);
    w.tree.AddLink(2, 1, 0);
    w.tree.AddLink(2, 1, 0);
    EXPECT_EQ(ChildLinks(*groups.section.CHQ), (Strings{"1>2@0"}));
    // The parent keeps one link, but the tree-wide CHQ records both calls.
    EXPECT_EQ(ChildLinks(*w.tree.CHQ), (Strings{"1>2@0", "1>2@0"}));
    w.tree.TearDown();
  });
  // The message appears exactly once.
  EXPECT_EQ(driver.Requests().size(), 1u);
}

// The refused link leaves the parent's links in their loading order.
TEST_F(TreeTest, ARefusedSecondLinkKeepsTheLinksInTheirOrder) {
  driver.AnswerButton(rt::DisplayRequest::kNo, "Stop");
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups, members, others;
    w.AddLevel(groups, w.Files().groupRelations);
    w.AddLevel(members, w.Files().memberRelations);
    w.AddLevel(others, w.Files().memberRelations);
    w.tree.AddLink(3, 1, 1);
    w.tree.AddLink(2, 1, 2);
    // The repeated link has index 0, which would sort first; the parent's list keeps indexes 1 and
    // 2 unchanged.
    w.tree.AddLink(2, 1, 0);
    EXPECT_EQ(ChildLinks(*groups.section.CHQ), (Strings{"1>3@1", "1>2@2"}));
    w.tree.TearDown();
  });
}

TEST_F(TreeTest, EndingTheProgramAtTheProgrammingErrorClosesTheWindow) {
  // Answering Yes ends the program. Execute then returns, so the code after it still runs and the
  // driver sees the end.
  driver.AnswerButton(rt::DisplayRequest::kYes, "Stop");
  bool afterLoop = false;
  driver.Run([&afterLoop] {
    TreeFiles files;
    TreeWindow window(files);
    FileLevel groups, members;
    window.registerTree = [&](TreeWindow& w) {
      w.AddLevel(groups, files.groupRelations);
      w.AddLevel(members, files.memberRelations);
      w.tree.AddLink(2, 1, 0);
      w.tree.AddLink(2, 1, 0);
    };
    window.Execute();
    afterLoop = true;
  });
  ASSERT_TRUE(driver.WaitEnd());
  EXPECT_TRUE(afterLoop);
}

// Each action owns the list's alert slot of its number.
TEST_F(TreeTest, SetAlertReplacesAndClearsTheActionsSlot) {
  RunTree({}, [](TreeWindow& w) {
    const auto slot = [](int action) {
      return rt::test::IntegerProperty(kList, rt::Prop::Alrt, action);
    };
    TreeManager& t = w.tree;
    // Actions 1 to 3 start with keys 101 to 103 in their list slots.
    for (int action = 1; action <= 3; ++action)
      t.SetAlert(action, 100 + action);
    t.SetAlert(3, 10003);
    EXPECT_EQ(slot(3), 10003);
    t.SetAlert(3, 0x20D);
    EXPECT_EQ(slot(3), 0x20D);
    // Replacing a key keeps one entry per action, and setting the same key again adds none.
    EXPECT_EQ(t.AQ->Records(), 3);
    t.SetAlert(3, 0x20D);
    EXPECT_EQ(slot(3), 0x20D);
    // Taking the key off an action frees the slot: the list no longer alerts it.
    t.SetAlert(2, 0);
    EXPECT_EQ(slot(2), 0);
    EXPECT_EQ(slot(1), 101);
    // Kept in key order.
    Strings keys;
    for (int64_t i = 1; t.AQ->GetAt(i); ++i)
      keys.push_back(std::to_string(t.AQ->record.KEY));
    // The keys come back in ascending order: action 2's entry stays with key 0, and 0x20D is 525.
    EXPECT_EQ(keys, (Strings{"0", "101", "525"}));
  });
}

TEST_F(TreeTest, SetFontLeadingFactorStoresOnePlusTheLeading) {
  RunTree({}, [](TreeWindow& w) {
    // The stored factor is 1 plus the leading, so 0.2 gives 1.2.
    w.tree.SetFontLeadingFactor(0.2);
    EXPECT_DOUBLE_EQ(w.tree.FONTLEADINGFACTOR, 1.2);
  });
}

TEST_F(TreeTest, AddToolbarAttachesAClientWithTheTreesButtons) {
  RunTree({}, [](TreeWindow& w) {
    fw::Toolbar toolbar;
    w.tree.AddToolbar(toolbar);
    ASSERT_TRUE(w.tree.TOOLBARITEM);
    EXPECT_EQ(w.tree.ACCEPTTOOLBAR, 1);
    EXPECT_EQ(w.tree.TOOLBARITEM->TREE, &w.tree);
    EXPECT_EQ(w.tree.TOOLBARITEM->TBUTTON, 3120);
    EXPECT_EQ(w.tree.TOOLBARITEM->NBUTTON, 3122);
    // A second tip for the same button replaces the first, leaving one tip record.
    w.tree.TOOLBARITEM->SetTip(3119, "Refresh   ");
    w.tree.TOOLBARITEM->SetTip(3119, "Reload the tree");
    EXPECT_EQ(w.tree.TOOLBARITEM->TIPS->Records(), 1);
    w.tree.TearDown();
    EXPECT_FALSE(w.tree.TOOLBARITEM);
  });
}

// A progress the tree made goes with it; one the application passed is closed and kept.
TEST_F(TreeTest, TearDownClosesTheProgressAndDisposesOnlyItsOwn) {
  RunTree({}, [](TreeWindow& w) {
    // With no progress passed to SetUp, ShowProgress creates one and records that the tree made
    // it.
    EXPECT_EQ(w.tree.ShowProgress(), TreeProgressControl);
    EXPECT_EQ(w.tree.PROGRESSCREATED, 1);
    w.tree.TearDown();
    EXPECT_EQ(w.tree.PROGRESS, nullptr);
    // The created progress's control is destroyed, so its type reads 0.
    EXPECT_EQ(rt::test::IntegerProperty(TreeProgressControl, rt::Prop::Type), 0);

    TreeProgress given;
    TestTree tree;
    TreeRow row;
    rt::Queue queue(row);
    fw::PopupMenu popup;
    tree.SetUp(kList, queue, w, popup, &given);
    // Two shows, then TearDown brings ACTIVECOUNT back to 0. The given progress stays attached,
    // and the caller disposes of it.
    tree.ShowProgress();
    tree.ShowProgress();
    tree.TearDown();
    EXPECT_EQ(tree.PROGRESS, &given);
    EXPECT_EQ(given.ACTIVECOUNT, 0);
    EXPECT_EQ(given.ACTIVECONTROL, TreeProgressControl);
    given.Destruct();
  });
}

TEST_F(TreeTest, TearDownEmptiesTheDisplayQueueAndReleasesTheMemory) {
  RunTree({}, [](TreeWindow& w) {
    FileLevel groups;
    w.AddLevel(groups, w.Files().groupRelations);
    // One display row, one remembered open node and one icon give TearDown something to empty or
    // release.
    AddRow(w.queue, 1, 1, "A");
    w.tree.RememberExpanded(1, 0, "A");
    w.tree.AddIconName("~OPENED.ICO");
    w.tree.TearDown();
    EXPECT_EQ(w.queue.Records(), 0);
    EXPECT_FALSE(w.tree.SETQ);
    EXPECT_FALSE(w.tree.ENQ);
    EXPECT_FALSE(w.tree.CACHES);
    // TearDown also clears the registered section's VFQ.
    EXPECT_EQ(groups.section.VFQ, nullptr);
  });
}

}  // namespace
}  // namespace treelib::test
