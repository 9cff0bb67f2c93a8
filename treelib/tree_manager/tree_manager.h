// The controller of one list box that draws a tree: the rows of several sections (file
// levels, headers, footers) in one display queue, driven by its window controller as a
// component and reached by collaborators through its facade. Its parts own their state:
// the column formats, the row navigation and the memory of nodes (each in its own file);
// the manager keeps the options, the registration and the section registry.
//
// An application derives one class per tree window, calls the base SetUp from its own and
// then registers fields, sections, links and the leading factor; options are members in
// capitals set after the base SetUp (normally in Configure).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/levels.h"
#include "framework/base/window_component.h"
#include "framework/data/field_pair_list.h"
#include "treelib/interfaces/tree_facer.h"
#include "treelib/progress/tree_progress.h"
#include "treelib/queues/tree_queues.h"
#include "treelib/toolbar/tree_toolbar_client.h"
#include "treelib/tree_manager/column_formats.h"
#include "treelib/tree_manager/node_memory.h"
#include "treelib/tree_manager/row_navigation.h"

namespace fw {
class PopupMenu;
class RelationManager;
class Toolbar;
class WindowController;
}  // namespace fw

namespace rt {
class Queue;
class ViewInstance;
}  // namespace rt

namespace treelib {

class QMStyleManager;
class TreeFileSection;
class TreeHeaderSection;
class TreePageLoader;
class TreeSection;
class TreeSortOrder;
class TagManager;

// The tree's private refresh events, posted to its own list.
inline constexpr int TreeRefreshEvent = 4064;
inline constexpr int TreeRefreshKeepSelectionEvent = 4065;
// The runtime's wait cursor (any cursor number but 0).
inline constexpr int TreeWaitCursor = 1;

// The key actions, by number: action n owns the list's alert slot n.
namespace KeyAction {
inline constexpr int ChangeByClick = 1;
inline constexpr int Insert = 2;
inline constexpr int Change = 3;
inline constexpr int Delete = 4;
inline constexpr int ContractNode = 5;
inline constexpr int ExpandNode = 6;
inline constexpr int CollapseNode = 7;
inline constexpr int ExplodeNode = 8;
inline constexpr int CollapseTree = 9;
inline constexpr int NextBranch = 10;
inline constexpr int ParentBranch = 11;
inline constexpr int ExplodeTree = 12;
inline constexpr int PageFirst = 13;
inline constexpr int PageLast = 14;
inline constexpr int PagePrior = 15;
inline constexpr int PageNext = 16;
inline constexpr int PageLocate = 17;
inline constexpr int PageLocateEntry = 18;
inline constexpr int ColumnSort = 19;
inline constexpr int SelectByClick = 20;
inline constexpr int RefreshTree = 21;
}  // namespace KeyAction
inline constexpr int kKeyActions = 21;

class TreeManager : public fw::WindowComponent,
                    public TreeFacer,
                    public ToolbarTree,
                    public ColumnFormats,
                    public RowNavigation,
                    public NodeMemory {
 public:
  TreeManager() : ColumnFormats(*this), RowNavigation(*this), NodeMemory(*this) {}
  ~TreeManager() override;
  TreeManager(const TreeManager&) = delete;
  TreeManager& operator=(const TreeManager&) = delete;

  // Collaborators and owned objects.
  rt::Queue* TREEQ = nullptr;  // the application's display queue
  fw::WindowController* WM = nullptr;
  fw::Toolbar* TOOLBAR = nullptr;
  std::unique_ptr<TreeToolbarClient> TOOLBARITEM;
  fw::PopupMenu* POPUP = nullptr;
  TreeProgress* PROGRESS = nullptr;  // owned when PROGRESSCREATED
  TreeFileSection* PAGEDSECTION = nullptr;
  TagManager* TAGMGR = nullptr;
  QMStyleManager* STYLER = nullptr;
  TreePageLoader* LOCATORVM = nullptr;

  // List geometry.
  int32_t TARGETLISTHEIGHT = 0;
  int32_t ADJUSTEDLISTHEIGHT = 0;
  int32_t MINIMUMLINEHEIGHT = 0;  // points; 0 or less means 8

  // Options (0 unless the application sets them).
  int PLUSCLICKEXPLODE = 0;
  int MINUSCLICKCOLLAPSE = 0;
  int ENABLETREECONTRACT = 0;
  int ENABLETREEEXPLODE = 0;
  int ENABLEKEYBOARDUPDATE = 0;
  int ENABLELASTLEVELINSERTS = 0;
  int SELECTING = 0;
  int TAGGINGENABLED = 0;
  int DISABLESELECTORUPDATE = 0;
  int REFRESHTREEAFTERUPDATE = 0;
  int REFRESHONRESIZE = 0;
  int SELECTAFTERREFRESH = 0;
  int INVISIBLEREFRESH = 0;
  int SELECTINSERTED = 0;
  int DISABLELOCATOR = 0;
  int EXPLODE = 0;
  int EXPLODED = 0;
  int COLLAPSED = 0;
  int32_t LOADDEPTH = 0;
  int EMPTYTREEINSERT = 0;  // 1 from SetUp
  int32_t KEYCHAR = 0;
  int64_t ENQCOUNT = 0;
  int32_t LISTBOX = 0;
  int32_t MYSHEET = 0;
  int32_t MYTAB = 0;

  // Controls of the window the tree serves (0: none).
  int32_t INSERTCONTROL = 0;
  int32_t CHANGECONTROL = 0;
  int32_t DELETECONTROL = 0;
  int32_t SELECTCONTROL = 0;
  int32_t VIEWCONTROL = 0;
  int32_t EXPLODENODECONTROL = 0;
  int32_t COLLAPSENODECONTROL = 0;
  int32_t EXPLODETREECONTROL = 0;
  int32_t COLLAPSETREECONTROL = 0;
  int32_t FIRSTPAGECONTROL = 0;
  int32_t PRIORPAGECONTROL = 0;
  int32_t LOCATEPAGECONTROL = 0;
  int32_t LOCATEENTRYCONTROL = 0;
  int32_t NEXTPAGECONTROL = 0;
  int32_t LASTPAGECONTROL = 0;

  // The selected node.
  int64_t CURRENTSELECTEDROW = 0;
  int64_t PREVIOUSSELECTEDROW = 0;
  int32_t CURRENTSECTION = 0;
  int CURRENTTYPE = 0;
  TreeSection* CURRENTOBJECT = nullptr;
  int32_t CURRENTLEVEL = 0;
  int32_t RECURSIONDEPTH = 0;
  int INSERTOK = 0;
  int CHANGEOK = 0;
  int DELETEOK = 0;
  int VIEWOK = 0;
  int SELECTOK = 0;
  int CONTRACTED = 0;
  int EXPANDED = 0;
  int LEAF = 0;

  // Header sorting.
  int COLUMNSORTREQUEST = 0;
  int32_t COLUMNSORTCOLUMN = 0;
  int32_t COLUMNSORTKEY = 0;  // 0x81 from SetUp; 0 turns header sorting off
  TreeSortOrder* COLSORT = nullptr;

  // Owned queues and lists (FQ and IQ are the column part's; ENQ, RSQ and PQL the memory's).
  std::unique_ptr<CacheList> CACHES;
  std::unique_ptr<SectionRegistry> SETQ;
  std::unique_ptr<ChildLinkQueue> CHQ;
  rt::Queue* LCQ = nullptr;
  rt::Queue* XQ = nullptr;
  std::unique_ptr<KeyMapQueue> AQ;
  std::string CURRENTPOSITION;
  fw::PopupMenu* POPUPSAVE = nullptr;
  std::unique_ptr<fw::FieldPairList> COMPUTEDFIELDS;
  std::unique_ptr<fw::FieldPairList> RESETFIELDS;

  // State.
  int32_t DELAYCOUNT = 0;
  int LINKEDBROWSEFIRSTTIME = 0;
  int REFRESHPOSTED = 0;
  int WINDOWOPENED = 0;
  int LINKEDLIST = 0;
  int ACCEPTTOOLBAR = 0;
  int PROGRESSCREATED = 0;
  int RESETPAGING = 0;
  int WMDEAD = 0;
  int32_t LCSCROLLCTR = 0;
  int32_t ROOTLEVEL = 0;
  int64_t LOADINDEX = 0;

  // Display-queue field numbers of the node fields.
  int32_t SECTIONID = 0;
  int32_t ORDER = 0;
  int32_t LEVEL = 0;
  int32_t POSITION = 0;
  int32_t POSQ = 0;
  int32_t CACHE = 0;

  int64_t CURRENTCHOICE = 0;
  int32_t CURRENTACTIVE = 0;
  int32_t CURRENTEVENT = 0;
  int32_t ITEMSTOFILL = 0;
  int64_t LASTCHOICE = 0;
  int64_t DROPROW = 0;
  double FONTLEADINGFACTOR = 1.2;
  int32_t LASTEVENT = 0;
  int32_t LASTFIELD = 0;

  // WindowComponent: how the window controller drives the tree.
  void Shutdown() override;
  void Refresh(bool force) override;
  fw::Level NeedsRefresh() override;
  void RegisterAlertKeys() override;
  fw::Level HandleEvent() override;
  void UpdateBuffers() override;
  void UpdateDisplay() override;

  // TreeFacer.
  int64_t RecordCount() override;
  int64_t CurrentRow() override;
  int64_t GetRow(int64_t row) override;
  int64_t SelectedRow() override;
  void SelectRow(int64_t row) override;
  int32_t GetListbox() override;
  int64_t VisibleItems() override;
  int IsVisible() override;
  void FetchNodeRecord(int64_t row) override;
  void ExplodeTree() override;
  void ExpandNode(int64_t row) override;
  void ExplodeNode(int64_t row) override;
  void ContractNode(int64_t row) override;
  void CollapseNode(int64_t row) override;
  int IsLeaf(int64_t row) override;
  int IsContracted(int64_t row) override;
  int IsExpanded(int64_t row) override;
  using RowNavigation::ParentRow;
  int64_t ParentRow(int64_t row, int skipHeaders) override;
  void RefreshNode(int64_t row) override;
  void ReformatNode(int64_t row) override;
  int64_t PreviousSibling(int64_t row) override;
  int64_t NextSibling(int64_t row) override;
  int64_t FirstSibling(int64_t row) override;
  int64_t LastSibling(int64_t row) override;
  int64_t DisplayLine(int64_t row) override;
  int32_t Level() override;
  std::string Position() override;
  int32_t Order() override;
  int32_t PosQ() override;
  int32_t SectionId() override;
  void PostRefresh(int keepSelection) override;
  void RefreshTree(int keepSelection) override;
  void SetLineHeight() override;

  // Set-up, registration and tear-down.
  virtual void SetUp(int32_t listbox, rt::Queue& displayQueue, fw::WindowController& controller,
                     fw::PopupMenu& popup, TreeProgress* progress);
  virtual void TearDown();
  // Column 0 names a node field (kind 1-6); another column binds it to a text field.
  void AddField(int32_t column, int32_t fieldNumber, int kind);
  int AddFileSection(TreeFileSection& section, fw::RelationManager& relations, rt::Queue& loadQueue,
                     rt::Queue& cacheQueue, rt::ViewInstance* view, TreePageLoader& pageLoader);
  int AddHeader(TreeHeaderSection& header, int fileSectionId);
  virtual int AddFooter(TreeSection& footer, int fileSectionId, int footerIndex);
  virtual void AddLink(int childId, int parentId, int order);
  virtual void AddRecursiveLink(int sectionId, const std::string& alias, int order);
  void AddToolbar(fw::Toolbar& toolbar);
  void SetFontLeadingFactor(double leading);
  // Binds one key to one key action and to the list's alert slot of that action.
  void SetAlert(int action, int32_t keyCode);
  // The base binds the default keys; an override calls it, then rebinds with SetAlert.
  virtual void DefineKeys();
  virtual void Configure() {}
  virtual void DefinePopup() {}

  // List geometry.
  virtual void FitListHeight();
  virtual void EnsureColumnWidth(int32_t column, int32_t width);

  // Commands and reloads (tree_reload.cpp). Mode bits: 1 explode every node loaded, 2
  // forget the memory of open nodes, 4 keep the selection; depth 0 loads as deep as the
  // memory says.
  virtual void RefreshTree(int mode, int depth);
  void Reload(int mode, int depth);
  void SaveTreeState();
  // 1 when the last top-level section loaded nothing.
  int LoadRoots();
  virtual int FetchNodeRecord(int64_t row, int reread);
  // Nested busy sections show the cursor (a runtime cursor number) and defer repainting
  // once, for the outermost.
  virtual void BeginBusy(int cursor);
  virtual void EndBusy();
  virtual void BeforeRefresh() {}
  virtual void AfterRefresh() {}
  // The branch below the nearest record node above read again; the whole tree when there is
  // none.
  void RefreshParent(int64_t row);

  // Expansion (tree_expansion.cpp): explode opens every level below the node too;
  // collapse forgets the expansion of the node's whole branch.
  void ExpandRow(int64_t row, int explode);
  void ContractRows(int64_t row, int collapse);
  // Opens the progress bar over the list's header; answers its control, 0 for none.
  int32_t ShowProgress();

  // Section registry.
  int AddSection(TreeSection& section, int type);
  void GetSectionEntry(int sectionId, int type);
  void GetRowSection(int64_t row);
  void ClearAllRecords();
  void TearDownSections();
  void FreeCaches();

  // Node fields of the display buffer's row.
  int32_t GetLevelField() const;
  std::string GetPositionField() const;
  int32_t GetPosQField() const;
  int32_t GetSectionIdField() const;
  int32_t GetOrderField() const;
  int32_t GetCacheField() const;
  std::string NodePositionKey();

  // Selects the row and shows it on that line of the list window (1: the top one).
  virtual void ScrollToRow(int64_t row, int64_t line);
  virtual void ReportLostSelection();

  // Keys, popup items and commands (tree_keys.cpp).
  void RegisterKeyMap();
  void SetDefaultKeys();
  // 5: handled (a key with no action too, swallowed); 0: not.
  virtual fw::Level DoKeyAction(int32_t keyCode);
  int MoveUpLevel();
  int MoveDownLevel();
  virtual void DoPopupAction(const std::string& itemName);
  // 0 when a header click may sort that column.
  int ColumnSortRefused(int32_t column);
  virtual void CollapseTree();

  // The selected node (tree_node_state.cpp).
  void HandleNewSelection(int withPopup);
  void SetCurrentNode();
  void ComputeNodeState();
  virtual void ResetControls();
  void UpdateControls();
  void EnableControl(int32_t control, int enable);

  // Record requests (tree_records.cpp): 1 insert, 2 change, 3 delete, 6 view. A request
  // runs the node's section's form inside the event that asked for it.
  void UpdateRecord(int request);
  // 1: no insert possible at the selected node.
  int ChooseInsertSection();
  void LocateInserted();
  void LocateChanged();
  // In select mode on a node that may be selected, closes the window as completed.
  void CompleteSelection();
  virtual int FetchSelectedRecord(int64_t row);
  int RegetSelectedRecord();

  // Window opening and events (tree_events.cpp). Answers are level bytes: 0 leaves the
  // event to the window's next component, 5 ends it.
  fw::Level HandleEventAndTags();
  fw::Level HandleEventBody();
  fw::Level HandleOpenWindow();
  void PreparePopup();
  void FindParentSheet();
  void FindLinkedLists();
  // A press of a toolbar button the tree serves (the accepted control); always 5.
  fw::Level HandleToolbarButton() override;
  // Types the key of a frame navigation button into the list.
  virtual void NavigationButton(int32_t control);
  // 1 first page, 2 last, 3 prior, 4 next, 5 locate the entry's value, 6 focus the entry.
  void PageCommand(int command);
  void SyncLocator();
  virtual void NodeDragged(int64_t row, const std::string& dragId);
  virtual void NodeDropped(int64_t row, const std::string& dropId);
  virtual void BeforeLeftClick() {}
  // Not 0: the header click does not sort, and this is the event's answer.
  virtual fw::Level BeforeColumnSort() { return fw::LevelContinue; }

 private:
  void EnableTreeCommands();
  bool RequestAllowed(int request) const;
  void InsertIntoEmptyTree();
  void ReportRecordGone();
  void RemoveDeletedNode();
  void RefreshBelow(int64_t parent);
  void SelectInserted(int64_t start, int header, const std::string& position);
  void ForgetCurrentNode();
  void TakeEmptyTree();
  int FileNodeInsertOk(const TreeFileSection* file);

  // The parts of the event table.
  fw::Level HandleListEvent(int event);
  fw::Level HandleAlertKey();
  fw::Level HandleClick();
  void SortByHeader(int32_t listColumn);
  bool HandleTiedControlEvent(int event, int32_t control, fw::Level& level);
  bool HandleLinkedListEvent(int event, int32_t control);
  void ReloadForLinkedControl();
  fw::Level HandleAcceptedControl(int32_t control);
  fw::Level HandleWindowEvent(int event);

  std::unique_ptr<TreeProgress> ownProgress_;  // PROGRESS when the tree made it
  int reloadMode_ = 0;                         // mode of the reload under way
  // The request under way: the selected row, its parent record row, the insert section.
  int64_t requestRow_ = 0;
  int64_t requestParent_ = 0;
  int insertSection_ = 0;

  bool LoadChildren(int64_t row, int32_t depth, int explode, TreeFileSection& section);
  void OpenSelfLoadingRows(int64_t row, int32_t depth, int explode);
  void CloseSelfLoadingRows(int64_t row, int32_t depth, int collapse);
  bool RemoveBranch(int64_t row, int32_t depth, int collapse, int64_t& choice);
  int32_t LevelAt(int64_t row) const;

  void MakeOwnedQueues();
  void DisposeOwnedQueues();
  void ReleaseProgress();
  void ReleaseCaches();
  int32_t NumberField(int32_t field) const;
  bool ReadRow(int64_t row);
  bool GetSectionAtItsNumber(int64_t id);

  // The registry entry last loaded into SETQ's buffer: while the queue, its pointer and
  // every field of the buffer are as they were then, the buffer still is that entry.
  struct LoadedSectionEntry {
    bool valid = false;
    int64_t pointer = 0;
    uint64_t mark = 0;
    uint16_t id = 0;
    uint8_t type = 0;
    uint8_t blockType = 0;
    uint16_t linkedObject = 0;
    const TreeSection* s = nullptr;
    const TreeFileSection* sb = nullptr;
    const TreeFileSection* sv = nullptr;
    const TreeSection* sr = nullptr;
    const fw::FieldPairList* linkFields = nullptr;
    const fw::FieldPairList* breakList = nullptr;
    uint8_t recursive = 0;
    bool operator==(const LoadedSectionEntry&) const = default;
  };
  LoadedSectionEntry LoadedEntry() const;
  bool EntryStillLoaded(int sectionId) const;
  LoadedSectionEntry loadedEntry_;
  // Per id, whether its entry stands at its number, as of the registry's change mark (which
  // names the queue too): the check read of each row switches between two sections' entries.
  struct EntriesAtNumbers {
    uint64_t mark = 0;
    std::vector<int8_t> known;  // 1 at its number, -1 not, 0 not asked yet
  };
  EntriesAtNumbers atNumbers_;
};

// Window height units per typographic point, from the display's metrics: valid before the
// window is shown and while it is minimised, and never 0.
double TreeLineUnit();

}  // namespace treelib
