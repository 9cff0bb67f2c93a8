/*
 * Loads and sizes the picture of an image control. A name is tried as a built-in image, then
 * refused when it starts with "~", and otherwise read whole from a file and decoded. Raw bytes are
 * decoded directly. Show stores the picture with its bytes, resets the fitted size, applies any
 * natural size and touches the control. For an icon, Refit re-decodes the entry matching the shown
 * pixel size, from the stored bytes or the built-in source; FitIconToPlace drives it from the
 * control's place. The property getter and setter connect the name, the bytes and the no-width and
 * no-height flags to the program.
 */
#include "runtime/ui/window/image_control.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>

#include "runtime/data/error.h"
#include "runtime/image/image.h"
#include "runtime/ui/display/display.h"

namespace rt {
namespace {

std::string_view WithoutTrailingBlanks(std::string_view name) {
  // Only spaces are trimmed, and a name of nothing but spaces becomes empty.
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

// The whole file, or nothing with the error set; files larger than any image are refused
// before they are read.
std::optional<std::string> ReadImageFile(const std::string& path) {
  // Opening at the end lets tellg report the file's size before anything is read.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    SetError(ImageUnreadable, "cannot open image file \"" + path + "\"");
    return std::nullopt;
  }
  const std::streamoff size = file.tellg();
  // A failed tellg answers a negative size. Oversized files are refused before the buffer is
  // allocated.
  if (size < 0 || size > kMaxImageFileBytes) {
    SetError(size < 0 ? ImageUnreadable : ImageTooLarge, "image file \"" + path + "\"");
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  file.seekg(0);
  if (!file.read(bytes.data(), size)) {
    SetError(ImageUnreadable, "cannot read image file \"" + path + "\"");
    return std::nullopt;
  }
  return bytes;
}

ImagePtr Decode(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::optional<Image> decoded = DecodeImage(std::span(data, bytes.size()));
  return decoded ? std::make_shared<const Image>(std::move(*decoded)) : nullptr;
}

// Pixels to the window font's dialog units.
int DialogUnits(const Window& w, int pixels, bool horizontal) {
  const Display* display = CurrentDisplay();
  const DisplayMetrics m = display ? display->Metrics(w.font) : DisplayMetrics{};
  const double perUnit = horizontal ? m.pixelsPerDialogUnitX : m.pixelsPerDialogUnitY;
  // perUnit is floored at 0.01 so that zero metrics cannot divide by zero. For example, 100 pixels
  // at 1.5 pixels per unit gives 67 units.
  return static_cast<int>(std::lround(pixels / std::max(perUnit, 0.01)));
}

void TakeNaturalSize(const Window& w, Control& c) {
  const ImagePtr& picture = c.image.picture;
  // Without a picture the place keeps its size. Only the sides flagged noWidth or noHeight take
  // the picture's size.
  if (!picture) return;
  if (c.image.noWidth) c.place.width = DialogUnits(w, picture->width, true);
  if (c.image.noHeight) c.place.height = DialogUnits(w, picture->height, false);
}

void Show(Window& w, Control& c, ImagePtr picture, std::string bytes) {
  c.image.picture = std::move(picture);
  // A fitted size of 0 marks the picture as loaded, which is what Refit compares against.
  c.image.fittedSize = 0;
  // The bytes are kept only when a picture decoded, so after a failed load the blob property reads
  // empty.
  c.image.bytes = c.image.picture ? std::move(bytes) : std::string();
  TakeNaturalSize(w, c);
  w.Touch(c);
}

// The encoded icon the picture came from; empty for any other picture.
std::span<const std::uint8_t> IconSource(const Control& c) {
  // Built-in pictures have no bytes of their own, so their source is the built-in file found by
  // name.
  std::span<const std::uint8_t> source =
      c.image.bytes.empty() ? BuiltInImageFile(c.image.name)
                            : std::span(reinterpret_cast<const std::uint8_t*>(c.image.bytes.data()),
                                        c.image.bytes.size());
  static constexpr std::uint8_t kIcoStart[] = {0, 0, 1, 0};
  // Only sources starting with the kIcoStart bytes count as icons. Any other source answers empty,
  // and Refit then leaves the picture alone.
  const bool ico = source.size() >= 4 && std::equal(kIcoStart, kIcoStart + 4, source.begin());
  return ico ? source : std::span<const std::uint8_t>();
}

// The place's larger side in pixels; 0 when the place takes the picture's natural size.
int ShownSize(const Window& w, const Control& c) {
  // If either side takes its natural size, the picture is not refitted to the place.
  if (c.image.noWidth || c.image.noHeight) return 0;
  const Display* display = CurrentDisplay();
  const DisplayMetrics m = display ? display->Metrics(w.font) : DisplayMetrics{};
  // For example, a 20 by 10 unit place at 1.5 and 2.0 pixels per unit gives max(30, 20) = 30
  // pixels.
  const double side =
      std::max(c.place.width * m.pixelsPerDialogUnitX, c.place.height * m.pixelsPerDialogUnitY);
  return static_cast<int>(std::clamp(std::ceil(side), 0.0, double{kMaxImageSide}));
}

// An icon's entry for a shown size, or as loaded (size 0: a built-in name's own entry, a
// file's at the default size); null when it does not decode.
ImagePtr IconEntry(const Control& c, std::span<const std::uint8_t> source, int shown) {
  if (shown == 0 && c.image.bytes.empty()) return FindBuiltInImage(c.image.name);
  // The thread's error is saved here and restored after the decode, so refitting never changes the
  // error left by the last load.
  const int code = ErrorCode();
  const std::string text = ErrorText();
  std::optional<Image> entry = shown > 0 ? DecodeImage(source, shown, IconFit::AtLeast)
                                         : DecodeImage(source, kDefaultIconSize);
  SetError(code, text);
  return entry ? std::make_shared<const Image>(std::move(*entry)) : nullptr;
}

void Refit(Control& c, int shown) {
  // The fit is skipped when it is already at this size, so repeated fits to the same place never
  // decode again.
  if (c.kind != ControlKind::Image || !c.image.picture || shown == c.image.fittedSize) return;
  const std::span<const std::uint8_t> source = IconSource(c);
  if (source.empty()) return;
  // If the entry does not decode, the current picture and its fitted size stay.
  if (ImagePtr entry = IconEntry(c, source, shown)) {
    c.image.picture = std::move(entry);
    c.image.fittedSize = shown;
  }
}

}  // namespace

void FitIconToPlace(const Window& w, Control& c) {
  if (c.kind == ControlKind::Image) Refit(c, ShownSize(w, c));
}

void LoadImageByName(Window& w, Control& c, std::string_view name) {
  // The name is stored untrimmed, so the Text property reads back exactly what was set.
  c.image.name = std::string(name);
  const std::string_view trimmed = WithoutTrailingBlanks(name);
  // A blank name clears the picture and sets the error.
  if (trimmed.empty()) {
    SetError(ImageUnreadable, "no image name given");
    Show(w, c, nullptr, {});
    return;
  }
  // Built-in pictures have no bytes of their own; "~" names are never files.
  if (ImagePtr builtIn = FindBuiltInImage(trimmed)) {
    ClearError();
    Show(w, c, std::move(builtIn), {});
    return;
  }
  if (trimmed.front() == '~') {
    SetError(ImageUnreadable, "no built-in image \"" + std::string(trimmed) + "\"");
    Show(w, c, nullptr, {});
    return;
  }
  // ReadImageFile has already set the error when this answers nothing.
  std::optional<std::string> bytes = ReadImageFile(std::string(trimmed));
  if (!bytes) {
    Show(w, c, nullptr, {});
    return;
  }
  ImagePtr picture = Decode(*bytes);
  Show(w, c, std::move(picture), std::move(*bytes));
}

void LoadImageBytes(Window& w, Control& c, std::string_view bytes) {
  // Loading bytes clears the name, so Text reads empty. Empty bytes clear the picture without an
  // error.
  c.image.name.clear();
  if (bytes.empty()) {
    ClearError();
    Show(w, c, nullptr, {});
    return;
  }
  ImagePtr picture = Decode(bytes);
  Show(w, c, std::move(picture), std::string(bytes));
}

std::optional<Value> GetImageProperty(const Control& c, Prop prop) {
  switch (prop) {
    case Prop::Text:
      return Value(Cell::OfText(c.image.name));
    case Prop::ImageBlob:
      return Value(Cell::OfText(c.image.bytes));
    case Prop::NoWidth:
      return Value(Cell::OfInteger(c.image.noWidth));
    case Prop::NoHeight:
      return Value(Cell::OfInteger(c.image.noHeight));
    default:
      return std::nullopt;
  }
}

bool SetImageProperty(Window& w, Control& c, Prop prop, const Cell& value) {
  switch (prop) {
    case Prop::Text:
      LoadImageByName(w, c, AsText(value));
      return true;
    case Prop::ImageBlob:
      LoadImageBytes(w, c, AsText(value));
      return true;
    case Prop::NoWidth:
    case Prop::NoHeight:
      (prop == Prop::NoWidth ? c.image.noWidth : c.image.noHeight) = AsInteger(value) != 0;
      // This comes before TakeNaturalSize because the natural size is measured from the picture
      // that Refit restores.
      Refit(c, 0);  // the natural size is the picture's as loaded
      TakeNaturalSize(w, c);
      w.Touch(c);
      return true;
    default:
      return false;
  }
}

}  // namespace rt
