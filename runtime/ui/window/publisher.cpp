/*
 * Turns each open window of a thread into an immutable snapshot and hands the changed ones to the
 * display. Every control caches its last ControlSnapshot in published and rebuilds it only when
 * dirty, never published, or when its list published a new list snapshot. A window returns its
 * previous snapshot pointer when nothing changed. PublishWindows uses that pointer equality to
 * skip the display and retirement. While lazy, only progress bars and the cursor are refreshed, on
 * a copy of the last full snapshot.
 */
#include "runtime/ui/window/publisher.h"

#include <limits>
#include <string>
#include <vector>

#include "runtime/ui/display/display.h"
#include "runtime/ui/window/image_control.h"
#include "runtime/ui/window/properties.h"
#include "runtime/ui/window/retired_snapshots.h"
#include "runtime/ui/window/window.h"
#include "runtime/ui/window/window_registry.h"

namespace rt {
namespace {

// disabled and visible are computed through the parent chain (and the sheet's chosen tab), not
// copied from the control's own flags.
ControlSnapshotPtr BuildControl(const Window& w, const Control& c, ListSnapshotPtr list) {
  auto s = std::make_shared<ControlSnapshot>();
  s->number = c.number;
  s->kind = c.kind;
  s->parent = c.parent;
  s->name = c.name;
  s->text = c.text;
  s->place = c.place;
  s->hidden = c.hidden;
  s->disabled = !w.Enabled(c);
  s->readOnly = c.readOnly;
  s->visible = w.Visible(c);
  s->takesInput = w.CanFocus(c);
  s->tip = c.tip;
  s->message = c.message;
  s->icon = c.icon;
  s->choice = c.choice;
  s->rangeLow = c.rangeLow;
  s->rangeHigh = c.rangeHigh;
  s->progress = c.progress;
  s->dropId = c.dropId;
  s->dragId = c.dragId;
  // The control's resource font applies only when it has its own font; otherwise the window font
  // is used.
  s->font = c.resource && c.resource->ownFont ? c.resource->font : w.font;
  if (c.IsEntryLike()) {
    s->picture = c.picture;
    s->maxLength = EntryMaxLength(c.picture);
    s->alerts = c.alerts;
  }
  s->list = std::move(list);
  s->image = c.image.picture;
  return s;
}

// "&1 Caption" up to the ninth, whose digit is the mnemonic; an "&" of the caption shows.
std::string ListedWindowText(std::size_t place, const std::string& caption) {
  // Example: place 3 with caption "Save & Exit" gives "&3 Save && Exit"; place 12 gives "12 Save
  // && Exit", with no mnemonic.
  std::string text = (place <= 9 ? "&" : "") + std::to_string(place) + ' ';
  for (const char c : caption) {
    text += c;
    if (c == '&') text += '&';
  }
  return text;
}

// After the window menu's own items: a separator and the open MDI children, the active
// one checked.
void AddWindowList(int menu, WindowSnapshot& s) {
  const std::vector<ListedWindow> listed = WindowRegistry::Instance().TakeWindowList();
  // TakeWindowList is called before this check, so it runs even when the frame has no window menu.
  if (menu == 0 || listed.empty()) return;
  MenuItemSnapshot separator;
  separator.number = kWindowMenuItems;
  separator.parent = menu;
  separator.separator = true;
  s.menu.push_back(separator);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // An item number is kWindowMenuItems plus the window id. Ids that would push the number past
    // the int maximum end the list there rather than overflow.
    if (listed[i].window > std::numeric_limits<int>::max() - kWindowMenuItems) break;
    MenuItemSnapshot item;
    item.number = kWindowMenuItems + static_cast<int>(listed[i].window);
    item.parent = menu;
    item.text = ListedWindowText(i + 1, listed[i].caption);
    item.checked = listed[i].active;
    s.menu.push_back(std::move(item));
  }
}

void AddFrameParts(const Window& w, WindowSnapshot& s) {
  const RegisteredWindow& r = *w.resource;
  int windowMenu = 0;
  // Items without a resource are skipped. If several are flagged as the window menu, the last one
  // gets the window list.
  for (const ResolvedMenuItem& item : r.menu) {
    if (!item.resource) continue;
    s.menu.push_back({item.number, item.parentNumber, item.resource->text, item.resource->status,
                      item.resource->separator, item.resource->disabled, item.resource->shortcut,
                      item.resource->action});
    if (item.resource->windowMenu) windowMenu = item.number;
  }
  AddWindowList(windowMenu, s);
  s.statusWidths = r.resource.statusZones;
  s.statusTexts = w.statusTexts;
  s.toolbar = WindowRegistry::Instance().Toolbar();
  s.wallpaper = r.resource.wallpaper;
  s.mdiTabs = w.mdiTabs;
}

WindowSnapshotPtr BuildSnapshot(Window& w) {
  WindowRegistry& registry = WindowRegistry::Instance();
  const bool active = registry.Active() == w.id;
  const bool refusesInput = registry.RefusesInput(w.id);
  // A change of active window or of input refusal also forces a rebuild, because both are stored
  // in the snapshot.
  bool changed = w.dirty || !w.published || w.published->active != active ||
                 w.published->refusesInput != refusesInput;
  std::vector<ControlSnapshotPtr> controls;
  controls.reserve(w.controls.size());
  for (auto& c : w.controls) {
    // The list publishes on every build, and pointer comparison with the cached snapshot's list
    // detects a new list.
    ListSnapshotPtr list = c->list ? c->list->Publish() : nullptr;
    if (c->dirty || !c->published || (c->list && c->published->list != list)) {
      FitIconToPlace(w, *c);
      c->published = BuildControl(w, *c, std::move(list));
      c->dirty = false;
      changed = true;
    }
    controls.push_back(c->published);
  }
  // Returning the same pointer is what tells PublishWindows that nothing needs sending.
  if (!changed) return w.published;
  auto s = std::make_shared<WindowSnapshot>();
  s->window = w.id;
  s->thread = w.thread;
  s->kind = w.kind;
  s->caption = w.caption;
  s->font = w.font;
  s->icon =
      w.resource && !w.resource->resource.icon.empty() ? w.resource->resource.icon : SystemIcon();
  s->place = w.place;
  s->minWidth = w.minWidth;
  s->minHeight = w.minHeight;
  s->active = active;
  s->refusesInput = refusesInput;
  s->alerts = w.alerts;
  s->maximized = w.maximized;
  s->minimized = w.minimized;
  s->focus = w.focus;
  s->cursor = w.cursor;
  s->drag = w.drag;
  s->controls = std::move(controls);
  if (w.kind == WindowKind::Frame) AddFrameParts(w, *s);
  // version grows by one for each new snapshot of the window.
  s->version = ++w.version;
  w.published = s;
  w.dirty = false;
  return s;
}

// While the display is lazy only progress bars move (a tree's bar during a long load) and
// the cursor changes (the wait cursor over that load): the window's last snapshot with
// those rebuilt; a window never shown stays unshown.
WindowSnapshotPtr BuildProgressSnapshot(Window& w) {
  // A window never published stays unpublished; the null result equals its null published pointer,
  // so PublishWindows skips it.
  if (!w.published) return nullptr;
  bool changed = w.published->cursor != w.cursor;
  std::vector<ControlSnapshotPtr> controls;
  for (auto& c : w.controls) {
    if (c->kind == ControlKind::Progress) {
      if (c->dirty || !c->published) {
        c->published = BuildControl(w, *c, nullptr);
        c->dirty = false;
        changed = true;
      }
      controls.push_back(c->published);
      continue;
    }
    // Controls other than progress bars reuse their shown snapshots by number, so controls added
    // since the last full snapshot do not appear. w.dirty is left set, so the next full build
    // still rebuilds the window.
    for (const ControlSnapshotPtr& shown : w.published->controls) {
      if (shown->number == c->number) controls.push_back(shown);
    }
  }
  if (!changed) return w.published;
  auto s = std::make_shared<WindowSnapshot>(*w.published);
  s->controls = std::move(controls);
  s->cursor = w.cursor;
  s->version = ++w.version;
  w.published = s;
  return s;
}

}  // namespace

void PublishWindows(ThreadWindows& thread, bool force) {
  Display* display = CurrentDisplay();
  // With no display for this thread, nothing is built and every dirty flag stays as it was.
  if (!display) return;
  const bool lazy = thread.lazy && !force;
  for (auto& window : thread.windows) {
    if (!window->open) continue;
    WindowSnapshotPtr before = window->published;
    WindowSnapshotPtr now = lazy ? BuildProgressSnapshot(*window) : BuildSnapshot(*window);
    if (now == before) continue;
    WindowRegistry::Instance().NotePublished(now);
    display->Publish(now);
    // The replaced snapshot is released on the retiring thread instead of here.
    RetireSnapshot(std::move(before));
  }
}

}  // namespace rt
