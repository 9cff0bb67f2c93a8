/*
 * Tests compiled pictures, which format integers, reals and text to fixed layouts and read
 * formatted text back. Picture::Compile parses a picture text, and Valid reports whether it
 * parsed; an invalid picture formats every value as plain text. The free FormatInteger, FormatText
 * and Deformat take the picture text directly and are checked against the compiled object,
 * including from several threads. One shared table drives both the formatting checks and the
 * integer round trip through DeformatNumber.
 */
#include "runtime/text/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace rt {
namespace {

using Value = std::variant<int64_t, double, std::string>;

// One table row holds a picture text, a value of any of the three formatted types, and the exact
// expected output.
struct FormatCase {
  const char* picture;
  Value value;
  std::string expected;
};

// Lets gtest print a row in failure messages, for example: n3 of 7 -> "  7".
std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
  out << c.picture << " of ";
  std::visit([&](const auto& v) { out << v; }, c.value);
  return out << " -> \"" << c.expected << '"';
}

// Picks the Format method that matches the variant's alternative, so strings go to FormatText.
std::string FormatValue(const Picture& picture, const Value& value) {
  if (auto integer = std::get_if<int64_t>(&value)) return picture.FormatInteger(*integer);
  if (auto real = std::get_if<double>(&value)) return picture.FormatReal(*real);
  return picture.FormatText(std::get<std::string>(value));
}

// The overflow fill, a run of '#' as wide as the picture's output.
std::string Hashes(std::size_t n) {
  return std::string(n, '#');
}

