#include "framework/data/step_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "runtime/text/text.h"

namespace fw {
namespace {

int ClampPercent(int percent) {
  return std::clamp(percent, 0, 100);
}

// How often a surname starts with each letter, in parts per thousand of a typical
// enrolment list; the program's fixed table for lookup mode 2. Every other first
// character counts 1, so no part of the thumb is dead.
constexpr std::array<int64_t, 26> kInitialLetterWeights = {
    35, 90, 75, 50, 20, 35, 50, 75, 5,  25, 40, 45, 95,  // a-m
    20, 15, 50, 2,  55, 95, 35, 3,  15, 55, 1,  5,  5};  // n-z
constexpr int64_t kOtherInitialWeight = 1;

int64_t InitialWeight(char member) {
  const char lower =
      (member >= 'A' && member <= 'Z') ? static_cast<char>(member - 'A' + 'a') : member;
  return (lower >= 'a' && lower <= 'z') ? kInitialLetterWeights[lower - 'a'] : kOtherInitialWeight;
}

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The smallest value in [low, high] for which test holds, high when none does; test
// must hold for every value after the first that passes.
template <typename T, typename Test>
T FirstPassing(T low, T high, Test test) {
  while (low < high) {
    const T middle = low + (high - low) / 2;
    if (test(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

}  // namespace

// ---- numbers ----

void StepManager::SetUp(unsigned controls) {
  CONTROLS = controls;
  SetLimit(rt::Cell::OfInteger(0), rt::Cell::OfInteger(0));
}

void StepManager::TearDown() {
  SetLimit(rt::Cell::OfInteger(0), rt::Cell::OfInteger(0));
}

void StepManager::SetLimit(const rt::Cell& first, const rt::Cell& last) {
  const auto whole = [](const rt::Cell& cell) {
    return cell.form == rt::Cell::Form::Integer || cell.form == rt::Cell::Form::Empty;
  };
  integral_ = whole(first) && whole(last);
  lowInteger_ = std::min(rt::AsInteger(first), rt::AsInteger(last));
  highInteger_ = std::max(rt::AsInteger(first), rt::AsInteger(last));
  lowReal_ = std::min(rt::AsReal(first), rt::AsReal(last));
  highReal_ = std::max(rt::AsReal(first), rt::AsReal(last));
}

uint64_t StepManager::IntegerDistance(int64_t value) const {
  const int64_t clamped = std::clamp(value, lowInteger_, highInteger_);
  return Descending() ? static_cast<uint64_t>(highInteger_) - static_cast<uint64_t>(clamped)
                      : static_cast<uint64_t>(clamped) - static_cast<uint64_t>(lowInteger_);
}

int StepManager::PercentOfDistance(uint64_t distance) const {
  const uint64_t range = static_cast<uint64_t>(highInteger_) - static_cast<uint64_t>(lowInteger_);
  if (range == 0) return 0;
  const long double share = static_cast<long double>(distance) * 100 / range;
  return ClampPercent(static_cast<int>(std::floor(share)));
}

int StepManager::PercentOfReal(double value) const {
  const double range = highReal_ - lowReal_;
  if (!(range > 0) || std::isnan(value)) return 0;
  const double clamped = std::clamp(value, lowReal_, highReal_);
  const double distance = Descending() ? highReal_ - clamped : clamped - lowReal_;
  return ClampPercent(static_cast<int>(std::floor(distance * 100 / range)));
}

int StepManager::GetPercentile(const rt::Cell& value) const {
  if (integral_ && (value.form == rt::Cell::Form::Integer || value.form == rt::Cell::Form::Empty)) {
    return PercentOfDistance(IntegerDistance(rt::AsInteger(value)));
  }
  return PercentOfReal(rt::AsReal(value));
}

rt::Value StepManager::GetValue(int percent) const {
  percent = ClampPercent(percent);
  if (!integral_) {
    const double distance = (highReal_ - lowReal_) * percent / 100;
    return rt::Value(rt::Cell::OfReal(Descending() ? highReal_ - distance : lowReal_ + distance));
  }
  const uint64_t range = static_cast<uint64_t>(highInteger_) - static_cast<uint64_t>(lowInteger_);
  const uint64_t distance =
      FirstPassing<uint64_t>(0, range, [&](uint64_t d) { return PercentOfDistance(d) >= percent; });
  const uint64_t value = Descending() ? static_cast<uint64_t>(highInteger_) - distance
                                      : static_cast<uint64_t>(lowInteger_) + distance;
  return rt::Value(rt::Cell::OfInteger(static_cast<int64_t>(value)));
}

// ---- texts ----

void StringStepManager::SetUp(unsigned controls, int lookupMode) {
  StepManager::SetUp(controls);
  lookupMode_ = lookupMode;
  alphabet_.clear();
  const bool letters = (controls & StepLetters) != 0 || (controls & StepDigits) == 0;
  if ((controls & StepDigits) != 0) alphabet_ += "0123456789";
  // Folded keys order letters as lower case (after '[' to '`'); others byte-wise.
  if (letters && CASESENSITIVEVALUE != 0) alphabet_ += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (letters) alphabet_ += "abcdefghijklmnopqrstuvwxyz";
  cumulative_.assign(1, 0);
  // Digit 0 covers texts starting below the alphabet; digit k + 1 is member k.
  cumulative_.push_back(kOtherInitialWeight);
  for (const char member : alphabet_) {
    cumulative_.push_back(cumulative_.back() + InitialWeight(member));
  }
  firstNumerator_ = lastNumerator_ = 0;
}

void StringStepManager::TearDown() {
  StepManager::TearDown();
  firstNumerator_ = lastNumerator_ = 0;
}

void StringStepManager::SetLimit(const rt::Cell& first, const rt::Cell& last) {
  firstNumerator_ = std::min(Numerator(first), Numerator(last));
  lastNumerator_ = std::max(Numerator(first), Numerator(last));
}

// A member's digit is its place + 1. A character outside the alphabet sits between the
// members around it: its digit is the count of members below it, and every later digit
// counts as full, so the numerator never decreases along the key's order.
int64_t StringStepManager::Numerator(const rt::Cell& value) const {
  const bool isText = value.form == rt::Cell::Form::Text;
  const std::string owned = isText ? std::string() : rt::AsText(value);
  const std::string_view text = rt::Clip(isText ? value.text : std::string_view(owned));
  int64_t numerator = 0;
  bool full = false;
  for (std::size_t i = 0; i < 3; ++i) {
    int64_t digit = 0;
    if (full) {
      digit = Base() - 1;
    } else if (i < text.size()) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (CASESENSITIVEVALUE == 0) c = FoldAscii(c);
      digit = Digit(c);
      full = digit < 0;
      if (full) digit = -digit - 1;
    }
    numerator = numerator * Base() + digit;
  }
  return numerator;
}

// Members answer their digit; others -(count of members below) - 1. The alphabet is in
// byte order: the members below a character are those before its place.
int64_t StringStepManager::Digit(unsigned char c) const {
  const auto place = std::lower_bound(alphabet_.begin(), alphabet_.end(), c,
                                      [](char member, unsigned char wanted) {
                                        return static_cast<unsigned char>(member) < wanted;
                                      });
  const int64_t below = place - alphabet_.begin();
  if (place != alphabet_.end() && static_cast<unsigned char>(*place) == c) return below + 1;
  return -below - 1;
}

std::string StringStepManager::TextOf(int64_t numerator) const {
  std::string text;
  for (int64_t place = Base() * Base(); place > 0; place /= Base()) {
    const int64_t digit = (numerator / place) % Base();
    if (digit == 0) break;
    text += alphabet_[static_cast<std::size_t>(digit - 1)];
  }
  return text;
}

int StringStepManager::AscendingPercent(int64_t numerator) const {
  if (lookupMode_ == StepLookupRuntime) {
    if (firstNumerator_ == lastNumerator_) return 0;
    const int64_t clamped = std::clamp(numerator, firstNumerator_, lastNumerator_);
    return static_cast<int>((clamped - firstNumerator_) * 100 / (lastNumerator_ - firstNumerator_));
  }
  if (lookupMode_ == StepLookupFrequency) {
    const int64_t square = Base() * Base();
    const auto first = static_cast<std::size_t>(numerator / square);
    const int64_t weight = cumulative_[first + 1] - cumulative_[first];
    const int64_t scaled = cumulative_[first] * square + weight * (numerator % square);
    return static_cast<int>(scaled * 100 / (cumulative_.back() * square));
  }
  return static_cast<int>(numerator * 100 / Span());
}

int StringStepManager::Percent(int64_t numerator) const {
  const int ascending = ClampPercent(AscendingPercent(numerator));
  return Descending() ? 100 - ascending : ascending;
}

int StringStepManager::GetPercentile(const rt::Cell& value) const {
  return Percent(Numerator(value));
}

rt::Value StringStepManager::GetValue(int percent) const {
  percent = ClampPercent(percent);
  int64_t numerator = 0;
  if (Descending()) {
    // The last numerator still at or past the position: the order's first there.
    const int64_t after = FirstPassing<int64_t>(
        0, Span(), [&](int64_t n) { return n == Span() || Percent(n) < percent; });
    numerator = std::max<int64_t>(after - 1, 0);
  } else {
    numerator =
        FirstPassing<int64_t>(0, Span() - 1, [&](int64_t n) { return Percent(n) >= percent; });
  }
  const std::string text = TextOf(numerator);
  return rt::Value(rt::Cell::OfText(text));
}

}  // namespace fw
