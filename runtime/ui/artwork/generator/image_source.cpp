/*
 * Parses the text sources of built-in images into RGBA pictures and encodes those pictures as ICO
 * or BMP bytes. LinesOf first splits and filters the text, and ParseImageSource reads the header
 * line, then hands the rest to ParsePixelMap for icons or ParsePattern for bitmaps. Every fault
 * throws SourceError through Fault, carrying the source line number. Writer collects little-endian
 * bytes, and both encoders use InfoHeader and RowBytes. ImageFileOf joins the steps, pairing each
 * icon map with its Enlarge2x copy.
 */
#include "runtime/ui/artwork/generator/image_source.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

namespace rt::artwork {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Fully transparent black, which is what "clear" stands for.
constexpr Rgba kClear = {0, 0, 0, 0};

// A source's lines without their line ends and trailing blanks, numbered from 1.
struct Line {
  int number;
  std::string_view text;
};

std::vector<Line> LinesOf(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // When no newline is left, this is the last line. A final '\n' ends the loop without adding an
    // empty line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Every physical line is counted, including the ones dropped below, so messages give the line
    // numbers an editor shows.
    ++number;
    const std::size_t last = line.find_last_not_of(" \t\r");
    // An all-blank line becomes empty and is dropped with the comments.
    line = last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
    // Comments are whole lines, since colours are written with '#'.
    if (!line.empty() && line.front() != '#') lines.push_back({number, line});
  }
  return lines;
}

[[noreturn]] void Fault(const Line& line, const std::string& what) {
  throw SourceError("line " + std::to_string(line.number) + ": " + what);
}

std::vector<std::string_view> WordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  while (true) {
    // Runs of spaces and tabs separate words. Empty or blank text gives no words.
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return words;
    text = text.substr(start);
    const std::size_t end = text.find_first_of(" \t");
    words.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return words;
    text = text.substr(end);
  }
}

int NumberOf(const Line& line, std::string_view word, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // Trailing characters are rejected because from_chars stops before them: for "12x", end points
  // at 'x'.
  if (error != std::errc{} || end != word.data() + word.size() || value < low || value > high) {
    Fault(line, "\"" + std::string(word) + "\" is not a number from " + std::to_string(low) +
                    " to " + std::to_string(high));
  }
  return value;
}

// "clear", "#RRGGBB" or "#RRGGBBAA".
Rgba ColourOf(const Line& line, std::string_view word) {
  if (word == "clear") return kClear;
  if ((word.size() != 7 && word.size() != 9) || word.front() != '#') {
    Fault(line, "\"" + std::string(word) + "\" is not a colour (clear, #RRGGBB or #RRGGBBAA)");
  }
  // Alpha stays opaque unless the colour is written with eight digits.
  Rgba colour = {0, 0, 0, 0xFF};
  // Steps through the digits in pairs. Seven characters give i = 0, 2, 4 (red, green, blue); nine
  // characters also give i = 6 (alpha).
  for (std::size_t i = 0; i + 1 < word.size(); i += 2) {
    const char* first = word.data() + 1 + i;
    const auto [end, error] = std::from_chars(first, first + 2, colour[i / 2], 16);
    if (error != std::errc{} || end != first + 2) {
      Fault(line, "\"" + std::string(word) + "\" has a digit that is not hexadecimal");
    }
  }
  return colour;
}

Image BlankPicture(int width, int height) {
  // Every byte is zero, so each pixel starts transparent black.
  return Image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0)};
}

void Put(Image& picture, int x, int y, const Rgba& colour) {
  // Pixels are stored row-major, four bytes each. The position is not checked, so callers must
  // keep x and y inside the picture.
  std::copy(colour.begin(), colour.end(),
            picture.rgba.begin() + (std::size_t(y) * picture.width + x) * 4);
}

