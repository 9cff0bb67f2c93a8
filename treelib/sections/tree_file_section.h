// The node source of one file level of a tree: the records of its view become rows of
// the display queue. Here: its members, its set-up by the tree, the registration of its
// data files and child links, record access by position, the page commands and the
// loading of its level and of its nodes' children (tree_file_loading.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "runtime/data/fields.h"
#include "treelib/field_lists/tree_field_cache.h"
#include "treelib/field_lists/tree_sort_order.h"
#include "treelib/sections/tree_section.h"
#include "treelib/totals/tree_totals.h"

namespace fw {
class FileManager;
class RelationManager;
class ViewManager;
}  // namespace fw

namespace rt {
class FileInstance;
class KeyInstance;
class ViewInstance;
}  // namespace rt

namespace treelib {

class TreeHeaderSection;
class TreePageLoader;

// FOOTQ: the level's footers in order of their index.
struct FooterRecord : rt::Record {
  rt::UShort FOOTERID{this, "FOOTERID"};
  rt::Reference<TreeSection> FOOTERMGR{this, "FOOTERMGR"};
  rt::Long FOOTERIX{this, "FOOTERIX"};
};
using FooterQueue = RecordQueue<FooterRecord>;

// The stop message of a child level linked twice below one parent.
inline constexpr const char* kMultipleAddLinkMessage =
    "Programming Error! Multiple AddLink calls for same link";
// The stop message of a node whose view has no current record, before the file's name.
inline constexpr const char* kNoPositionMessage =
    "** Programming error. POSITION(view) returned \"record not available\" for view with "
    "principal file: ";
inline constexpr const char* kNoPositionHint =
    " This error usually indicates a required primary key is missing from the file.";
inline constexpr const char* kUnrecoverableMessage =
    "Closing active window due to unrecoverable error";

// The load queue's fields the library writes by number.
inline constexpr int kLoadSequenceField = 1;  // DDO_ORIGINAL_SEQUENCE
inline constexpr int kLoadExpandField = 2;    // DDO_EXPAND

class TreeFileSection : public TreeSection {
 public:
  rt::Queue* ORIGLQ = nullptr;
  rt::Queue* LQ = nullptr;
  fw::RelationManager* RM = nullptr;
  std::unique_ptr<TreeSortOrder> DDO;
  int ASSUMECHILDREN = 0;
  int EXCLUDECHILDLESS = 0;
  int ALLOWINSERT = 0;
  int ALLOWCHANGE = 0;
  int ALLOWDELETE = 0;
  int ALLOWSELECT = 0;
  std::unique_ptr<TreeTotals> TOTALER;
  std::unique_ptr<ChildLinkQueue> CHQ;
  std::unique_ptr<FooterQueue> FOOTQ;
  int SAMEBUFFER = 0;
  int TOTALING = 0;
  int LOADING = 0;
  TreeFileSection* MYPARENT = nullptr;
  TreeHeaderSection* HDRMGR = nullptr;
  int HEADER = 0;
  rt::Queue* LOADQ = nullptr;  // owned: over the display queue's buffer
  int NODEOFFSET = 0;
  int ISCHILD = 0;
  int HASHEADER = 0;
  int HASFOOTER = 0;
  int RECURSIVE = 0;
  int RECURSING = 0;
  int BACKWARD = 0;
  int HDRREQ = 0;
  std::string NAME;
  TreePageLoader* VM = nullptr;
  rt::ViewInstance* VIEW = nullptr;
  std::unique_ptr<ViewFileQueue> VFQ;
  std::unique_ptr<TreeFieldCache> CACHEMGR;
  // A second view manager following the selected node; torn down and deleted with the
  // section once set.
  fw::ViewManager* HOTVM = nullptr;

  ~TreeFileSection() override;

