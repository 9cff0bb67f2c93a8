// What a filter reads on each row: the operands its names are bound to. The file
// driver implements them over record fields and bound variables.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "runtime/filter/number.h"

namespace rt {

class FilterOperand {
 public:
  virtual ~FilterOperand() = default;

  // Numeric (LONG, SHORT, DECIMAL, REAL ...) or text (STRING, memo). Read once, when a
  // filter is compiled, to fix each comparison's kind: it must not change afterwards.
  virtual bool IsNumeric() const = 0;
  // The current value. Number() is read only from numeric operands, Text() only from
  // text ones; a text may keep its trailing blanks.
  virtual FilterNumber Number() const = 0;
  virtual std::string_view Text() const = 0;
  // False once the variable behind a binding has gone: the filter then reads nothing
  // from it and fails instead.
  virtual bool IsLive() const = 0;
};

// Maps a name, in upper case, to its operand; nullptr when nothing answers to it.
using FilterResolver = std::function<std::shared_ptr<const FilterOperand>(std::string_view)>;

}  // namespace rt
