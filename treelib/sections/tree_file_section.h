// The node source of one file level of a tree: the records of its view become rows of
// the display queue. Here: its members, its set-up by the tree, the registration of its
// data files and of its child links.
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
  rt::Queue* LOADQ = nullptr;  // owned: the display queue's layout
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

  ~TreeFileSection() override;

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
};

}  // namespace treelib
