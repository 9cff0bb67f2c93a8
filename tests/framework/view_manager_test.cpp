// The view manager over real data files: order texts, the filter text built from ranges,
// the view filter and named filters, reads and their answers, order selection, new
// records primed from ranges, positions, counts, and a caller's order list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/data/view_manager.h"
#include "runtime/files/view.h"
#include "tests/framework/data_fixture.h"

namespace fw::test {
namespace {

// Children with their parent looked up by code (an outer join).
const rt::ViewDeclaration& ChildView() {
  // Function-local static, so the declaration is built on first use and shared by every test. Each
  // manager takes its own thread view of it. The join fills the parent record by looking up
  // PAR:KeyCode from CHI:ParentCode.
  static const rt::ViewDeclaration view(rt::ViewSpec{
      .primary = &Children(),
      .joins = {{.file = &Parents(), .key = "PAR:KeyCode", .links = {"CHI:ParentCode"}}}});
  return view;
}

// A view over the parent file alone, with no joins, used for the descending name order.
const rt::ViewDeclaration& ParentView() {
  static const rt::ViewDeclaration view(rt::ViewSpec{.primary = &Parents()});
  return view;
}

// Parents A1 (Ann) and B2 (Bob); children 1-10 of a1 (odd) and B2 (even), Seq = number,
// tagged X when the number divides by 3, else Y; child 11 of a parent that does not exist.
void AddFamilies(TestFiles& f) {
  // An ASSERT in a void helper returns only from the helper, so the calling test goes on with
  // whatever records were added up to that point.
  ASSERT_EQ(AddParent(f, "A1", "Ann"), LevelContinue);
  ASSERT_EQ(AddParent(f, "B2", "Bob"), LevelContinue);
  // Example: id 3 is odd, so its parent is "a1" and its tag is "X" (3 % 3 == 0). Id 4 goes to "B2"
  // with tag "Y". The reads below show the lower-case "a1" children joined to Ann.
  for (int id = 1; id <= 10; ++id)
    ASSERT_EQ(AddChild(f, id, id % 2 == 1 ? "a1" : "B2", id, id % 3 == 0 ? "X" : "Y"),
              LevelContinue);
  // Child 11 has no matching parent, so the outer join leaves its parent part empty (it reads as
  // "11/").
  ASSERT_EQ(AddChild(f, 11, "ZZ", 5), LevelContinue);
}

// If the text is empty or all blanks, find_last_not_of gives npos and npos + 1 wraps to 0, so the
// whole string is erased.
std::string Clip(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Reads on to the end: "id/parent name" per record.
std::vector<std::string> ReadAll(ViewManager& view, TestFiles& f) {
  std::vector<std::string> rows;
  // Stops at LevelNotify, the end of the view. LevelCancel is a record the manager skipped, and
  // any other answer is logged as "answer N" and ends the loop.
  for (Level level = view.ReadNext(); level != LevelNotify; level = view.ReadNext()) {
    if (level == LevelCancel) continue;
    if (level != LevelContinue) {
      rows.push_back("answer " + std::to_string(level));
      break;
    }
    // Both buffers are read after each ReadNext. The parent's name shows what the join put there
    // for this child.
    rows.push_back(f.children.Rec().Id.Text() + "/" + Clip(f.parents.Rec().Name.Text()));
  }
  return rows;
}

class ViewManagerTest : public DataTest {};

// Each manager numbers its orders from 1. An order's text lists its key's components with the sign
// each has in the key, and its free element is the key's first component.
TEST_F(ViewManagerTest, OrdersNameTheirKeyComponentsAndStartFreeAtTheFirst) {
  OnThread([](TestFiles& f) {
    ViewManager children;
    children.SetUp(rt::ThreadView(ChildView()), f.childRelations);
    ViewManager parents;
    parents.SetUp(rt::ThreadView(ParentView()), f.parentRelations);
    const struct {
      ViewManager* view;
      rt::KeyInstance* key;
      std::string order;
      rt::ValueRef free;
    } cases[] = {
        {&children, &f.children.FILE->Key("CHI:KeyParent"), "+CHI:ParentCode,+CHI:Seq",
         f.children.FILE->Field("CHI:ParentCode")},
        {&children, &f.children.FILE->Key("CHI:KeyChildNo"), "+CHI:ChildNo",
         f.children.FILE->Field("CHI:ChildNo")},
        {&parents, &f.parents.FILE->Key("PAR:KeyName"), "-PAR:Name",
         f.parents.FILE->Field("PAR:Name")},
    };
    int number = 0;
    for (const auto& c : cases) {
      // The two children cases expect 1 then 2. The parents case is a separate manager, so its
      // first order is 1 again.
      number = c.view == &children ? number + 1 : 1;
      EXPECT_EQ(c.view->AddOrder(*c.key), number) << c.order;
      const ViewOrderRecord& entry = c.view->CurrentEntry();
      EXPECT_EQ(Clip(entry.ORDER.Text()), c.order);
      EXPECT_EQ(entry.MAINKEY.Get(), c.key);
      EXPECT_EQ(entry.LIMITTYPE, LimitNone);
      // The entry's free element slot must point at the key's first component field.
      EXPECT_TRUE(entry.FREEELEMENT.Slot().Target() == c.free) << c.order;
    }
    // After two AddOrder calls the most recently added order is the current one.
    EXPECT_EQ(children.CurrentOrder(), 2);
    children.TearDown();
    parents.TearDown();
  });
}

// Each case builds a fresh manager, installs its range and compares the view's filter text. Ranges
// come first, then the view filter and then named filters, each in parentheses and joined by AND.
TEST_F(ViewManagerTest, FilterTextsJoinRangesViewFilterAndNamedFiltersInParentheses) {
  OnThread([](TestFiles& f) {
    rt::String<8> code;
    rt::Long low;
    rt::Long high;
    rt::KeyInstance& byId = f.children.FILE->Key("CHI:KeyChildNo");
    rt::KeyInstance& byParent = f.children.FILE->Key("CHI:KeyParent");
    const rt::ValueRef id = f.children.FILE->Field("CHI:ChildNo");
    const rt::ValueRef parentCode = f.children.FILE->Field("CHI:ParentCode");
    const struct {
      std::string name;
      std::function<void(ViewManager&)> build;
      std::string filter;
    } cases[] = {
        {"nothing", [&](ViewManager& v) { v.AddOrder(byId); }, ""},
        {"the view filter alone",
         [&](ViewManager& v) {
           v.AddOrder(byId);
           // The view filter is wrapped in parentheses as given, so a filter already in
           // parentheses ends up doubly wrapped.
           v.DefineFilter("(CHI:Seq <> 0)");
         },
         "((CHI:Seq <> 0))"},
        {"a value on a case-insensitive text, quote doubled",
         [&](ViewManager& v) {
           v.AddOrder(byParent);
           code = "o'k";
           // The parent code is compared case-insensitively through UPPER on both sides, and the
           // embedded quote is doubled inside the literal.
           v.AddValueRange(parentCode, code.Ref());
         },
         "(UPPER(CHI:ParentCode) = UPPER('o''k'))"},
        {"a range of numbers",
         [&](ViewManager& v) {
           v.AddOrder(byId);
           low = 3;
           // The bounds are written as given: a high bound below the low one is neither swapped
           // nor refused.
           high = -7;
           v.AddRange(id, low.Ref(), high.Ref());
         },
         "(CHI:ChildNo >= 3 AND CHI:ChildNo <= -7)"},
        {"a relation range takes the parent's value",
         [&](ViewManager& v) {
           v.AddOrder(byParent);
           // The relation range reads the parent's Code when the range is installed, giving 'A1'
           // here.
           f.parents.Rec().Code = "A1";
           v.AddRelationRange(parentCode, f.childRelations, f.parentRelations);
         },
         "(UPPER(CHI:ParentCode) = UPPER('A1'))"},
        {"an OR filter stays inside its own parentheses",
         [&](ViewManager& v) {
           v.AddOrder(byId);
           low = 3;
           high = 7;
           v.AddRange(id, low.Ref(), high.Ref());
           // Its own parentheses keep the OR from binding to the range's AND, so rows outside 3..7
           // stay excluded.
           v.DefineFilter("CHI:Seq = 1 OR CHI:Seq = 2");
         },
         "(CHI:ChildNo >= 3 AND CHI:ChildNo <= 7) AND (CHI:Seq = 1 OR CHI:Seq = 2)"},
        {"named filters follow the view filter; replaced and removed",
         [&](ViewManager& v) {
           v.AddOrder(byId);
           v.DefineFilter("CHI:Seq > 0");
           v.SetNamedFilter("tag", "CHI:Tag <> 'X'");
           v.SetNamedFilter("id", "CHI:ChildNo < 9");
           // Setting an existing name replaces that filter's text in place, and setting "id" to
           // empty text below removes it.
           v.SetNamedFilter("tag", "CHI:Tag <> 'Y'");
           v.SetNamedFilter("id", "");
         },
         "(CHI:Seq > 0) AND (CHI:Tag <> 'Y')"},
        {"named filters belong to their order",
         [&](ViewManager& v) {
           v.AddOrder(byId);
           v.SetNamedFilter("tag", "CHI:Tag <> 'X'");
           // The named filter stays with the first order, and the newly added second order has
           // none, so the text is empty.
           v.AddOrder(byParent);
         },
         ""},
        {"the paging order adds no condition",
         [&](ViewManager& v) {
           v.AddOrder(byParent);
           code = "A1";
           v.AddValueRange(parentCode, code.Ref());
           // With LimitPaging the value range still exists but contributes no condition.
           v.CurrentEntry().LIMITTYPE = LimitPaging;
         },
         ""},
    };
    // A fresh manager per case, so no range, order or filter carries over between cases.
    for (const auto& c : cases) {
      ViewManager view;
      view.SetUp(rt::ThreadView(ChildView()), f.childRelations);
      c.build(view);
      view.InstallRange();
      EXPECT_EQ(view.VIEW->FilterText(), c.filter) << c.name;
      view.TearDown();
    }
  });
}

// One manager installed again and again, as a tree's check reads install a level's range
// with each parent's value: each text is the one built from nothing, whatever changed since
// the last install (a value of another length, type or quoting, the view filter, a named
// filter, the order, the range or its limit type, the view's filter replaced from outside).
TEST_F(ViewManagerTest, EachInstallWritesTheFilterItsOrderRangeAndFiltersGiveNow) {
  OnThread([](TestFiles& f) {
    rt::Any limit;
    rt::Long low;
    rt::Long high;
    const rt::ValueRef id = f.children.FILE->Field("CHI:ChildNo");
    const rt::ValueRef parentCode = f.children.FILE->Field("CHI:ParentCode");
    ViewManager v;
    v.SetUp(rt::ThreadView(ChildView()), f.childRelations);
    // Order 1 gets a relation range on the parent code and order 2 a number range, and then order
    // 1 is selected again, so each order keeps its own range.
    const int byParent = v.AddOrder(f.children.FILE->Key("CHI:KeyParent"));
    f.parents.Rec().Code = "A1";
    v.AddRelationRange(parentCode, f.childRelations, f.parentRelations);
    const int byId = v.AddOrder(f.children.FILE->Key("CHI:KeyChildNo"));
    low = 3;
    high = 7;
    v.AddRange(id, low.Ref(), high.Ref());
    v.SelectOrder(byParent);
    // The text expected whenever the parent's code is B2.
    const std::string b2 = "(UPPER(CHI:ParentCode) = UPPER('B2'))";
    const struct {
      std::string step;
      std::function<void()> change;
      std::string filter;
    } steps[] = {
        {"the parent's value", [] {}, "(UPPER(CHI:ParentCode) = UPPER('A1'))"},
        {"a longer value, quotes, trailing blanks", [&] { f.parents.Rec().Code = "o'k'  "; },
         "(UPPER(CHI:ParentCode) = UPPER('o''k'''))"},
        {"a blank value", [&] { f.parents.Rec().Code = ""; },
         "(UPPER(CHI:ParentCode) = UPPER(''))"},
        {"a view filter",
         [&] {
           // Changing the value and the view filter in one step checks that the range's condition
           // stays before the view filter.
           f.parents.Rec().Code = "B2";
           v.DefineFilter("CHI:Seq > 0");
         },
         b2 + " AND (CHI:Seq > 0)"},
        {"a value before the view filter", [&] { f.parents.Rec().Code = "C3456"; },
         "(UPPER(CHI:ParentCode) = UPPER('C3456')) AND (CHI:Seq > 0)"},
        {"a named filter",
         [&] {
           // The named filter goes after the view filter.
           f.parents.Rec().Code = "B2";
           v.SetNamedFilter("tag", "CHI:Tag <> 'X'");
         },
         b2 + " AND (CHI:Seq > 0) AND (CHI:Tag <> 'X')"},
        {"a named filter changed in the order's entry",
         [&] { v.CurrentEntry().FILTER.Get()->front().text = "CHI:Tag = 'Y'"; },
         b2 + " AND (CHI:Seq > 0) AND (CHI:Tag = 'Y')"},
        {"the view's filter replaced from outside", [&] { v.VIEW->SetFilter("CHI:Seq = 1"); },
         b2 + " AND (CHI:Seq > 0) AND (CHI:Tag = 'Y')"},
        {"the view filter removed", [&] { v.DefineFilter(""); }, b2 + " AND (CHI:Tag = 'Y')"},
        {"another order", [&] { v.SelectOrder(byId); }, "(CHI:ChildNo >= 3 AND CHI:ChildNo <= 7)"},
        {"both bounds longer",
         [&] {
           // Low and high are held by reference, so the next install writes the new bounds without
           // the range being added again.
           low = -12345;
           high = 123456;
         },
         "(CHI:ChildNo >= -12345 AND CHI:ChildNo <= 123456)"},
        {"the low bound shorter", [&] { low = 0; }, "(CHI:ChildNo >= 0 AND CHI:ChildNo <= 123456)"},
        {"the range replaced by a value",
         [&] {
           // The Any's cell now holds an integer. AddValueRange on the same order replaces the
           // number range with a single value.
           limit.Slot().Own(rt::Cell::OfInteger(5));
           v.AddValueRange(id, limit.Ref());
         },
         "(CHI:ChildNo = 5)"},
        {"a value of another type", [&] { limit.Slot().Own(rt::Cell::OfReal(2.5)); },
         "(CHI:ChildNo = 2.5)"},
        {"a text value", [&] { limit.Slot().Own(rt::Cell::OfText("12")); }, "(CHI:ChildNo = 12)"},
        {"no limit", [&] { v.CurrentEntry().LIMITTYPE = LimitPaging; }, ""},
        {"the limit again", [&] { v.CurrentEntry().LIMITTYPE = LimitValue; }, "(CHI:ChildNo = 12)"},
        {"the first order again, its named filter kept", [&] { v.SelectOrder(byParent); },
         b2 + " AND (CHI:Tag = 'Y')"},
        {"a value on the key's first component",
         [&] {
           // Replacing the held cell changes the value the range reads at install. On a non-text
           // field a value is written unquoted, as "= 12" shows.
           limit.Slot().Own(rt::Cell::OfText("ab"));
           // The value range on the first order replaces its relation range, so 'ab' is the only
           // value condition. The named filter kept with that order is still added.
           v.AddValueRange(parentCode, limit.Ref());
         },
         "(UPPER(CHI:ParentCode) = UPPER('ab')) AND (CHI:Tag = 'Y')"},
        {"the same value on its second",
         [&] { v.AddValueRange(f.children.FILE->Field("CHI:Seq"), limit.Ref()); },
         "(CHI:Seq = ab) AND (CHI:Tag = 'Y')"},
    };
    // Each step changes something and then installs, and the text must equal one built from
    // scratch for the state at that moment.
    for (const auto& s : steps) {
      s.change();
      v.InstallRange();
      EXPECT_EQ(v.VIEW->FilterText(), s.filter) << s.step;
    }
    v.TearDown();
  });
}

TEST_F(ViewManagerTest, RangesReadOnlyTheirRecordsAndAnOrFilterCannotWidenThem) {
  OnThread([](TestFiles& f) {
    AddFamilies(f);
    rt::Long low;
    rt::Long high;
    rt::String<8> code;
    ViewManager view;
    view.SetUp(rt::ThreadView(ChildView()), f.childRelations);
    view.AddOrder(f.children.FILE->Key("CHI:KeyChildNo"));
    low = 3;
    high = 7;
    view.AddRange(f.children.FILE->Field("CHI:ChildNo"), low.Ref(), high.Ref());
    view.DefineFilter("CHI:Tag = 'Y' OR CHI:Seq = 1");
    // InstallRange returns 1 when it writes a changed filter text and 0 when the text is the one
    // already installed.
    EXPECT_EQ(view.InstallOrder(), LevelContinue);
    EXPECT_EQ(view.InstallRange(), 1);
    EXPECT_EQ(view.InstallRange(), 0);  // nothing changed since
    EXPECT_EQ(view.Restart(), LevelContinue);
    // The range 3..7 with the tag Y rule gives 4, 5 and 7 (3 and 6 are X). Seq = 1 matches only
    // child 1, which lies outside the range, so the OR adds nothing.
    EXPECT_EQ(ReadAll(view, f), (std::vector<std::string>{"4/Bob", "5/Ann", "7/Ann"}));
    EXPECT_EQ(view.Records(), -1);  // a filter: no count

    // A case-insensitive value range, the join cleared where no parent matches.
    view.DefineFilter("");
    // The new order becomes current, with no range or filter yet.
    view.AddOrder(f.children.FILE->Key("CHI:KeyParent"));
    code = "zz";
    // "zz" matches child 11's "ZZ" because the value range ignores case.
    view.AddValueRange(f.children.FILE->Field("CHI:ParentCode"), code.Ref());
    view.InstallOrder();
    view.InstallRange();
    view.Restart();
    // Stale parent data set before the read: the read must clear the parent buffer when no parent
    // matches, giving "11/".
    f.parents.Rec().Name = "stale";
    EXPECT_EQ(ReadAll(view, f), (std::vector<std::string>{"11/"}));
    code = "A1";
    // Changing the held value changes the text, so the install reports 1.
    EXPECT_EQ(view.InstallRange(), 1);
    view.Restart();
    EXPECT_EQ(ReadAll(view, f),
              (std::vector<std::string>{"1/Ann", "3/Ann", "5/Ann", "7/Ann", "9/Ann"}));
    // With no view filter the manager gives a count, here the five A1 children, instead of -1.
    EXPECT_EQ(view.Records(), 5);
    view.TearDown();
  });
}

// Restarted, then its filter rebuilt (a new range value, a named filter): the next read is
// under the new filter, from the order's start, as a tree's hot view is read again.
TEST_F(ViewManagerTest, AReadAfterTheFilterChangedReadsUnderTheNewFilter) {
  OnThread([](TestFiles& f) {
    AddFamilies(f);
    rt::String<8> code;
    ViewManager view;
    view.SetUp(rt::ThreadView(ChildView()), f.childRelations);
    view.AddOrder(f.children.FILE->Key("CHI:KeyParent"));
    code = "A1";
    view.AddValueRange(f.children.FILE->Field("CHI:ParentCode"), code.Ref());
    view.InstallOrder();
    view.InstallRange();
    view.Restart();
    EXPECT_EQ(view.ReadNext(), LevelContinue);
    EXPECT_EQ(f.children.Rec().Id, 1);
    // Restart before the new range is installed: the next read must still use the B2 text and
    // start from the order's beginning, giving child 2, not a record after child 1.
    code = "B2";
    view.Restart();
    EXPECT_EQ(view.InstallRange(), 1);
    EXPECT_EQ(view.ReadNext(), LevelContinue);
    EXPECT_EQ(f.children.Rec().Id, 2);
    // Of B2's even children only 6 is divisible by 3, so the named filter leaves 6 alone.
    view.SetNamedFilter("threes", "CHI:Tag = 'X'");
    view.InstallFilter();
    EXPECT_EQ(ReadAll(view, f), (std::vector<std::string>{"6/Bob"}));
    view.TearDown();
  });
}

// Skips every record tagged X.
class SkippingView : public ViewManager {
 public:
  explicit SkippingView(TestFiles& f) : f_(f) {}
  // Answering LevelCancel makes ReadNext report that record as skipped instead of returning it.
  Level CheckRecord() override {
    return Clip(f_.children.Rec().Tag.Text()) == "X" ? LevelCancel : LevelContinue;
  }

 private:
  TestFiles& f_;
};

TEST_F(ViewManagerTest, ReadsAnswerRecordEndErrorAndSkip) {
  // The driver answers the single error box raised by the malformed filter.
  driver.AnswerButton(kOkButton, "Filter Error");
  OnThread([](TestFiles& f) {
    AddFamilies(f);
    SkippingView view(f);
    view.SetUp(rt::ThreadView(ChildView()), f.childRelations);
    view.AddOrder(f.children.FILE->Key("CHI:KeyChildNo"));
    view.InstallOrder();
    view.InstallRange();
    view.Restart();
    std::vector<Level> answers;
    for (int n = 0; n < 13; ++n)
      answers.push_back(view.ReadNext());
    // Traced over ids 1 to 11: ids 3, 6 and 9 (tagged X) answer 4, and the others answer 0. Past
    // child 11 the end answers 5, and it keeps answering 5.
    EXPECT_EQ(answers, (std::vector<Level>{0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0, 5, 5}));
    view.Restart();
    EXPECT_EQ(view.ReadPrevious(), LevelContinue);  // from the end
    EXPECT_EQ(f.children.Rec().Id, 11);

    // A malformed filter is accepted by DefineFilter and InstallFilter. The failure only surfaces
    // at the read, which answers LevelFatal and reports the filter text.
    view.DefineFilter("CHI:Seq = = 1");
    view.InstallFilter();
    EXPECT_EQ(view.Restart(), LevelContinue);  // reported by the read
    EXPECT_EQ(view.ReadNext(), LevelFatal);
    view.TearDown();
    EXPECT_EQ(view.ReadNext(), LevelProgram);  // after TearDown
  });
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("CHI:Seq = = 1"), std::string::npos) << Messages()[0];
}

// The page loader's order list: the framework's fields and one of its own.
struct PageOrderRecord : ViewOrderRecord {
  // A field of the caller's own beside the framework's order fields, used to see which entry the
  // shared buffer holds.
  rt::Long Pages{this};
};

TEST_F(ViewManagerTest, SelectingTheCurrentOrderKeepsTheBufferAndAnotherWritesItBack) {
  driver.AnswerButton(kOkButton, "Sort Order Error");
  OnThread([](TestFiles& f) {
    PageOrderRecord buffer;
    // The queue keeps its entries through the one buffer, so the buffer always shows the entry
    // last loaded.
    rt::Queue orders(buffer);
    {
      ViewManager view;
      view.SetUp(rt::ThreadView(ChildView()), f.childRelations, &orders);
      // With a caller's list the manager's DISPOSEORDER stays 0. The list is still usable after
      // the manager is gone, below.
      EXPECT_EQ(view.DISPOSEORDER, 0);
      EXPECT_EQ(view.AddOrder(f.children.FILE->Key("CHI:KeyChildNo")), 1);
      buffer.Pages = 7;
      EXPECT_EQ(view.AddOrder(f.children.FILE->Key("CHI:KeyParent")), 2);
      // Changed after the second order was added, so only the buffer holds 9 until the next
      // SelectOrder.
      buffer.Pages = 9;  // unsaved in the entry
      // Selecting the current order returns 0 and leaves the buffer as it is, unsaved 9 included.
      EXPECT_EQ(view.SelectOrder(2), 0);
      EXPECT_EQ(buffer.Pages, 9);
      // Selecting another order returns 1. It writes the buffer back to entry 2 (keeping 9) and
      // loads entry 1 (Pages 7).
      EXPECT_EQ(view.SelectOrder(1), 1);
      EXPECT_EQ(buffer.Pages, 7);
      EXPECT_EQ(view.SelectOrder(2), 1);
      EXPECT_EQ(buffer.Pages, 9);
      // An unknown order returns 0 and leaves order 2 current, with its buffer untouched.
      EXPECT_EQ(view.SelectOrder(3), 0);  // unknown: message 43
      EXPECT_EQ(view.CurrentOrder(), 2);
      EXPECT_EQ(buffer.Pages, 9);
      view.TearDown();
      // TearDown marks the manager killed and drops its order pointer, so the later Destruct has
      // nothing left to do.
      EXPECT_EQ(view.KILLED, 1);
      EXPECT_EQ(view.ORDER, nullptr);
      view.Destruct();  // after TearDown: nothing
    }
    // The caller's list outlives the manager with its own fields; the manager's are
    // released.
    ASSERT_EQ(orders.Records(), 2);
    // Both entries keep the caller's Pages and order text, but the range list and filter pointers
    // the manager owned are null.
    for (int n = 1; n <= 2; ++n) {
      ASSERT_TRUE(orders.GetAt(n));
      EXPECT_EQ(buffer.Pages, n == 1 ? 7 : 9);
      EXPECT_EQ(buffer.RANGELIST.Get(), nullptr);
      EXPECT_EQ(buffer.FILTER.Get(), nullptr);
      EXPECT_EQ(Clip(buffer.ORDER.Text()), n == 1 ? "+CHI:ChildNo" : "+CHI:ParentCode,+CHI:Seq");
    }
  });
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(ViewManagerTest, NewRecordsTakeTheRangeValues) {
  OnThread([](TestFiles& f) {
    rt::String<8> code;
    rt::Long low;
    rt::Long high;
    const struct {
      std::string name;
      std::function<void(ViewManager&)> range;
      std::string expected;  // "parent code/seq"
    } cases[] = {
        {"a value range: the limit",
         [&](ViewManager& v) {
           code = "Q7";
           v.AddValueRange(f.children.FILE->Field("CHI:ParentCode"), code.Ref());
         },
         "Q7/0"},
        {"a range: the low value",
         [&](ViewManager& v) {
           low = 4;
           high = 8;
           // A range primes the field with its low bound. The number 4 is written into the text
           // field as "4".
           v.AddRange(f.children.FILE->Field("CHI:ParentCode"), low.Ref(), high.Ref());
         },
         "4/0"},
        {"a relation: the parent's current value",
         [&](ViewManager& v) {
           f.parents.Rec().Code = "P9";
           // Given no field, the relation range still primes the linked field with the parent's
           // current Code.
           v.AddRelationRange({}, f.childRelations, f.parentRelations);
         },
         "P9/0"},
    };
    // Each case starts from a buffer holding "old" and Seq 3. PrepareNewRecord(false) must clear
    // Seq to 0 and set the parent code from the range.
    for (const auto& c : cases) {
      ViewManager view;
      view.SetUp(rt::ThreadView(ChildView()), f.childRelations);
      view.AddOrder(f.children.FILE->Key("CHI:KeyParent"));
      c.range(view);
      view.InstallRange();
      f.children.Rec().ParentCode = "old";
      f.children.Rec().Seq = 3;
      EXPECT_EQ(view.PrepareNewRecord(false), LevelContinue) << c.name;
      EXPECT_EQ(Clip(f.children.Rec().ParentCode.Text()) + "/" + f.children.Rec().Seq.Text(),
                c.expected)
          << c.name;
      view.TearDown();
    }
  });
}

TEST_F(ViewManagerTest, PositionsReadTheirRecordAndBadOnesAreRefused) {
  // One error box each for the empty position and the malformed one.
  driver.AnswerButton(kOkButton, "Position Error");
  driver.AnswerButton(kOkButton, "Position Error");
  OnThread([](TestFiles& f) {
    AddFamilies(f);
    ViewManager view;
    view.SetUp(rt::ThreadView(ChildView()), f.childRelations);
    view.AddOrder(f.children.FILE->Key("CHI:KeyChildNo"));
    view.InstallOrder();
    view.InstallRange();
    view.Restart();
    std::string sixth;
    for (int n = 1; n <= 6; ++n) {
      ASSERT_EQ(view.ReadNext(), LevelContinue);
      // The view's position taken right after the sixth read, while child 6 is the current record.
      if (n == 6) sixth = view.VIEW->Position();
    }
    view.Restart();
    // Positioning makes the next read return the positioned record itself, so the reads start at
    // 6.
    EXPECT_EQ(view.PositionView(sixth), LevelContinue);
    EXPECT_EQ(ReadAll(view, f),
              (std::vector<std::string>{"6/Bob", "7/Ann", "8/Bob", "9/Ann", "10/Bob", "11/"}));
    EXPECT_EQ(view.PositionView(""), LevelProgram);
    EXPECT_EQ(view.PositionView("not a position at all"), LevelProgram);

    // Deleted since: the next read finds nothing instead of another record.
    ASSERT_EQ(view.PositionView(sixth), LevelContinue);
    // Child 6 is deleted through the file's own buffer: cleared, keyed by number, fetched and then
    // deleted.
    f.children.FILE->Clear();
    f.children.Rec().Id = 6;
    ASSERT_EQ(f.children.FetchQuietly(f.children.FILE->Key("CHI:KeyChildNo")), LevelContinue);
    ASSERT_EQ(f.children.DeleteRecord(), LevelContinue);
    // The read at a deleted position answers the end rather than moving on to child 7.
    EXPECT_EQ(view.ReadNext(), LevelNotify);
    // Eleven records less the deleted one.
    EXPECT_EQ(view.Records(), 10);
    view.TearDown();
  });
  EXPECT_EQ(Messages().size(), 2u);
}

}  // namespace
}  // namespace fw::test