  // The library's part of the node protocol (the application overrides FormatNode and
  // calls this first).
  void FormatNode(int32_t level, int expanded, int contracted, int leaf) override;
  void SelectionChanged(int64_t row) override;
  // The level's rows with its header row; 4 for no rows (or suppressed, or no view).
  int Load(int32_t level) override;
  // Row 0 blanks every file of the view. Otherwise the ancestors' records come back from
  // their caches, then the row's own: read again from its file with reread, else from its
  // cache; the answer is the re-read's.
  int FetchRecord(int64_t row, int reread) override;
  // The row of the record just read, with its snapshot and cache entry.
  void PrepareNode(int32_t level) override;
  // The view's current position; the stop message and "" without a current record.
  std::string GetPosition() override;

  // Hooks, with the library's answers.
  virtual int FilterRecord() { return 0; }
  // Whether FilterRecord (or the page loader's CheckRecord) may read a file the view joins
  // to its primary. Where neither does, a check read that ends at the first record that
  // counts (EXCLUDECHILDLESS 0) leaves the joined files unread where that changes no row
  // and none of them is an ancestor level's file (rt::ViewInstance::SkipJoins). The
  // library's answer is the safe one: a level whose hooks read only the primary's record
  // says so, and a class overriding FilterRecord answers for its override.
  virtual bool FilterReadsJoins() const { return true; }
  // Whether anything reads the record a check read finds: FilterRecord or the page loader's
  // CheckRecord, or, after the check, a hook of a level above (the parent's FormatNode,
  // RecordLoaded, its totals) reading this level's files, which then hold the first
  // record that counts. Where nothing does, such a check reads only the order's index and
  // leaves the view's files cleared with no current record (rt::ViewInstance::SkipRecords),
  // unless one of them is an ancestor level's file or the level is read by pages: the page
  // loader keeps the page field of each record it reads, the check's too, for the next page
  // move to copy into the locator, and that reader this answer does not cover. The library's
  // answer is the safe one: a level whose hooks read nothing of it says so.
  virtual bool CheckReadsRecord() const { return true; }
  virtual void RecordRead() {}
  virtual int TaggingAllowed() { return 1; }
  // Insert (1) primes a new record with the range's values; every request answers 1.
  virtual int UpdateRecord(int request);
  virtual int InsertChildSection() { return 0; }
  virtual int32_t PageSize();
  virtual void RecordLoaded(int32_t, int, int32_t, int32_t) {}
  virtual void NodeAdding() {}
  virtual void NodeSelected() {}

  // The cached fields of the node in TREEQ's buffer back into the record fields.
  virtual void RestoreCachedFields();
  // level: the children's. A check answers -1 (a child exists) or 0; a full load 1 or 0.
  virtual int32_t LoadChildren(int32_t level, int checkOnly);
  virtual void PrepareRead();
  // 0 a record, 4 skip it, 5 the end; a short next or prior page moves to the last or
  // first page and posts one refresh.
  virtual int ReadNext();
  // 0 when the record at the position was read again, else 4.
  virtual int Reget(const std::string& position);
  virtual void PageCurrent();
  virtual void PageNext();
  virtual void PagePrior();
  virtual void PageFirst();
  virtual void PageLast();
  virtual void LocateValue(const rt::Cell& value);
  virtual void PostRefresh();
  // The row's record read again by its position: with watch through the page loader (0, 3,
  // 4, 5), else by resetting the view (0, 4). A failed re-read leaves the cache entry.
  virtual int RelocateNode(int watch);

  // The record at a position, read again through the view; the error code, 0 when read.
  int RegetView(const std::string& position);
  void RefreshHotView(fw::ViewManager& hotView);

  // Loading (entered by the tree's reload and expansion). mode: 0 a full load, 1 a check
  // read; the tree's LOADINDEX is the row after which the rows go.
  int LoadSection(int32_t level, int mode);
  // The current row of TREEQ: expanded (children loaded), contracted or a leaf; 4 when it
  // is left out as childless.
  int LoadLevel(int32_t level);

