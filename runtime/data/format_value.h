// FORMAT for a value of any kind: numbers, decimals and texts written through a picture,
// as list cells and the tree's sections show them.
#pragma once

#include <string>
#include <string_view>

#include "runtime/data/value.h"
#include "runtime/text/picture.h"

namespace rt {

// A malformed picture gives the value's plain text; an empty value formats as "".
std::string FormatValue(const Cell& value, const Picture& picture);
// The picture text compiled once per thread.
std::string FormatValue(const Cell& value, std::string_view picture);

}  // namespace rt
