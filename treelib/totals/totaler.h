// The arithmetic of one total of a tree level: a count, sum, average, maximum or minimum
// of a record field, written into a variable of the application after every record.
#pragma once

#include <cstdint>

#include "runtime/data/value.h"

namespace treelib {

// Results are written into TARGET saturated to its type's range: a maximum of 300 shows
// 255 in a BYTE, never the low bits of 300. A DECIMAL target takes the shortest decimal
// form of the real result rounded half away from zero to its scale (an average 85.555
// shows 85.56 in a DECIMAL(7,2)) and saturated at its precision.
class Totaler {
 public:
  Totaler() = default;
  virtual ~Totaler() = default;
  Totaler(const Totaler&) = delete;
  Totaler& operator=(const Totaler&) = delete;

  int32_t COUNT = 0;    // records accumulated since the last reset
  rt::ValueRef TARGET;  // the application's variable
  rt::ValueRef SOURCE;  // the record field totalled

  // Refers to both variables, then resets.
  void SetUp(const rt::ValueRef& target, const rt::ValueRef& source);
  // COUNT 0 and the target 0 (blank for a text).
  virtual void Reset();
  virtual void Accumulate() = 0;

 protected:
  void Tick() { ++COUNT; }
  // A number into `target` within its type's range; a text as it is.
  static void Write(const rt::ValueRef& target, const rt::Cell& value);
};

class CountTotaler : public Totaler {
 public:
  void Accumulate() override;
};

class SumTotaler : public Totaler {
 public:
  void Accumulate() override;
  // Only an average has a second target.
  virtual void SetUpAverage(const rt::ValueRef& averageTarget, const rt::ValueRef& sumTarget,
                            const rt::ValueRef& source);
};

// The sum goes into TARGET, the quotient into REALTARGET, which a reset leaves alone. Made
// without SetUpAverage it has no REALTARGET and keeps only its sum.
class AverageTotaler : public SumTotaler {
 public:
  rt::ValueRef REALTARGET;

  void Accumulate() override;
  void SetUpAverage(const rt::ValueRef& averageTarget, const rt::ValueRef& sumTarget,
                    const rt::ValueRef& source) override;
};

// Starts from the lowest value the target can hold.
class MaximumTotaler : public Totaler {
 public:
  void Reset() override;
  void Accumulate() override;
};

// Starts from the highest value the target can hold.
class MinimumTotaler : public Totaler {
 public:
  void Reset() override;
  void Accumulate() override;
};

}  // namespace treelib