  // Called once by TreeManager::AddFileSection after registering the section.
  void SetUp(int sectionId, rt::ViewInstance* view, fw::RelationManager& relations,
             TreeManager& tree, rt::Queue& loadQueue, rt::Queue& cacheQueue,
             TreePageLoader& pageLoader);
  // Registers one data file of the level's view (from DefineSection).
  void AddFile(fw::FileManager& file);
  // A record field whose value each node keeps in the cache queue's field.
  void AddCacheField(const rt::ValueRef& field, const rt::ValueRef& cacheField);
  void SetAllow(int insert, int change, int remove);
  // Totals of the level, written into the application's variables (kinds in tree_totals.h).
  void AddTotal(std::string_view totalName, int kind, const rt::ValueRef& target,
                const rt::ValueRef& source);
  void AddAverage(std::string_view totalName, int kind, const rt::ValueRef& sumTarget,
                  const rt::ValueRef& averageTarget, const rt::ValueRef& source);
  void EnsureTotals();
  // Run on the parent level: a child linked twice shows the stop message and stays once.
  void AddChildLink(int childId, int order);

  // Sorting: the key a read uses (a root level's column sort when one is asked for),
  // and 0 when the rows can be sorted by the column, 4 otherwise.
  int32_t CurrentSortKeyId();
  int AcceptsColumnSort(int32_t column);
  virtual int32_t SortKeyId() { return 0; }

  // Hooks of the totals: 0 leaves the record just read out of the total; a total was
  // reset; the level finished a load that found rows.
  virtual int IncludeInTotal(std::string_view) { return 1; }
  virtual void TotalReset(std::string_view) {}
  virtual void TotalCompleted(std::string_view) {}

  void TearDown() override;
  void Destruct();

 private:
  void SetUpLoadQueues(int sectionId, rt::Queue& loadQueue, TreeManager& tree);
  void ReleaseSectionEntry();
  // The row's node fields in TREEQ's buffer; the positions view into it until it changes:
  // clipped, or as the field holds it, for the memory, which ignores trailing blanks.
  int32_t RowField(int32_t field) const;
  std::string_view RowPosition() const;
  std::string_view RowPositionField() const;
  std::string FileName() const;

  // Whether LOADQ's buffer is the display queue's.
  bool SharesDisplayBuffer() const;
  // Whether the view's primary file, or a file it joins, is a file of an ancestor level's
  // view.
  struct AncestorsFiles {
    bool primary = false;
    bool joined = false;
  };
  AncestorsFiles SharedWithAncestors() const;
  int LoadFileSection(int32_t level, int mode);
  int ReadRecords(int32_t level, int checkOnly);
  void MoveLoadedNodes(int32_t level);
  void LoadFooters(int32_t level);
  int FindChildExpansion();
  // A lookup's hit, kept to be found again after the children load.
  struct FoundExpansion {
    uint64_t mark = 0;
    int64_t entry = 0;
    int32_t sectionId = 0;
    int32_t snapshot = 0;
    std::string position;
  };
  FoundExpansion KeepFound(int remembered) const;
  int FindChildExpansionAgain(const FoundExpansion& found);
  // Whether check reads of the child levels leave LOADQ and the display buffer as they are.
  bool ChecksLeaveRowAlone();
  void RememberChildExpansion();
  void CloseOnError();
  void LoadDone(int status, int64_t firstRow);

  // The last full read failed before its first row: it counts as no rows, shows no header
  // and does not make the parent a node with children.
  bool readFailed_ = false;
  // The row LoadLevel makes is not in LOADQ yet: it ends by adding it, or adds it before
  // reading below it when that read can move LOADQ or the buffer.
  bool rowPending_ = false;
  enum class Answer : uint8_t { Unknown, Yes, No };
  Answer checksLeaveRowAlone_ = Answer::Unknown;
};

}  // namespace treelib
