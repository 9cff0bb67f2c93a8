/*
 * Converts runtime images to Qt images and caches the results, ImageOf per image object and
 * IconNamed per name, with name lookups trying the built-in images first and then the runtime's
 * resolver. The caches are function-local statics with no lock and are never emptied.
 */
#include "gui/base/images.h"

#include <QPixmap>
#include <map>
#include <string>

namespace gui {

QImage ToQImage(const rt::Image& image) {
  // The size is computed in size_t and checked first, so a pixel buffer shorter than width *
  // height * 4 gives a null image instead of being read.
  const auto bytes = static_cast<std::size_t>(image.width) * image.height * 4;
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() < bytes) return {};
  return QImage(image.rgba.data(), image.width, image.height, image.width * 4,
                QImage::Format_RGBA8888)
      .copy();
}

rt::ImagePtr ResolvedImage(std::string_view name) {
  rt::ImagePtr image = rt::FindBuiltInImage(name);
  // The resolver is skipped for an empty name.
  if (!image && !name.empty()) image = rt::ResolveImage(name);
  return image;
}

QImage ImageNamed(std::string_view name) {
  const rt::ImagePtr image = ResolvedImage(name);
  return image ? ToQImage(*image) : QImage();
}

QImage ImageOf(const rt::ImagePtr& image) {
  // Keyed by identity; holding the image keeps its address from being reused.
  static std::map<const rt::Image*, std::pair<rt::ImagePtr, QImage>> cache;
  if (!image) return {};
  auto found = cache.find(image.get());
  if (found != cache.end()) return found->second.second;
  return cache.emplace(image.get(), std::make_pair(image, ToQImage(*image))).first->second.second;
}

QIcon IconNamed(std::string_view name) {
  static std::map<std::string, QIcon, std::less<>> cache;
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  const QImage image = ImageNamed(name);
  QIcon icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
  // A name that gives no picture caches a null icon too, so it is looked up only once.
  return cache.emplace(std::string(name), icon).first->second;
}

}  // namespace gui
