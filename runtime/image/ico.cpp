// ICO files: a directory of bitmaps of several sizes and depths. The entry nearest the
// wanted size (or the smallest not below it) is decoded, the deepest of equally near ones;
// PNG entries are skipped.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/image/decoders.h"

namespace rt::image {
namespace {

constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kEntrySize = 16;

struct Candidate {
  Bytes data;
  int distance = 0;
  int depth = 0;
  std::size_t order = 0;
};

bool IsPng(Bytes data) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return data.size() >= sizeof kSignature && std::equal(kSignature, kSignature + 8, data.begin());
}

// A side of 0 in the directory means 256.
int Side(std::uint8_t value) {
  return value == 0 ? 256 : value;
}

// How far an entry is from the wanted size; with AtLeast every smaller entry ranks after
// every larger one, the largest of them first.
int Distance(int side, int iconSize, IconFit fit) {
  constexpr int kBelowWanted = 1 << 16;  // beyond any distance between sides
  if (fit == IconFit::AtLeast && side < iconSize) return kBelowWanted + (iconSize - side);
  return std::abs(side - iconSize);
}

// The usable entries, best first; `truncated` tells whether an entry lay past the end.
std::vector<Candidate> Candidates(Bytes data, std::size_t count, int iconSize, IconFit fit,
                                  bool& truncated) {
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kDirectoryHeader + i * kEntrySize;
    const std::uint64_t size = ReadU32(data, at + 8), offset = ReadU32(data, at + 12);
    if (offset + size > data.size()) {
      truncated = true;
      continue;
    }
    const Bytes entry = data.subspan(offset, size);
    if (IsPng(entry)) continue;
    const int side = std::max(Side(data[at]), Side(data[at + 1]));
    const int declaredDepth = ReadU16(data, at + 6);
    candidates.push_back({entry, Distance(side, iconSize, fit),
                          declaredDepth != 0 ? declaredDepth : IconBitmapDepth(entry), i});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
  });
  return candidates;
}

}  // namespace

std::optional<Image> DecodeIco(Bytes data, int iconSize, IconFit fit) {
  if (data.size() < kDirectoryHeader) return Fail(ImageTruncated, "truncated ICO image");
  const std::size_t count = ReadU16(data, 4);
  if (count == 0) return Fail(ImageCorrupt, "damaged ICO image: no entries");
  if (data.size() < kDirectoryHeader + count * kEntrySize) {
    return Fail(ImageTruncated, "truncated ICO image");
  }
  bool truncated = false;
  const std::vector<Candidate> candidates = Candidates(data, count, iconSize, fit, truncated);
  // A damaged entry is skipped for the next best; the error reported is the best one's.
  std::optional<std::pair<int, std::string>> firstError;
  for (const Candidate& candidate : candidates) {
    std::optional<Image> image = DecodeIconBitmap(candidate.data);
    if (image) return image;
    if (!firstError) firstError.emplace(ErrorCode(), ErrorText());
  }
  if (firstError) return Fail(firstError->first, firstError->second);
  if (truncated) return Fail(ImageTruncated, "truncated ICO image");
  return Fail(ImageCorrupt, "damaged ICO image: no usable entry");
}

}  // namespace rt::image
