// The one font-mapping table: the faces the program names turned into installed families,
// and the program's style values (weight and flags) turned into Qt fonts. Windows,
// controls, list styles, the preview and printing all map fonts here.
#pragma once

#include <QFont>
#include <QString>
#include <string_view>

#include "runtime/ui/resource/window_resource.h"

namespace gui {

// Style bits of a font as the program writes them.
inline constexpr int kWeightMask = 0x7FF;
inline constexpr int kItalic = 0x1000;
inline constexpr int kUnderline = 0x2000;
inline constexpr int kStrikeOut = 0x4000;

// The installed family drawn for a face: the substitute for a face the program names,
// the face itself when it is installed, else the fallback (one warning line per face).
QString MappedFamily(std::string_view face);

// Qt's weight for a program weight: 0 is normal, the rest rounds to the nearest hundred.
QFont::Weight MappedWeight(int weight);

// The font drawn for a program font; an empty face and size 0 take `base`'s.
QFont MappedFont(const rt::FontResource& font, const QFont& base);
// The same over the default window font (8 points, "MS Sans Serif").
QFont MappedFont(const rt::FontResource& font);

}  // namespace gui
