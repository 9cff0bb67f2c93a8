// Connects a tree to the window's shared toolbar: the tree's tips and its own buttons
// (3119 refresh, 3120/3121 explode or collapse the tree, 3122/3123 the node). Here: its
// set-up and tear-down by the tree, and its tips.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/window/toolbar.h"
// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "runtime/data/fields.h"
#include "treelib/queues/record_queue.h"

namespace treelib {

class TreeManager;

inline constexpr int kTreeRefreshButton = 3119;
inline constexpr int kTreeExplodeButton = 3120;
inline constexpr int kTreeExplodeNodeButton = 3122;

// TIPS: one tip text per control.
struct TipRecord : rt::Record {
  rt::Long C{this, "C"};
  rt::Any T{this, "T"};
};
using TipQueue = RecordQueue<TipRecord>;

class TreeToolbarClient : public fw::ToolbarClient {
 public:
  TreeManager* TREE = nullptr;
  std::unique_ptr<TipQueue> TIPS;
  int32_t LISTBOX = 0;
  int32_t TBUTTON = 0;  // the tree button shown
  int32_t NBUTTON = 0;  // the node button shown

  // Drops the tips of an earlier set-up first.
  void SetUp(TreeManager& tree);
  void TearDown();
  // At most 254 characters, trailing blanks removed; replaces the control's tip.
  void SetTip(int32_t control, std::string_view tipText);
};

}  // namespace treelib
