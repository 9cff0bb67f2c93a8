// Images by name for windows, toolbars, lists and the frame: the program's own built-in
// images (the "~" icons, the toolbar icons, the frame's icon and wallpaper) and image files
// in the working directory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "runtime/image/image.h"

namespace rt {

// Images are immutable once made, so snapshots and pages share them freely.
using ImagePtr = std::shared_ptr<const Image>;

// Size of every built-in icon as found by name, in pixels each way. Each icon file also
// holds an entry of twice that size for large displays.
inline constexpr int kBuiltInIconSize = 16;

// Every built-in image name, spelled as the program writes it. A name is looked up
// without regard to case and with trailing blanks trimmed, so "~Closed.ico " is
// "~CLOSED.ICO". Names starting with "~" are always built in: there is no such file.
std::span<const std::string_view> BuiltInImageNames();

// The built-in image of a name (an icon at its kBuiltInIconSize entry), or null when the
// name is not built in. Leaves the thread's error state alone. The images are decoded
// from their files once, on first use, and are safe to share between threads.
ImagePtr FindBuiltInImage(std::string_view name);

// The ICO or BMP file of a built-in name, or empty when the name is not built in: for a
// display that picks an icon entry of its own size.
std::span<const std::uint8_t> BuiltInImageFile(std::string_view name);

// The image a name stands for: the built-in one (the same image FindBuiltInImage gives,
// whatever `iconSize`), else the file of that name (relative to
// the working directory) decoded by content, an icon file at its entry nearest
// `iconSize`. Sets the thread's error state as the decoders do: 0 with an image;
// otherwise an image code and text and null. A blank name and an unknown "~" name are
// unreadable files.
ImagePtr ResolveImage(std::string_view name, int iconSize = kDefaultIconSize);

}  // namespace rt
