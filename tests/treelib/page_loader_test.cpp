// The page loader over a real data file: the locate comparison's texts, pages read from
// the stored edges, the range check before each read, re-reads by position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/files/view.h"
#include "runtime/text/text.h"
#include "runtime/ui/window/properties.h"
#include "tests/framework/data_fixture.h"
#include "tests/treelib/tree_fixture.h"
#include "tests/treelib/tree_levels.h"
#include "treelib/page_loader/tree_page_loader.h"

namespace treelib::test {
namespace {

using Numbers = std::vector<int>;

// Thirty subjects. Names and titles run A..J in threes, with "CAN'T1".."CAN'T3" for 7-9;
// credits 10 per number on a descending key; bands 1 (1-3), 2 (4-20) and 3 (21-30).
struct SubjectRecord : rt::Record {
  // Every key declared below holds SUB:Number as its last component, so subjects that share a
  // name, title, credit count or band still fall in one fixed order.
  rt::Long Number{this, "SUB:Number"};
  rt::String<20> Name{this, "SUB:Name"};
  rt::String<20> Title{this, "SUB:Title"};
  rt::Long Credits{this, "SUB:Credits"};
  rt::Long Band{this, "SUB:Band"};
};

const rt::FileDeclaration& Subjects() {
  // Built once, on the first call, as a function-local static that every caller shares. KeyTitle
  // carries rt::KeyNoCase, which is why the located page on titles compares through UPPER. The
  // Credits component is the one marked false.
  static const rt::FileDeclaration file = rt::FileDeclaration::Of<SubjectRecord>({
      .label = "Subjects",
      .prefix = "SUB",
      .name = "subjects.wxm",
      .keys = {{"SUB:KeyNumber", {{"SUB:Number"}}, rt::KeyPrimary},
               {"SUB:KeyName", {{"SUB:Name"}, {"SUB:Number"}}, 0},
               {"SUB:KeyTitle", {{"SUB:Title"}, {"SUB:Number"}}, rt::KeyNoCase},
               {"SUB:KeyCredits", {{"SUB:Credits", false}, {"SUB:Number"}}, 0},
               {"SUB:KeyBand", {{"SUB:Band"}, {"SUB:Name"}, {"SUB:Number"}}, 0}},
      .attributes = rt::FileCreate | rt::FileThread,
  });
  return file;
}

const rt::ViewDeclaration& SubjectView() {
  // The view has the subjects as its only primary file and, like the declaration, is built once
  // and shared.
  static const rt::ViewDeclaration view(rt::ViewSpec{.primary = &Subjects()});
  return view;
}

// Opens the file with all five keys, so any of them can be handed to SetBaseOrder through Key.
class SubjectFile : public KeyedFile<SubjectRecord> {
 public:
  SubjectFile()
      : KeyedFile(Subjects(), {"SUB:KeyNumber", "SUB:KeyName", "SUB:KeyTitle", "SUB:KeyCredits",
                               "SUB:KeyBand"}) {}
  // Looks up a key by its declared label on the open file instance.
  rt::KeyInstance& Key(const char* label) { return FILE->Key(label); }
};

class SubjectRelations : public fw::RelationManager {
 public:
  // No relations are declared, but the loader's SetUp still takes a relation manager.
  void DeclareRelations() override {}
};

// Each character goes through unsigned char because std::tolower is undefined for negative values
// other than EOF.
std::string LowerCase(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The letter steps every three numbers and the digit cycles from 1 to 3. For n = 8 that is 'A' +
// 7/3 = 'C' and 7 % 3 + 1 = 2, giving "CAN'T2"; n = 30 gives "JAN'T3".
std::string NameOf(int n) {
  const char letter = static_cast<char>('A' + (n - 1) / 3);
  return std::string(1, letter) + "AN'T" + std::to_string((n - 1) % 3 + 1);
}

// The subjects, the loader and the locators of one test, on the tree window's thread.
struct Scene {
  SubjectFile file;
  SubjectRelations relations;
  TreePageLoader loader;
  rt::String<20> name;  // a text locator
  rt::Long number;      // a number locator
  rt::Long band, low, high;

  Scene() {
    file.SetUp();
    relations.SetUp(file);
    file.EnsureInUse(fw::UseUntilThreadEnds);
    // Starts after the records the file already holds and takes them to be numbers 1 up to that
    // count. A file that already has thirty gets nothing written, and no number is inserted twice.
    for (int n = file.FILE->Records() + 1; n <= 30; ++n) {
      // Clearing first keeps fields of the previous subject out of the next insert.
      file.FILE->Clear();
      file.Rec().Number = n;
      file.Rec().Name = NameOf(n);
      file.Rec().Title = LowerCase(NameOf(n));
      file.Rec().Credits = n * 10;
      // n = 3 falls in band 1, n = 4 and n = 20 in band 2, and n = 21 in band 3, so the bands hold
      // 3, 17 and 10 subjects.
      file.Rec().Band = n <= 3 ? 1 : n <= 20 ? 2 : 3;
      EXPECT_EQ(file.Insert(), fw::LevelContinue);
    }
  }
  // Teardown runs in the reverse of setup order: the loader, then the relations, then the file
  // they were set up on.
  ~Scene() {
    loader.TearDown();
    relations.TearDown();
    file.TearDown();
  }
  // The scene owns a file and a loader set up against it, so it cannot be copied.
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // As the file section sets its loader up: the order list, the view, then the orders.
  void SetUpLoader(const std::function<void(Scene&)>& defineOrder) {
    // The order queue is created before SetUp because SetUp takes its raw pointer, while XSORT
    // keeps ownership. Orders are defined only after SetUp, through defineOrder.
    loader.XSORT = std::make_unique<PageOrderQueue>();
    loader.SetUp(rt::ThreadView(SubjectView()), relations, loader.XSORT.get());
    defineOrder(*this);
  }
  // Returns the file's field by label, in the form the order and range calls take.
  rt::ValueRef Field(const char* label) { return file.FILE->Field(label); }

  // One read as the section makes it: the numbers read, an error as its negative level.
  Numbers Read() {
    Numbers rows;
    // Each read starts from the load order, so one Read is one pass from the loader's current page
    // settings.
    loader.StartReading(loader.LOADORDER);
    for (fw::Level level = loader.ReadNext(); level != fw::LevelNotify; level = loader.ReadNext()) {
      // A cancelled record is passed over and not listed.
      if (level == fw::LevelCancel) continue;
      if (level != fw::LevelContinue) {
        // Any level other than continue ends the read. Its negation is pushed so the caller can
        // tell it from the subject numbers, which are all positive.
        rows.push_back(-level);
        break;
      }
      // The number comes from the record buffer the loader has just filled.
      rows.push_back(file.Rec().Number);
    }
    return rows;
  }
  // Gives the view's filter as the last read left it, including any locate comparison.
  std::string Filter() { return loader.VIEW->FilterText(); }
};

class PageLoaderTest : public LevelsTest {
 protected:
  // Runs body on a tree window's thread with the subjects written.
  void Run(const std::function<void(Scene&)>& body) {
    // Each call builds a fresh Scene, so order definitions, locators and page state never carry
    // over from one case to the next. The scene is torn down when the body returns.
    RunTree({}, [&body](TreeWindow&) {
      Scene scene;
      body(scene);
    });
  }
};

TEST_F(PageLoaderTest, LocatedPagesJoinTheirComparisonToTheViewsFilter) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> define;  // orders and locator value
    int backward;
    const char* viewFilter;
    std::string filter;
    int firstRow;  // the first row the located page reads
  };
  const auto byName = [](Scene& s) {
    s.loader.SetBaseOrder(s.file.Key("SUB:KeyName"));
    s.loader.AddKeyOrder(5, s.Field("SUB:Name"), s.name.Ref());
    s.loader.Locate(rt::Cell::OfText("CAN'T"));
  };
  const auto byCredits = [](Scene& s) {
    s.loader.SetBaseOrder(s.file.Key("SUB:KeyCredits"));
    s.loader.AddKeyOrder(5, s.Field("SUB:Credits"), s.number.Ref());
    s.loader.Locate(rt::Cell::OfInteger(120));
  };
  // In the expected filters, the locator's apostrophe becomes the character just below it when
  // reading forwards and just above it when reading backwards. Each bound still takes in all three
  // CAN'T names: forwards starts at 7 (CAN'T1), backwards at 9 (CAN'T3). On the descending credits
  // key the comparison turns around: forwards reads credits of 120 and below, backwards 120 and
  // above, and both start at subject 12.
  const Case cases[] = {
      {"case-sensitive text forwards", byName, 0, "", "SUB:Name >= 'CAN&T'", 7},
      {"case-sensitive text backwards", byName, 1, "", "SUB:Name NOT > 'CAN(T'", 9},
      {"case-blind text",
       [](Scene& s) {
         s.loader.SetBaseOrder(s.file.Key("SUB:KeyTitle"));
         s.loader.AddKeyOrder(5, s.Field("SUB:Title"), s.name.Ref());
         s.loader.Locate(rt::Cell::OfText("CAN'T"));
       },
       0, "", "UPPER(SUB:Title) >= UPPER('CAN&T')", 7},
      {"descending number forwards", byCredits, 0, "", "SUB:Credits <= 120", 12},
      {"descending number backwards", byCredits, 1, "", "SUB:Credits NOT < 120", 12},
      {"a paging base order puts the comparison first", byName, 0, "SUB:Band = 2",
       "SUB:Name >= 'CAN&T' AND (SUB:Band = 2)", 7},
      {"a ranged base order puts it last, on the component its paging pair limits",
       [](Scene& s) {
         // With a band range installed, the range comes first, then the view filter, then the
         // comparison. In band 2 the CAN'T names are subjects 7 to 9, and Number > 7 leaves 8 as
         // the first row.
         s.loader.SetBaseOrder(s.file.Key("SUB:KeyBand"));
         s.band = 2;
         s.loader.AddValueRange(s.Field("SUB:Band"), s.band.Ref());
         s.loader.AddKeyOrder(5, s.Field("SUB:Name"), s.name.Ref());
         s.loader.Locate(rt::Cell::OfText("CAN'T"));
       },
       0, "SUB:Number > 7", "(SUB:Band = 2) AND (SUB:Number > 7) AND SUB:Name >= 'CAN&T'", 8},
  };
  for (const Case& c : cases) {
    Run([&c](Scene& s) {
      s.SetUpLoader(c.define);
      s.loader.DefineFilter(c.viewFilter);
      // BACKWARD is set after the orders are defined and before the read, so the same located
      // value is read in the chosen direction.
      s.loader.BACKWARD = c.backward;
      const Numbers rows = s.Read();
      EXPECT_EQ(s.Filter(), c.filter) << c.what;
      ASSERT_FALSE(rows.empty()) << c.what;
      EXPECT_EQ(rows.front(), c.firstRow) << c.what;
    });
  }
}

TEST_F(PageLoaderTest, ALocatedValueStaysWithinAValuePairRangeAndTheLocatorKeepsIt) {
  Run([](Scene& s) {
    s.SetUpLoader([](Scene& t) {
      t.loader.SetBaseOrder(t.file.Key("SUB:KeyNumber"));
      t.low = 10;
      t.high = 20;
      // The pair keeps numbers within 10 to 20, and the locator's key order has a page size of 5.
      t.loader.AddRange(t.Field("SUB:Number"), t.low.Ref(), t.high.Ref());
      t.loader.AddKeyOrder(5, t.Field("SUB:Number"), t.number.Ref());
    });
    const struct {
      int located, kept;
      Numbers rows;
    } cases[] = {{25, 20, {20}}, {5, 10, {10, 11, 12, 13, 14}}, {15, 15, {15, 16, 17, 18, 19}}};
    // A located value outside the pair is pulled to the nearer bound and written back to the
    // locator. So 25 becomes 20, leaving only subject 20, and 5 becomes 10, while 15 is inside and
    // stays. The filter puts the range first and the kept value last.
    for (const auto& c : cases) {
      s.loader.Locate(rt::Cell::OfInteger(c.located));
      EXPECT_EQ(s.Read(), c.rows) << c.located;
      EXPECT_EQ(s.number, c.kept);
      EXPECT_EQ(s.Filter(), "(SUB:Number >= 10 AND SUB:Number <= 20) AND SUB:Number >= " +
                                std::to_string(c.kept));
    }
  });
}

TEST_F(PageLoaderTest, WithoutAPageSizeReadsAreTheFrameworksAndPageMovesChangeNothing) {
  Run([](Scene& s) {
    s.SetUpLoader([](Scene& t) {
      t.loader.SetBaseOrder(t.file.Key("SUB:KeyBand"));
      t.band = 1;
      t.loader.AddValueRange(t.Field("SUB:Band"), t.band.Ref());
    });
    // With no key order the loader has no page size, so band 1 reads all of subjects 1 to 3. The
    // page moves and the locate below leave THISPAGE and BACKWARD at zero.
    EXPECT_EQ(s.Read(), (Numbers{1, 2, 3}));
    for (int command : {1, 2, 3, 4, 5, 7, 8})
      s.loader.PageMove(command);
    s.loader.Locate(rt::Cell::OfInteger(9));
    EXPECT_EQ(s.loader.THISPAGE, 0);
    EXPECT_EQ(s.loader.BACKWARD, 0);
    EXPECT_EQ(s.loader.GetPageSize(), 3);
    s.band = 3;
    // Moving the band to 3 makes InstallRange rebuild the filter and return 1. A second call with
    // nothing changed returns 0, and band 3 then reads its ten subjects.
    EXPECT_EQ(s.loader.InstallRange(), 1);
    EXPECT_EQ(s.Filter(), "(SUB:Band = 3)");
    EXPECT_EQ(s.loader.InstallRange(), 0);
    EXPECT_EQ(s.Read().size(), 10u);
  });
}

TEST_F(PageLoaderTest, APageFillsTheListLessItsHeaderRowWhenThatIsMoreThanThePageSize) {
  Run([](Scene& s) {
    rt::SetControlProperty(kList, rt::Prop::Items, int64_t{12});
    s.loader.LISTBOX = kList;
    s.loader.HASHDR = 1;
    s.SetUpLoader([](Scene& t) {
      t.loader.SetBaseOrder(t.file.Key("SUB:KeyNumber"));
      t.loader.AddKeyOrder(5, t.Field("SUB:Number"), t.number.Ref());
    });
    // Twelve list items less one header row leave 11 data rows. That is more than the key order's
    // page size of 5, so the read takes 11 rows.
    EXPECT_EQ(s.Read().size(), 11u);
    EXPECT_EQ(s.loader.THISPAGE, PageCurrent);
    EXPECT_EQ(s.loader.GetPageSize(), 5);
    // With FITSIZE on, FitPageSize(1) gives the 11 rows without the header and FitPageSize(0) the
    // full 12.
    s.loader.FITSIZE = 1;
    s.loader.FitPageSize(1);
    EXPECT_EQ(s.loader.PAGERANGESIZE, 11);
    s.loader.FitPageSize(0);
    EXPECT_EQ(s.loader.PAGERANGESIZE, 12);
  });
}

TEST_F(PageLoaderTest, PagesMoveFromTheStoredEdgesOfThePageShown) {
  Run([](Scene& s) {
    rt::SetControlProperty(kList, rt::Prop::Items, int64_t{4});
    s.loader.LISTBOX = kList;
    s.SetUpLoader([](Scene& t) {
      t.loader.SetBaseOrder(t.file.Key("SUB:KeyNumber"));
      t.loader.AddKeyOrder(5, t.Field("SUB:Number"), t.number.Ref());
    });
    const struct {
      int command;
      Numbers rows;
    } steps[] = {
        {PageFirst, {1, 2, 3, 4, 5}},      {PageNext, {6, 7, 8, 9, 10}},
        {PageNext, {11, 12, 13, 14, 15}},  {PagePrior, {10, 9, 8, 7, 6}},
        {PageCurrent, {6, 7, 8, 9, 10}},   {PageLast, {30, 29, 28, 27, 26}},
        {PagePrior, {25, 24, 23, 22, 21}}, {PageNext, {26, 27, 28, 29, 30}},
        {PageFirst, {1, 2, 3, 4, 5}},
    };
    // With a 4-item list, the key order's page size of 5 stands. Each move reads from the edge of
    // the page last shown. PagePrior after 11..15 reads backwards from below 11, giving 10 down to
    // 6, and PageLast reads down from 30.
    for (const auto& step : steps) {
      s.loader.PageMove(step.command);
      EXPECT_EQ(s.Read(), step.rows) << step.command;
      // A full page leaves the same page to be read again, forwards.
      EXPECT_EQ(s.loader.THISPAGE, PageCurrent);
      // The second read goes forwards over the same page, so it returns the step's rows in
      // ascending order.
      Numbers forwards = step.rows;
      std::sort(forwards.begin(), forwards.end());
      EXPECT_EQ(s.Read(), forwards) << step.command << " again";
    }
  });
}

// On a descending key the edges change places: a next page goes on below the lowest value
// shown, a prior page back above the highest, and a located page down from the value.
TEST_F(PageLoaderTest, PagesOfADescendingKeyMoveFromTheOtherEdges) {
  Run([](Scene& s) {
    rt::SetControlProperty(kList, rt::Prop::Items, int64_t{4});
    s.loader.LISTBOX = kList;
    s.SetUpLoader([](Scene& t) {
      t.loader.SetBaseOrder(t.file.Key("SUB:KeyCredits"));
      t.loader.AddKeyOrder(5, t.Field("SUB:Credits"), t.number.Ref());
    });
    const struct {
      int command;
      Numbers rows;
    } steps[] = {
        {PageFirst, {30, 29, 28, 27, 26}},   {PageNext, {25, 24, 23, 22, 21}},
        {PageNext, {20, 19, 18, 17, 16}},    {PagePrior, {21, 22, 23, 24, 25}},
        {PageCurrent, {25, 24, 23, 22, 21}}, {PageLast, {1, 2, 3, 4, 5}},
        {PagePrior, {6, 7, 8, 9, 10}},       {PageNext, {5, 4, 3, 2, 1}},
    };
    for (const auto& step : steps) {
      s.loader.PageMove(step.command);
      EXPECT_EQ(s.Read(), step.rows) << step.command;
      Numbers forwards = step.rows;
      // Forwards on this key means descending credits, and so descending numbers. The second read
      // therefore returns the step's rows sorted from high to low.
      std::sort(forwards.rbegin(), forwards.rend());
      EXPECT_EQ(s.Read(), forwards) << step.command << " again";
    }
    // Locating 150 credits reads down from it: subject 15 and the four below it.
    s.loader.Locate(rt::Cell::OfInteger(150));
    EXPECT_EQ(s.Read(), (Numbers{15, 14, 13, 12, 11}));
  });
}

TEST_F(PageLoaderTest, LocateWithABlankOrZeroValueGivesTheFirstPage) {
  Run([](Scene& s) {
    s.SetUpLoader([](Scene& t) {
      t.loader.SetBaseOrder(t.file.Key("SUB:KeyNumber"));
      // The page size here is 3, so each located page reads three subjects.
      t.loader.AddKeyOrder(3, t.Field("SUB:Number"), t.number.Ref());
    });
    const struct {
      rt::Cell value;
      int page;
      Numbers rows;
    } cases[] = {{rt::Cell::OfInteger(12), PageLocate, {12, 13, 14}},
                 {rt::Cell::OfInteger(0), PageFirst, {1, 2, 3}},
                 {rt::Cell::OfText("27"), PageLocate, {27, 28, 29}},
                 {rt::Cell::OfText("  "), PageFirst, {1, 2, 3}}};
    // A zero number or an all-blank text counts as no value and gives PageFirst. The text "27" is
    // located the same way as the number 27.
    for (const auto& c : cases) {
      s.loader.Locate(c.value);
      EXPECT_EQ(s.loader.THISPAGE, c.page);
      EXPECT_EQ(s.Read(), c.rows);
    }
  });
}

// A read ended by the data leaves rows uncounted on the next read, which starts afresh.
TEST_F(PageLoaderTest, EveryReadStartsItsPageCountAtZero) {
  Run([](Scene& s) {
    s.SetUpLoader([](Scene& t) {
      t.loader.SetBaseOrder(t.file.Key("SUB:KeyBand"));
      t.band = 1;
      t.loader.AddValueRange(t.Field("SUB:Band"), t.band.Ref());
      t.loader.AddKeyOrder(5, t.Field("SUB:Name"), t.name.Ref());
    });
    // Band 1 ends the read after three of the five rows a page allows. Band 2 still gives a full
    // page of five, subjects 4 to 8, whose names sort in number order.
    EXPECT_EQ(s.Read(), (Numbers{1, 2, 3}));
    s.band = 2;
    EXPECT_EQ(s.Read(), (Numbers{4, 5, 6, 7, 8}));
  });
}

TEST_F(PageLoaderTest, ARereadByPositionSeesAnotherThreadsChangeAndDeletion) {
  Run([](Scene& s) {
    // No key order is added, so the reads here are not paged.
    s.SetUpLoader([](Scene& t) { t.loader.SetBaseOrder(t.file.Key("SUB:KeyNumber")); });
    s.loader.StartReading(s.loader.LOADORDER);
    for (int n = 0; n < 3; ++n)
      ASSERT_EQ(s.loader.ReadNext(), fw::LevelContinue);
    // Keeps the view position of the third subject read, number 3, so that row can be read again
    // below.
    const std::string third = s.loader.VIEW->Position();
    // Each statement runs on its own thread through a raw handle on the same data file. The thread
    // is joined before the test goes on, so the change is in place before the re-read.
    const auto station = [](const std::string& sql) {
      std::thread([sql] {
        fw::test::RawFile raw("subjects.wxm");
        EXPECT_TRUE(raw.Exec(sql)) << raw.error;
      }).join();
    };
    station("UPDATE rz_records SET Name = 'CHANGED', version = version + 1 WHERE Number = 3");
    // Clearing the buffer makes sure the name and number checked next come from the re-read.
    s.file.FILE->Clear();
    // The re-read returns 0 and loads the updated row. After the row is deleted, the same position
    // gives 3.
    EXPECT_EQ(s.loader.RereadAtPosition(third), 0);
    EXPECT_EQ(rt::Clip(s.file.Rec().Name.View()), "CHANGED");
    EXPECT_EQ(s.file.Rec().Number, 3);
    station("DELETE FROM rz_records WHERE Number = 3");
    EXPECT_EQ(s.loader.RereadAtPosition(third), 3);
  });
}

// The group names the tree shows, top level only.
std::vector<std::string> GroupNames(rt::Queue& queue) {
  // Reads the kName column of each queue row, with blanks clipped.
  std::vector<std::string> names;
  for (int64_t i = 1; i <= queue.Records(); ++i)
    names.emplace_back(rt::Clip(queue.Read(i, kName).text));
  return names;
}

// A paged top level in a list of three rows: a next page that comes out short turns into
// the last page, a short prior page into the first, each with one refresh of the tree.
TEST_F(PageLoaderTest, AShortPageMovesToTheEndItRanIntoAndRefreshesOnce) {
  rt::String<20> locator;
  RunLevels(
      [&locator](TreeWindow& w, TreeFiles& files, ThreeLevels& levels) {
        levels.Register(w);
        // Sorted by name, the groups read Alpha, Beta, Delta, Epsilon, Eta, Gamma, Zeta.
        AddSchool(files);
        for (const auto& [number, name] :
             {std::pair{4, "Delta"}, {5, "Epsilon"}, {6, "Eta"}, {7, "Zeta"}})
          files.AddGroup(number, name);
        rt::SetControlProperty(kList, rt::Prop::Items, int64_t{3});
        // The key order's page size of 3 matches the list's three rows.
        levels.groups.loader.AddKeyOrder(3, files.groups.Rec().Name.Ref(), locator.Ref());
        w.tree.WINDOWOPENED = 1;
      },
      [](TreeWindow& w, ThreeLevels& levels) {
        TreeManager& t = w.tree;
        TreeFileSection& groups = levels.groups.section;
        using Names = std::vector<std::string>;
        const struct {
          std::function<void()> command;
          Names rows;
          int refresh;  // the load posted a refresh
        } steps[] = {
            {[] {}, {"Alpha", "Beta", "Delta"}, 0},
            {[&] { groups.PageNext(); }, {"Epsilon", "Eta", "Gamma"}, 0},
            {[&] { groups.PageNext(); }, {"Zeta"}, 1},
            {[] {}, {"Eta", "Gamma", "Zeta"}, 0},
            {[&] { groups.PagePrior(); }, {"Beta", "Delta", "Epsilon"}, 0},
            {[&] { groups.PagePrior(); }, {"Alpha"}, 1},
            {[] {}, {"Alpha", "Beta", "Delta"}, 0},
        };
        // A next page after Gamma finds only Zeta. That short page posts a refresh, and the reload
        // that follows shows the last full page: Eta, Gamma, Zeta. PagePrior works the same way at
        // the other end and ends on Alpha, Beta, Delta.
        for (const auto& step : steps) {
          step.command();
          t.REFRESHPOSTED = 0;  // as the refresh's handling does
          TreeLoads::Reload(t, groups);
          EXPECT_EQ(GroupNames(*t.TREEQ), step.rows);
          EXPECT_EQ(t.REFRESHPOSTED, step.refresh) << step.rows.front();
        }
      });
  // Four page commands and two switches.
  EXPECT_EQ(refreshEvents, 6);
}

}  // namespace
}  // namespace treelib::test
