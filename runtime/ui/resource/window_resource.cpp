/*
 * Checks a window resource and flattens it into a registered window. The Resolver walks the
 * controls depth first, in window order. For each control it checks the kind, the parent and the
 * attributes, and gives a place number to each one without an explicit number. It then applies the
 * explicit numbers, checks the toolbar buttons and numbers the menu items. RegisterWindowResource
 * resolves before it takes the registry lock, and then replaces any entry under the same
 * upper-cased module and label. FindWindowResource reads the registry under that same lock.
 */
#include "runtime/ui/resource/window_resource.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "runtime/data/error.h"
#include "runtime/text/picture.h"
#include "runtime/text/text.h"
#include "runtime/ui/list/list_format.h"

namespace rt {
namespace {

bool IsExplicitRange(int number) {
  return (number >= 3001 && number <= 3013) || (number >= 3119 && number <= 3130);
}

// Every enumerator is listed, so only a value cast from outside the enum reaches false.
bool ValidKind(ControlKind kind) {
  switch (kind) {
    case ControlKind::Prompt:
    case ControlKind::String:
    case ControlKind::Image:
    case ControlKind::Panel:
    case ControlKind::Toolbar:
    case ControlKind::Entry:
    case ControlKind::Button:
    case ControlKind::Text:
    case ControlKind::List:
    case ControlKind::ToolbarButton:
    case ControlKind::Progress:
    case ControlKind::Sheet:
    case ControlKind::Tab:
      return true;
  }
  return false;
}

// A parent's kind decides which children it may hold.
bool ParentAccepts(std::optional<ControlKind> parent, ControlKind child) {
  // The tests run in order. For example, a Button under a Sheet is refused at the second test,
  // while a Button under a Toolbar passes the last one.
  if (child == ControlKind::Tab) return parent == ControlKind::Sheet;
  if (parent == ControlKind::Sheet) return false;
  if (child == ControlKind::ToolbarButton) return parent == ControlKind::Toolbar;
  if (child == ControlKind::Sheet || child == ControlKind::Toolbar) {
    return !parent || parent == ControlKind::Tab;
  }
  return !parent || parent == ControlKind::Tab || parent == ControlKind::Toolbar;
}

class Resolver {
 public:
  explicit Resolver(RegisteredWindow& window) : window_(window) {}

  std::optional<std::string> Resolve() {
    const WindowResource& r = window_.resource;
    // Only a frame may have a menu bar, a toolbar or status zones.
    if (r.kind != WindowKind::Frame &&
        (!r.menuBar.empty() || !r.toolbar.empty() || !r.statusZones.empty())) {
      return Fault("", "menu bar, toolbar and status bar belong to a frame");
    }
    if (r.minWidth < 0 || r.minHeight < 0 || r.place.width < 0 || r.place.height < 0) {
      return Fault("", "negative size");
    }
    for (const ControlResource& control : r.controls) {
      if (auto fault = Add(control, -1)) return fault;
    }
    // Explicit numbers are checked after every control is added, because the check needs place_,
    // the highest place number.
    if (auto fault = NumberExplicit()) return fault;
    if (auto fault = CheckToolbar()) return fault;
    // The bar itself takes the first menu slot, so the first item gets number -2.
    window_.menu.push_back({nullptr, -1, 0});
    for (const MenuResource& menu : r.menuBar)
      AddMenu(menu, -1);
    return std::nullopt;
  }

 private:
  std::optional<std::string> Add(const ControlResource& control, int parent) {
    std::optional<ControlKind> parentKind;
    // A parent's index is always below its children's, because the parent was pushed before they
    // were walked.
    if (parent >= 0) parentKind = window_.controls[parent].resource->kind;
    if (!ValidKind(control.kind)) return Fault(control.name, "unknown kind");
    if (!ParentAccepts(parentKind, control.kind)) return Fault(control.name, "wrong parent");
    if (auto fault = CheckAttributes(control)) return fault;
    int number = 0;
    // Place numbers run from 1 in window order. An unnamed tab takes none, and explicit-numbered
    // controls stay 0 until NumberExplicit.
    if (control.number == 0 && !(control.kind == ControlKind::Tab && control.name.empty())) {
      number = ++place_;
    }
    // The index is taken before the children are pushed, so each child records this control as its
    // parent.
    const int index = static_cast<int>(window_.controls.size());
    // The stored pointer points into window_.resource, so that resource must not be changed once
    // it is resolved.
    window_.controls.push_back({&control, number, parent});
    for (const ControlResource& child : control.children) {
      if (auto fault = Add(child, index)) return fault;
    }
    return std::nullopt;
  }

