/*
 * Decides whether a word occurs in a text under the two options SetMatchOption stores. With ignore
 * case, both sides are case-folded first. With whole words, each character start in the text is
 * tried as a match position, and a match counts only when the characters just before and after it
 * are not letters or digits.
 */
#include "framework/data/query_word_matcher.h"

#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "runtime/text/text.h"
#include "runtime/text/utf8.h"

namespace fw {

namespace {

bool IsWordCharacter(const rt::Utf8Char& c) {
  return c.valid && u_isalnum(static_cast<UChar32>(c.code));
}

// Where every character starts, and the end of the text.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  // Steps by each decoded character's size, so candidate positions fall only on character starts.
  for (std::size_t at = 0; at < text.size(); at += rt::DecodeUtf8(text, at).size) {
    starts.push_back(at);
  }
  starts.push_back(text.size());
  return starts;
}

bool OccursAsWord(std::string_view text, std::string_view word) {
  const std::vector<std::size_t> starts = CharacterStarts(text);
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    // In "cat catalog", the word "cat" matches at start 0 because a space follows it; at start 4
    // it is followed by 'a', a word character, so that position alone would not count.
    if (!text.substr(starts[i]).starts_with(word)) continue;
    const std::size_t end = starts[i] + word.size();
    const bool boundaryBefore = i == 0 || !IsWordCharacter(rt::DecodeUtf8(text, starts[i - 1]));
    const bool boundaryAfter = end == text.size() || !IsWordCharacter(rt::DecodeUtf8(text, end));
    if (boundaryBefore && boundaryAfter) return true;
  }
  return false;
}

}  // namespace

void QueryWordMatcher::SetUp() {
  ignoreCase_ = false;
  wholeWords_ = false;
}

void QueryWordMatcher::SetMatchOption(int option, int value) {
  if (option == IgnoreCase) ignoreCase_ = value != 0;
  if (option == WholeWords) wholeWords_ = value != 0;
}

void QueryWordMatcher::TearDown() {
  SetUp();
}

int QueryWordMatcher::Matches(std::string_view text, std::string_view word) const {
  if (word.empty()) return 0;
  std::string foldedText;
  std::string foldedWord;
  if (ignoreCase_) {
    foldedText = rt::FoldCase(text);
    foldedWord = rt::FoldCase(word);
    text = foldedText;
    word = foldedWord;
  }
  if (wholeWords_) return OccursAsWord(text, word) ? 1 : 0;
  return text.find(word) != std::string_view::npos ? 1 : 0;
}

QueryWordMatcher AppQueryWordMatcher;

}  // namespace fw
