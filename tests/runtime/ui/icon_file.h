// ICO files for tests: one solid-colour 32-bit entry per size, in the order given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt::test {

struct IconEntrySpec {
  int side = 16;
  uint32_t rgb = 0;  // 0xRRGGBB, drawn opaque
};

inline std::string IconFile(const std::vector<IconEntrySpec>& entries) {
  std::string file;
  // Writes value as `bytes` little-endian bytes at `at`. The string is first grown with zeros if
  // needed, so an offset past the current end (such as an entry's pixel data) can be written
  // before the bytes in between exist.
  const auto put = [&file](std::size_t at, uint32_t value, int bytes) {
    if (file.size() < at + static_cast<std::size_t>(bytes)) file.resize(at + bytes, '\0');
    for (int i = 0; i < bytes; ++i)
      file[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  };
  constexpr std::size_t kDirectory = 6, kEntry = 16, kHeader = 40;
  put(2, 1, 2);
  put(4, static_cast<uint32_t>(entries.size()), 2);
  // The first image starts right after the 6-byte directory header and the 16-byte entries; for
  // two sizes that is 6 + 2 * 16 = 38.
  std::size_t offset = kDirectory + kEntry * entries.size();
  for (std::size_t n = 0; n < entries.size(); ++n) {
    const auto side = static_cast<uint32_t>(entries[n].side);
    // Each row of the 1-bit AND mask is padded to whole 32-bit words. For side 16: maskRow = 4 and
    // size = 40 + 16*16*4 + 4*16 = 1128.
    const std::size_t maskRow = (side + 31) / 32 * 4;
    const std::size_t size = kHeader + side * side * 4 + maskRow * side;
    const std::size_t at = kDirectory + kEntry * n;
    // Width and height each take one byte in the directory entry, so a side of 256 is stored as 0.
    put(at, side & 0xFF, 1);
    put(at + 1, side & 0xFF, 1);
    put(at + 4, 1, 2);
    put(at + 6, 32, 2);
    put(at + 8, static_cast<uint32_t>(size), 4);
    put(at + 12, static_cast<uint32_t>(offset), 4);
    put(offset, kHeader, 4);
    put(offset + 4, side, 4);
    // The entry's bitmap header gives twice the height because the colour image and the AND mask
    // are counted together.
    put(offset + 8, 2 * side, 4);
    put(offset + 12, 1, 2);
    put(offset + 14, 32, 2);
    for (std::size_t p = 0; p < side * side; ++p)
      put(offset + kHeader + 4 * p, 0xFF000000u | entries[n].rgb, 4);
    // Writing the image's last byte grows the string to the full image size, so the mask exists as
    // zero bytes without any per-byte writes.
    put(offset + size - 1, 0, 1);  // the AND mask: all clear
    offset += size;
  }
  return file;
}

}  // namespace rt::test
