// What a tree asks of the locator that serves typing on its list when a page loader is
// its locator view: whether a key is the locator's, the text located so far, a redisplay
// and the locator's own keys among the list's alert keys.
#pragma once

#include <cstdint>
#include <string>

namespace treelib {

class TreeLocator {
 public:
  virtual ~TreeLocator() = default;

  // The key code typed on the list; true when the locator takes it into its text.
  virtual bool TakesKey(int32_t keyCode) = 0;
  virtual std::string Text() const = 0;
  virtual void Redisplay() = 0;
  virtual void RegisterKeys(int32_t listControl) = 0;
};

}  // namespace treelib
