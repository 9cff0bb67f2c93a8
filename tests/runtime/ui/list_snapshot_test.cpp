#include "runtime/ui/list/list_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/ui/list/list_model.h"
#include "tests/runtime/ui/list_test_queue.h"
#include "tests/runtime/ui/program_formats.h"

namespace rt {
namespace {

using test::ListQueue;
using test::ParsedFormat;
using test::ProgramFormatText;

// QMClasses: column 1 reads text 1, colours 2-5, icon 6, level 7, style 8; the other
// columns a text, four colours and a style each.
constexpr int kLevel = 7;
constexpr int kStyle = 8;

// The property writes a test made, replayed on a fresh model.
struct Properties {
  int lineHeight = kListDefaultLineHeight;
  int height = 120;
  int firstWidth = 150;
  int offset = 0;
  std::vector<ListStyle> styles{ListStyle{}, ListStyle{}};
  std::string icon = "A.ICO";
  int64_t scroll = 0;
  int64_t selected = 0;

  void ApplyTo(ListModel& model) const {
    model.SetSize(400, height);
    model.SetLineHeight(lineHeight);
    model.SetColumnWidth(1, firstWidth);
    model.SetColumnTreeLevelOffset(0, offset);
    for (std::size_t s = 0; s < styles.size(); ++s)
      model.SetStyle(static_cast<int>(s) + 1, styles[s]);
    model.SetIconName(1, icon);
    model.SetSelected(selected);
    model.SetVScrollPos(scroll);
  }
};

void ExpectSameList(const ListSnapshot& built, const ListSnapshot& fresh) {
  ASSERT_EQ(built.lines, fresh.lines);
  ASSERT_EQ(built.entries, fresh.entries);
  EXPECT_EQ(built.geometry, fresh.geometry);
  EXPECT_EQ(built.selected, fresh.selected);
  EXPECT_EQ(built.topLine, fresh.topLine);
  EXPECT_EQ(built.icons, fresh.icons);
  EXPECT_EQ(*built.styles, *fresh.styles);
  for (int64_t line = 1; line <= built.lines; ++line) {
    const ListSnapshot::ShownRow a = built.Row(line);
    const ListSnapshot::ShownRow b = fresh.Row(line);
    ASSERT_EQ(a.entry, b.entry) << "line " << line;
    ASSERT_TRUE(std::ranges::equal(a.row->cells, b.row->cells)) << "line " << line;
    ASSERT_EQ(a.row->level, b.row->level);
    ASSERT_EQ(a.row->depth, b.row->depth);
    ASSERT_EQ(a.row->box, b.row->box) << "line " << line;
    ASSERT_TRUE(std::ranges::equal(a.row->treeLines, b.row->treeLines)) << "line " << line;
  }
}

class RandomList {
 public:
  RandomList(uint32_t seed, std::string_view format)
      : format_(ParsedFormat(format)), queue_(format_), model_(format_), random_(seed) {
    model_.SetQueue(&queue_.Get());
    properties_.ApplyTo(model_);
  }

  void Step() {
    const int64_t count = queue_.Get().Records();
    const int kind = Pick(0, 99);
    if (kind < 30 || count == 0) {
      Fill();
      queue_.Add();
    } else if (kind < 45) {
      Fill();
      queue_.AddAt(Pick(1, count + 1));
    } else if (kind < 60) {
      queue_.Delete(Pick(1, count));
    } else if (kind < 72) {
      queue_.Put(Pick(1, count), kLevel, Pick(-3, 3));
    } else if (kind < 82) {
      constexpr int kTexts[] = {1, 9, 15, 21};
      queue_.Put(Pick(1, count), kTexts[Pick(0, 3)], "t" + std::to_string(Pick(0, 999)));
    } else if (kind < 86) {
      queue_.Put(Pick(1, count), kStyle, Pick(0, 3));
    } else if (kind < 87) {
      queue_.Get().Free();
    } else if (kind < 88) {
      queue_.Get().Sort("LQ:F1");
    } else if (kind < 89) {
      for (int i = 0; i < 4100; ++i) {  // more changes than the journal keeps
        Fill();
        queue_.AddAt(Pick(1, count + 1));
      }
    } else {
      ChangeProperty();
    }
  }

  ListModel& Model() { return model_; }

  // Selection and scrolling as the model kept them through the edits; the rest as written.
  ListSnapshotPtr Fresh() {
    properties_.selected = model_.Selected();
    properties_.scroll = model_.VScrollPos();
    ListModel fresh(format_);
    fresh.SetQueue(&queue_.Get());
    properties_.ApplyTo(fresh);
    return fresh.Publish();
  }

 private:
  int64_t Pick(int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(random_);
  }

