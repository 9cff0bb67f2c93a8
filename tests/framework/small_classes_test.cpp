// The query word matcher, the field pair lists, the file selector and the menu theme.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/field_pair_list.h"
#include "framework/data/query_word_matcher.h"
#include "framework/window/file_selector.h"
#include "framework/window/menu_theme.h"
#include "runtime/data/queue.h"
#include "runtime/data/record.h"
#include "runtime/ui/headless/test_driver.h"

namespace fw {
namespace {

// With WholeWords, a match needs a non-letter or the text's edge on both sides. So ", (ray)" and a
// trailing "ray" count, while "rays", "ray2" and "Xray" do not; letters outside ASCII count as
// letters. IgnoreCase folds case letter by letter. An empty text or an empty word never matches.
TEST(QueryWordMatcherTest, OptionsGiveMatchesTheirMeaning) {
  struct Case {
    int ignoreCase;
    int wholeWords;
    const char* text;
    const char* word;
    int expected;
  };
  const Case cases[] = {
      {0, 0, "Introduction to Algebra", "Algebra", 1},
      {0, 0, "Introduction to Algebra", "algebra", 0},
      {1, 0, "Introduction to Algebra", "ALGEBRA", 1},
      {0, 0, "Introduction to Algebra", "duct", 1},
      {0, 1, "Introduction to Algebra", "duct", 0},
      {0, 1, "Introduction to Algebra", "to", 1},
      {0, 1, "Algebra", "Algebra", 1},
      {0, 1, "Algebra II: Rings", "II", 1},
      {0, 1, "x-ray, (ray) ray2 ray", "ray", 1},
      {0, 1, "rays ray2 Xray", "ray", 0},
      {0, 1, "Gödel, Escher", "Gödel", 1},
      {0, 1, "Gödelian logic", "Gödel", 0},
      {0, 1, "überall", "ber", 0},  // "ü" is a letter: no word boundary before "ber"
      {1, 1, "ÉCOLE normale", "école", 1},
      {1, 0, "STRASSE", "straße", 0},  // simple folding keeps ß
      {1, 0, "Ünïcode", "üNÏ", 1},
      {1, 1, "", "word", 0},
      {1, 1, "text", "", 0},
  };
  for (const Case& c : cases) {
    QueryWordMatcher matcher;
    matcher.SetUp();
    matcher.SetMatchOption(QueryWordMatcher::IgnoreCase, c.ignoreCase);
    matcher.SetMatchOption(QueryWordMatcher::WholeWords, c.wholeWords);
    matcher.SetMatchOption(7, 1);  // unknown: ignored
    EXPECT_EQ(matcher.Matches(c.text, c.word), c.expected)
        << c.ignoreCase << c.wholeWords << " '" << c.text << "' '" << c.word << "'";
  }
}

// TearDown resets the options, so the same texts no longer match once case counts again.
TEST(QueryWordMatcherTest, SetUpAndTearDownTurnTheOptionsOff) {
  QueryWordMatcher matcher;
  matcher.SetUp();
  matcher.SetMatchOption(QueryWordMatcher::IgnoreCase, 1);
  EXPECT_EQ(matcher.Matches("ABC", "abc"), 1);
  matcher.TearDown();
  EXPECT_EQ(matcher.Matches("ABC", "abc"), 0);
}

// A variable of any type outside records, blank or 0 at first.
class Local {
 public:
  // The reference is bound to the object's own storage and cleared, giving a blank or zero value
  // of the given type.
  explicit Local(const rt::FieldType& type) : ref_(type, storage_.data()) { ref_.Clear(); }
  const rt::ValueRef& Ref() const { return ref_; }

