// The query word matcher: whether a word occurs in a text, with the options the query
// windows set (ignore case, whole words only).
#pragma once

#include <string_view>

namespace fw {

class QueryWordMatcher {
 public:
  static constexpr int IgnoreCase = 1;
  static constexpr int WholeWords = 2;

  // Both options off.
  void SetUp();
  // Unknown options are ignored; any non-zero value sets an option.
  void SetMatchOption(int option, int value);
  void TearDown();

  // 1 when the word occurs in the text: with IgnoreCase under simple case folding, with
  // WholeWords bounded by non-alphanumeric characters or the text's ends. An empty word
  // never matches.
  int Matches(std::string_view text, std::string_view word) const;

 private:
  bool ignoreCase_ = false;
  bool wholeWords_ = false;
};

// The program's matcher: ignore case on, whole words off.
extern QueryWordMatcher AppQueryWordMatcher;

}  // namespace fw
