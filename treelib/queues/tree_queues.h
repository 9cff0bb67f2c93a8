// The layouts of the queues a tree and its sections share: the key map, child links,
// icons, the data files of a level, the section registry and the list of field caches.
#pragma once

// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "runtime/data/fields.h"
#include "treelib/queues/record_queue.h"

namespace fw {
class FieldPairList;
class FileManager;
}  // namespace fw

namespace rt {
class FileInstance;
class KeyInstance;
}  // namespace rt

namespace treelib {

class TreeSection;
class TreeFileSection;

// Section types; stored in the registry and tested by number.
inline constexpr int SectionTypeFile = 3;
inline constexpr int SectionTypeSelfLoading = 4;
inline constexpr int SectionTypeHeader = 5;
inline constexpr int SectionTypeFooter = 6;
inline constexpr int SectionTypeHeaderLike = 7;

// The node fields a tree is told of with AddField on column 0.
enum TreeFieldKind : int {
  TreeFieldLevel = 1,
  TreeFieldPosition = 2,
  TreeFieldPosQ = 3,
  TreeFieldSectionId = 4,
  TreeFieldOrder = 5,
  TreeFieldCacheItem = 6,
};

inline constexpr int kPositionSize = 1024;

// AQ: at most one key per key action.
struct KeyMapRecord : rt::Record {
  rt::Long KEY{this, "KEY"};
  rt::Byte INDEX{this, "INDEX"};
};
using KeyMapQueue = RecordQueue<KeyMapRecord>;

// CHQ: links between levels, in order of parent id, then order.
struct ChildLinkRecord : rt::Record {
  rt::UShort ID{this, "ID"};
  rt::Long CHILDIX{this, "CHILDIX"};
  rt::UShort CHILDID{this, "CHILDID"};
};
using ChildLinkQueue = RecordQueue<ChildLinkRecord>;

// CACHES: the field-cache queue of every file section (the application's queues).
struct CacheListRecord : rt::Record {
  rt::Reference<rt::Queue> CACHE{this, "CACHE"};
};
using CacheList = RecordQueue<CacheListRecord>;

// The tree's IQ (icon number, use count, file name) and a section's IQ (text field, key,
// icon number).
struct IconRecord : rt::Record {
  rt::Long F{this, "F"};
  rt::Long C{this, "C"};
  rt::Any I{this, "I"};
};
using IconQueue = RecordQueue<IconRecord>;

// VFQ: the data files that make up one node, in registration order.
struct ViewFileRecord : rt::Record {
  rt::Reference<fw::FileManager> FM{this, "FM"};
  rt::Reference<rt::KeyInstance> K{this, "K"};  // the primary key, when the file has one
  rt::Reference<rt::FileInstance> F{this, "F"};
  rt::Byte ISKEY{this, "ISKEY"};
};
using ViewFileQueue = RecordQueue<ViewFileRecord>;

// SETQ: one entry per registered section, keyed by ID.
struct SectionRegistryRecord : rt::Record {
  rt::UShort ID{this, "ID"};
  rt::Byte TYPE{this, "TYPE"};
  rt::Byte BLOCKTYPE{this, "BLOCKTYPE"};  // 1 for types 1-4: sections read through a view
  rt::UShort LINKEDOBJECT{this, "LINKEDOBJECT"};
  rt::Reference<TreeSection> S{this, "S"};
  rt::Reference<TreeFileSection> SB{this, "SB"};
  rt::Reference<TreeFileSection> SV{this, "SV"};
  rt::Reference<TreeSection> SR{this, "SR"};
  rt::Reference<fw::FieldPairList> LINKFIELDS{this, "LINKFIELDS"};
  rt::Reference<fw::FieldPairList> BREAKLIST{this, "BREAKLIST"};
  rt::Byte RECURSIVE{this, "RECURSIVE"};
};
using SectionRegistry = RecordQueue<SectionRegistryRecord>;

}  // namespace treelib
