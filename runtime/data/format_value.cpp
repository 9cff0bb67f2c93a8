/*
 * Writes a cell through a picture by choosing the picture's formatter for the cell's form; the
 * text overload compiles its picture through CachedPicture first.
 */
#include "runtime/data/format_value.h"

namespace rt {

std::string FormatValue(const Cell& value, const Picture& picture) {
  if (!picture.Valid()) return AsText(value);
  switch (value.form) {
    case Cell::Form::Integer:
      return picture.FormatInteger(value.integer);
    case Cell::Form::Real:
      return picture.FormatReal(value.real);
    case Cell::Form::Decimal:
      return picture.FormatDecimal(value.integer, value.scale);
    case Cell::Form::Text:
      return picture.FormatText(value.text);
    case Cell::Form::Empty:
    case Cell::Form::Pointer:
      break;
  }
  // Empty and pointer cells format as an empty text through the picture.
  return picture.FormatText("");
}

std::string FormatValue(const Cell& value, std::string_view picture) {
  return FormatValue(value, CachedPicture(picture));
}

}  // namespace rt
