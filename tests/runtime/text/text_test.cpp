#include "runtime/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace rt {
namespace {

int Sign(int value) {
  return (value > 0) - (value < 0);
}

TEST(CollateCompare, IsByteWiseWithTheShorterPaddedWithBlanks) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"abc", "abc   ", 0}, {"&", "'", -1},      {"'", "(", -1}, {"a", "B", 1},
      {"a\x01", "a", -1},   {"a", "a\x01", 1},   {"", "   ", 0}, {"ab", "abc", -1},
      {"\xff", "z", 1},     {"Math", "MATH", 1}, {"é", "f", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(CollateCompare(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(CollateCompare(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
  }
  // A long padded tail, with a byte below or above the blank at every place in it (the
  // first such byte decides), and texts of one length differing at every place.
  const std::string padded = "abc" + std::string(197, ' ');
  EXPECT_EQ(CollateCompare("abc", padded), 0);
  for (std::size_t at = 3; at < padded.size(); ++at) {
    for (const char c : {'\t', 'x', '\xe9'}) {
      std::string other = padded;
      other[at] = c;
      if (at + 1 < other.size()) other.back() = c == '\t' ? 'x' : '\t';
      const int sign = c < ' ' && c > 0 ? -1 : 1;
      EXPECT_EQ(Sign(CollateCompare(other, "abc")), sign) << at;
      EXPECT_EQ(Sign(CollateCompare("abc", other)), -sign) << at;
      EXPECT_EQ(Sign(CollateCompare(other, padded)), sign) << at;
      EXPECT_EQ(Sign(CollateCompare(padded, other)), -sign) << at;
    }
  }
}

// Texts agreeing up to a byte at every place across the words compared at once, that
// byte below or above the other's (signed and unsigned alike), the bytes after it ordered
// the other way, and texts of other lengths.
TEST(CollateCompare, DecidesAtTheFirstByteThatDiffersAtEveryPlace) {
  const std::pair<char, char> lowHigh[] = {{'a', 'b'},  {'\x7f', '\x80'}, {'\x01', '\xff'},
                                           {'\t', ' '}, {' ', '!'},       {'\0', '\x01'}};
  for (std::size_t size = 1; size <= 26; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (const auto& [low, high] : lowHigh) {
        std::string a(size, 'm');
        std::string b(size, 'm');
        a[at] = low;
        b[at] = high;
        std::fill(a.begin() + static_cast<std::ptrdiff_t>(at) + 1, a.end(), 'z');
        std::fill(b.begin() + static_cast<std::ptrdiff_t>(at) + 1, b.end(), 'a');
        ASSERT_LT(CollateCompare(a, b), 0) << size << " " << at << " " << int(low);
        ASSERT_GT(CollateCompare(b, a), 0) << size << " " << at << " " << int(low);
        ASSERT_LT(CollateCompare(a, b + "  x"), 0) << size << " " << at;
        ASSERT_GT(CollateCompare(b.substr(0, at + 1), a + "zz"), 0) << size << " " << at;
        ASSERT_EQ(CollateCompare(a, a + std::string(at, ' ')), 0) << size << " " << at;
      }
    }
  }
}

TEST(CompareNoCase, UsesSimpleCaseFolding) {
  EXPECT_EQ(CompareNoCase("Math", "MATH"), 0);
  EXPECT_EQ(CompareNoCase("ΣΑΣ", "σας"), 0);
  EXPECT_NE(CompareNoCase("straße", "STRASSE"), 0);
  EXPECT_EQ(CompareNoCase("Zoë  ", "ZOË"), 0);
  EXPECT_EQ(CompareNoCase("a\xff", "A\xff"), 0);
  EXPECT_LT(CompareNoCase("a\xfe", "A\xff"), 0);
  EXPECT_LT(CompareNoCase("apple", "BANANA"), 0);
  // Plain ASCII against a character outside it that folds into it (the Kelvin sign, the
  // long s), and texts ordered around the padding blank and the letters' folded places.
  EXPECT_EQ(CompareNoCase("kelvin", "\u212Aelvin"), 0);
  EXPECT_EQ(CompareNoCase("\u017Fun", "SUN "), 0);
  EXPECT_GT(CompareNoCase("ab", "AB\t"), 0);  // the padding blank comes after a tab
  EXPECT_GT(CompareNoCase("ab!", "AB"), 0);
  EXPECT_LT(CompareNoCase("[", "A"), 0);  // 'A' folds to 'a', after '['
}

TEST(Clip, RemovesTrailingBlanksOnly) {
  EXPECT_EQ(Clip("  ab  "), "  ab");
  EXPECT_EQ(Clip("    "), "");
  EXPECT_EQ(Clip(""), "");
  EXPECT_EQ(Clip("\xc3 "), "\xc3");
  // Padding of every length around the 64 and eight bytes passed over at once, and text
  // blanks and tabs short of the padding kept, also in the last of a block's lanes.
  const std::string spread = "a" + std::string(70, ' ') + "b";
  for (const std::string& text : {std::string("a"), std::string("ab c"), std::string("abcdefgh"),
                                  std::string("a\t"), std::string("x       y"), spread}) {
    for (std::size_t blanks : {0, 1, 7, 8, 9, 15, 16, 17, 47, 63, 64, 65, 127, 1000}) {
      EXPECT_EQ(Clip(text + std::string(blanks, ' ')), text) << text << "+" << blanks;
      EXPECT_EQ(Clip(std::string(blanks, ' ')), "");
    }
  }
}

// Every length up to past two 64-byte blocks, with its last non-blank byte at every place
// and blanks, tabs and letters before it, against a plain backward scan.
TEST(Clip, EndsAfterTheLastByteThatIsNotABlankAtEveryPlace) {
  const auto scan = [](std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ')
      --end;
    return text.substr(0, end);
  };
  for (std::size_t size = 0; size <= 140; ++size) {
    for (std::size_t last = 0; last <= size; ++last) {
      std::string text(size, ' ');
      for (std::size_t i = 0; i < last; ++i)
        text[i] = i % 3 == 0 ? ' ' : (i % 5 == 0 ? '\t' : static_cast<char>('a' + i % 26));
      if (last > 0) text[last - 1] = 'z';
      ASSERT_EQ(Clip(text), scan(text)) << size << " " << last;
      ASSERT_EQ(Clip(text).size(), last) << size << " " << last;
    }
  }
}

// Long fields (a 1024-character position) passed over in wide blocks: the last non-blank
// byte at every place of texts around the blocks' sizes.
TEST(Clip, EndsAfterTheLastByteThatIsNotABlankInLongFields) {
  for (const std::size_t size : {255, 256, 257, 383, 1023, 1024, 1025}) {
    std::string text(size, ' ');
    EXPECT_EQ(Clip(text), "") << size;
    for (std::size_t last = 1; last <= size; ++last) {
      text[last - 1] = last % 2 == 0 ? 'z' : '\t';
      ASSERT_EQ(Clip(text).size(), last) << size << " " << last;
      text[last - 1] = ' ';
    }
  }
}

TEST(FixedLength, NeverSplitsAUtf8Sequence) {
  struct Case {
    const char* text;
    std::size_t size;
    const char* fixed;
    const char* cstring;
  };
  const Case cases[] = {
      {"abcdefg", 5, "abcde", "abcd"},
      {"aé€", 4, "aé ", "aé"},
      {"aé€", 6, "aé€", "aé"},
      {"ab", 4, "ab  ", "ab"},
      {"€", 2, "  ", ""},
      {"abc", 0, "", ""},
      {"a\xe2\x82", 2, "a\xe2", "a"},  // a cut-off sequence: its bytes count one by one
      {"\xf0\x9f\x98\x80x", 4, "\xf0\x9f\x98\x80", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedString(c.text, c.size), c.fixed) << c.text << " " << c.size;
    EXPECT_EQ(FixedCString(c.text, c.size), c.cstring) << c.text << " " << c.size;
  }
  EXPECT_EQ(FitBytes("aé€", 3), 3u);
  EXPECT_EQ(FitBytes("aé€", 5), 3u);
}

// One storage upper-cased into again and again gives each text's own upper case, whatever
// the text before it left there.
TEST(Upper, IntoStorageKeptBetweenTextsGivesEachTextsUpperCase) {
  std::string out;
  for (const std::string_view text :
       {"a longer text than the next ones", "short", "straße", "b", "", "Zoë", "x\xffy", "ok"}) {
    UpperInto(text, out);
    EXPECT_EQ(out, Upper(text)) << text;
  }
}

// Plain ASCII goes eight bytes at a time: every byte at every place of a word and of the
// tail after the last whole word, against the letter-by-letter rule.
TEST(Upper, AsciiEveryByteAtEveryPlaceOfAWordAndOfTheTail) {
  std::string out;
  for (std::size_t length = 1; length <= 17; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (int c = 0; c < 0x80; ++c) {
        std::string text(length, 'q');
        text[at] = static_cast<char>(c);
        std::string expected = text;
        for (char& e : expected) {
          if (e >= 'a' && e <= 'z') e = static_cast<char>(e - 'a' + 'A');
        }
        UpperInto(text, out);
        ASSERT_EQ(out, expected) << length << " " << at << " " << c;
      }
    }
  }
}

TEST(Upper, UsesFullUpperCasingAndKeepsInvalidBytes) {
  EXPECT_EQ(Upper("straße"), "STRASSE");
  EXPECT_EQ(Upper("Zoë smith"), "ZOË SMITH");
  EXPECT_EQ(Upper("σας"), "ΣΑΣ");
  EXPECT_EQ(Upper("a\xff"
                  "b\xc3"),
            "A\xff"
            "B\xc3");
  EXPECT_EQ(Upper(""), "");
  // Plain ASCII, every byte.
  std::string ascii;
  for (int c = 1; c < 0x80; ++c)
    ascii.push_back(static_cast<char>(c));
  std::string upper = ascii;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  EXPECT_EQ(Upper(ascii), upper);
  EXPECT_EQ(Upper("mixed Zoë and ascii"), "MIXED ZOË AND ASCII");
}

TEST(FoldCase, KeepsInvalidBytes) {
  EXPECT_EQ(FoldCase("ÀB\x80"), "àb\x80");
}

TEST(Len, CountsCharactersAndInvalidBytesOneEach) {
  EXPECT_EQ(Len(""), 0u);
  EXPECT_EQ(Len("Zoë"), 3u);
  EXPECT_EQ(Len("€\xff\xe2\x82"), 4u);
  EXPECT_EQ(Len("\xf0\x9f\x98\x80"), 1u);
  EXPECT_EQ(Len("\xed\xa0\x80"), 3u);  // an encoded surrogate is not a character
  EXPECT_EQ(Len("\xc0\xaf"), 2u);      // nor is an overlong form
}

// ASCII runs are counted a word at a time: the first other byte at any offset in or past
// a word still counts as the character it starts.
TEST(Len, CountsAlikeWhereverTheFirstOtherByteFalls) {
  for (std::size_t ascii = 0; ascii <= 20; ++ascii) {
    for (const std::string other : {"é", "\xff", "€"}) {
      const std::string text = std::string(ascii, 'a') + other + "bcdefghij" + other;
      EXPECT_EQ(Len(text), ascii + 11) << ascii;
      EXPECT_EQ(Sub(text, static_cast<long long>(ascii) + 1, 1), other) << ascii;
      EXPECT_EQ(Sub(text, static_cast<long long>(ascii) + 2, 3), "bcd") << ascii;
      EXPECT_EQ(Sub(text, 1, static_cast<long long>(ascii)), std::string(ascii, 'a')) << ascii;
      EXPECT_EQ(Sub(text, static_cast<long long>(ascii) + 11, 5), other) << ascii;
    }
  }
}

TEST(Sub, GivesTheCharactersThatExist) {
  struct Case {
    const char* text;
    long long start;
    long long length;
    const char* expected;
  };
  const Case cases[] = {
      {"FFFFFFDCBA", 7, 4, "DCBA"},
      {"Zoë Smith", 3, 3, "ë S"},
      {"abc", 2, 10, "bc"},
      {"abc", 4, 1, ""},
      {"abc", 0, 2, "a"},
      {"abc", -5, 3, ""},
      {"abc", 1, 0, ""},
      {"abc", 1, -1, ""},
      {"a\xff€", 2, 2, "\xff€"},
      {"abc", 9223372036854775807LL, 9223372036854775807LL, ""},
      {"abc", -9223372036854775807LL, 9223372036854775807LL, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sub(c.text, c.start, c.length), c.expected) << c.text << " " << c.start;
  }
}

TEST(InString, GivesTheCharacterPositionOrZero) {
  EXPECT_EQ(InString("Sm", "Zoë Smith"), 5u);
  EXPECT_EQ(InString("x", "Zoë Smith"), 0u);
  EXPECT_EQ(InString("", "abc"), 0u);
  EXPECT_EQ(InString("a", "abca", 2), 4u);
  EXPECT_EQ(InString("a", "abc", 9), 0u);
  EXPECT_EQ(InString("a", "abc", 0), 0u);
  EXPECT_EQ(InString("\xff", "é\xffx"), 2u);
  // "\xa9" is the tail of "é": a match inside a character does not count.
  EXPECT_EQ(InString("\xa9", "é\xa9"), 2u);
  EXPECT_EQ(InString("\xa9", "é"), 0u);
}

TEST(Right, AlignsTheClippedTextRight) {
  EXPECT_EQ(Right("ab  ", 4), "  ab");
  EXPECT_EQ(Right("Zoë", 5), "  Zoë");
  EXPECT_EQ(Right("abcdef", 3), "def");
  EXPECT_EQ(Right("abc", 0), "");
  EXPECT_EQ(Right("\xff", 2), " \xff");
}

TEST(FileName, MapsBackslashesAndKeepsCase) {
  EXPECT_EQ(FileName(".\\RUDAZARO.INI"), "./RUDAZARO.INI");
  EXPECT_EQ(FileName("Data\\Student.WXM"), "Data/Student.WXM");
  EXPECT_EQ(FileName("plain.ini"), "plain.ini");
}

}  // namespace
}  // namespace rt
