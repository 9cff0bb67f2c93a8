// GIF images through giflib: the first frame on its logical screen, with its local or the
// global palette, its transparent colour and interlaced rows. The file is read record by
// record, so nothing is allocated for frames that are never shown.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/image/decoders.h"

namespace rt::image {
namespace {

struct Source {
  Bytes data;
  std::size_t at = 0;
  bool ranOut = false;  // a read asked for more than was left
};

// giflib's read callback; a short count is how it learns the data has ended.
int ReadSource(GifFileType* gif, GifByteType* buffer, int size) noexcept {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t count =
      std::min<std::size_t>(std::max(size, 0), source->data.size() - source->at);
  // An empty span has no data pointer, and memcpy takes none even for nothing.
  if (count > 0) std::memcpy(buffer, source->data.data() + source->at, count);
  source->at += count;
  source->ranOut = source->ranOut || static_cast<int>(count) < size;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// giflib reports some reads past the end under other codes (a short screen descriptor is
// "no screen descriptor"), so the source says whether the data ran out.
std::nullopt_t GifError(int code, const Source& source) {
  if (source.ranOut) return Fail(ImageTruncated, "truncated GIF image");
  switch (code) {
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
      return Fail(ImageTruncated, "truncated GIF image");
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return Fail(ImageTooLarge, "image too large for the memory available");
    default: {
      const char* text = GifErrorString(code);
      return Fail(ImageCorrupt,
                  std::string("damaged GIF image: ") + (text ? text : "unknown error"));
    }
  }
}

std::nullopt_t GifError(const GifFileType* gif) {
  return GifError(gif->Error, *static_cast<const Source*>(gif->UserData));
}

constexpr int kNoTransparency = -1;

// Reads an extension's blocks; the graphic control block gives the transparent colour.
bool ReadExtension(GifFileType* gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  while (block != nullptr) {
    GraphicsControlBlock control;
    if (code == GRAPHICS_EXT_FUNC_CODE &&
        DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      transparent = control.TransparentColor;
    }
    code = 0;  // only the first block of an extension is its control block
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// The rows of a frame in the order they are stored.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(height);
  if (!interlaced) {
    for (int y = 0; y < height; ++y)
      rows.push_back(y);
    return rows;
  }
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass])
      rows.push_back(y);
  }
  return rows;
}

std::optional<Image> ReadFrame(GifFileType* gif, int transparent) {
  const GifImageDesc& frame = gif->Image;
  if (frame.Left < 0 || frame.Top < 0 || frame.Width < 1 || frame.Height < 1) {
    return Fail(ImageCorrupt, "damaged GIF image: empty frame");
  }
  // A frame reaching past the logical screen enlarges it.
  const std::int64_t width =
      std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
  const std::int64_t height =
      std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr) return Fail(ImageCorrupt, "damaged GIF image: no palette");
  std::optional<Image> image = NewImage(width, height, "GIF");
  if (!image) return std::nullopt;
  std::vector<GifPixelType> line(frame.Width);
  for (const int row : RowOrder(frame.Height, frame.Interlace)) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return GifError(gif);
    for (int x = 0; x < frame.Width; ++x) {
      const int index = line[x];
      if (index == transparent) continue;
      // An index past the palette shows as opaque black.
      const GifColorType c =
          index < colours->ColorCount ? colours->Colors[index] : GifColorType{0, 0, 0};
      SetPixel(*image, frame.Left + x, frame.Top + row, c.Red, c.Green, c.Blue, 255);
    }
  }
  return image;
}

}  // namespace

std::optional<Image> DecodeGif(Bytes data) {
  Source source{data};
  int error = 0;
  GifFile gif(DGifOpen(&source, ReadSource, &error));
  if (!gif) return GifError(error, source);
  int transparent = kNoTransparency;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return GifError(gif.get());
    switch (record) {
      case IMAGE_DESC_RECORD_TYPE:
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return GifError(gif.get());
        return ReadFrame(gif.get(), transparent);
      case EXTENSION_RECORD_TYPE:
        if (!ReadExtension(gif.get(), transparent)) return GifError(gif.get());
        break;
      case TERMINATE_RECORD_TYPE:
        return Fail(ImageCorrupt, "damaged GIF image: no frame");
      default:
        return Fail(ImageCorrupt, "damaged GIF image: unknown record");
    }
  }
}

}  // namespace rt::image
