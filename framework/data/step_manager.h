// Step managers: map a value of a sort order's free key component to a position 0-100
// (the list's scroll thumb, a report's percent) and a position back to a value to locate
// at. Positions never decrease along the order, and locating at the value for a record's
// position lands at or before that record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/data/value.h"

namespace fw {

// Controls flags.
inline constexpr unsigned StepLetters = 0x1;
inline constexpr unsigned StepDigits = 0x4;
inline constexpr unsigned StepDescending = 0x10;  // the component sorts high to low

// Text lookup modes.
inline constexpr int StepLookupLinear = 1;     // the first three characters, evenly spread
inline constexpr int StepLookupFrequency = 2;  // the first letter weighted by name frequency
inline constexpr int StepLookupRuntime = 3;    // linear between the order's first and last

// Numbers: linear between the first and last value of the order within its range.
class StepManager {
 public:
  StepManager() = default;
  virtual ~StepManager() = default;
  StepManager(const StepManager&) = delete;
  StepManager& operator=(const StepManager&) = delete;

  unsigned CONTROLS = 0;
  int CASESENSITIVEVALUE = 0;  // 0: texts fold case

  void SetUp(unsigned controls);
  // Forgets the bounds; calling it again does nothing.
  virtual void TearDown();

  // Whether positions depend on SetLimit: the caller then reads the order's first and
  // last value at every full fill.
  virtual bool NeedsLimits() const { return true; }
  // The order's first and last value of the free component (either way round).
  virtual void SetLimit(const rt::Cell& first, const rt::Cell& last);

  // 0-100 in the order's direction, clamped.
  virtual int GetPercentile(const rt::Cell& value) const;
  // The first value in the order whose position is at least percent (clamped to 0-100).
  virtual rt::Value GetValue(int percent) const;

 protected:
  bool Descending() const { return (CONTROLS & StepDescending) != 0; }

 private:
  // Distances run from the order's first value, so both directions share one rule.
  uint64_t IntegerDistance(int64_t value) const;
  int PercentOfDistance(uint64_t distance) const;
  int PercentOfReal(double value) const;

  bool integral_ = true;  // both bounds are whole numbers
  int64_t lowInteger_ = 0;
  int64_t highInteger_ = 0;
  double lowReal_ = 0;
  double highReal_ = 0;
};

// The same for numeric progress fields of reports.
class NumberStepManager : public StepManager {};

// Texts: the first three characters (folded unless CASESENSITIVEVALUE) read as a fraction
// whose digits are the characters' places in the alphabet of the controls (letters;
// letters and digits).
class StringStepManager : public StepManager {
 public:
  void SetUp(unsigned controls, int lookupMode);
  void TearDown() override;

  bool NeedsLimits() const override { return lookupMode_ == StepLookupRuntime; }
  void SetLimit(const rt::Cell& first, const rt::Cell& last) override;
  int GetPercentile(const rt::Cell& value) const override;
  rt::Value GetValue(int percent) const override;

 private:
  // Positions run over the fraction's numerator, 0 to Span() - 1.
  int64_t Base() const { return static_cast<int64_t>(alphabet_.size()) + 1; }
  int64_t Span() const { return Base() * Base() * Base(); }
  int64_t Digit(unsigned char c) const;
  int64_t Numerator(const rt::Cell& value) const;
  std::string TextOf(int64_t numerator) const;
  int AscendingPercent(int64_t numerator) const;
  int Percent(int64_t numerator) const;

  int lookupMode_ = StepLookupLinear;
  std::string alphabet_;             // in the key's order; lower case when folding
  std::vector<int64_t> cumulative_;  // mode 2: weight of the first digits below each
  int64_t firstNumerator_ = 0;
  int64_t lastNumerator_ = 0;
};

}  // namespace fw
