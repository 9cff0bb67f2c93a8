// A context menu a window builds entry by entry and shows at the mouse; the user's
// choice comes back as the entry's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw {

class PopupMenu {
 public:
  void SetUp();
  // Text "-" is a separator; "&" marks the mnemonic and "\t" starts the key text shown on
  // the right. An existing name has its text replaced in place.
  void AddEntry(std::string_view name, std::string_view text);
  void SetEntryEnabled(std::string_view name, bool enabled);
  // Blocks this thread only; "" when dismissed, when nothing can be chosen, or before
  // SetUp and after TearDown.
  std::string ShowAndChoose();
  void TearDown();

 private:
  struct Entry {
    std::string name;
    std::string text;
    bool enabled = true;
  };
  Entry* Find(std::string_view name);

  bool setUp_ = false;
  std::vector<Entry> entries_;
};

}  // namespace fw
