/*
 * Turns the runtime's RGBA images into Qt images and icons, looking a name up among built-in
 * images first and resolving it through the runtime otherwise.
 */
#include "gui/widgets/images.h"

#include <QPixmap>
#include <map>
#include <string>

namespace gui {

// A nonpositive size or a buffer shorter than width*height*4 bytes gives a null image; a 2x3 image
// needs 24. copy() makes the result own its pixels instead of wrapping rgba's buffer.
QImage ToQImage(const rt::Image& image) {
  const auto bytes = static_cast<std::size_t>(image.width) * image.height * 4;
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() < bytes) return {};
  return QImage(image.rgba.data(), image.width, image.height, image.width * 4,
                QImage::Format_RGBA8888)
      .copy();
}

QImage ImageNamed(std::string_view name) {
  rt::ImagePtr image = rt::FindBuiltInImage(name);
  if (!image && !name.empty()) image = rt::ResolveImage(name);
  return image ? ToQImage(*image) : QImage();
}

QIcon IconNamed(std::string_view name) {
  // Icons stay cached by name for the process's life, including null icons for names that did not
  // resolve, so a failed name is not looked up again.
  static std::map<std::string, QIcon, std::less<>> cache;
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  const QImage image = ImageNamed(name);
  QIcon icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
  return cache.emplace(std::string(name), icon).first->second;
}

}  // namespace gui