  void Fill() {
    queue_.Set(1, "r" + std::to_string(Pick(0, 999))).Set(kLevel, Pick(-3, 3));
    queue_.Set(2, Pick(0, 2) == 0 ? -1 : Pick(0, 0xFFFFFF)).Set(6, Pick(0, 2));
    queue_.Set(kStyle, Pick(0, 3)).Set(9, std::to_string(Pick(0, 99)));
  }

  void ChangeProperty() {
    switch (Pick(0, 6)) {
      case 0:
        properties_.lineHeight = static_cast<int>(Pick(8, 16));
        break;
      case 1:
        properties_.firstWidth = static_cast<int>(Pick(0, 300));
        break;
      case 2:
        properties_.offset = static_cast<int>(Pick(-1, 1));
        break;
      case 3:
        properties_.styles[Pick(0, 1)].colors[Pick(0, 3)] = Pick(-1, 0xFFFFFF);
        break;
      case 4:
        properties_.icon = "I" + std::to_string(Pick(0, 9)) + ".ICO";
        break;
      case 5:
        properties_.scroll = Pick(0, model_.Lines());
        break;
      case 6:
        properties_.selected = Pick(0, model_.Entries());
        break;
    }
    properties_.ApplyTo(model_);
    // Reads back what was kept, as the fresh model will keep it.
    properties_.selected = model_.Selected();
    properties_.scroll = model_.VScrollPos();
  }

  ListFormat format_;
  ListQueue queue_;
  ListModel model_;
  Properties properties_;
  std::mt19937 random_;
};

// The tree lines' top level joined (T(L)) and not (T).
std::string QMClassesFormat(bool joinTopLevel) {
  std::string text(ProgramFormatText("QMClasses"));
  if (!joinTopLevel) text.replace(text.find("T(L)"), 4, "T");
  return text;
}

TEST(ListSnapshot, FollowingTheQueueEqualsBuildingAfresh) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    RandomList list(seed, QMClassesFormat(seed % 2 == 0));
    for (int step = 0; step < 400; ++step) {
      list.Step();
      // Publishing between edits now and then lets several changes settle at once.
      if (step % 3 == 0) list.Model().Publish();
      if (step % 20 == 19) {
        ExpectSameList(*list.Model().Publish(), *list.Fresh());
        ASSERT_FALSE(testing::Test::HasFatalFailure()) << "seed " << seed << " step " << step;
      }
    }
  }
}

// Rows of entries that did not change are carried into the rebuilt chunk, also when their
// block is split by inserts or merged with its neighbour after deletes: each must still
// show its own entry.
TEST(ListSnapshot, RowsCarriedOverThroughSplitsAndMergesShowTheirOwnEntries) {
  const ListFormat format = ParsedFormat(QMClassesFormat(false));
  const auto edits = [](ListQueue& queue, int step) {
    if (step == 0) {
      for (int i = 0; i < 50; ++i)  // the first block shrinks and merges with the next
        queue.Delete(2);
    } else if (step == 1) {
      for (int i = 0; i < 70; ++i)  // past twice a block: it splits
        queue.Set(1, "new " + std::to_string(i)).Set(kLevel, 2).AddAt(10);
    } else {
      queue.Put(3, 1, "changed");
    }
  };
  for (const bool publishEachStep : {true, false}) {
    ListQueue queue(format);
    for (int i = 0; i < 80; ++i)
      queue.Set(1, "row " + std::to_string(i)).Set(kLevel, i % 5 == 0 ? 1 : 2).Add();
    ListModel model(format);
    model.SetQueue(&queue.Get());
    model.Publish();
    for (int step = 0; step < 3; ++step) {
      edits(queue, step);
      if (!publishEachStep && step < 2) continue;
      ListModel fresh(format);
      fresh.SetQueue(&queue.Get());
      ExpectSameList(*model.Publish(), *fresh.Publish());
      ASSERT_FALSE(testing::Test::HasFatalFailure()) << "step " << step << publishEachStep;
    }
  }
}

// A row's tree cells as characters: '.' nothing, '|' a line passing, '+' joined with a
// sibling below, '`' the last child, ',' the first of the joined top-level rows.
std::string Drawn(std::span<const uint8_t> cells) {
  std::string text;
  for (uint8_t cell : cells) {
    switch (cell) {
      case 0:
        text += '.';
        break;
      case kListLineUp | kListLineDown:
        text += '|';
        break;
      case kListLineUp | kListLineDown | kListLineRight:
        text += '+';
        break;
      case kListLineUp | kListLineRight:
        text += '`';
        break;
      case kListLineDown | kListLineRight:
        text += ',';
        break;
      default:
        text += '?';
    }
  }
  return text;
}

