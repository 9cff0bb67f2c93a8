// Controls: where each kind prints, image controls and their properties, errors of the
// operations, and resources refused with a text naming the fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/runtime/image/fixtures.h"
#include "tests/runtime/report/report_fixture.h"

namespace rt::report_test {
namespace {

// A control resource with only kind and place set; callers fill in the fields their kind uses.
ReportControlResource Of(ReportControlKind kind, PageRect place) {
  ReportControlResource c;
  c.kind = kind;
  c.place = place;
  return c;
}

// One detail band holding one control of every kind; the image is control 7.
ReportResource EveryKind() {
  ReportResource r = Paper();
  ReportControlResource text = Of(ReportControlKind::Text, {100, 50, 800, 200});
  text.text = "Title";
  text.font = PageFont{"Times New Roman", 12, 700, 0};
  text.align = PageTextAlign::Center;
  ReportControlResource variable = Of(ReportControlKind::Variable, {1000, 50, 900, 200});
  variable.use = "AMOUNT";
  variable.picture = "n9.2";
  ReportControlResource page = Of(ReportControlKind::PageNumber, {2000, 50, 500, 200});
  page.picture = "n3";
  ReportControlResource box = Of(ReportControlKind::Box, {0, 0, 6000, 900});
  box.text = "Class";
  box.fill = 0xEEEEEE;
  ReportControlResource line = Of(ReportControlKind::Line, {0, 880, 6000, 0});
  line.lineWidth = 20;
  ReportControlResource notes = Of(ReportControlKind::TextBox, {3000, 300, 2000, 200});
  notes.use = "NOTES";
  ReportControlResource image = Of(ReportControlKind::Image, {5000, 100, 500, 500});
  image.name = "?Photo";
  ReportControlResource total = Total(TotalKind::Sum, "WHOLE", "", "n5", 0);
  total.place = {100, 500, 700, 200};
  // The controls are numbered from 1 by position in this list, so the text control is 1 and the
  // image is 7; the band itself is number 3.
  r.details = {Band(900, {text, variable, page, box, line, notes, image, total}, 3)};
  return r;
}

constexpr int kImage = 7;

// Copies the writer's byte vector into a string, the form the image blob property takes.
std::string Text(const image_test::Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// A real JPEG wider than any picture a control takes.
std::string WideJpeg() {
  // 20000 by 8 gray pixels, 160000 bytes of value 128, a real picture too wide to be taken.
  constexpr int kWidth = 20000, kHeight = 8;
  const std::vector<std::uint8_t> gray(std::size_t{kWidth} * kHeight, 128);
  return Text(image_test::WriteJpeg(image_test::JpegKind::Gray, kWidth, kHeight, gray));
}

// A small JPEG whose frame header claims another size: nothing may be allocated for it.
std::string JpegClaiming(int width, int height) {
  std::string bytes =
      Text(image_test::WriteJpeg(image_test::JpegKind::Gray, 8, 8, std::vector<std::uint8_t>(64)));
  // The baseline frame marker; if the writer produced none the bytes are returned unchanged.
  const std::size_t frame = bytes.find("\xFF\xC0");
  if (frame == std::string::npos) return bytes;
  // After the two marker bytes come a two-byte length and a one-byte precision, then height and
  // width as big-endian 16-bit numbers at offsets 5 to 8.
  bytes[frame + 5] = static_cast<char>(height >> 8);
  bytes[frame + 6] = static_cast<char>(height & 0xFF);
  bytes[frame + 7] = static_cast<char>(width >> 8);
  bytes[frame + 8] = static_cast<char>(width & 0xFF);
  return bytes;
}

std::string GifBytes() {
  return Text(image_test::WriteGif({}, image_test::MakeIndexed(40, 40, 16)));
}

// The expected dump shows each control 1000 right and 1000 down from its place in the band, e.g.
// the title at 100,50 prints at 1100,1050; the variable 12.5 prints as 12.50 under picture n9.2.
TEST_F(ReportTest, EachKindPrintsInItsPlaceWithinTheBand) {
  Report* report = Build(EveryKind());
  vars_.Set("A", 1, "12.5", 42);
  vars_.Notes = "Notes";
  // The blob is checked for an error before printing so that a load failure is reported here
  // rather than as a missing image line.
  SetReportProperty(report, kImage, Prop::ImageBlob, Cell::OfText(BmpBytes(4, 2)));
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  ASSERT_TRUE(Print(report, 3)) << ErrorText();
  EXPECT_EQ(DumpPages(*Finish()),
            "title \"Test Report\"\n"
            "page 1 8500x11000\n"
            "  text 1100,1050 800x200 C Times New Roman/12/700 \"Title\"\n"
            "  text 2000,1050 900x200 R Arial/10/400 \"12.50\"\n"
            "  text 3000,1050 500x200 R Arial/10/400 \"1\"\n"
            "  box 1000,1000 6000x900 w10 \"Class\"\n"
            "  line 1000,1880 7000,1880 w20\n"
            "  text 4000,1300 2000x167 L Arial/10/400 \"Notes\"\n"
            "  image 6000,1100 500x500 4x2\n"
            "  text 1100,1500 700x200 R Arial/10/400 \"42\"\n");
}

TEST_F(ReportTest, AnImageTakesItsNaturalSizeAndScaledSizesRound) {
  Report* report = Build(EveryKind());
  // With both flags set, loading a picture is expected to replace the control's width and height
  // with the picture's own size.
  SetReportProperty(report, kImage, Prop::NoWidth, Cell::OfInteger(1));
  SetReportProperty(report, kImage, Prop::NoHeight, Cell::OfInteger(1));
  SetReportProperty(report, kImage, Prop::ImageBlob, Cell::OfText(BmpBytes(288, 192)));
  // The 288 by 192 pixel bitmap reads back as 3000 by 2000, the same factor 3000/288 in both
  // directions.
  EXPECT_EQ(AsInteger(GetReportProperty(report, kImage, Prop::Width).View()), 3000);
  EXPECT_EQ(AsInteger(GetReportProperty(report, kImage, Prop::Height).View()), 2000);
  EXPECT_EQ(AsInteger(GetReportProperty(report, kImage, Prop::NoWidth).View()), 1);
  EXPECT_EQ(GetReportProperty(report, kImage, Prop::ImageBlob).View().text, BmpBytes(288, 192));
  struct Case {
    double written;
    int read;
  };
  // Written sizes round to the nearest whole unit with halves going up: 666.5 reads 667, 666.49
  // reads 666, 1000/1.5 (666.67) reads 667, 0.5 reads 1, and a negative -3 reads 0.
  for (const Case& c :
       {Case{666.5, 667}, Case{666.49, 666}, Case{1000.0 / 1.5, 667}, Case{-3, 0}, Case{0.5, 1}}) {
    SetReportProperty(report, kImage, Prop::Height, Cell::OfReal(c.written));
    EXPECT_EQ(ErrorCode(), 0) << ErrorText();
    EXPECT_EQ(AsInteger(GetReportProperty(report, kImage, Prop::Height).View()), c.read)
        << c.written;
  }
}

TEST_F(ReportTest, AFailedLoadLeavesNoPictureButTheBandPrints) {
  Report* report = Build(EveryKind());
  SetReportProperty(report, kImage, Prop::NoWidth, Cell::OfInteger(1));
  SetReportProperty(report, kImage, Prop::NoHeight, Cell::OfInteger(1));
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c :
       {Case{"empty", ""}, Case{"garbage", "not a picture at all"},
        Case{"truncated", BmpBytes(40, 40).substr(0, 200)}, Case{"20 000 pixels wide", WideJpeg()},
        Case{"claiming 20 000 x 20 000", JpegClaiming(20000, 20000)},
        Case{"truncated GIF", GifBytes().substr(0, GifBytes().size() / 2)},
        Case{"GIF header alone", GifBytes().substr(0, 13)}}) {
    // A valid 96 by 96 picture is loaded first so each bad load must visibly clear a picture that
    // was there.
    SetReportProperty(report, kImage, Prop::ImageBlob, Cell::OfText(BmpBytes(96, 96)));
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    SetReportProperty(report, kImage, Prop::ImageBlob, Cell::OfText(c.bytes));
    // Every kind of bad input is expected to give an error code from 300 through 399.
    EXPECT_GE(ErrorCode(), 300) << c.name;
    EXPECT_LT(ErrorCode(), 400) << c.name;
    EXPECT_EQ(AsInteger(GetReportProperty(report, kImage, Prop::Width).View()), 0) << c.name;
    EXPECT_EQ(AsInteger(GetReportProperty(report, kImage, Prop::Height).View()), 0) << c.name;
    EXPECT_TRUE(GetReportProperty(report, kImage, Prop::ImageBlob).View().text.empty());
    // Printing still succeeds with the image cleared, so the band's other controls go out.
    ASSERT_TRUE(Print(report, 3)) << ErrorText();
  }
  const auto pages = Finish();
  // No page may hold an image item, while the box of every printed band is still there.
  for (const Page& page : pages->pages) {
    EXPECT_TRUE(ItemsOf<PageImage>(page).empty());
    EXPECT_FALSE(ItemsOf<PageBox>(page).empty());
  }
}

TEST_F(ReportTest, UnknownControlsAndPropertiesSetTheErrorAndChangeNothing) {
  Report* report = Build(EveryKind());
  struct Case {
    int control;
    Prop prop;
    int error;
  };
  // Control 0 and 99 lie outside the band's numbers; the other cases ask a control for a property
  // its kind lacks, e.g. the text control for NoWidth.
  for (const Case& c :
       {Case{99, Prop::Width, UnknownReportControl}, Case{0, Prop::Width, UnknownReportControl},
        Case{kImage, Prop::Text, ReportPropertyInvalid},
        Case{1, Prop::NoWidth, ReportPropertyInvalid},
        Case{1, Prop::ImageBlob, ReportPropertyInvalid}}) {
    SetReportProperty(report, c.control, c.prop, Cell::OfInteger(5));
    EXPECT_EQ(ErrorCode(), c.error) << c.control;
    // Reading the property is expected to set the same error as writing it.
    GetReportProperty(report, c.control, c.prop);
    EXPECT_EQ(ErrorCode(), c.error) << c.control;
  }
  // After all the refused writes of 5, control 1 still reports its resource width of 800.
  EXPECT_EQ(AsInteger(GetReportProperty(report, 1, Prop::Width).View()), 800);
}

TEST_F(ReportTest, PrintingOutsideAnOpenReportOrToAnUnknownBandFails) {
  Report* report = Build(EveryKind());
  // EveryKind has only band 3, so band 8 is refused.
  EXPECT_FALSE(Print(report, 8));
  EXPECT_EQ(ErrorCode(), UnknownBand);
  // A page list can only be taken after the report is closed; while it is still open the call
  // answers as if no report were open.
  EXPECT_EQ(TakePageList(report), nullptr);
  EXPECT_EQ(ErrorCode(), ReportNotOpen);
  ASSERT_TRUE(Print(report, 3));
  ASSERT_TRUE(CloseReport(report));
  EXPECT_FALSE(Print(report, 3));
  EXPECT_EQ(ErrorCode(), ReportNotOpen);
  EXPECT_FALSE(CloseReport(report));
  auto pages = TakePageList(report);
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->pages.size(), 1u);
  EXPECT_FALSE(Print(report, 3));  // handed over: not open again until reopened
  EXPECT_EQ(ErrorCode(), ReportNotOpen);

