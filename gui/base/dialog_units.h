// Dialog units: coordinates in resources and properties are measured in a window's font
// (a horizontal unit is a quarter of the average letter advance, a vertical unit an
// eighth of the font's height); this maps them to logical pixels and back.
#pragma once

#include <QFont>
#include <QRect>

#include "runtime/ui/display/display.h"

namespace gui {

// Measures a font on the screen: pixels per dialog unit both ways and the logical DPI.
rt::DisplayMetrics MeasureFont(const QFont& font);

class DialogUnits {
 public:
  DialogUnits() = default;
  explicit DialogUnits(const rt::DisplayMetrics& metrics) : metrics_(metrics) {}

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  QRect ToPixels(const rt::Rect& place) const;
  int FromPixelsX(int pixels) const;
  int FromPixelsY(int pixels) const;
  rt::Rect FromPixels(const QRect& pixels) const;
  const rt::DisplayMetrics& Metrics() const { return metrics_; }

 private:
  rt::DisplayMetrics metrics_;
};

}  // namespace gui
