// The view reader of one file level of a tree. Here: what the tree's registration tells
// it (a header above its level, the alias of a level loaded as its own child).
#pragma once

#include <string>

#include "framework/view_manager.h"

namespace treelib {

class TreePageLoader : public fw::ViewManager {
 public:
  int HASHDR = 0;     // the level has a header row
  std::string ALIAS;  // handed over by TreeManager::AddRecursiveLink
};

}  // namespace treelib
