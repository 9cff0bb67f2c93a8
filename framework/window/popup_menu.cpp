/*
 * Keeps named entries in the order added and turns them into the runtime's popup items only when
 * shown. Separators become items but are left out of the choosable list. The number the runtime
 * answers, counted from 1, is mapped onto the non-separator entries in order: with entries Cut,
 * "-", Paste, the answer 2 means Paste.
 */
#include "framework/window/popup_menu.h"

#include "runtime/ui/events/request.h"

namespace fw {

void PopupMenu::SetUp() {
  setUp_ = true;
  entries_.clear();
}

PopupMenu::Entry* PopupMenu::Find(std::string_view name) {
  for (Entry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

void PopupMenu::AddEntry(std::string_view name, std::string_view text) {
  // Before SetUp or after TearDown nothing is added, which is why ShowAndChoose then finds nothing
  // to choose.
  if (!setUp_) return;
  if (Entry* entry = Find(name)) {
    entry->text = text;
    return;
  }
  // New entries start enabled.
  entries_.push_back({std::string(name), std::string(text), true});
}

void PopupMenu::SetEntryEnabled(std::string_view name, bool enabled) {
  // An unknown name is ignored.
  if (Entry* entry = Find(name)) entry->enabled = enabled;
}

std::string PopupMenu::ShowAndChoose() {
  std::vector<rt::PopupItem> items;
  std::vector<const Entry*> choosable;  // the entries behind the item numbers, from 1
  for (const Entry& entry : entries_) {
    rt::PopupItem item;
    item.separator = entry.text == "-";
    if (!item.separator) {
      const std::size_t tab = entry.text.find('\t');
      item.text = entry.text.substr(0, tab);
      // For example, "&Copy\tCtrl+C" gives the text "&Copy" and the key text "Ctrl+C".
      if (tab != std::string::npos) item.keyText = entry.text.substr(tab + 1);
      item.enabled = entry.enabled;
      choosable.push_back(&entry);
    }
    items.push_back(std::move(item));
  }
  // A menu of separators only, or no entries at all, is never shown.
  if (choosable.empty()) return "";
  const int chosen = rt::ShowPopupMenu(items);
  if (chosen < 1 || chosen > static_cast<int>(choosable.size())) return "";
  const Entry* entry = choosable[chosen - 1];
  // A disabled entry that comes back as the choice still answers "".
  return entry->enabled ? entry->name : "";
}

void PopupMenu::TearDown() {
  setUp_ = false;
  entries_.clear();
}

}  // namespace fw