// The expected behaviour, case by case. Numbers that do not fit fill the whole width with '#', and
// a sign takes a digit place ("n05" of -12 is "-0012"). In P pictures '#' places are zero-filled
// and '<' places are blanked, while negatives overflow. S widths count characters, not bytes
// ("日本語" at S2 is "日本"). D4 of day 280 is October 4, 1801, and days out of range give empty text.
// T3 takes hundredths of a second plus one: 4500001 is 45000 seconds, which is 12:30 PM. A leading
// '@' changes nothing.
const FormatCase kFormatCases[] = {
    {"n3", int64_t{7}, "  7"},
    {"n3", int64_t{85}, " 85"},
    {"n3", int64_t{100}, "100"},
    {"n3", int64_t{0}, "  0"},
    {"n3", int64_t{-5}, " -5"},
    {"n3", int64_t{1000}, "###"},
    {"n3", int64_t{-100}, "###"},
    {"n4", int64_t{2010}, "2010"},
    {"n4", int64_t{101}, " 101"},
    {"n4", int64_t{12345}, "####"},
    {"n5", int64_t{3}, "    3"},
    {"n5", int64_t{12}, "   12"},
    {"n05", int64_t{2134}, "02134"},
    {"n05", int64_t{0}, "00000"},
    {"n05", int64_t{-12}, "-0012"},
    {"n05", int64_t{123456}, "#####"},
    {"n-6", int64_t{85}, "    85"},
    {"n-6", int64_t{-5}, "    -5"},
    {"n-6", int64_t{99999}, " 99999"},
    {"n-6", int64_t{100000}, "######"},
    {"n-13", int64_t{123456789}, "    123456789"},
    {"n-05", int64_t{12}, " 0012"},
    {"n5.2", 77.5, "77.50"},
    {"n5.2", 89.75, "89.75"},
    {"n5.2", int64_t{0}, " 0.00"},
    {"n5.2", 2.675, " 2.68"},
    {"n5.2", -0.004, " 0.00"},
    {"n5.2", -2.675, "-2.68"},
    {"n5.2", 99.995, "#####"},
    {"n5.2", int64_t{100}, "#####"},
    {"n5.2", std::string("12.345"), "12.35"},
    {"N3B", int64_t{0}, "   "},
    {"N3B", int64_t{85}, " 85"},
    {"N3B", int64_t{-5}, " -5"},
    {"N1B", int64_t{0}, " "},
    {"N1B", int64_t{7}, "7"},
    {"N1B", int64_t{12}, "#"},
    {"n_4", int64_t{2010}, "2010"},
    {"n_4", int64_t{5}, "   5"},
    {"n3", 7.9, "  8"},
    {"n3", std::string("  42abc"), " 42"},
    {"n3", 1e300, "###"},
    {"P###-##-####P", int64_t{123456789}, "123-45-6789"},
    {"p###-##-####p", int64_t{123456789}, "123-45-6789"},
    {"P###-##-####P", int64_t{123}, "000-00-0123"},
    {"P###-##-####P", int64_t{0}, "000-00-0000"},
    {"P###-##-####P", int64_t{1234567890}, Hashes(11)},
    {"P###-##-####P", int64_t{-1}, Hashes(11)},
    {"P###-##-####P", 123.9, "000-00-0123"},
    {"P##-#####P", int64_t{1234567}, "12-34567"},
    {"p##-#####p", int64_t{5}, "00-00005"},
    {"P##-#####P", int64_t{123456789}, Hashes(8)},
    {"pPage <<<#p", int64_t{7}, "Page    7"},
    {"pPage <<<#p", int64_t{12}, "Page   12"},
    {"pPage <<<#p", int64_t{0}, "Page    0"},
    {"pPage <<<#p", int64_t{1234}, "Page 1234"},
    {"pPage <<<#p", int64_t{12345}, Hashes(9)},
    {"P<<#P", int64_t{105}, "105"},
    {"P№ ##P", int64_t{7}, "№ 07"},
    {"P№ ##P", int64_t{700}, "####"},
    {"S20", std::string("Dravenholmes"), "Dravenholmes        "},
    {"S30", std::string(40, 'x'), std::string(30, 'x')},
    {"S1", std::string(""), " "},
    {"S5", std::string("Zoë Smith"), "Zoë S"},
    {"s5", std::string("a\xff"), "a\xff   "},
    {"S16", int64_t{123456789}, "123456789       "},
    {"s12", 0.5, "0.5         "},
    {"S255", std::string("x"), "x" + std::string(254, ' ')},
    {"s200", std::string("y"), "y" + std::string(199, ' ')},
    {"S2", std::string("日本語"), "日本"},
    {"D4", int64_t{81823}, "January 5, 2025"},
    {"D4", int64_t{280}, "October 4, 1801"},
    {"d4", int64_t{2994626}, "December 31, 9999"},
    {"D4", int64_t{0}, ""},
    {"D4", int64_t{-3}, ""},
    {"D4", int64_t{2994627}, ""},
    {"D4", int64_t{9000000000000}, ""},
    {"T3", int64_t{1}, "12:00 AM"},
    {"T3", int64_t{4500001}, "12:30 PM"},
    {"T3", int64_t{6120001}, "5:00 PM"},
    {"t3", int64_t{8640000}, "11:59 PM"},
    {"T3", int64_t{0}, ""},
    {"T3", int64_t{8640001}, ""},
    {"@n3", int64_t{280}, "280"},
    {"@P##-#####P", int64_t{1234567}, "12-34567"},
    {"@S255", std::string("x"), "x" + std::string(254, ' ')},
    {"@s200", std::string("y"), "y" + std::string(199, ' ')},
    {"@D4", int64_t{280}, "October 4, 1801"},
};

// Runs WritesTheTableValue once for each row of kFormatCases.
class PictureFormat : public ::testing::TestWithParam<FormatCase> {};

