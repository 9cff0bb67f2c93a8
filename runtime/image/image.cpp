/*
 * Turns bytes or a whole file into an Image. The leading bytes pick a format and Dispatch hands
 * the data to that format's decoder. Every public call runs inside Guarded, which clears the
 * thread's error first and turns memory exhaustion into an ImageTooLarge error. The shared helpers
 * Fail, CheckSize and NewImage are defined here; decoders use them to report errors and to
 * allocate their images.
 */
#include "runtime/image/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>

#include "runtime/data/error.h"
#include "runtime/image/decoders.h"

namespace rt {
namespace image {

std::nullopt_t Fail(int code, std::string_view text) {
  SetError(code, text);
  return std::nullopt;
}

bool CheckSize(std::int64_t width, std::int64_t height, std::string_view format) {
  if (width < 1 || height < 1) {
    Fail(ImageCorrupt, "damaged " + std::string(format) + " image: no pixels");
    return false;
  }
  // The product is computed only when both sides are already within kMaxImageSide, since || stops
  // at the first failing test.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    Fail(ImageTooLarge, "image too large");
    return false;
  }
  return true;
}

std::optional<Image> NewImage(std::int64_t width, std::int64_t height, std::string_view format) {
  if (!CheckSize(width, height, format)) return std::nullopt;
  Image image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // Every byte is zero, so each pixel starts as transparent black; RLE skips in BMP and GIF's
  // transparent index rely on this by simply not writing.
  image.rgba.assign(static_cast<std::size_t>(width * height * 4), 0);
  return image;
}

}  // namespace image

namespace {

using image::Bytes;

enum class Format { Unknown, Gif, Jpeg, Bmp, Pcx, Ico };

bool StartsWith(Bytes data, std::initializer_list<std::uint8_t> prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

// PCX has no magic number: manufacturer 10, a known version, RLE encoding, a known depth.
bool LooksLikePcx(Bytes data) {
  // Byte 0 is the manufacturer, byte 2 the encoding (1 = RLE), byte 1 the version and byte 3 the
  // bits per plane.
  if (data.size() < 4 || data[0] != 0x0A || data[2] != 1) return false;
  const std::uint8_t version = data[1];
  const std::uint8_t bits = data[3];
  return (version <= 5 && version != 1) && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

// Formats with a magic prefix are tried first and PCX last, because PCX is only a guess from
// header fields. The ICO prefix is a zero reserved word followed by type 1.
Format DetectFormat(Bytes data) {
  if (StartsWith(data, {'G', 'I', 'F', '8'})) return Format::Gif;
  if (StartsWith(data, {0xFF, 0xD8, 0xFF})) return Format::Jpeg;
  if (StartsWith(data, {'B', 'M'})) return Format::Bmp;
  if (StartsWith(data, {0, 0, 1, 0})) return Format::Ico;
  if (LooksLikePcx(data)) return Format::Pcx;
  return Format::Unknown;
}

// DecodeImageFile passes no fit, so files always use Nearest.
std::optional<Image> Dispatch(Bytes data, int iconSize, IconFit fit = IconFit::Nearest) {
  switch (DetectFormat(data)) {
    case Format::Gif:
      return image::DecodeGif(data);
    case Format::Jpeg:
      return image::DecodeJpeg(data);
    case Format::Bmp:
      return image::DecodeBmp(data);
    case Format::Pcx:
      return image::DecodePcx(data);
    case Format::Ico:
      return image::DecodeIco(data, iconSize, fit);
    case Format::Unknown:
      break;
  }
  return image::Fail(ImageUnknownFormat, ErrorMessage(ImageUnknownFormat));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Reads a whole regular file of at most kMaxImageFileBytes; sets the error otherwise.
// Opened without blocking, since opening a FIFO for reading waits for a writer; the check
// that follows is on what was opened, so nothing can be swapped in between.
std::optional<std::vector<std::uint8_t>> ReadImageFile(const std::string& path) {
  // The descriptor is closed by FileDescriptor on every return path, including the error returns
  // below.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return image::Fail(ImageUnreadable, ErrorMessage(ImageUnreadable));
  }
  // A file that is already too large is refused before any byte is read.
  if (info.st_size > kMaxImageFileBytes) return image::Fail(ImageTooLarge, "image too large");
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = read(file.Get(), chunk, sizeof chunk);
    // A read of 0 is end of file; the bytes gathered so far are the whole image.
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      return image::Fail(ImageUnreadable, ErrorMessage(ImageUnreadable));
    }
    // The file may grow while it is read.
    if (static_cast<std::int64_t>(bytes.size()) + got > kMaxImageFileBytes) {
      return image::Fail(ImageTooLarge, "image too large");
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

// Memory exhaustion is the only exception the decoders can meet; it never leaves here.
template <typename Body>
std::optional<Image> Guarded(Body body) {
  try {
    // Cleared first so a stale error cannot be mistaken for this call's. It is cleared again on
    // success because DecodeIco sets an error for each damaged entry it skips before one decodes.
    ClearError();
    std::optional<Image> result = body();
    if (result) ClearError();
    return result;
  } catch (const std::bad_alloc&) {
    return image::Fail(ImageTooLarge, "image too large for the memory available");
  } catch (const std::length_error&) {
    return image::Fail(ImageTooLarge, "image too large for the memory available");
  }
}

}  // namespace

std::optional<Image> DecodeImage(std::span<const std::uint8_t> data, int iconSize, IconFit fit) {
  return Guarded([&] { return Dispatch(data, iconSize, fit); });
}

std::optional<Image> DecodeImageFile(const std::string& path, int iconSize) {
  return Guarded([&]() -> std::optional<Image> {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadImageFile(path);
    if (!bytes) return std::nullopt;
    return Dispatch(*bytes, iconSize);
  });
}

}  // namespace rt
