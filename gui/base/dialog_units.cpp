/*
 * Converts between dialog units and pixels with the per-font factors MeasureFont computes. Each
 * conversion multiplies or divides by one factor and rounds to the nearest integer, so a round
 * trip can be off by one pixel or unit.
 */
#include "gui/base/dialog_units.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace gui {
namespace {

// Measuring the advance of all letters together and dividing gives the average letter width;
// kLetterCount has to match the string's letter count.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kLetterCount = 52;

int Scaled(int units, double pixelsPerUnit) {
  // lround rounds halves away from zero: 3 units at 1.75 pixels per unit is 5.25, giving 5.
  return static_cast<int>(std::lround(units * pixelsPerUnit));
}

int Unscaled(int pixels, double pixelsPerUnit) {
  // The divisor is positive because MeasureFont replaces zero or negative factors with 1.0.
  return static_cast<int>(std::lround(pixels / pixelsPerUnit));
}

}  // namespace

rt::DisplayMetrics MeasureFont(const QFont& font) {
  const QFontMetricsF metrics(font);
  rt::DisplayMetrics measured;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen the DPI falls back to 96.
  measured.dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
  // Example: 52 letters advancing 364 pixels give 7 pixels per letter, so 1.75 pixels per
  // horizontal unit.
  measured.pixelsPerDialogUnitX = metrics.horizontalAdvance(kLetters) / kLetterCount / 4.0;
  measured.pixelsPerDialogUnitY = metrics.height() / 8.0;
  // A font that measures nothing (no glyphs) still gives usable units.
  if (measured.pixelsPerDialogUnitX <= 0) measured.pixelsPerDialogUnitX = 1.0;
  if (measured.pixelsPerDialogUnitY <= 0) measured.pixelsPerDialogUnitY = 1.0;
  return measured;
}

int DialogUnits::ToPixelsX(int units) const {
  return Scaled(units, metrics_.pixelsPerDialogUnitX);
}

int DialogUnits::ToPixelsY(int units) const {
  return Scaled(units, metrics_.pixelsPerDialogUnitY);
}

QRect DialogUnits::ToPixels(const rt::Rect& place) const {
  return QRect(ToPixelsX(place.x), ToPixelsY(place.y), ToPixelsX(place.width),
               ToPixelsY(place.height));
}

int DialogUnits::FromPixelsX(int pixels) const {
  return Unscaled(pixels, metrics_.pixelsPerDialogUnitX);
}

int DialogUnits::FromPixelsY(int pixels) const {
  return Unscaled(pixels, metrics_.pixelsPerDialogUnitY);
}

rt::Rect DialogUnits::FromPixels(const QRect& pixels) const {
  return {FromPixelsX(pixels.x()), FromPixelsY(pixels.y()), FromPixelsX(pixels.width()),
          FromPixelsY(pixels.height())};
}

}  // namespace gui