TEST(ListSnapshot, TreeLinesJoinSiblingsPastDeeperRowsAndTopLevelRowsWithL) {
  const struct {
    bool joinTopLevel;
    int offset;
    std::vector<int> levels;
    std::vector<std::string> rows;  // shown rows
  } cases[] = {
      // A closed row hides its deeper run; lines go by the shown rows.
      {false, 0, {0, 1, 2, 2, 1, -1, 2, 1}, {".", ".+", ".|+", ".|`", ".+", ".+", ".`"}},
      {true, 0, {0, 1, 0, 1}, {",", "|`", "`", ".`"}},
      {false, 0, {0, 1, 0, 1}, {".", ".`", ".", ".`"}},
      // A lone top-level row has nothing to join; a jump in depth joins what it can.
      {true, 0, {0, 2, 1}, {".", "..`", ".`"}},
      // The level offset moves the cells right.
      {false, 1, {0, 1, 1}, {"..", "..+", "..`"}},
  };
  for (const auto& c : cases) {
    const ListFormat format = ParsedFormat(QMClassesFormat(c.joinTopLevel));
    ListQueue queue(format);
    for (int level : c.levels)
      queue.Set(1, "r").Set(kLevel, level).Add();
    ListModel model(format);
    model.SetQueue(&queue.Get());
    model.SetColumnTreeLevelOffset(0, c.offset);
    const ListSnapshotPtr shown = model.Publish();
    std::vector<std::string> rows;
    for (int64_t line = 1; line <= shown->lines; ++line)
      rows.push_back(Drawn(shown->Row(line).row->treeLines));
    EXPECT_EQ(rows, c.rows) << testing::PrintToString(c.levels) << " join " << c.joinTopLevel;
  }
}

// Level edits move lines far from the edited row (a last child's sibling ends many chunks
// above): only the chunks that draw them differently may be rebuilt, and all of them are.
TEST(ListSnapshot, TreeLinesFollowLevelEditsAcrossChunks) {
  for (uint32_t seed : {11u, 12u, 13u, 14u}) {
    const ListFormat format = ParsedFormat(QMClassesFormat(seed % 2 == 0));
    std::mt19937 random(seed);
    const auto pick = [&random](int64_t low, int64_t high) {
      return std::uniform_int_distribution<int64_t>(low, high)(random);
    };
    // Few shallow rows and long deep runs, so lines span chunks.
    const auto level = [&pick] { return pick(0, 9) == 0 ? pick(0, 1) : pick(-3, 4); };
    ListQueue queue(format);
    for (int i = 0; i < 400; ++i)
      queue.Set(1, "r").Set(kLevel, level()).Add();
    ListModel model(format);
    model.SetQueue(&queue.Get());
    model.Publish();
    for (int step = 0; step < 100; ++step) {
      const int64_t count = queue.Get().Records();
      const int64_t at = pick(1, count);
      switch (pick(0, 2)) {
        case 0:
          queue.Set(1, "r").Set(kLevel, level()).AddAt(at);
          break;
        case 1:
          queue.Delete(at);
          break;
        default:
          queue.Put(at, kLevel, level());
          break;
      }
      ListModel fresh(format);
      fresh.SetQueue(&queue.Get());
      ExpectSameList(*model.Publish(), *fresh.Publish());
      ASSERT_FALSE(testing::Test::HasFatalFailure()) << "seed " << seed << " step " << step;
    }
  }
}

