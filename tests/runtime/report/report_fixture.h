// The engine tests' own reports: controls built in one line each, the variables they bind,
// a small BMP writer for image controls, and a fixture that builds, prints and closes a
// report on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/error.h"
#include "runtime/data/fields.h"
#include "runtime/report_engine/report.h"
#include "runtime/report_engine/report_resource.h"
#include "tests/runtime/report/bmp_bytes.h"
#include "tests/runtime/report/page_dump.h"

namespace rt::report_test {

inline ReportControlResource Label(std::string text, int x, int width = 900) {
  ReportControlResource c;
  c.kind = ReportControlKind::Text;
  c.text = std::move(text);
  c.place = {x, 0, width, 200};
  return c;
}

inline ReportControlResource Field(std::string use, std::string picture, int x, int width = 900) {
  ReportControlResource c;
  c.kind = ReportControlKind::Variable;
  c.use = std::move(use);
  c.picture = std::move(picture);
  c.place = {x, 0, width, 200};
  return c;
}

inline ReportControlResource Total(TotalKind kind, std::string use, std::string reset,
                                   std::string picture, int x) {
  ReportControlResource c;
  c.kind = ReportControlKind::Total;
  c.total = kind;
  c.use = std::move(use);
  c.reset = std::move(reset);
  c.picture = std::move(picture);
  c.place = {x, 0, 900, 200};
  return c;
}

inline ReportControlResource PageNumber(std::string picture, int x) {
  ReportControlResource c;
  c.kind = ReportControlKind::PageNumber;
  c.picture = std::move(picture);
  c.place = {x, 0, 1500, 200};
  return c;
}

inline ReportBandResource Band(int height, std::vector<ReportControlResource> controls,
                               int number = 0) {
  ReportBandResource band;
  band.number = number;
  band.height = height;
  band.controls = std::move(controls);
  return band;
}

// A page of paper with an area 1000 in from the left and top.
inline ReportResource Paper(int areaHeight = 9000) {
  ReportResource r;
  r.title = "Test Report";
  r.area = {1000, 1000, 6500, areaHeight};
  return r;
}

// The variables the reports print, each under its use name.
struct Variables {
  Long Constant;
  String<10> Outer;
  Long Inner;
  DecimalField<7, 2> Amount;
  Long Whole;
  Memo<2000> Notes;

  std::vector<Binding> Bindings() const {
    return {{"CONSTANT", Constant.Ref()}, {"OUTER", Outer.Ref()}, {"INNER", Inner.Ref()},
            {"AMOUNT", Amount.Ref()},     {"WHOLE", Whole.Ref()}, {"NOTES", Notes.Ref()}};
  }
  void Set(std::string_view outer, int inner, std::string_view amount = "0", int whole = 0) {
    Outer = outer;
    Inner = inner;
    Amount.Assign(Cell::OfText(amount));
    Whole = whole;
  }
};

class ReportTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (report_) DisposeWindow(report_);
  }

  // Registers the resource under a name of its own and builds the report over `vars`.
  Report* Build(ReportResource resource) {
    const std::string label = "P1$REPORT" + std::to_string(++built_);
    EXPECT_TRUE(RegisterReportResource("TEST$REPORTS", label, std::move(resource))) << ErrorText();
    if (report_) DisposeWindow(report_);
    report_ = ConstructReport("TEST$REPORTS", label, vars_.Bindings());
    EXPECT_NE(report_, nullptr) << ErrorText();
    EXPECT_TRUE(OpenReport(report_)) << ErrorText();
    return report_;
  }

  std::shared_ptr<const PageList> Finish() {
    EXPECT_TRUE(CloseReport(report_)) << ErrorText();
    auto pages = TakePageList(report_);
    EXPECT_NE(pages, nullptr) << ErrorText();
    return pages ? pages : std::make_shared<const PageList>();
  }

  Variables vars_;
  Report* report_ = nullptr;
  static inline int built_ = 0;
};

}  // namespace rt::report_test
