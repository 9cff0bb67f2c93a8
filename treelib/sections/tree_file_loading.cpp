// How a file section puts its level into the tree: a read of the level's records into
// LOADQ (one row each, the load queue ordering them), a check read of each child level
// per row to tell contracted rows from leaves, then the move of the rows into the display
// queue after the tree's LOADINDEX, each followed by the children of the rows shown open,
// then the footers, and the header above them.
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "runtime/data/error.h"
#include "runtime/files/view.h"
#include "runtime/text/text.h"
#include "runtime/ui/events/event_loop.h"
#include "runtime/ui/events/request.h"
#include "runtime/ui/window/event_codes.h"
#include "treelib/page_loader/tree_page_loader.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

// Levels above a level, at most: a walk up further has gone round links that loop.
constexpr int kMaxDepth = 256;

int32_t LoadField(rt::Queue* queue, int field) {
  return QueueFieldRef(queue, field).Whole();
}

// Opens the tree's progress bar for one read or move and closes it once on every way out;
// the bar is updated only when a control was made. Each row is told: the bar shows at the
// first row past its delay, and a progress object of the application's own sees every row.
// The library's own bar asks for the fraction only when it can show it.
class ProgressScope {
 public:
  explicit ProgressScope(TreeManager& tree) : tree_(tree), active_(tree.ShowProgress() != 0) {}
  ~ProgressScope() {
    if (tree_.PROGRESS != nullptr) tree_.PROGRESS->Close();
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  // Whether a fraction may never be asked for, or only once the bar shows.
  bool AsksLate() const { return !active_ || Plain(); }

  template <typename Fraction>
  void Update(Fraction fraction) {
    if (!active_) return;
    if (Plain()) {
      tree_.PROGRESS->UpdateWhenShown(100, fraction);
    } else {
      tree_.PROGRESS->Update(100, fraction());
    }
  }

 private:
  bool Plain() const { return typeid(*tree_.PROGRESS) == typeid(TreeProgress); }

  TreeManager& tree_;
  bool active_;
};

}  // namespace

int TreeFileSection::LoadSection(int32_t level, int mode) {
  // A check read's LoadFileSection loads the section's own entry first thing itself.
  if ((mode & 1) != 0) return LoadFileSection(level, 1);
  SectionEntry();
  return Load(level);
}

int TreeFileSection::Load(int32_t level) {
  if (SUPPRESS != 0) return 4;
  const int result = LoadFileSection(level, 0);
  if (HDRREQ != 0 && HDRMGR != nullptr && !(result == 4 && HDRMGR->SUPPRESSNORECS != 0)) {
    HDRMGR->Load(level - 1);
  }
  return result;
}

int TreeFileSection::LoadFileSection(int32_t level, int mode) {
  SectionEntry();
  const int checkOnly = mode & 1;
  if (checkOnly == 0) {
    readFailed_ = false;
    HDRREQ = 0;
    if (TOTALING != 0) TOTALER->ResetAll();
  }
  if (VIEW == nullptr) return 4;
  const int64_t firstRow = TM->LOADINDEX + 1;
  VM->FitPageSize(HASHEADER);
  NAME = FileName();
  // A check read that ends at the first record that counts uses nothing of it but whether
  // it is there: the joined files stay unread where that changes no row, where none of
  // them holds the record of an ancestor's row, which is formatted after the check, and
  // unless the hooks deciding whether a record counts may read them; the records too where
  // nothing reads them at all, which on a level read by pages the page loader does (it
  // keeps the page field).
  const bool firstCounts = checkOnly != 0 && EXCLUDECHILDLESS == 0;
  const AncestorsFiles shared = firstCounts ? SharedWithAncestors() : AncestorsFiles{};
  VIEW->SkipJoins(firstCounts && !shared.joined && !FilterReadsJoins());
  VIEW->SkipRecords(firstCounts && VM->PAGERANGESIZE == 0 && !shared.primary && !shared.joined &&
                    !CheckReadsRecord());
  PrepareRead();
  int status = ReadRecords(level, checkOnly);
  if (checkOnly != 0) {
    VIEW->SkipJoins(false);
    VIEW->SkipRecords(false);
    LQ->Free();
    return status;
  }
  if (status != 0 && LQ->Records() == 0) {
    // Nothing read: a failure before the first row shows no header, like no rows at all.
    readFailed_ = status != 4;
    if (status == 4) LoadDone(4, firstRow);
    LQ->Free();
    return 4;
  }
  if (TOTALING != 0) {
    // The totals' hooks see the row the nodes go after: a child level's parent node.
    if (firstRow > 1) TM->TREEQ->GetAt(firstRow - 1);
    TOTALER->CompleteAll();
  }
  MoveLoadedNodes(level);
  status = 0;
  LoadDone(status, firstRow);
  LQ->Free();
  return status;
}

