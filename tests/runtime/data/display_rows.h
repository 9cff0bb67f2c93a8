// Typical rows of the tree's display queue: 61 fields (seven list columns of a text and
// seven attributes, then the node fields with a 48-character position), filled as a
// school tree fills them: 1 row in 50 a course, 1 in 10 a class, the rest enrollments.
#pragma once

#include <cstdint>

#include "runtime/data/record.h"

namespace bench {

// A course (level 1) starts every kRowsPerCourse rows, a class (level 2) every
// kRowsPerClass rows between. A course is shown whatever precedes it.
inline constexpr int64_t kRowsPerCourse = 50;
inline constexpr int64_t kRowsPerClass = 10;

rt::LayoutPtr DisplayRowLayout();

// Row number n (deterministic) into a buffer of DisplayRowLayout().
void FillDisplayRow(rt::Record& buffer, int64_t n);

}  // namespace bench
