// Connects a tree to the window's shared toolbar: while the tree's list is the current
// client it puts the tree's tips on the frame's buttons, lays out the tree's own buttons
// (3119 refresh; beside it one of 3120/3121, explode or collapse the tree, and one of
// 3122/3123, the node), enables what the tree serves and hands presses to the tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/base/levels.h"
#include "framework/window/toolbar.h"
// The picture header must come before the record fields (their type names).
#include "runtime/text/picture.h"

#include "runtime/data/fields.h"
#include "treelib/queues/record_queue.h"

namespace treelib {

// What the client asks of the tree it serves, which the tree manager answers: whether the
// tree's list shows, and the handling of the accepted toolbar control.
class ToolbarTree {
 public:
  virtual ~ToolbarTree() = default;
  virtual int IsVisible() = 0;
  virtual fw::Level HandleToolbarButton() = 0;
};

inline constexpr int kTreeRefreshButton = 3119;
inline constexpr int kTreeExplodeButton = 3120;
inline constexpr int kTreeCollapseButton = 3121;
inline constexpr int kTreeExplodeNodeButton = 3122;
inline constexpr int kTreeCollapseNodeButton = 3123;

// TIPS: one tip text per control.
struct TipRecord : rt::Record {
  rt::Long C{this, "C"};
  rt::Any T{this, "T"};
};
using TipQueue = RecordQueue<TipRecord>;

// The record button members stay 0: the frame's 3001-3003 act only through the tree, so
// one press opens one form.
class TreeToolbarClient : public fw::ToolbarClient {
 public:
  ToolbarTree* TREE = nullptr;
  std::unique_ptr<TipQueue> TIPS;
  int32_t LISTBOX = 0;
  int32_t TBUTTON = 0;  // the tree button shown
  int32_t NBUTTON = 0;  // the node button shown

  // Every frame tip the frame's own, then the tree's; the tree's buttons laid out with
  // the pair state they had; the record buttons disabled until the tree enables them.
  void Activate() override;
  int ActivateIfVisible() override;
  // The tree acts first, then the framework's handling (help).
  void OnToolbarButton(int button) override;

  // Drops the tips of an earlier set-up first.
  void SetUp(ToolbarTree& tree);
  void TearDown();
  // At most 254 characters, trailing blanks removed; replaces the control's tip.
  void SetTip(int32_t control, std::string_view tipText);
  // One button of a pair takes the place of the one shown; the other is hidden, disabled
  // and parked as a 1 by 1 control at the window's corner.
  void ShowExplodeTreeButton();
  void ShowCollapseTreeButton();
  void ShowExplodeNodeButton();
  void ShowCollapseNodeButton();

 private:
  static void ShowButton(int32_t& shown, int32_t show, int32_t other);
};

}  // namespace treelib