  std::optional<std::string> CheckAttributes(const ControlResource& control) {
    if (control.number != 0 && !IsExplicitRange(control.number)) {
      return Fault(control.name, "explicit number " + std::to_string(control.number) +
                                     " outside 3001-3013 and 3119-3130");
    }
    if (!control.picture.empty() && !Picture::Compile(control.picture).Valid()) {
      return Fault(control.name, "bad picture \"" + control.picture + "\"");
    }
    if (control.kind == ControlKind::List) {
      // The format is parsed only to check it, and the parse result is then dropped.
      ListFormatParse parse = ListFormat::Parse(control.format);
      if (!parse.format) {
        return Fault(control.name, "bad list format at " + std::to_string(parse.fault.position) +
                                       ": " + parse.fault.reason);
      }
    }
    if (control.place.width < 0 || control.place.height < 0) {
      return Fault(control.name, "negative size");
    }
    return std::nullopt;
  }

  std::optional<std::string> NumberExplicit() {
    std::set<int> taken;
    for (ResolvedControl& resolved : window_.controls) {
      const int explicitNumber = resolved.resource->number;
      if (explicitNumber == 0) continue;
      // An explicit number must be above every place number and appear only once. With 3005
      // place-numbered controls, an explicit 3001 is refused.
      if (explicitNumber <= place_ || !taken.insert(explicitNumber).second) {
        return Fault(resolved.resource->name, "duplicate number " + std::to_string(explicitNumber));
      }
      resolved.number = explicitNumber;
    }
    return std::nullopt;
  }

  std::optional<std::string> CheckToolbar() {
    std::set<int> taken;
    for (const ToolbarButtonResource& button : window_.resource.toolbar) {
      if (button.number < 3001 || button.number > 3013) {
        return Fault("toolbar",
                     "button number " + std::to_string(button.number) + " outside 3001-3013");
      }
      if (!taken.insert(button.number).second) {
        return Fault("toolbar", "duplicate number " + std::to_string(button.number));
      }
    }
    return std::nullopt;
  }

  void AddMenu(const MenuResource& item, int parent) {
    // The number comes from the menu's current size. The first item after the bar (size 1) gets
    // -2. Children carry their parent's number, and top items carry -1, the bar.
    const int number = -static_cast<int>(window_.menu.size()) - 1;
    window_.menu.push_back({&item, number, parent});
    for (const MenuResource& child : item.items)
      AddMenu(child, number);
  }

  std::string Fault(std::string_view control, std::string_view fault) const {
    // For example: "window resource MOD WIN, control NAME: negative size". The control part is
    // left out when no control is named.
    std::string text = "window resource " + window_.module + " " + window_.label;
    if (!control.empty()) text += ", control " + std::string(control);
    return text + ": " + std::string(fault);
  }

  RegisteredWindow& window_;
  int place_ = 0;
};

std::string Key(std::string_view module, std::string_view label) {
  // Both names are upper-cased, so lookups ignore letter case. The newline keeps ("AB", "C") apart
  // from ("A", "BC").
  return Upper(module) + "\n" + Upper(label);
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, RegisteredWindowPtr> windows;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

bool RegisterWindowResource(std::string_view module, std::string_view label,
                            WindowResource resource) {
  auto window = std::make_shared<RegisteredWindow>();
  window->module = module;
  window->label = label;
  window->resource = std::move(resource);
  // On a fault the registry is left untouched, so an earlier registration under the same names
  // stays.
  if (auto fault = Resolver(*window).Resolve()) {
    SetError(ResourceRefused, *fault);
    return false;
  }
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.windows[Key(module, label)] = std::move(window);
  ClearError();
  return true;
}

RegisteredWindowPtr FindWindowResource(std::string_view module, std::string_view label) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.windows.find(Key(module, label));
  // The caller gets its own shared pointer, which keeps the window alive even if a later
  // registration replaces it.
  return found == registry.windows.end() ? nullptr : found->second;
}

}  // namespace rt
