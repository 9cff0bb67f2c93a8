/*
 * Reads the preview's placement from the settings file, hands it to the runtime's print preview,
 * and writes back the placement the preview reports once closed. All values pass through
 * IniManager's ReadValue and WriteValue as text.
 */
#include "framework/window/preview_manager.h"

#include "framework/window/ini_manager.h"
#include "runtime/data/fields.h"
#include "runtime/ui/events/request.h"

namespace fw {
namespace {

// The placement as last kept; an empty one (the preview's own default) unless it is
// complete.
rt::Rect ReadPlacement(IniManager& ini) {
  rt::Long got, x, y, width, height;
  ini.ReadValue(kPreviewSection, "GOT", got.Ref());
  ini.ReadValue(kPreviewSection, "X", x.Ref());
  ini.ReadValue(kPreviewSection, "Y", y.Ref());
  ini.ReadValue(kPreviewSection, "W", width.Ref());
  ini.ReadValue(kPreviewSection, "H", height.Ref());
  // For example, GOT 1 with W 800 and H 0 gives the empty rectangle.
  if (got != 1 || width <= 0 || height <= 0) return {};
  return {x, y, width, height};
}

void WritePlacement(IniManager& ini, const rt::Rect& place) {
  // A placement without a positive size is not stored, so the earlier one stays in the file.
  if (place.width <= 0 || place.height <= 0) return;
  ini.WriteValue(kPreviewSection, "X", rt::Cell::OfInteger(place.x));
  ini.WriteValue(kPreviewSection, "Y", rt::Cell::OfInteger(place.y));
  ini.WriteValue(kPreviewSection, "W", rt::Cell::OfInteger(place.width));
  ini.WriteValue(kPreviewSection, "H", rt::Cell::OfInteger(place.height));
  // GOT is written after the four values, each by its own write.
  ini.WriteValue(kPreviewSection, "GOT", rt::Cell::OfInteger(1));
}

}  // namespace

bool PreviewManager::Display(std::shared_ptr<rt::PageList> pages, std::string_view title) {
  if (!pages) return false;
  // The title is set before the page list is moved into the preview.
  if (!title.empty()) pages->title = title;
  const rt::Rect placement = ini_ ? ReadPlacement(*ini_) : rt::Rect{};
  const rt::PreviewOutcome outcome =
      rt::ShowPrintPreview(std::move(pages), ALLOWUSERZOOM != 0, placement);
  if (ini_) WritePlacement(*ini_, outcome.placement);
  return outcome.printed;
}

}  // namespace fw
