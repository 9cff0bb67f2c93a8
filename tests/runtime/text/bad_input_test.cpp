// Random bytes through every function that takes a text: each gives a result, none
// crashes or reads past the end (the sanitizer build checks the reads).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "runtime/text/date_time.h"
#include "runtime/text/number.h"
#include "runtime/text/picture.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

std::string RandomBytes(std::mt19937& random, std::size_t maxLength) {
  // Mostly bytes that matter here: UTF-8 leads and tails, digits, signs, picture letters.
  static constexpr char kAlphabet[] =
      "0123456789-+.eE #<@nNpPsSdDtTB_\x80\xbf\xc3\xa9\xe2\x82\xf0\xff";
  // Lengths run from 0 to maxLength inclusive, so empty texts are tried too.
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  // sizeof counts the array's closing NUL, so the last index is sizeof - 2 and the NUL is never
  // drawn from the alphabet.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::string text(length(random), '\0');
  for (char& c : text) {
    // One byte in four is drawn from the full 0 to 255 range, NUL included.
    c = random() % 4 == 0 ? static_cast<char>(anyByte(random)) : kAlphabet[pick(random)];
  }
  return text;
}

TEST(BadInput, RandomTextsNeverBreakTheTextFunctions) {
  // A fixed seed repeats the same texts on every run, so a failure can be reproduced.
  std::mt19937 random(20250105);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomBytes(random, 24);
    const std::string other = RandomBytes(random, 6);
    const std::size_t length = Len(text);
    EXPECT_LE(length, text.size());
    // Len counts characters, not bytes. Taking Len characters from position 1 must therefore give
    // the whole text back.
    EXPECT_EQ(Sub(text, 1, static_cast<long long>(length)), text);
    EXPECT_EQ(FixedString(text, 7).size(), 7u);
    EXPECT_LE(FixedCString(text, 7).size(), 6u);
    // Right must give five characters even from a shorter or empty text.
    EXPECT_EQ(Len(Right(text, 5)), 5u);
    EXPECT_EQ(CompareNoCase(text, text), 0);
    EXPECT_EQ(CollateCompare(Upper(text), Upper(text)), 0);
    const std::size_t found = InString(other, text);
    // InString gives 0 when other is not found. Otherwise it gives a position that Sub accepts,
    // and the text there starts with other's first byte.
    if (found != 0) {
      EXPECT_EQ(Sub(text, static_cast<long long>(found), 1)[0], other[0]);
    }
    // Results are discarded; these calls only have to return.
    ToReal(ReadNumber(text));
    ToInteger(ReadNumber(text));
    DateFromText(text);
    TimeFromText(text);
  }
}

TEST(BadInput, RandomPicturesAndTextsNeverBreakFormatOrDeformat) {
  std::mt19937 random(1801);
  for (int round = 0; round < 3000; ++round) {
    const Picture picture = Picture::Compile(RandomBytes(random, 8));
    const std::string text = RandomBytes(random, 16);
    picture.FormatText(text);
    // mt19937 yields 0 to 2^32 − 1, so subtracting 2^31 spreads the integers over the signed
    // 32-bit range.
    picture.FormatInteger(static_cast<int64_t>(random()) - 2147483648LL);
    picture.FormatReal(
        std::ldexp(static_cast<double>(random()), static_cast<int>(random() % 80) - 40));
    picture.Deformat(text);
  }
}

}  // namespace
}  // namespace rt