 private:
  // storage_ is declared before ref_, so it exists when ref_ is built with its address.
  std::array<std::max_align_t, 4> storage_{};
  rt::ValueRef ref_;
};

// The right-hand variable of a pair: a queue's buffer field or a local.
struct RightPlace {
  // The queue and the local sit on the heap. `ref` therefore points into memory that does not move
  // when the RightPlace is returned.
  std::unique_ptr<rt::Queue> queue;
  std::unique_ptr<Local> local;
  rt::ValueRef ref;
};

// Builds the right-hand variable either as field 1 of a one-field queue's buffer or as a Local.
// This lets the pair list be tried against both places.
RightPlace MakeRight(const rt::FieldType& type, bool inQueue) {
  RightPlace place;
  if (inQueue) {
    place.queue = std::make_unique<rt::Queue>(
        std::make_shared<const rt::Layout>(std::vector<rt::FieldDesc>{{"Q:RIGHT", type}}));
    place.ref = place.queue->Field(1);
  } else {
    place.local = std::make_unique<Local>(type);
    place.ref = place.local->Ref();
  }
  return place;
}

// Two values are the same when rt::Compare finds them equal.
bool Same(const rt::ValueRef& ref, const rt::Cell& value) {
  return rt::Compare(ref.Read(), value) == 0;
}

// For each type and each place: a new left value does not match until copied across. A buffered
// right value stops matching once changed, and copying it back restores the match. ClearFirst
// clears only the left side. The cleared value is 0 for numbers and "" for texts, and "LONG to
// STRING" checks that 42 survives the text round trip.
TEST(FieldPairListTest, CopyMatchClearAndBufferAcrossKindsAndPlaces) {
  struct Case {
    const char* name;
    rt::FieldType left;
    rt::FieldType right;
    rt::Cell value;
    rt::Cell other;
    rt::Cell cleared;
  };
  const rt::Cell zero = rt::Cell::OfInteger(0);
  const Case cases[] = {
      {"LONG", rt::SimpleType(rt::Kind::Long), rt::SimpleType(rt::Kind::Long),
       rt::Cell::OfInteger(20231), rt::Cell::OfInteger(-7), zero},
      {"SHORT", rt::SimpleType(rt::Kind::Short), rt::SimpleType(rt::Kind::Short),
       rt::Cell::OfInteger(-300), rt::Cell::OfInteger(32000), zero},
      {"STRING", rt::TextType(rt::Kind::String, 10), rt::TextType(rt::Kind::String, 10),
       rt::Cell::OfText("Smith"), rt::Cell::OfText("Jones"), rt::Cell::OfText("")},
      {"REAL", rt::SimpleType(rt::Kind::Real), rt::SimpleType(rt::Kind::Real),
       rt::Cell::OfReal(3.25), rt::Cell::OfReal(-0.5), zero},
      {"DECIMAL", rt::DecimalType(7, 2), rt::DecimalType(7, 2), rt::Cell::OfDecimal(12345, 2),
       rt::Cell::OfDecimal(-1, 2), zero},
      {"LONG to STRING", rt::SimpleType(rt::Kind::Long), rt::TextType(rt::Kind::String, 8),
       rt::Cell::OfInteger(42), rt::Cell::OfInteger(17), zero},
      {"BYTE", rt::SimpleType(rt::Kind::Byte), rt::SimpleType(rt::Kind::Byte),
       rt::Cell::OfInteger(255), rt::Cell::OfInteger(1), zero},
      {"ULONG", rt::SimpleType(rt::Kind::ULong), rt::SimpleType(rt::Kind::ULong),
       rt::Cell::OfInteger(4000000000), rt::Cell::OfInteger(3), zero},
      {"DATE", rt::SimpleType(rt::Kind::Date), rt::SimpleType(rt::Kind::Date),
       rt::Cell::OfInteger(80000), rt::Cell::OfInteger(4), zero},
      {"STRING to a longer STRING", rt::TextType(rt::Kind::String, 10),
       rt::TextType(rt::Kind::String, 20), rt::Cell::OfText("Smith"), rt::Cell::OfText("Jones"),
       rt::Cell::OfText("")},
      {"CSTRING", rt::TextType(rt::Kind::CString, 10), rt::TextType(rt::Kind::CString, 10),
       rt::Cell::OfText("Smith"), rt::Cell::OfText("Jones"), rt::Cell::OfText("")},
      {"SHORT to LONG", rt::SimpleType(rt::Kind::Short), rt::SimpleType(rt::Kind::Long),
       rt::Cell::OfInteger(-5), rt::Cell::OfInteger(300), zero},
  };
  for (const Case& c : cases) {
    for (bool inQueue : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (inQueue ? " / queue field" : " / local"));
      rt::DynamicRecord record(
          std::make_shared<const rt::Layout>(std::vector<rt::FieldDesc>{{"R:LEFT", c.left}}));
      const rt::ValueRef left = record.Field(1);
      const RightPlace right = MakeRight(c.right, inQueue);
      BufferedFieldPairList pairs;
      pairs.SetUp();
      pairs.AddFieldPair(left, right.ref);

      left.Assign(c.value);
      EXPECT_EQ(pairs.Matches(), 0);
      pairs.CopyFirstToSecond();
      EXPECT_TRUE(Same(right.ref, c.value));
      EXPECT_EQ(pairs.Matches(), 1);

      pairs.CopySecondToBuffer();
      right.ref.Assign(c.other);
      EXPECT_EQ(pairs.Matches(), 0);
      EXPECT_EQ(pairs.SecondMatchesBuffer(), 0);
      pairs.CopySecondToFirst();
      EXPECT_TRUE(Same(left, c.other));
      EXPECT_EQ(pairs.Matches(), 1);

      pairs.ClearFirst();
      EXPECT_TRUE(Same(left, c.cleared));
      EXPECT_TRUE(Same(right.ref, c.other));
    }
  }
}

// The String(20) side is padded with blanks while the CString side is not. Matches ignores the
// trailing blanks but keeps case. SecondMatchesBuffer also ignores case, so "MÜLLER" matches the
// buffered "Müller" but "MÜLLERS" does not.
TEST(FieldPairListTest, TextsMatchIgnoringTrailingBlanksAndTheBufferAlsoIgnoringCase) {
  std::string last(20, ' ');
  Local name(rt::TextType(rt::Kind::CString, 12));
  const rt::ValueRef left(rt::TextType(rt::Kind::String, 20), last.data());
  BufferedFieldPairList pairs;
  pairs.AddFieldPair(left, name.Ref());
  left.Assign(rt::Cell::OfText("Müller"));
  name.Ref().Assign(rt::Cell::OfText("Müller"));
  EXPECT_EQ(pairs.Matches(), 1);  // "Müller" + blanks against the unpadded text
  pairs.CopySecondToBuffer();
  name.Ref().Assign(rt::Cell::OfText("MÜLLER"));
  EXPECT_EQ(pairs.Matches(), 0);  // case kept
  EXPECT_EQ(pairs.SecondMatchesBuffer(), 1);
  name.Ref().Assign(rt::Cell::OfText("MÜLLERS"));
  EXPECT_EQ(pairs.SecondMatchesBuffer(), 0);
}

// With no pairs both comparisons report a match. Pairs number from 1, and 0 or any number past the
// count gives null. After TearDown, even a second one, the list is empty and every copy or clear
// leaves the variables untouched.
TEST(FieldPairListTest, PairsAreCountedAndReachedByNumberAndTearDownIsIdempotent) {
  int32_t a = 1, b = 2, c = 3, d = 4;
  const rt::FieldType longType = rt::SimpleType(rt::Kind::Long);
  BufferedFieldPairList pairs;
  pairs.SetUp();
  EXPECT_EQ(pairs.Matches(), 1);  // no pairs
  EXPECT_EQ(pairs.SecondMatchesBuffer(), 1);
  pairs.AddFieldPair(rt::ValueRef(longType, &a), rt::ValueRef(longType, &b));
  pairs.AddFieldPair(rt::ValueRef(longType, &c), rt::ValueRef(longType, &d));
  ASSERT_EQ(pairs.PairCount(), 2u);
  EXPECT_EQ(pairs.Pair(2)->left.Data(), &c);
  EXPECT_EQ(pairs.Pair(2)->right.Data(), &d);
  EXPECT_EQ(pairs.Pair(0), nullptr);
  EXPECT_EQ(pairs.Pair(3), nullptr);
  pairs.TearDown();
  pairs.TearDown();
  EXPECT_EQ(pairs.PairCount(), 0u);
  pairs.CopyFirstToSecond();
  pairs.ClearFirst();
  pairs.CopySecondToBuffer();
  EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), std::vector<int32_t>({1, 2, 3, 4}));
  EXPECT_EQ(pairs.SecondMatchesBuffer(), 1);
}

