/*
 * Turns the faces and style values of the program's fonts into Qt fonts. MappedFamily trims a
 * face, tries the substitute table, then the face as written if installed, then the first
 * installed fallback, printing one warning per face on standard error. MappedWeight rounds weights
 * to Qt's hundreds. Both MappedFont overloads lay family, size, weight and flags over a base font;
 * the one-argument form builds its base from a default-constructed resource.
 */
#include "gui/fonts/font_mapping.h"

#include <QFontDatabase>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace gui {
namespace {

struct Substitute {
  std::string_view face;
  const char* family;
};

// Metric-compatible (or closest) installed families for the faces the program names.
constexpr Substitute kSubstitutes[] = {
    {"MS Sans Serif", "DejaVu Sans"}, {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},       {"Segoe UI", "DejaVu Sans"},
    {"Arial", "Liberation Sans"},     {"Times New Roman", "Liberation Serif"},
};

constexpr const char* kFallbacks[] = {"DejaVu Sans", "Liberation Sans"};

// Compares byte by byte, ignoring case, and the lengths must match, so "arial" matches "Arial" but
// "Arial " does not; faces are trimmed first for that reason.
bool SameFace(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string_view Trimmed(std::string_view face) {
  while (!face.empty() && face.back() == ' ')
    face.remove_suffix(1);
  while (!face.empty() && face.front() == ' ')
    face.remove_prefix(1);
  return face;
}

// Returns the first fallback family that is installed; when none is, the first name is still
// returned.
QString Fallback() {
  for (const char* family : kFallbacks) {
    if (QFontDatabase::hasFamily(family)) return family;
  }
  return kFallbacks[0];
}

// One line per face, however often it is asked for.
void WarnOnce(std::string_view face, const QString& used) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> warned;
  std::lock_guard lock(mutex);
  // emplace fails for a face already in the set, so a repeat returns before printing; the lock
  // lets concurrent callers share the one set.
  if (!warned.emplace(face).second) return;
  std::fprintf(stderr, "rudazaro: font \"%.*s\" is not installed; drawing %s instead\n",
               static_cast<int>(face.size()), face.data(), used.toUtf8().constData());
}

}  // namespace

QString MappedFamily(std::string_view face) {
  face = Trimmed(face);
  // The table wins even over an installed face of the same name, and a substitute that is not
  // installed goes to the fallback without a warning.
  for (const Substitute& s : kSubstitutes) {
    if (!SameFace(face, s.face)) continue;
    return QFontDatabase::hasFamily(s.family) ? QString(s.family) : Fallback();
  }
  const QString asWritten = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
  if (!face.empty() && QFontDatabase::hasFamily(asWritten)) return asWritten;
  const QString used = Fallback();
  WarnOnce(face, used);
  return used;
}

QFont::Weight MappedWeight(int weight) {
  weight &= kWeightMask;
  if (weight == 0) return QFont::Normal;
  // Rounds to the nearest hundred within 100..900: 650 gives 700, 40 gives 100 rather than 0, and
  // 2000 (unchanged by the mask) gives 900.
  const int hundreds = std::clamp((weight + 50) / 100, 1, 9);
  return static_cast<QFont::Weight>(hundreds * 100);
}

QFont MappedFont(const rt::FontResource& font, const QFont& base) {
  QFont mapped = base;
  // A blank face and a size of 0 or less keep the base's; weight, italic, underline and strike-out
  // always come from the style, so style 0 gives a normal, plain font whatever the base had.
  if (!Trimmed(font.face).empty()) mapped.setFamily(MappedFamily(font.face));
  if (font.size > 0) mapped.setPointSize(font.size);
  mapped.setWeight(MappedWeight(font.style));
  mapped.setItalic(font.style & kItalic);
  mapped.setUnderline(font.style & kUnderline);
  mapped.setStrikeOut(font.style & kStrikeOut);
  return mapped;
}

QFont MappedFont(const rt::FontResource& font) {
  static const rt::FontResource kDefault;
  QFont base(MappedFamily(kDefault.face));
  base.setPointSize(kDefault.size);
  return MappedFont(font, base);
}

}  // namespace gui
