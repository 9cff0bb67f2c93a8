/*
 * Built-in images are found by name, with case ignored and trailing blanks trimmed, against the
 * embedded file list. The names and the decoded images are each built once into function-local
 * statics, in the same index order as EmbeddedImageFiles, so an index found in Names() picks the
 * matching image and file. ResolveImage tries the built-in set first and refuses unknown "~"
 * names. Any other name is decoded from disk, and the call sets the thread's error state.
 */
#include "runtime/ui/artwork/artwork.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/ui/artwork/embedded_images.h"

namespace rt {
namespace {

// The files decode with the runtime's own decoders, like any image file; that a file
// decodes is checked by the tests, so a failure here cannot reach the program.
const std::vector<ImagePtr>& Images() {
  static const std::vector<ImagePtr> images = [] {
    // Decoding may set the thread's error state. Saving the code and text here and restoring them
    // afterwards keeps FindBuiltInImage from changing it on first use.
    const int code = ErrorCode();
    const std::string text = ErrorText();
    std::vector<ImagePtr> decoded;
    for (const EmbeddedImageFile& file : EmbeddedImageFiles()) {
      std::optional<Image> image = DecodeImage(file.bytes, kBuiltInIconSize);
      // A file that does not decode keeps its slot as null. This keeps the indices in step with
      // Names().
      decoded.push_back(image ? std::make_shared<const Image>(std::move(*image)) : nullptr);
    }
    SetError(code, text);
    return decoded;
  }();
  return images;
}

const std::vector<std::string_view>& Names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (const EmbeddedImageFile& file : EmbeddedImageFiles())
      all.push_back(file.name);
    return all;
  }();
  return names;
}

char Upper(char c) {
  // Only ASCII letters are folded, so other bytes must match exactly.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // The ranges form of equal compares lengths too, so "~A" never matches "~AB".
  return std::ranges::equal(a, b, [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string_view WithoutTrailingBlanks(std::string_view name) {
  // Only spaces are trimmed, not tabs. An empty or all-blank name gives an empty view, for example
  // "  " gives "".
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1);
}

std::optional<std::size_t> BuiltInIndex(std::string_view name) {
  const std::string_view wanted = WithoutTrailingBlanks(name);
  const std::vector<std::string_view>& names = Names();
  // This is a linear scan, and the first name that matches wins.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SameNameIgnoringCase(names[i], wanted)) return i;
  }
  return std::nullopt;
}

ImagePtr Fail(std::string_view text) {
  // Sets the unreadable code with the text and returns null, so each caller can fail in one
  // statement.
  SetError(ImageUnreadable, text);
  return nullptr;
}

}  // namespace

std::span<const std::string_view> BuiltInImageNames() {
  return Names();
}

ImagePtr FindBuiltInImage(std::string_view name) {
  const std::optional<std::size_t> index = BuiltInIndex(name);
  // This path touches no error state, unlike ResolveImage.
  return index ? Images()[*index] : nullptr;
}

std::span<const std::uint8_t> BuiltInImageFile(std::string_view name) {
  const std::optional<std::size_t> index = BuiltInIndex(name);
  return index ? EmbeddedImageFiles()[*index].bytes : std::span<const std::uint8_t>{};
}

ImagePtr ResolveImage(std::string_view name, int iconSize) {
  const std::string_view trimmed = WithoutTrailingBlanks(name);
  if (trimmed.empty()) return Fail("no image name given");
  // The built-in image is returned whatever iconSize is; only its 16-pixel entry was decoded.
  if (ImagePtr builtIn = FindBuiltInImage(trimmed)) {
    ClearError();
    return builtIn;
  }
  // A "~" name is never looked for on disk.
  if (trimmed.front() == '~') {
    return Fail("no built-in image \"" + std::string(trimmed) + "\"");
  }
  std::optional<Image> decoded = DecodeImageFile(std::string(trimmed), iconSize);
  // Nothing is set here; the error state stays as DecodeImageFile left it.
  if (!decoded) return nullptr;
  return std::make_shared<const Image>(std::move(*decoded));
}

}  // namespace rt
