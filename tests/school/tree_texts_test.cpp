#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/text/picture.h"
#include "school/windows/quillmark_tree.h"

namespace school {
namespace {

// A year's text is the picture's whatever the year, each of the years kept once formatted
// shown again as it was, one outside them never left over for the next.
TEST(TreeTextsTest, AYearShowsAsThePictureFormatsIt) {
  const int32_t years[] = {2025, 1899, 1900, 2155, 2156, 0, -7, 12345, 2025, 1900, 2155, 0};
  for (const int32_t year : years)
    EXPECT_EQ(YearText(year), rt::FormatInteger(year, "n_4")) << year;
}

}  // namespace
}  // namespace school