TreeFileSection::AncestorsFiles TreeFileSection::SharedWithAncestors() const {
  AncestorsFiles shared;
  // Links that lead back round (a level linked to itself) end the walk.
  int depth = 0;
  for (const TreeFileSection* up = MYPARENT; up != nullptr && up != this && depth < kMaxDepth;
       up = up->MYPARENT, ++depth) {
    if (up->VIEW == nullptr) continue;
    for (int n = 1; n <= VIEW->FileCount(); ++n) {
      for (int file = 1; file <= up->VIEW->FileCount(); ++file) {
        if (&VIEW->File(n) != &up->VIEW->File(file)) continue;
        (n == 1 ? shared.primary : shared.joined) = true;
        break;
      }
    }
    if (shared.primary && shared.joined) break;
  }
  return shared;
}

void TreeFileSection::LoadDone(int status, int64_t firstRow) {
  HDRREQ = HASHEADER != 0 && HDRMGR != nullptr ? 1 : 0;
  if (HDRREQ == 0) return;
  HDRMGR->FLAGS = ISCHILD == 0 ? 2 : 0;
  HDRMGR->EXPAND = status == 0 ? 1 : 0;
  HDRMGR->LOADINDEX = firstRow;
}

int TreeFileSection::ReadRecords(int32_t level, int checkOnly) {
  LQ->Free();
  LQ->ClearBuffer();
  LOADQ->Free();
  TREEQ = LOADQ;
  LOADING = 1;
  checksLeaveRowAlone_ = Answer::Unknown;
  std::unique_ptr<ProgressScope> progress;
  // A page's size is known; a level's otherwise costs a count of its records, which only
  // the progress needs: asked for once the bar shows, or at once for an application's own.
  std::optional<int32_t> pageSize;
  if (checkOnly == 0) {
    progress = std::make_unique<ProgressScope>(*TM);
    if (VM->PAGERANGESIZE != 0 || !progress->AsksLate()) pageSize = PageSize();
    // The level's rows come in one batch of the view's, not in batches doubling from one:
    // a count is never below the rows its level reads, so without one the batch takes as
    // many as a batch may.
    if (VIEW != nullptr && pageSize.value_or(1) > 0)
      VIEW->ExpectRows(pageSize.value_or(std::numeric_limits<int32_t>::max()));
  }
  const auto fraction = [&] {
    if (!pageSize) pageSize = PageSize();
    return *pageSize != 0 ? static_cast<double>(LQ->Records()) / *pageSize : 0;
  };
  const int32_t sortKeyId = CurrentSortKeyId();
  // A check read stops before its first row is ordered.
  const std::string sortKey = checkOnly == 0 ? DDO->GetSortKey(sortKeyId) : std::string();
  const int columnSort = sortKeyId < 0 ? 1 : 0;
  int32_t withChildren = 0;
  int32_t count = 0;
  int status = 0;
  while (true) {
    status = ReadNext();
    if (status == 4) continue;
    if (status == 5) {
      status = checkOnly != 0 || LQ->Records() == 0 ? 4 : 0;
      break;
    }
    if (status != 0) break;
    if (FilterRecord() != 0) continue;
    if (checkOnly != 0 && EXCLUDECHILDLESS == 0) break;
    RecordRead();
    PrepareNode(level);
    // The row goes into LOADQ once, complete, where LoadLevel ends, unless what LoadLevel
    // reads below it can move LOADQ or the buffer: it goes in before that then.
    rowPending_ = true;
    SetQueueField(LQ, kLoadExpandField, rt::Cell::OfInteger(0));
    const int made = LoadLevel(level);
    const bool added = !rowPending_;
    rowPending_ = false;
    if (made == 4) {
      if (added) LOADQ->Delete();
      continue;
    }
    if (checkOnly != 0) {
      LOADQ->Delete();
      break;
    }
    // LoadLevel ended by writing the node into TREEQ, which is LOADQ unless a nested read
    // of this level pointed it elsewhere.
    if (TREEQ != LOADQ) LOADQ->Put();
    if (TOTALING != 0) TOTALER->AccumulateAll();
    ++count;
    const int32_t expand = LoadField(LQ, kLoadExpandField);
    withChildren += expand;
    // The entry is complete before it goes in, so it is written once.
    const bool sorted = !rt::Clip(sortKey).empty();
    if (sorted) DDO->FillKeyFields();
    SetQueueField(LQ, kLoadSequenceField, rt::Cell::OfInteger(count));
    SetQueueField(LQ, kLoadExpandField, rt::Cell::OfInteger(expand));
    if (sorted) {
      // A key naming no field of the load queue appends the entry; the load goes on.
      if (!LQ->AddByOrder(sortKey)) rt::ClearError();
    } else {
      LQ->Add();
    }
    RecordLoaded(sortKeyId, columnSort, count, withChildren);
    if (progress) progress->Update(fraction);
  }
  TREEQ = TM->TREEQ;
  LOADING = 0;
  return status;
}

