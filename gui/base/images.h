// The runtime's decoded pictures as Qt images, and icons by image name (built-in first,
// then a file in the working directory), cached on the main thread.
#pragma once

#include <QIcon>
#include <QImage>
#include <string_view>

#include "runtime/ui/artwork/artwork.h"

namespace gui {

// An empty image for a picture without pixels.
QImage ToQImage(const rt::Image& image);
// A null icon when the name gives no picture.
QIcon IconNamed(std::string_view name);
// The picture of a name at its own size; null when there is none.
QImage ImageNamed(std::string_view name);
// The image of a name as the runtime resolves it (built in, else a file); null for none.
rt::ImagePtr ResolvedImage(std::string_view name);
// A decoded picture as a Qt image, converted once per image (pictures never change).
QImage ImageOf(const rt::ImagePtr& image);

}  // namespace gui