// Edits that settle together: a change among the rows another one dropped moves lines
// beyond them when it is shallower, or when it is on the row that bounds them.
TEST(ListSnapshot, AChangeAmongDroppedRowsStillMovesFarLines) {
  struct Edit {
    int64_t row;
    int level;
  };
  struct EditCase {
    const char* what;
    int rows;
    std::function<int(int)> level;
    std::vector<Edit> edits;
  };
  const EditCase cases[] = {
      // Rows 1, 11 and 131 are siblings of depth 1 over rows of depth 2; row 10 goes
      // deeper, then row 11 to the top level ends the line rows 12-130 drew to 131.
      {"shallower",
       131,
       [](int row) { return row == 1 || row == 11 || row == 131 ? 1 : 2; },
       {{10, 3}, {11, 0}}},
      // Rows 2 and 64 come up from depth 3 to 2: row 64 bounds what row 2's change dropped,
      // and now starts the line rows 65-70 draw to row 71, in the next chunk.
      {"on the bound",
       72,
       [](int row) { return row == 1 || row == 72 ? 1
                            : row == 71           ? 2
                                                  : 3; },
       {{2, 2}, {64, 2}}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ListFormat format = ParsedFormat(QMClassesFormat(false));
    ListQueue queue(format);
    for (int row = 1; row <= c.rows; ++row)
      queue.Set(1, "r").Set(kLevel, c.level(row)).Add();
    ListModel model(format);
    model.SetQueue(&queue.Get());
    model.Publish();
    for (const Edit& edit : c.edits)
      queue.Put(edit.row, kLevel, edit.level);
    ListModel fresh(format);
    fresh.SetQueue(&queue.Get());
    ExpectSameList(*model.Publish(), *fresh.Publish());
  }
}

// Entry 64 ends the first chunk: its box depends on entry 65, in the next one.
TEST(ListSnapshot, BoxesAcrossChunkEdgesFollowEdits) {
  const ListFormat format = ParsedFormat(ProgramFormatText("ClassTree"));
  ListQueue queue(format);
  for (int i = 1; i <= 130; ++i)
    queue.Set(1, "r").Set(7, i == 65 ? 2 : 1).Add();
  ListModel model(format);
  model.SetQueue(&queue.Get());
  ASSERT_EQ(model.Publish()->Row(64).row->box, ListBox::Open);
  const struct {
    const char* edit;
    ListBox box;
  } steps[] = {{"delete", ListBox::None},
               {"insert", ListBox::Open},
               {"flatten", ListBox::None},
               {"deepen", ListBox::Open}};
  for (const auto& step : steps) {
    const std::string edit = step.edit;
    if (edit == "delete") queue.Delete(65);
    if (edit == "insert") queue.Set(7, 2).AddAt(65);
    if (edit == "flatten") queue.Put(65, 7, 1);
    if (edit == "deepen") queue.Put(65, 7, 3);
    EXPECT_EQ(model.Publish()->Row(64).row->box, step.box) << edit;
  }
}

// A large tree list for sharing checks.
class SharedChunks : public testing::Test {
 protected:
  SharedChunks()
      : format_(ParsedFormat(ProgramFormatText("ClassTree"))), queue_(format_), model_(format_) {
    for (int i = 0; i < 10'000; ++i)
      queue_.Set(1, "row " + std::to_string(i)).Set(7, i % 7 == 0 ? 1 : 2).Add();
    model_.SetQueue(&queue_.Get());
    model_.SetSize(400, 300);
  }

  // Chunks of the next snapshot that are not the previous one's.
  int RebuiltChunks(const ListSnapshot& before, const ListSnapshot& after) {
    const std::vector<const ListRowChunk*> old = before.Chunks();
    int rebuilt = 0;
    for (const ListRowChunk* chunk : after.Chunks())
      rebuilt += std::find(old.begin(), old.end(), chunk) == old.end() ? 1 : 0;
    return rebuilt;
  }

  ListFormat format_;
  ListQueue queue_;
  ListModel model_;
};

TEST_F(SharedChunks, AOneRowChangeRebuildsOnlyItsChunk) {
  ListSnapshotPtr before = model_.Publish();
  queue_.Put(5000, 1, "changed");
  ListSnapshotPtr after = model_.Publish();
  EXPECT_EQ(RebuiltChunks(*before, *after), 1);
  EXPECT_EQ(after->Chunks().size(), before->Chunks().size());
  EXPECT_EQ(after->pages.size(), before->pages.size());
  int rebuiltPages = 0;
  for (std::size_t p = 0; p < after->pages.size(); ++p)
    rebuiltPages += after->pages[p] != before->pages[p] ? 1 : 0;
  EXPECT_EQ(rebuiltPages, 1);
  EXPECT_EQ(after->Row(5000).row->cells[0].text.substr(0, 7), "changed");

  before = after;
  queue_.Set(1, "new").Set(7, 2).AddAt(7000);
  after = model_.Publish();
  EXPECT_LE(RebuiltChunks(*before, *after), 2);
  EXPECT_EQ(after->Row(7000).entry, 7000);

  before = after;
  queue_.Delete(3000);
  after = model_.Publish();
  EXPECT_LE(RebuiltChunks(*before, *after), 2);

  before = after;
  model_.SetSelected(42);
  model_.SetVScrollPos(100);
  after = model_.Publish();
  EXPECT_EQ(RebuiltChunks(*before, *after), 0);
  EXPECT_EQ(model_.Publish(), after);  // nothing changed: the same snapshot
}

TEST_F(SharedChunks, ClosingANodeRebuildsTheChunksOfItsRun) {
  ListSnapshotPtr before = model_.Publish();
  queue_.Put(4999, 7, -1);  // entries 5000-5005 hide, the next level 1 is 5006
  ListSnapshotPtr after = model_.Publish();
  EXPECT_EQ(after->lines, before->lines - 6);
  EXPECT_LE(RebuiltChunks(*before, *after), 2);
  EXPECT_EQ(after->Row(5000).entry, 5006);
  EXPECT_EQ(after->Row(4999).row->box, ListBox::Closed);
}

}  // namespace
}  // namespace rt