// An icon: "colour KEY COLOUR [what it paints]" lines, then "pixels" and the map's rows.
Image ParsePixelMap(const std::vector<Line>& lines) {
  std::map<char, Rgba> legend;
  // Starts after the header line, which ParseImageSource has already checked.
  std::size_t at = 1;
  for (; at < lines.size() && lines[at].text != "pixels"; ++at) {
    const std::vector<std::string_view> words = WordsOf(lines[at].text);
    // Words after the colour are allowed and ignored, so a legend line can say what the colour
    // paints.
    if (words.size() < 3 || words[0] != "colour" || words[1].size() != 1) {
      Fault(lines[at], "expected \"colour KEY COLOUR\" or \"pixels\"");
    }
    // emplace reports false when the key is already present.
    if (!legend.emplace(words[1][0], ColourOf(lines[at], words[2])).second) {
      Fault(lines[at], "colour key '" + std::string(words[1]) + "' is given twice");
    }
  }
  // No single line is at fault here, so the last line is blamed.
  if (at == lines.size()) Fault(lines.back(), "no \"pixels\" line");
  const std::size_t firstRow = at + 1;
  // Rows are counted after LinesOf has dropped blank lines and lines starting with '#', and
  // trailing blanks are trimmed. So '#' cannot be a row's first key, and a blank cannot be a row's
  // last key.
  if (lines.size() - firstRow != kIconMapSide) {
    Fault(lines.back(), "the map has " + std::to_string(lines.size() - firstRow) +
                            " rows instead of " + std::to_string(kIconMapSide));
  }
  Image picture = BlankPicture(kIconMapSide, kIconMapSide);
  for (int y = 0; y < kIconMapSide; ++y) {
    const Line& row = lines[firstRow + y];
    if (row.text.size() != std::size_t(kIconMapSide)) {
      Fault(row, "a row has " + std::to_string(row.text.size()) + " pixels instead of " +
                     std::to_string(kIconMapSide));
    }
    for (int x = 0; x < kIconMapSide; ++x) {
      const auto colour = legend.find(row.text[x]);
      if (colour == legend.end()) {
        Fault(row, std::string("no colour for key '") + row.text[x] + "'");
      }
      Put(picture, x, y, colour->second);
    }
  }
  return picture;
}

// Pattern strokes of a bitmap, painted in the order written over the whole picture.
void Paint(Image& picture, const Line& line, const std::vector<std::string_view>& words) {
  // The word count must be exact; the stroke name counts as one word.
  const auto want = [&](std::size_t count, const char* form) {
    if (words.size() != count) Fault(line, std::string("expected \"") + form + "\"");
  };
  // Each stroke visits every pixel, so a later stroke paints over an earlier one where both cover
  // a pixel.
  const auto paintWhere = [&](const Rgba& colour, auto covers) {
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (covers(x, y)) Put(picture, x, y, colour);
      }
    }
  };
  // words is never empty: a kept line is non-empty and ends in a non-blank.
  if (words[0] == "fill") {
    want(2, "fill COLOUR");
    paintWhere(ColourOf(line, words[1]), [](int, int) { return true; });
  } else if (words[0] == "diagonals") {
    want(3, "diagonals STEP COLOUR");
    const int step = NumberOf(line, words[1], 2, 256);
    paintWhere(ColourOf(line, words[2]), [step](int x, int y) {
      // Marks pixels where x+y or x−y is a multiple of step. With step 4 that includes (0,0),
      // (4,0), (1,3), (3,1) and (2,2).
      return (x + y) % step == 0 || (x - y + 256 * step) % step == 0;
    });
  } else if (words[0] == "dots") {
    want(5, "dots STEP X Y COLOUR");
    const int step = NumberOf(line, words[1], 1, 256);
    // The dot's offset must lie inside one cell. With step 1 both offsets are 0 and every pixel is
    // painted.
    const int dotX = NumberOf(line, words[2], 0, step - 1);
    const int dotY = NumberOf(line, words[3], 0, step - 1);
    paintWhere(ColourOf(line, words[4]),
               [=](int x, int y) { return x % step == dotX && y % step == dotY; });
  } else {
    Fault(line, "unknown stroke \"" + std::string(words[0]) + "\"");
  }
}