// Every row's picture must compile, then the compiled and the free text-keyed paths must give the
// same output.
TEST_P(PictureFormat, WritesTheTableValue) {
  const FormatCase& c = GetParam();
  const Picture picture = Picture::Compile(c.picture);
  ASSERT_TRUE(picture.Valid());
  EXPECT_EQ(FormatValue(picture, c.value), c.expected);
  if (std::holds_alternative<int64_t>(c.value)) {
    // The free function takes the picture text, so it checks that the text-keyed path matches the
    // compiled one.
    EXPECT_EQ(FormatInteger(std::get<int64_t>(c.value), c.picture), c.expected) << "cached";
  }
  // A text's cut is the output before its padding.
  if (picture.GetKind() == Picture::Kind::String && std::holds_alternative<std::string>(c.value)) {
    // The cut must be a prefix of the output, with only blanks after it.
    const std::string expected(c.expected);
    const std::string_view cut = picture.Cut(std::get<std::string>(c.value));
    EXPECT_EQ(expected.substr(0, cut.size()), cut);
    EXPECT_EQ(expected.find_first_not_of(' ', cut.size()), std::string::npos);
    // The same cut and its padding rebuild the output exactly.
    const auto [padded, blanks] = picture.PaddedCut(std::get<std::string>(c.value));
    // PaddedCut gives the same cut plus a count of blanks, and together they rebuild the padded
    // output.
    EXPECT_EQ(std::string(padded) + std::string(blanks, ' '), expected);
  }
}

// Turns each row of kFormatCases into its own test instance.
INSTANTIATE_TEST_SUITE_P(Table, PictureFormat, ::testing::ValuesIn(kFormatCases));

// deformat(format(x)) = x for every integer of the table whose text holds it.
TEST(PictureRoundTrip, ReadsBackEveryIntegerThatFits) {
  // Rows are skipped where the output cannot read back: overflow hashes, and a blank output for a
  // nonzero value. checked counts the rows that were compared.
  int checked = 0;
  for (const FormatCase& c : kFormatCases) {
    const auto* integer = std::get_if<int64_t>(&c.value);
    if (!integer) continue;
    const Picture picture = Picture::Compile(c.picture);
    const std::string text = picture.FormatInteger(*integer);
    const bool blank = text.find_first_not_of(' ') == std::string::npos;
    // T3 shows whole minutes: only a time on the minute can come back.
    const bool onMinute =
        picture.GetKind() != Picture::Kind::TimeOfDay || (*integer - 1) % 6000 == 0;
    if (text.find('#') != std::string::npos || (blank && *integer != 0) || !onMinute) continue;
    EXPECT_EQ(ToInteger(picture.DeformatNumber(text)), *integer) << c;
    ++checked;
  }
  // Guards against the skip rules quietly excusing most of the table.
  EXPECT_GT(checked, 40);
}

// Lengths follow the picture, not the value: 280 at "@D4" is "October 4, 1801", which is 15
// characters.
TEST(PictureFormat, LengthOfFormat280) {
  EXPECT_EQ(FormatInteger(280, "@n3").size(), 3u);
  EXPECT_EQ(FormatInteger(280, "@D4").size(), 15u);
}

// FormatDecimal takes a scaled integer and its number of places. -77505 with 3 places is -77.505,
// which rounds half away to -77.51. 999999 with 2 places is 9999.99, which is too wide for 6
// characters.
TEST(PictureFormat, DecimalsAreExact) {
  const Picture picture = Picture::Compile("n6.2");
  EXPECT_EQ(picture.FormatDecimal(7750, 2), " 77.50");
  EXPECT_EQ(picture.FormatDecimal(-77505, 3), "-77.51");
  EXPECT_EQ(picture.FormatDecimal(999999, 2), "######");
}

// One deformat row holds a picture, the text to read, and the text Deformat is expected to return.
struct DeformatCase {
  const char* picture;
  const char* text;
  const char* expected;
};

