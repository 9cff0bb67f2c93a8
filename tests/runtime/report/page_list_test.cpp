/*
 * Checks that a PageList behaves as a plain value. Copies compare equal and stay independent when
 * either side is edited. Image items compare by their picture's content rather than by pointer. A
 * font's style number splits into a weight plus flag bits. Card builds a one-page list with one
 * item of each kind, and Photo makes pictures that can differ only in pixel data.
 */
#include "runtime/report/page_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace rt {
namespace {

std::shared_ptr<const Image> Photo(std::uint8_t red) {
  // A 2 by 1 picture of eight bytes where only the first and fifth depend on red, so Photo(200)
  // and Photo(201) differ in pixel data alone.
  return std::make_shared<const Image>(Image{2, 1, {red, 0, 0, 255, red, 0, 0, 255}});
}

// An identification card: a box, two titles, a photograph and a line.
PageList Card(std::shared_ptr<const Image> photo) {
  PageList list{"Student Identification Cards", {}};
  Page page;
  page.items.emplace_back(PageBox{{0, 0, 4250, 2198}, 10, kPageBlack, std::nullopt, "ID"});
  page.items.emplace_back(PageText{{100, 100, 4000, 250},
                                   "Student Identification",
                                   {"Times New Roman", 12, 700 | PageFont::kItalic, 0},
                                   0x800000,
                                   PageTextAlign::Center,
                                   false});
  page.items.emplace_back(PageImage{{100, 400, 1000, 667}, std::move(photo)});
  page.items.emplace_back(PageLine{{100, 1200}, {4100, 1200}, 5, kPageBlack});
  list.pages.push_back(page);
  return list;
}

TEST(PageList, CopiesAreEqualIndependentValues) {
  const PageList original = Card(Photo(200));
  PageList copy = original;
  EXPECT_EQ(copy, original);

  // Item 1 is the title text; changing it in the copy must leave the original's text as built.
  std::get<PageText>(copy.pages[0].items[1]).text = "Visitor";
  EXPECT_NE(copy, original);
  EXPECT_EQ(std::get<PageText>(original.pages[0].items[1]).text, "Student Identification");

  copy = original;
  copy.pages.push_back(Page{});
  EXPECT_NE(copy, original);
  EXPECT_EQ(original.pages.size(), 1u);
}

TEST(PageList, PicturesCompareByContent) {
  // Each call allocates its own picture, so equality here can only come from equal bytes; a null
  // picture equals only another null.
  EXPECT_EQ(Card(Photo(200)), Card(Photo(200)));
  EXPECT_NE(Card(Photo(200)), Card(Photo(201)));
  EXPECT_NE(Card(Photo(200)), Card(nullptr));
  EXPECT_EQ(Card(nullptr), Card(nullptr));

  const PageImage empty{{0, 0, 10, 10}, nullptr};
  EXPECT_EQ(empty, (PageImage{{0, 0, 10, 10}, nullptr}));
  EXPECT_NE(empty, (PageImage{{0, 0, 10, 20}, nullptr}));
}

TEST(PageList, FontStyleSplitsIntoWeightAndFlags) {
  // Weight 700 is or'ed with two flags; the test expects Weight() to give back exactly 700 and
  // each flag to read as set on its own.
  const PageFont font{"Arial", 10, 700 | PageFont::kUnderline | PageFont::kStrikeOut, 0};
  EXPECT_EQ(font.Weight(), 700);
  EXPECT_FALSE(font.Italic());
  EXPECT_TRUE(font.Underline());
  EXPECT_TRUE(font.StrikeOut());
}

}  // namespace
}  // namespace rt