// A bitmap: "size WIDTH HEIGHT", then strokes.
Image ParsePattern(const std::vector<Line>& lines) {
  // lines holds at least the header, since ParseImageSource rejects an empty source.
  if (lines.size() < 2) Fault(lines.back(), "no \"size WIDTH HEIGHT\" line");
  const std::vector<std::string_view> size = WordsOf(lines[1].text);
  if (size.size() != 3 || size[0] != "size") {
    Fault(lines[1], "expected \"size WIDTH HEIGHT\"");
  }
  Image picture =
      BlankPicture(NumberOf(lines[1], size[1], 1, 1024), NumberOf(lines[1], size[2], 1, 1024));
  for (std::size_t at = 2; at < lines.size(); ++at)
    Paint(picture, lines[at], WordsOf(lines[at].text));
  // Checks the alpha byte of each pixel. Any pixel no stroke covered is still clear, and any
  // colour written with alpha below FF also fails. EncodeBmp writes no alpha.
  for (std::size_t alpha = 3; alpha < picture.rgba.size(); alpha += 4) {
    if (picture.rgba[alpha] != 0xFF) Fault(lines.back(), "a bitmap must be opaque everywhere");
  }
  return picture;
}

std::uint32_t PixelAt(const Image& picture, int x, int y) {
  // Neighbours beyond an edge repeat the edge pixel, so border pixels compare against themselves.
  x = std::clamp(x, 0, picture.width - 1);
  y = std::clamp(y, 0, picture.height - 1);
  const std::uint8_t* p = &picture.rgba[(std::size_t(y) * picture.width + x) * 4];
  // Packs R, G, B, A into one word, red in the top byte, so two pixels compare with a single test.
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void PutPixel(Image& picture, int x, int y, std::uint32_t value) {
  Put(picture, x, y,
      {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
       std::uint8_t(value)});
}

class Writer {
 public:
  // Values are written least significant byte first: U16(0x1234) writes 34 then 12.
  void U8(unsigned value) { bytes_.push_back(std::uint8_t(value)); }
  void U16(unsigned value) {
    U8(value & 0xFF);
    U8(value >> 8);
  }
  void U32(std::uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  void Append(const std::vector<std::uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }
  std::size_t Size() const { return bytes_.size(); }
  // Moves the buffer out; a Writer is meant to be used up by one Take.
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

constexpr std::uint32_t kInfoHeaderSize = 40;

std::uint32_t RowBytes(int width, int bits) {
  // Rounds each row up to whole 4-byte words. Width 16 at 1 bit gives 4 bytes; width 5 at 24 bits
  // gives 16 bytes, 15 of them used.
  return std::uint32_t((width * bits + 31) / 32 * 4);
}

void InfoHeader(Writer& out, int width, int rows, int bits, std::uint32_t dataSize) {
  out.U32(kInfoHeaderSize);
  out.U32(std::uint32_t(width));
  out.U32(std::uint32_t(rows));
  out.U16(1);  // planes
  out.U16(unsigned(bits));
  out.U32(0);  // uncompressed
  out.U32(dataSize);
  for (int unused = 0; unused < 4; ++unused)
    out.U32(0);  // resolution and palette counts
}

// An icon entry's bitmap: header, colour rows with alpha, AND-mask rows; bottom row first.
std::vector<std::uint8_t> IconBitmap(const Image& picture) {
  const std::uint32_t maskRow = RowBytes(picture.width, 1);
  Writer out;
  // An icon entry's header counts the colour rows and the mask rows together, hence twice the
  // height. For 16 by 16 the data size is (64 + 4) × 16 = 1088.
  InfoHeader(out, picture.width, picture.height * 2, 32,
             (std::uint32_t(picture.width) * 4 + maskRow) * std::uint32_t(picture.height));
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = &picture.rgba[(std::size_t(y) * picture.width + x) * 4];
      // Reorders RGBA into the file's BGRA order.
      out.Append({p[2], p[1], p[0], p[3]});
    }
  }
  for (int y = picture.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskRow, 0);
    for (int x = 0; x < picture.width; ++x) {
      if (picture.rgba[(std::size_t(y) * picture.width + x) * 4 + 3] == 0) {
        // Bit 7 is the leftmost pixel of each byte: x = 9 sets 0x40 in byte 1.
        row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
      }
    }
    out.Append(row);
  }
  return out.Take();
}

}  // namespace

ImageSource ParseImageSource(std::string_view text) {
  const std::vector<Line> lines = LinesOf(text);
  if (lines.empty()) throw SourceError("line 1: the source is empty");
  const std::vector<std::string_view> head = WordsOf(lines[0].text);
  // The header needs exactly two words, so a name cannot contain blanks.
  if (head.size() != 2 || (head[0] != "icon" && head[0] != "bitmap")) {
    Fault(lines[0], "expected \"icon NAME\" or \"bitmap NAME\"");
  }
  if (head[0] == "icon") {
    return {std::string(head[1]), ImageSource::Kind::kIcon, ParsePixelMap(lines)};
  }
  return {std::string(head[1]), ImageSource::Kind::kBitmap, ParsePattern(lines)};
}