int TreeFileSection::LoadLevel(int32_t level) {
  SectionEntry();
  int remembered = FindChildExpansion();
  const bool loadsChildren = TM->EXPLODE != 0 || level < TM->LOADDEPTH || remembered != 0;
  // While its level loads, a row's children are only checked: they load after the move.
  const bool checksOnly = !loadsChildren || LOADING != 0;
  const bool linked = CHQ && CHQ->Records() != 0;
  if (rowPending_ && linked && (!checksOnly || !ChecksLeaveRowAlone())) {
    rowPending_ = false;
    TREEQ->Add();
  }
  const int64_t kept = TREEQ->Pointer();
  const uint64_t keptMark = TREEQ->Mark();
  const auto backToKept = [&] {
    // A row not yet in LOADQ had nothing read below it that could move LOADQ or the buffer.
    if (rowPending_) return;
    // While the level reads, its row is in LOADQ, which the child levels' reads leave alone
    // (a nested read of this level itself empties it first); but LOADQ's buffer is the
    // display's, which the child levels' rows pass through.
    if (TREEQ == LOADQ && !SharesDisplayBuffer() && TREEQ->Mark() == keptMark &&
        TREEQ->Pointer() == kept) {
      return;
    }
    TREEQ->GetAt(kept);
  };
  int32_t children = 0;
  if (loadsChildren) {
    const FoundExpansion found = KeepFound(remembered);
    children = LoadChildren(level + 1, LOADING);
    backToKept();
    remembered = FindChildExpansionAgain(found);
    if (children == 0) {
      if (remembered != 0) TM->ForgetExpandedEntry(0);
      if (EXCLUDECHILDLESS != 0) return 4;
    } else if (LOADING != 0) {
      // Loaded after the move; contracted for now.
      SetQueueField(LQ, kLoadExpandField, rt::Cell::OfInteger(1));
      children = -1;
    } else if (remembered == 0) {
      RememberChildExpansion();
    }
  } else {
    children = LoadChildren(level + 1, 1);
    backToKept();
  }
  if (children == 0 && EXCLUDECHILDLESS != 0) return 4;
  FormatNode(level, children == 1 ? 1 : 0, children == -1 ? 1 : 0, children == 0 ? 1 : 0);
  SetQueueField(TREEQ, TM->LEVEL, rt::Cell::OfInteger(children == -1 ? -level : level));
  if (rowPending_) {
    rowPending_ = false;
    TREEQ->Add();
  } else {
    TREEQ->Put();
  }
  return 0;
}

// A check read of a child level stops at its first record, before making a row of it,
// unless the level leaves out childless rows (it then makes rows to find out). Told once
// per read of the level.
bool TreeFileSection::ChecksLeaveRowAlone() {
  if (checksLeaveRowAlone_ == Answer::Unknown) {
    bool alone = true;
    for (int64_t i = 1; ASSUMECHILDREN == 0 && CHQ->GetAt(i); ++i) {
      const int childId = CHQ->record.CHILDID;
      if (childId == SECTIONID) continue;
      TM->GetSectionEntry(childId, 0);
      const TreeFileSection* child = TM->SETQ->record.SB.Get();
      if (child != nullptr && child->SUPPRESS == 0 && child->EXCLUDECHILDLESS != 0) alone = false;
    }
    SectionEntry();
    checksLeaveRowAlone_ = alone ? Answer::Yes : Answer::No;
  }
  return checksLeaveRowAlone_ == Answer::Yes;
}

int TreeFileSection::FindChildExpansion() {
  const int sectionId = RowField(TM->SECTIONID);
  // Most rows are of a level with nothing remembered: their snapshot and position go unread.
  if (!TM->MayHoldSection(sectionId)) return TM->NotRemembered();
  return TM->FindExpanded(sectionId, RowField(TM->POSQ), RowPositionField());
}

TreeFileSection::FoundExpansion TreeFileSection::KeepFound(int remembered) const {
  if (remembered == 0) return {};
  return {TM->ENQ->Mark(), TM->ENQ->Pointer(), RowField(TM->SECTIONID), RowField(TM->POSQ),
          std::string(rt::Clip(RowPositionField()))};
}

// The entry found before the children loaded is the one a lookup finds again while the
// memory is as it was and the row names the same node: made current without the search.
int TreeFileSection::FindChildExpansionAgain(const FoundExpansion& found) {
  if (found.entry == 0 || TM->ENQ->Mark() != found.mark ||
      RowField(TM->SECTIONID) != found.sectionId || RowField(TM->POSQ) != found.snapshot ||
      rt::Clip(RowPositionField()) != found.position || !TM->ENQ->GetAt(found.entry)) {
    return FindChildExpansion();
  }
  return 1;
}