  ASSERT_TRUE(OpenReport(report));
  ASSERT_TRUE(Print(report, 3));
  // Discarding drops the printed pages and leaves the report closed, so a close right after fails.
  DiscardReport(report);
  EXPECT_FALSE(CloseReport(report));
  EXPECT_EQ(ErrorCode(), ReportNotOpen);
}

TEST_F(ReportTest, AReportBelongsToItsThread) {
  Report* report = Build(EveryKind());
  int error = 0;
  // Calls on another thread are refused with NotOwnReport, and DisposeWindow there leaves the
  // caller's pointer as it was.
  std::thread([&] {
    Report* stolen = report;
    DisposeWindow(stolen);
    // The code is copied out inside the worker so the check after join sees what that call set.
    error = ErrorCode();
    EXPECT_EQ(stolen, report);
    EXPECT_FALSE(Print(report, 3));
  }).join();
  EXPECT_EQ(error, NotOwnReport);
  // The owning thread can still print after the refused calls.
  EXPECT_TRUE(Print(report, 3)) << ErrorText();
  Report* none = nullptr;
  // A null report is refused with the same error as a report of another thread.
  EXPECT_FALSE(OpenReport(none));
  EXPECT_EQ(ErrorCode(), NotOwnReport);
}

TEST_F(ReportTest, MissingBindingsAndUnknownResourcesAreReported) {
  EXPECT_EQ(ConstructReport("TEST$REPORTS", "NO SUCH REPORT"), nullptr);
  EXPECT_EQ(ErrorCode(), UnknownReport);

  ASSERT_TRUE(RegisterReportResource("TEST$REPORTS", "P1$UNBOUND", EveryKind()));
  // Only amount is bound, in lower case; the resource also uses NOTES and WHOLE, which stay
  // unbound.
  Report* report = ConstructReport("TEST$REPORTS", "P1$UNBOUND", {{"amount", vars_.Amount.Ref()}});
  ASSERT_NE(report, nullptr);
  // A missing binding is reported with the names in the text, yet the report is still built, opens
  // and prints.
  EXPECT_EQ(ErrorCode(), ReportMissingBinding);
  EXPECT_NE(ErrorText().find("NOTES"), std::string::npos) << ErrorText();
  EXPECT_NE(ErrorText().find("WHOLE"), std::string::npos) << ErrorText();
  ASSERT_TRUE(OpenReport(report));
  EXPECT_TRUE(Print(report, 3)) << ErrorText();
  // Disposing from the owning thread sets the caller's pointer to null.
  DisposeWindow(report);
  EXPECT_EQ(report, nullptr);
}

TEST(ReportResource, ABadResourceIsRefusedWithItsFault) {
  struct Case {
    const char* fault;
    std::function<void(ReportResource&)> spoil;
  };
  // The smallest resource the test expects to be accepted: one group with a count in its footer
  // and one detail band numbered 8 holding a control named ?Amount.
  auto valid = [] {
    ReportResource r = Paper();
    ReportGroupResource group;
    group.breakUse = "OUTER";
    group.footer = Band(200, {Total(TotalKind::Count, "", "OUTER", "n5", 0)});
    r.groups = {group};
    r.details = {Band(200, {Field("AMOUNT", "n9.2", 0)}, 8)};
    // The name is how faults in this control are labeled in the refusal text.
    r.details[0].controls[0].name = "?Amount";
    return r;
  };
  ASSERT_TRUE(RegisterReportResource("TEST$BAD", "P1$REPORT", valid())) << ErrorText();
  // Each case spoils one copy of the valid resource; the expected text is the suffix after the
  // resource's own name.
  const std::vector<Case> cases = {
      {": no detail band", [](ReportResource& r) { r.details.clear(); }},
      {": the page area is not on the paper", [](ReportResource& r) { r.area.height = 20000; }},
      {": the page area is not on the paper",
       [](ReportResource& r) {
         r.landscape = true;
         r.area.height = 9000;
       }},
      {": the detail columns do not fit the page area",
       [](ReportResource& r) {
         r.columns = 2;
         r.columnGap = 7000;
       }},
      {", detail band 8: bad or duplicate number",
       [](ReportResource& r) { r.details.push_back(r.details[0]); }},
      {", detail band 8, control ?Amount: bad picture \"x9\"",
       [](ReportResource& r) { r.details[0].controls[0].picture = "x9"; }},
      {", detail band 8, control ?Amount: no variable",
       [](ReportResource& r) { r.details[0].controls[0].use = " "; }},
      {", group 1 (OUTER) footer: reset by INNER, which no group breaks on",
       [](ReportResource& r) { r.groups[0].footer->controls[0].reset = "INNER"; }},
      {": a group without a break variable", [](ReportResource& r) { r.groups[0].breakUse = ""; }},
      {", detail band 8, control ?Amount: negative size",
       [](ReportResource& r) { r.details[0].controls[0].place.width = -1; }},
      {", detail band 8, control ?Amount: duplicate number 1",
       [](ReportResource& r) { r.details[0].controls[0].number = 1; }},
      {", page footer: not on the paper",
       [](ReportResource& r) {
         // The dump above shows the paper 11000 high; a 200 high footer placed at 10900 would end
         // at 11100.
         r.pageFooter = Band(200, {});
         r.pageFooter->place = {0, 10900};
       }},
  };
  for (const Case& c : cases) {
    ReportResource r = valid();
    c.spoil(r);
    EXPECT_FALSE(RegisterReportResource("TEST$BAD", "P1$REPORT", r)) << c.fault;
    EXPECT_EQ(ErrorCode(), ReportRefused);
    // Every refusal text starts with the library and resource names, followed by where the fault
    // lies.
    EXPECT_EQ(ErrorText(), std::string("report resource TEST$BAD P1$REPORT") + c.fault);
  }
  // A refused resource leaves the one registered before it.
  ASSERT_NE(FindReportResource("test$bad", "p1$report"), nullptr);
  // The name lookup above is made in lower case and still finds the resource; the earlier valid
  // one is kept, so its detail band is still number 8.
  EXPECT_EQ(FindReportResource("TEST$BAD", "P1$REPORT")->resource.details[0].number, 8);
}

}  // namespace
}  // namespace rt::report_test
