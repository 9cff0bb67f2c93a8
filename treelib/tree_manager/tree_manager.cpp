/*
 * Binds the tree to its list, display queue and window controller, takes the application's
 * registration of fields, sections, links, keys and toolbar, and takes it all down again. SetUp
 * stores the collaborators, makes the owned queues and field pair lists, and calls Configure last,
 * so registration made there finds them. Sections go into the registry SETQ. Headers and footers
 * point at their file section through LINKEDOBJECT, and links are recorded both in the parent
 * section and in the child link queue CHQ. Most methods position SETQ's buffer with
 * GetSectionEntry and then read or Put it, so the registry's current record is state shared
 * between calls.
 */
#include "treelib/tree_manager/tree_manager.h"

#include "framework/data/field_pair_list.h"
#include "framework/data/relation_manager.h"
#include "framework/window/popup_menu.h"
#include "framework/window/window_controller.h"
#include "runtime/text/text.h"
#include "runtime/ui/window/properties.h"
#include "treelib/interfaces/qm_style_manager.h"
#include "treelib/page_loader/tree_page_loader.h"
#include "treelib/progress/tree_progress.h"
#include "treelib/sections/tree_file_section.h"
#include "treelib/toolbar/tree_toolbar_client.h"

namespace treelib {
namespace {

constexpr int32_t kLeftButtonRelease = 0x81;

}  // namespace

TreeManager::~TreeManager() = default;

void TreeManager::SetUp(int32_t listbox, rt::Queue& displayQueue, fw::WindowController& controller,
                        fw::PopupMenu& popup, TreeProgress* progress) {
  TREEQ = &displayQueue;
  EMPTYTREEINSERT = 1;
  TREEQ->ClearBuffer();
  WM = &controller;
  popup.SetUp();
  POPUP = &popup;
  PROGRESS = progress;
  LISTBOX = listbox;
  // Registered as a component, the tree receives the controller's WindowComponent calls; TearDown
  // removes it again unless WMDEAD is set.
  WM->AddComponent(*this);
  COLUMNSORTKEY = kLeftButtonRelease;
  MakeOwnedQueues();
  COMPUTEDFIELDS = std::make_unique<fw::FieldPairList>();
  COMPUTEDFIELDS->SetUp();
  RESETFIELDS = std::make_unique<fw::FieldPairList>();
  RESETFIELDS->SetUp();
  // Configure runs after every owned object exists, since its registrations use AQ, SETQ, CHQ and
  // CACHES.
  Configure();
}

// The cache list is made with the others, before Configure: an application may register
// its file sections there.
void TreeManager::MakeOwnedQueues() {
  MakeColumnQueues();
  AQ = std::make_unique<KeyMapQueue>();
  CHQ = std::make_unique<ChildLinkQueue>();
  MakeMemoryQueues();
  SETQ = std::make_unique<SectionRegistry>();
  CACHES = std::make_unique<CacheList>();
}

void TreeManager::AddField(int32_t column, int32_t fieldNumber, int kind) {
  // Column 0 stores a node field number by kind, and unknown kinds are ignored. Any other column
  // is registered as a text column.
  if (column == 0) {
    switch (kind) {
      case TreeFieldLevel:
        LEVEL = fieldNumber;
        break;
      case TreeFieldPosition:
        POSITION = fieldNumber;
        break;
      case TreeFieldPosQ:
        POSQ = fieldNumber;
        break;
      case TreeFieldSectionId:
        SECTIONID = fieldNumber;
        break;
      case TreeFieldOrder:
        ORDER = fieldNumber;
        break;
      case TreeFieldCacheItem:
        CACHE = fieldNumber;
        break;
      default:
        break;
    }
    return;
  }
  RegisterColumn(column, fieldNumber);
}

int TreeManager::AddFileSection(TreeFileSection& section, fw::RelationManager& relations,
                                rt::Queue& loadQueue, rt::Queue& cacheQueue, rt::ViewInstance* view,
                                TreePageLoader& pageLoader) {
  section.TYPE = SectionTypeFile;
  // AddSection leaves the new entry in SETQ's buffer. The section is stored as both its view and
  // its file section, and Put writes that entry.
  const int id = AddSection(section, SectionTypeFile);
  SETQ->record.SV = &section;
  SETQ->record.SB = &section;
  SETQ->Put();
  // A paging level finds the rows the list shows.
  pageLoader.LISTBOX = LISTBOX;
  section.SetUp(id, view, relations, *this, loadQueue, cacheQueue, pageLoader);
  // Each file section's cache queue is listed in CACHES. ReleaseCaches later removes these
  // entries.
  CACHES->ClearBuffer();
  CACHES->record.CACHE = &cacheQueue;
  CACHES->Add();
  return id;
}

int TreeManager::AddHeader(TreeHeaderSection& header, int fileSectionId) {
  header.TYPE = SectionTypeHeader;
  const int id = AddSection(header, SectionTypeHeader);
  SETQ->record.LINKEDOBJECT = static_cast<uint16_t>(fileSectionId);
  SETQ->Put();
  // The buffer moves to the file section's entry. If that entry has no file section, the header is
  // still set up but no file section is marked as having it.
  GetSectionEntry(fileSectionId, 0);
  if (TreeFileSection* file = SETQ->record.SB.Get()) {
    file->HEADER = id;
    file->HDRMGR = &header;
    file->HASHEADER = 1;
  }
  if (TreeFileSection* viewSection = SETQ->record.SV.Get(); viewSection && viewSection->VM) {
    viewSection->VM->HASHDR = 1;
  }
  header.SetUp(id, *this);
  return id;
}

int TreeManager::AddFooter(TreeSection& footer, int fileSectionId, int footerIndex) {
  footer.TYPE = SectionTypeFooter;
  const int id = AddSection(footer, SectionTypeFooter);
  SETQ->record.S = &footer;
  SETQ->record.LINKEDOBJECT = static_cast<uint16_t>(fileSectionId);
  SETQ->Put();
  GetSectionEntry(fileSectionId, 0);
  if (TreeFileSection* file = SETQ->record.SB.Get()) {
    // A file section's footer queue is made with its first footer. Footers are keyed by
    // footerIndex.
    if (!file->FOOTQ) {
      file->FOOTQ = std::make_unique<FooterQueue>();
      file->HASFOOTER = 1;
    }
    FooterQueue& footers = *file->FOOTQ;
    footers.ClearBuffer();
    footers.record.FOOTERID = static_cast<uint16_t>(id);
    footers.record.FOOTERMGR = &footer;
    footers.record.FOOTERIX = footerIndex;
    footers.AddByKey({footers.record.FOOTERIX});
  }
  footer.SetUp(id, *this);
  return id;
}

void TreeManager::AddLink(int childId, int parentId, int order) {
  GetSectionEntry(parentId, 0);
  TreeFileSection* parent = SETQ->record.SB.Get();
  // The parent's type is taken before the buffer moves to the child's entry. If either id has no
  // file section, the method returns before anything is added to CHQ.
  const int parentType = SETQ->record.TYPE;
  if (parent == nullptr) return;
  fw::RelationManager* parentRelations = parent->RM;
  parent->AddChildLink(childId, order);

  GetSectionEntry(childId, 0);
  TreeFileSection* child = SETQ->record.SB.Get();
  if (child == nullptr) return;
  child->MYPARENT = parent;
  child->ISCHILD = 1;
  SETQ->record.LINKEDOBJECT = static_cast<uint16_t>(parentId);
  const int childType = SETQ->record.TYPE;
  // Link field pairs are built only when neither side is self-loading. Pairs are collected when
  // the parent's relations find the child's relations. When both sections use the same relation
  // manager, the child is marked SAMEBUFFER instead.
  if (childType != SectionTypeSelfLoading && parentType != SectionTypeSelfLoading) {
    // A second link of the same child replaces the pairs of the first instead of losing them.
    fw::FieldPairList* previous = SETQ->record.LINKFIELDS.Get();
    DisposeFieldPairList(previous);
    auto* links = new fw::FieldPairList;
    links->SetUp();
    SETQ->record.LINKFIELDS = links;
    fw::RelationManager* childRelations = child->RM;
    if (parentRelations != nullptr && childRelations != nullptr && childRelations->ME != nullptr &&
        parentRelations->FindRelated(childRelations->ME->Declaration()) == childRelations) {
      parentRelations->CollectLinkFields(*childRelations, *links, false);
    } else if (parentRelations == childRelations) {
      child->SAMEBUFFER = 1;
    }
  }
  SETQ->Put();

  CHQ->ClearBuffer();
  CHQ->record.ID = static_cast<uint16_t>(parentId);
  CHQ->record.CHILDIX = order;
  CHQ->record.CHILDID = static_cast<uint16_t>(childId);
  // CHQ is keyed by parent id and then order, so a parent's children follow their order numbers.
  CHQ->AddByKey({CHQ->record.ID, CHQ->record.CHILDIX});
}

void TreeManager::AddRecursiveLink(int sectionId, const std::string& alias, int order) {
  GetSectionEntry(sectionId, 0);
  TreeFileSection* section = SETQ->record.SB.Get();
  if (section == nullptr) return;
  // A recursive section is linked as its own child, and the alias is kept on its view.
  section->AddChildLink(sectionId, order);
  GetSectionEntry(sectionId, 0);
  SETQ->Put();
  if (TreeFileSection* viewSection = SETQ->record.SV.Get(); viewSection && viewSection->VM) {
    viewSection->VM->ALIAS = alias;
  }
}

void TreeManager::AddToolbar(fw::Toolbar& toolbar) {
  TOOLBAR = &toolbar;
  TOOLBARITEM = std::make_unique<TreeToolbarClient>();
  TOOLBARITEM->SetUp(*this);
  toolbar.AddClient(*TOOLBARITEM, LISTBOX);
  ACCEPTTOOLBAR = 1;
}

void TreeManager::SetFontLeadingFactor(double leading) {
  // The leading is stored plus one, so 0.2 gives 1.2, the member's default. SetLineHeight then
  // applies it.
  FONTLEADINGFACTOR = leading + 1.0;
  SetLineHeight();
}

void TreeManager::SetAlert(int action, int32_t keyCode) {
  // The map is sorted by INDEX to find the action's one record, which is then added or given the
  // new key. The list's alert property changes only when the binding changed. AQ is left sorted by
  // KEY, the order DoKeyAction looks keys up in.
  AQ->Sort({AQ->record.INDEX});
  AQ->record.INDEX = static_cast<uint8_t>(action);
  bool changed = false;
  if (!AQ->GetByKey({AQ->record.INDEX})) {
    AQ->ClearBuffer();
    AQ->record.INDEX = static_cast<uint8_t>(action);
    AQ->record.KEY = keyCode;
    AQ->Add();
    changed = true;
  } else if (AQ->record.KEY != keyCode) {
    AQ->record.KEY = keyCode;
    AQ->Put();
    changed = true;
  }
  // A key taken off an action leaves its slot too, so the list stops alerting (and
  // swallowing) it.
  if (changed) rt::SetControlProperty(LISTBOX, rt::Prop::Alrt, int64_t{keyCode}, action);
  AQ->Sort({AQ->record.KEY});
}

void TreeManager::TearDown() {
  // Sections are torn down while SETQ still exists, and the owned queues go last. TREEQ belongs to
  // the application and is only emptied.
  if (WMDEAD == 0 && WM != nullptr) WM->RemoveComponent(*this);
  if (ACCEPTTOOLBAR != 0 && TOOLBARITEM) {
    TOOLBARITEM->TearDown();
    TOOLBARITEM.reset();
    ACCEPTTOOLBAR = 0;
  }
  if (POPUPSAVE != nullptr) POPUPSAVE->TearDown();
  ReleaseProgress();
  if (TREEQ != nullptr) TREEQ->Free();
  if (COMPUTEDFIELDS) COMPUTEDFIELDS->TearDown();
  COMPUTEDFIELDS.reset();
  if (RESETFIELDS) RESETFIELDS->TearDown();
  RESETFIELDS.reset();
  if (STYLER != nullptr) STYLER->Release();
  ReleaseIcons();
  ForgetMemory();
  ReleaseCaches();
  FreeQueue(LCQ);
  if (SETQ) TearDownSections();
  DisposeOwnedQueues();
}

// A progress passed in is closed and left to the application; one the tree made goes.
void TreeManager::ReleaseProgress() {
  if (PROGRESS == nullptr) return;
  // Close is repeated until the active count reaches 0, so nested opens are all closed.
  while (PROGRESS->ACTIVECOUNT > 0)
    PROGRESS->Close();
  if (PROGRESSCREATED != 0) {
    PROGRESS->Destruct();
    ownProgress_.reset();
    PROGRESS = nullptr;
    PROGRESSCREATED = 0;
  }
}

void TreeManager::ReleaseCaches() {
  if (!CACHES) return;
  // Only the list's entries are removed, always from the first one. The cache queues they named
  // are not freed here.
  while (CACHES->GetAt(1)) {
    CACHES->record.CACHE = nullptr;
    CACHES->Delete();
  }
  CACHES.reset();
}

void TreeManager::DisposeOwnedQueues() {
  DisposeColumnQueues();
  FreeQueue(AQ, true);
  FreeQueue(CHQ, true);
  DisposeMemoryQueues();
  FreeQueue(SETQ, true);
}

int32_t TreeManager::ShowProgress() {
  // With no progress passed in, the tree makes its own and marks it PROGRESSCREATED so that
  // ReleaseProgress destroys it.
  if (PROGRESS == nullptr) {
    ownProgress_ = std::make_unique<TreeProgress>();
    PROGRESS = ownProgress_.get();
    PROGRESSCREATED = 1;
  }
  const int32_t control = PROGRESS->Open(TreeProgressType, TreeProgressControl);
  if (control != 0) {
    const auto integer = [this](rt::Prop prop) {
      return static_cast<int32_t>(rt::AsInteger(rt::GetControlProperty(LISTBOX, prop).View()));
    };
    int32_t height = integer(rt::Prop::HeaderHeight);
    // Without a header the bar takes three quarters of a line: a line height of 20 gives 15.
    if (height <= 0) height = static_cast<int32_t>(integer(rt::Prop::LineHeight) * 0.75);
    PROGRESS->SetPosition(integer(rt::Prop::Xpos), integer(rt::Prop::Ypos),
                          integer(rt::Prop::Width), height);
    PROGRESS->SetDelay(200);
  }
  // 0 when Open gave no control; the bar is then left unplaced.
  return control;
}

}  // namespace treelib