class FileSelectorTest : public ::testing::Test {
 protected:
  // Each run uses a temporary tree named by the process id, with the working directory set to its
  // "work" folder. SetFileFilter replaces the filters, so only "Pictures" and the added "All
  // files" are offered.
  void SetUp() override {
    base = std::filesystem::temp_directory_path() / ("rz_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "work" / "photos");
    std::filesystem::create_directories(base / "elsewhere");
    home = std::filesystem::current_path();
    std::filesystem::current_path(base / "work");
    selector.SetUp();
    selector.WINDOWTITLE = "Choose a picture";
    selector.SetFileFilter("*.txt", "Texts");
    selector.SetFileFilter("*.GIF;*.JPG", "Pictures");
    selector.AddFileFilter("*.*", "All files");
  }
  // The working directory is restored before the tree is removed, since the tree contains the
  // current directory.
  void TearDown() override {
    std::filesystem::current_path(home);
    std::filesystem::remove_all(base);
  }

  // Shows the dialog `answers.size()` times on a runtime thread; the answers in order.
  std::vector<std::string> Show(const std::vector<std::string>& answers) {
    // All answers are queued before the runtime thread shows the dialog once per answer.
    for (const std::string& answer : answers)
      driver.AnswerFile(answer);
    std::vector<std::string> chosen;
    driver.Run([&] {
      for (std::size_t i = 0; i < answers.size(); ++i)
        chosen.push_back(selector.ShowDialog(1));
    });
    EXPECT_TRUE(driver.WaitEnd());
    return chosen;
  }

  rt::TestDriver driver;
  std::filesystem::path base;
  std::filesystem::path home;
  FileSelector selector;
};

// A chosen name inside the working directory comes back relative to it, while one outside stays
// absolute. The dialog must not change the working directory, and the second dialog is offered the
// first answer.
TEST_F(FileSelectorTest, NamesBelowTheWorkingDirectoryComeBackRelative) {
  const std::string below = (base / "work" / "photos" / "Ada.gif").string();
  const std::string outside = (base / "elsewhere" / "Bob.JPG").string();
  EXPECT_EQ(Show({below, outside}), (std::vector<std::string>{"photos/Ada.gif", outside}));
  EXPECT_EQ(std::filesystem::current_path(), base / "work");
  const auto asked = driver.AskedRequests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0]->caption, "Choose a picture");
  EXPECT_EQ(asked[0]->filters,
            (std::vector<rt::FileFilter>{{"*.GIF;*.JPG", "Pictures"}, {"*.*", "All files"}}));
  EXPECT_EQ(asked[1]->fileName, "photos/Ada.gif");  // the previous answer is offered
}

TEST_F(FileSelectorTest, CancelKeepsThePreviousAnswerUnlessClearOnCancel) {
  const std::string below = (base / "work" / "Cy.gif").string();
  // An empty answer is a cancel, which returns the previous answer again.
  EXPECT_EQ(Show({below, ""}), (std::vector<std::string>{"Cy.gif", "Cy.gif"}));
  // With CLEARONCANCEL set, a cancel returns "".
  selector.CLEARONCANCEL = 1;
  EXPECT_EQ(Show({""}), (std::vector<std::string>{""}));
  EXPECT_EQ(std::filesystem::current_path(), base / "work");
}

// ApplyVariation called before SetUp is still recorded, and a later call replaces it.
TEST(MenuThemeTest, RecordsItsArgumentsInAnyOrder) {
  MenuTheme theme;
  theme.ApplyVariation(3);
  theme.SetUp(12);
  theme.ApplyVariation(-1);
  EXPECT_EQ(theme.MenuControl(), 12);
  EXPECT_EQ(theme.Variation(), -1);
}

}  // namespace
}  // namespace fw
