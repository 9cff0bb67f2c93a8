// Small BMP pictures of a known size for image controls and photographs.
#pragma once

#include <cstdint>
#include <string>

namespace rt::report_test {

// A 24-bit BMP of the given size in pixels.
inline std::string BmpBytes(int width, int height) {
  const int row = (width * 3 + 3) / 4 * 4;
  const int size = 54 + row * height;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  auto put = [&bytes](std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, static_cast<std::uint32_t>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (std::size_t at = 54; at < bytes.size(); ++at)
    bytes[at] = static_cast<char>(at % 251);
  return bytes;
}

}  // namespace rt::report_test
