// Draws page lists: one renderer for the preview and the printer, so a printed page is the
// page previewed. Lengths in thousandths of an inch become device pixels at the device's
// own resolution.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <string_view>
#include <vector>

#include "runtime/report/page_list.h"
#include "runtime/ui/resource/window_resource.h"

namespace gui {

// Draws `page` with its top left at the painter's origin, `dpiX` and `dpiY` device pixels
// to the inch. Every item is clipped to the page.
void DrawPage(QPainter& painter, const rt::Page& page, double dpiX, double dpiY);

// Page text is drawn in a font one em of which is kPageEm units (unhinted, without
// kerning), scaled to the device, so it takes the same design advances at every
// resolution; the report engine lays text out with the advances measured here.
inline constexpr int kPageEm = 1000;
QFont PageTextFont(const rt::FontResource& font);
// The characters' advances in ems in that font. Main thread.
std::vector<double> DesignAdvances(const QFont& pageFont, std::u32string_view characters);

// Prints pages `from` to `to` (from 1, inclusive; 0 and 0 for all) on `printer`, each page
// on a sheet of its own size. False when the printer could not start.
bool PrintPages(const rt::PageList& pages, QPrinter& printer, int from = 0, int to = 0);

// The process's printer: the set-up's choice, used by every preview's print. Printing goes
// to a PDF file when no printer is installed.
QPrinter& ProcessPrinter();

}  // namespace gui