// Numeric pictures keep only the number's characters, so "8a5" reads as 85, a trailing '-' is
// ignored, and an empty text gives "0". P pictures drop the sign. S text comes back as given.
// Dates read without regard to case or surrounding blanks, and an invalid date gives "0". Times
// need a colon, two-digit minutes and AM or PM: "11:59 pm" is (23·3600 + 59·60)·100 + 1 = 8634001.
// An invalid picture returns the text unchanged.
TEST(Deformat, ReadsTheTableTexts) {
  const DeformatCase cases[] = {
      {"n3", " 85", "85"},
      {"n3", "8a5", "85"},
      {"n3", "-5", "-5"},
      {"n3", "", "0"},
      {"n3", "-", "0"},
      {"n3", "5-", "5"},
      {"n4", "2010", "2010"},
      {"n5", "   12", "12"},
      {"n05", "02134", "2134"},
      {"n-6", "    -5", "-5"},
      {"n5.2", "77.50", "77.5"},
      {"n5.2", "1.234", "1.234"},
      {"n5.2", "1.2.3", "1.23"},
      {"N3B", "   ", "0"},
      {"P###-##-####P", "123-45-6789", "123456789"},
      {"P###-##-####P", "123456789", "123456789"},
      {"P###-##-####P", "abc", "0"},
      {"P###-##-####P", "-12", "12"},
      {"p##-#####p", "12-34567", "1234567"},
      {"pPage <<<#p", "Page   12", "12"},
      {"S20", "Dravenholmes        ", "Dravenholmes        "},
      {"s5", "a\xff", "a\xff"},
      {"D4", "January 5, 2025", "81823"},
      {"D4", "  january 5, 2025 ", "81823"},
      {"D4", "junk", "0"},
      {"D4", "February 30, 2025", "0"},
      {"D4", "January 5 2025", "0"},
      {"D4", "January 5, 20255", "0"},
      {"D4", "January 5, 2025x", "0"},
      {"D4", "", "0"},
      {"T3", "5:00 PM", "6120001"},
      {"T3", "12:00 AM", "1"},
      {"T3", "12:30 PM", "4500001"},
      {"T3", "11:59 pm", "8634001"},
      {"T3", "13:00 PM", "0"},
      {"T3", "5:7 PM", "0"},
      {"T3", "5:00", "0"},
      {"T3", "junk", "0"},
      {"nx3", "as is", "as is"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Deformat(c.text, c.picture), c.expected) << c.picture << " \"" << c.text << '"';
  }
}

// Any of these must fail to compile, and formatting then falls back to plain text: integers in
// decimal, reals as RealText writes them, and text unchanged, including invalid UTF-8.
TEST(Picture, RefusesMalformedPicturesAndFormatsThePlainText) {
  const char* malformed[] = {
      "n",   "nx3",  "P##",  "D9",     "",     "@",         "n0",
      "n3x", "n3.",  "n2.2", "n-",     "n--3", "n256",      "n99999999999999999999",
      "S",   "S0",   "S3x",  "S65536", "D",    "D44",       "T4",
      "PP",  "P--P", "Q5",   "n3BB",   "n.2",  "P###-##p#", "\xff"};
  for (const char* text : malformed) {
    const Picture picture = Picture::Compile(text);
    EXPECT_FALSE(picture.Valid()) << text;
    EXPECT_EQ(picture.FormatInteger(-42), "-42") << text;
    EXPECT_EQ(picture.FormatReal(0.1 + 0.2), "0.3") << text;
    EXPECT_EQ(picture.FormatText("a\xff"), "a\xff") << text;
    EXPECT_EQ(FormatInteger(7, text), "7") << text;
  }
}

// The loop makes 3000 calls over 2000 distinct string pictures, revisiting some of them, and the
// width must stay right each time. Then four threads each format through the free function at
// once.
TEST(Picture, CacheIsPerThreadAndSurvivesManyPictures) {
  for (int width = 1; width <= 3000; ++width) {
    const std::string picture = "S" + std::to_string(width % 2000 + 1);
    ASSERT_EQ(FormatText("a", picture).size(), static_cast<std::size_t>(width % 2000 + 1));
  }
  std::vector<std::thread> threads;
  std::vector<std::string> results(4);
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back(
        [&results, i] { results[i] = FormatInteger(static_cast<int64_t>(i), "n3"); });
  }
  for (auto& thread : threads)
    thread.join();
  for (std::size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(results[i], "  " + std::to_string(i));
}

}  // namespace
}  // namespace rt
