// Internals of the image decoders: one entry point per format and the helpers they share.
// A decoder either returns an image or sets the thread's error and returns nothing; it takes
// any span, an empty one without a data pointer included.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/image/image.h"

namespace rt::image {

using Bytes = std::span<const std::uint8_t>;

std::optional<Image> DecodeGif(Bytes data);
std::optional<Image> DecodeJpeg(Bytes data);
std::optional<Image> DecodeBmp(Bytes data);
std::optional<Image> DecodePcx(Bytes data);
std::optional<Image> DecodeIco(Bytes data, int iconSize, IconFit fit);

// An icon entry's bitmap: a header without the file header, the colour image at twice its
// height, then its 1-bit AND mask (set bits are transparent).
std::optional<Image> DecodeIconBitmap(Bytes data);
// The bit depth an icon entry's bitmap header declares, 0 when there is none to read.
int IconBitmapDepth(Bytes data);

// Sets the error and gives "no image", so a decoder can `return Fail(...)`.
std::nullopt_t Fail(int code, std::string_view text);

// Whether a size is at least 1 and within the limits; sets the error when not.
bool CheckSize(std::int64_t width, std::int64_t height, std::string_view format);
// A new image of the given size, all pixels transparent black; refuses sizes as CheckSize.
std::optional<Image> NewImage(std::int64_t width, std::int64_t height, std::string_view format);

// Little-endian reads; the caller has checked the bounds.
inline std::uint16_t ReadU16(Bytes data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}
inline std::uint32_t ReadU32(Bytes data, std::size_t at) {
  return static_cast<std::uint32_t>(ReadU16(data, at)) |
         (static_cast<std::uint32_t>(ReadU16(data, at + 2)) << 16);
}
inline std::int32_t ReadI32(Bytes data, std::size_t at) {
  return static_cast<std::int32_t>(ReadU32(data, at));
}

inline void SetPixel(Image& image, std::int64_t x, std::int64_t y, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b, std::uint8_t a) {
  std::uint8_t* p = image.rgba.data() + (y * image.width + x) * 4;
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

}  // namespace rt::image