void TreeFileSection::RememberChildExpansion() {
  TM->RememberExpanded(RowField(TM->SECTIONID), RowField(TM->POSQ), RowPositionField());
}

// A level linked to itself is not read below itself: without a recursion object the
// link would load the level under each of its rows without end, so it counts as no
// children.
int32_t TreeFileSection::LoadChildren(int32_t level, int checkOnly) {
  SectionEntry();
  const int64_t savedRow = TREEQ == TM->TREEQ ? TM->LOADINDEX : 0;
  if (!CHQ || CHQ->Records() == 0) return 0;
  if (checkOnly != 0 && ASSUMECHILDREN != 0) return -1;
  int32_t result = 0;
  for (int64_t i = 1; i <= CHQ->Records(); ++i) {
    CHQ->GetAt(i);
    const int childId = CHQ->record.CHILDID;
    if (childId == SECTIONID) continue;
    TM->GetSectionEntry(childId, 0);
    TreeFileSection* child = TM->SETQ->record.SB.Get();
    // A suppressed level is never shown: it is no child, not even through its header.
    if (child == nullptr || child->SUPPRESS != 0) continue;
    TreeHeaderSection* header = child->HDRMGR;
    const bool headerUsed = child->HASHEADER == 1 && header != nullptr && header->SUPPRESS == 0;
    if (headerUsed) header->PARENTINDEX = savedRow;
    child->NODEOFFSET = headerUsed && header->NOINDENT == 0 ? 1 : 0;
    const int r = child->LoadSection(level + child->NODEOFFSET, checkOnly);
    if (savedRow != 0) TM->TREEQ->GetAt(savedRow);
    if (r == 0) {
      if (checkOnly != 0) {
        result = -1;
        break;
      }
      result = 1;
    } else if (r == 4) {
      if (headerUsed && header->SUPPRESSNORECS == 0 && EXCLUDECHILDLESS == 0 &&
          !(checkOnly == 0 && child->readFailed_)) {
        result = checkOnly != 0 ? -1 : 1;
      }
    } else {
      // A user who ends the program here needs no word that the window closes.
      if (!rt::StopWithMessage("Status " + std::to_string(r) + " attempting to load " + FileName()))
        CloseOnError();
      return 0;
    }
  }
  SectionEntry();
  return result;
}

void TreeFileSection::CloseOnError() {
  rt::ShowMessage(kUnrecoverableMessage);
  rt::PostEvent(rt::event::CloseWindow);
}

void TreeFileSection::MoveLoadedNodes(int32_t level) {
  ProgressScope progress(*TM);
  const int64_t total = LQ->Records();
  // Only a page read backwards asks whether the level has a sort key.
  const int32_t sortKeyId = CurrentSortKeyId();
  const bool reverse = BACKWARD == 1 && rt::Clip(DDO->GetSortKey(sortKeyId)).empty();
  rt::Queue& display = *TM->TREEQ;
  // A row's entry is copied as it stands. Only a row whose children load after it passes
  // through the buffers; and the last row moved is read back, so that the buffers end as
  // they would had every row passed through them.
  const bool copies = SharesDisplayBuffer();
  bool lastCopied = false;
  for (int64_t n = 1; n <= total; ++n) {
    LQ->GetAt(reverse ? total - n + 1 : n);
    const int32_t sequence = LoadField(LQ, kLoadSequenceField);
    const int32_t expand = LoadField(LQ, kLoadExpandField);
    ++TM->LOADINDEX;
    lastCopied = copies && expand != 1;
    if (lastCopied) {
      display.AddEntryAt(TM->LOADINDEX, *LOADQ, sequence);
    } else {
      LOADQ->GetAt(sequence);
      if (!copies) display.Buffer().CopyFrom(LOADQ->Buffer());
      const int32_t depth = std::abs(TM->GetLevelField());
      RestoreCachedFields();
      if (copies) {
        display.AddEntryAt(TM->LOADINDEX, *LOADQ, sequence);
      } else {
        display.AddAt(TM->LOADINDEX);
      }
      if (expand == 1) LoadLevel(depth);
    }
    progress.Update([&] { return total != 0 ? static_cast<double>(sequence) / total : 0; });
  }
  if (lastCopied) {
    display.GetAt(TM->LOADINDEX);
    RestoreCachedFields();
  }
  LoadFooters(level);
}

void TreeFileSection::LoadFooters(int32_t level) {
  if (HASFOOTER == 1 && FOOTQ) {
    for (int64_t i = 1; FOOTQ->GetAt(i); ++i) {
      if (TreeSection* footer = FOOTQ->record.FOOTERMGR.Get()) footer->Load(level);
    }
  }
  SectionEntry();
}

}  // namespace treelib
