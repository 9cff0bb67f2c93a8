// The built-in images' files (ICO and BMP bytes) as made from runtime/ui/artwork/source
// at build time by artwork_generator; the artwork library decodes them on first use.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace rt {

struct EmbeddedImageFile {
  std::string_view name;  // the built-in name, spelled as the program writes it
  std::span<const std::uint8_t> bytes;
};

// Every built-in image's file, in the order of the sources.
std::span<const EmbeddedImageFile> EmbeddedImageFiles();

}  // namespace rt