// Each pixel becomes four; a quarter takes a neighbour's colour where two neighbours on
// that side agree and the other two do not, which turns one-pixel steps into diagonals.
Image Enlarge2x(const Image& picture) {
  Image large = BlankPicture(picture.width * 2, picture.height * 2);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t centre = PixelAt(picture, x, y);
      const std::uint32_t up = PixelAt(picture, x, y - 1), down = PixelAt(picture, x, y + 1);
      const std::uint32_t left = PixelAt(picture, x - 1, y), right = PixelAt(picture, x + 1, y);
      // A quarter is smoothed only when both opposite pairs of neighbours differ.
      const bool apart = up != down && left != right;
      // The top-left quarter takes the left colour when left and up agree, which fills the inside
      // corner of a one-pixel step.
      PutPixel(large, 2 * x, 2 * y, apart && left == up ? left : centre);
      PutPixel(large, 2 * x + 1, 2 * y, apart && up == right ? right : centre);
      PutPixel(large, 2 * x, 2 * y + 1, apart && left == down ? left : centre);
      PutPixel(large, 2 * x + 1, 2 * y + 1, apart && down == right ? right : centre);
    }
  }
  return large;
}

std::vector<std::uint8_t> EncodeIco(const std::vector<Image>& entries) {
  // A 6-byte file header, then one 16-byte directory entry per image.
  constexpr std::uint32_t kDirectorySize = 6, kEntrySize = 16;
  std::vector<std::vector<std::uint8_t>> bitmaps;
  for (const Image& entry : entries)
    bitmaps.push_back(IconBitmap(entry));
  Writer out;
  out.U16(0);
  out.U16(1);  // an icon, not a cursor
  out.U16(unsigned(entries.size()));
  // The first bitmap starts after the directory. With two entries that is 6 + 32 = 38.
  std::uint32_t offset = kDirectorySize + kEntrySize * std::uint32_t(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The byte holds the size modulo 256, so 256 is written as 0.
    out.U8(unsigned(entries[i].width % 256));  // 0 stands for 256
    out.U8(unsigned(entries[i].height % 256));
    out.U8(0);  // no palette
    out.U8(0);
    // One plane at 32 bits per pixel, matching IconBitmap.
    out.U16(1);
    out.U16(32);
    out.U32(std::uint32_t(bitmaps[i].size()));
    out.U32(offset);
    offset += std::uint32_t(bitmaps[i].size());
  }
  for (const std::vector<std::uint8_t>& bitmap : bitmaps)
    out.Append(bitmap);
  return out.Take();
}

std::vector<std::uint8_t> EncodeBmp(const Image& picture) {
  constexpr std::uint32_t kFileHeaderSize = 14;
  // BMP rows are 3 bytes a pixel, padded to a 4-byte multiple.
  const std::uint32_t rowBytes = RowBytes(picture.width, 24);
  const std::uint32_t dataSize = rowBytes * std::uint32_t(picture.height);
  Writer out;
  out.U8('B');
  out.U8('M');
  out.U32(kFileHeaderSize + kInfoHeaderSize + dataSize);
  out.U32(0);
  // The pixels start right after the two headers, at 14 + 40 = 54.
  out.U32(kFileHeaderSize + kInfoHeaderSize);
  InfoHeader(out, picture.width, picture.height, 24, dataSize);
  for (int y = picture.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = &picture.rgba[(std::size_t(y) * picture.width + x) * 4];
      // Pixels are written in BGR order, and alpha is dropped. The padding bytes stay zero.
      row[x * 3] = p[2];
      row[x * 3 + 1] = p[1];
      row[x * 3 + 2] = p[0];
    }
    out.Append(row);
  }
  return out.Take();
}

std::vector<std::uint8_t> ImageFileOf(const ImageSource& source) {
  if (source.kind == ImageSource::Kind::kBitmap) return EncodeBmp(source.picture);
  // An icon gets two entries: the 16-pixel map and its 32-pixel enlargement.
  return EncodeIco({source.picture, Enlarge2x(source.picture)});
}

}  // namespace rt::artwork
