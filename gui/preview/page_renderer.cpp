/*
 * Turns page lists into painter calls for both the on-screen preview and the printer. DrawPage
 * builds a Scale from the device's resolution, clips to the page and sends each item variant to
 * its Draw overload through std::visit. Text is set in PageTextFont at kPageEm pixels to the em,
 * with the painter scaled down so its advances match those DesignAdvances reports. PrintPages
 * walks a 1-based inclusive range, setting each sheet's size before starting the painter and
 * afterwards only when it changes. ProcessPrinter makes one high-resolution printer on first use.
 */
#include "gui/preview/page_renderer.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPrinterInfo>
#include <algorithm>
#include <variant>

#include "gui/base/images.h"
#include "gui/fonts/font_mapping.h"

namespace gui {
namespace {

constexpr double kThousandths = 1000.0;
constexpr double kPointsPerInch = 72.0;

// Reads the int as blue-green-red bytes: the low byte is red, the next green, the third blue, and
// higher bits are ignored; 0x0000FF gives pure red.
QColor Colour(int bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Thousandths of an inch to device pixels.
class Scale {
 public:
  // At 300 dpi each factor is 0.3, so 1000 thousandths (one inch) becomes 300 pixels.
  Scale(double dpiX, double dpiY) : x_(dpiX / kThousandths), y_(dpiY / kThousandths) {}
  QPointF Point(const rt::PagePoint& p) const { return {p.x * x_, p.y * y_}; }
  QRectF Rect(const rt::PageRect& r) const {
    return {r.x * x_, r.y * y_, r.width * x_, r.height * y_};
  }
  // Uses the horizontal factor only, so line widths follow dpiX whatever the line's direction.
  double Width(int thousandths) const { return thousandths * x_; }

 private:
  double x_;
  double y_;
};

QPen Pen(int colour, double width) {
  QPen pen(Colour(colour));
  pen.setWidthF(width);  // 0: the device's thinnest line
  return pen;
}

// Example: 10 points at 300 dpi gives 10 * 300 / 72 = 41.67, rounded by the + 0.5 to 42 pixels;
// the size is never below 1.
QFont PageFontOf(const rt::PageFont& font, double dpiY) {
  QFont mapped = MappedFont(rt::FontResource{font.face, std::max(font.points, 1), font.style});
  // Sized for the device: points are 1/72 inch whatever its resolution.
  mapped.setPixelSize(std::max(1, static_cast<int>(font.points * dpiY / kPointsPerInch + 0.5)));
  return mapped;
}

// Text is laid out in em units (kPageEm to the em) and scaled to the device, so the
// advances are the font's design advances at every resolution, as the engine measured.
void Draw(QPainter& painter, const Scale& scale, double dpiY, const rt::PageText& text) {
  // Example: 12 points at 600 dpi gives perUnit = 12 / 72 / 1000 inch, so unitsY = 0.1 pixel per
  // unit and the 1000-unit em is 100 pixels, which is 12 points at 600 dpi.
  const QRectF place = scale.Rect(text.place);
  const double points = std::max(text.font.points, 1);
  const double perUnit = points / kPointsPerInch / kPageEm;   // inches per em unit
  const double unitsX = scale.Width(kThousandths) * perUnit;  // device pixels per em unit
  const double unitsY = dpiY * perUnit;
  // Points are already at least 1, so only a non-positive resolution reaches this; it also keeps
  // the divisions below from dividing by zero.
  if (unitsX <= 0 || unitsY <= 0) return;
  // Save and restore keep this item's clip, transform, font and pen from reaching the items drawn
  // after it.
  painter.save();
  painter.setClipRect(place, Qt::IntersectClip);
  painter.translate(place.topLeft());
  painter.scale(unitsX, unitsY);
  painter.setFont(
      PageTextFont(rt::FontResource{text.font.face, text.font.points, text.font.style}));
  painter.setPen(Colour(text.colour));
  const Qt::Alignment across = text.align == rt::PageTextAlign::Center  ? Qt::AlignHCenter
                               : text.align == rt::PageTextAlign::Right ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
  const int wrap = text.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
  // The place is converted back into em units, so wrapping happens against the same widths the
  // engine laid out with.
  const QRectF local(0, 0, place.width() / unitsX, place.height() / unitsY);
  painter.drawText(local, static_cast<int>(across | Qt::AlignTop) | wrap,
                   QString::fromStdString(text.text));
  painter.restore();
}

// A width of 0 gives the device's thinnest line, as Pen notes.
void Draw(QPainter& painter, const Scale& scale, double, const rt::PageLine& line) {
  painter.setPen(Pen(line.colour, scale.Width(line.width)));
  painter.drawLine(scale.Point(line.from), scale.Point(line.to));
}

void Draw(QPainter& painter, const Scale& scale, double dpiY, const rt::PageBox& box) {
  const QRectF place = scale.Rect(box.place);
  // The fill comes first so the outline, and then the caption, are painted over it.
  if (box.fill) painter.fillRect(place, Colour(*box.fill));
  if (box.lineWidth > 0) {
    painter.setPen(Pen(box.colour, scale.Width(box.lineWidth)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(place);
  }
  if (box.caption.empty()) return;
  // The caption interrupts the top edge, a little in from the left.
  const QFont font = PageFontOf(rt::PageFont{}, dpiY);
  painter.setFont(font);
  const QFontMetricsF metrics(font, painter.device());
  const QString caption = QString::fromStdString(box.caption);
  // The label starts one average character width in from the left edge, is centred vertically on
  // the top edge, and is 4 pixels wider than the caption.
  const QRectF label(place.left() + metrics.averageCharWidth(), place.top() - metrics.height() / 2,
                     metrics.horizontalAdvance(caption) + 4, metrics.height());
  // The background (the box's fill, or white) hides the edge line under the caption.
  painter.fillRect(label, box.fill ? Colour(*box.fill) : QColor(Qt::white));
  painter.setPen(Colour(box.colour));
  painter.drawText(label, Qt::AlignCenter, caption);
}

void Draw(QPainter& painter, const Scale& scale, double, const rt::PageImage& image) {
  const QImage picture = ImageOf(image.picture);
  // A picture that yields a null image is skipped; any other is stretched to fill its place.
  if (picture.isNull()) return;
  painter.drawImage(scale.Rect(image.place), picture);
}

}  // namespace

// The pixel size is always kPageEm whatever the points, which only choose the mapped font (at
// least 1); without hinting or kerning an advance depends neither on resolution nor on
// neighbouring characters.
QFont PageTextFont(const rt::FontResource& font) {
  QFont mapped = MappedFont(rt::FontResource{font.face, std::max(font.size, 1), font.style});
  mapped.setPixelSize(kPageEm);
  mapped.setHintingPreference(QFont::PreferNoHinting);
  mapped.setKerning(false);
  return mapped;
}

// Each character is measured on its own, so no pair adjustment enters; dividing by kPageEm gives
// ems, so an advance of 556 units becomes 0.556.
std::vector<double> DesignAdvances(const QFont& pageFont, std::u32string_view characters) {
  const QFontMetricsF metrics(pageFont);
  std::vector<double> advances;
  advances.reserve(characters.size());
  for (char32_t c : characters) {
    const QString text = QString::fromUcs4(&c, 1);
    advances.push_back(metrics.horizontalAdvance(text) / kPageEm);
  }
  return advances;
}

void DrawPage(QPainter& painter, const rt::Page& page, double dpiX, double dpiY) {
  const Scale scale(dpiX, dpiY);
  painter.save();
  painter.setClipRect(scale.Rect({0, 0, page.width, page.height}), Qt::IntersectClip);
  for (const rt::PageItem& item : page.items) {
    std::visit([&](const auto& part) { Draw(painter, scale, dpiY, part); }, item);
  }
  painter.restore();
}

// Example with 5 pages: 0 and 0 prints 1 to 5, 3 and 9 prints 3 to 5, and 7 and 0 prints page 5
// alone. When from is past to, the loop never runs and true is returned without starting the
// painter.
bool PrintPages(const rt::PageList& pages, QPrinter& printer, int from, int to) {
  const int count = static_cast<int>(pages.pages.size());
  const int first = from > 0 ? std::min(from, count) : 1;
  const int last = to > 0 ? std::min(to, count) : count;
  printer.setDocName(QString::fromStdString(pages.title));
  // Full-page mode puts the origin at the sheet's corner rather than the printable area, so page
  // coordinates are measured from the paper's edge.
  printer.setFullPage(true);
  QPainter painter;
  QPageSize inForce;
  for (int n = first; n <= last; ++n) {
    const rt::Page& page = pages.pages[static_cast<std::size_t>(n - 1)];
    const QPageSize size(QSizeF(page.width / kThousandths, page.height / kThousandths),
                         QPageSize::Inch);
    // Once printing, a printer takes a new size between pages only where its engine can
    // (a file can, the preview cannot): ask only when the size changes.
    if (n == first || !size.isEquivalentTo(inForce)) {
      printer.setPageSize(size);
      inForce = size;
    }
    // The painter starts only after the first sheet's size is set, so that sheet takes it.
    if (n == first && !painter.begin(&printer)) return false;
    // A new sheet goes between pages, never before the first.
    if (n != first) printer.newPage();
    DrawPage(painter, page, printer.logicalDpiX(), printer.logicalDpiY());
  }
  return true;
}

QPrinter& ProcessPrinter() {
  // The printer is built once, at the first call, and never deleted, so settings chosen in a print
  // dialog carry over to later calls. With no printer installed, output goes to a PDF file named
  // by a relative path.
  static QPrinter* printer = [] {
    auto* made = new QPrinter(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
      made->setOutputFormat(QPrinter::PdfFormat);
      made->setOutputFileName("report.pdf");
    }
    return made;
  }();
  return *printer;
}

}  // namespace gui
