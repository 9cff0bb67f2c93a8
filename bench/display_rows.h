// Typical rows of the tree's display queue: 61 fields (seven list columns of a text and
// seven attributes, then the node fields with a 48-character position), filled as a
// school tree fills them: 1 row in 50 a course, 1 in 10 a class, the rest enrollments.
#pragma once

#include <cstdint>

#include "runtime/data/record.h"

namespace bench {

rt::LayoutPtr DisplayRowLayout();

// Row number n (deterministic) into a buffer of DisplayRowLayout().
void FillDisplayRow(rt::Record& buffer, int64_t n);

}  // namespace bench
