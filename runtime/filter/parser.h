// Turns filter text into its compiled tree, binding names as it meets them.
#pragma once

#include <memory>
#include <string_view>

#include "runtime/filter/expression.h"
#include "runtime/filter/filter.h"
#include "runtime/filter/operand.h"

namespace rt {

struct ParsedFilter {
  std::unique_ptr<ConditionNode> root;  // nullptr on error
  FilterError error;
};

ParsedFilter ParseFilter(std::string_view text, const FilterResolver& resolve);

}  // namespace rt
