// Report resources: the declarative description of a report (paper, page area, page bands,
// groups on break variables, detail bands and their controls) that a module registers under
// its module name and report label. The registry validates a resource once and numbers its
// controls.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report/page_list.h"

namespace rt {

enum class ReportControlKind { Text, Variable, PageNumber, Box, Line, TextBox, Image, Total };

enum class TotalKind { Count, Sum, Average };

// One control of a band. Lengths are thousandths of an inch from the band's top left.
struct ReportControlResource {
  ReportControlKind kind = ReportControlKind::Text;
  std::string name;  // the program's label, "?Image1"; may be empty
  int number = 0;    // an explicit number; 0: its place in the report
  // A line runs from (x, y) to (x + width, y + height); every other kind fills the place.
  PageRect place;
  std::optional<PageFont> font;        // none: the report's
  std::optional<PageTextAlign> align;  // none: numbers to the right, the rest to the left
  // Text: the text; Box: its caption; TextBox: the text shown when it has no use.
  std::string text;
  // Variable and TextBox: the variable shown; Total: the variable summed or averaged.
  std::string use;
  std::string picture;      // Variable, PageNumber, Total; none: plain text
  int lineWidth = 10;       // Box (0: no border) and Line
  std::optional<int> fill;  // Box
  TotalKind total = TotalKind::Count;
  // Total: the break variable of the group whose footer resets it; empty: never reset.
  std::string reset;
};

struct ReportBandResource {
  int number = 0;   // a detail band's number, the one PRINT takes
  PagePoint place;  // a page header or footer: its top left on the paper
  int height = 0;
  std::vector<ReportControlResource> controls;
};

struct ReportGroupResource {
  std::string breakUse;  // the variable whose change starts a new group
  std::optional<ReportBandResource> header;
  std::optional<ReportBandResource> footer;
  bool newPageBefore = false;  // the header starts a fresh page
  bool keepWithNext = false;   // the header never ends a page area
};

struct ReportResource {
  std::string title;  // the page list's: the preview's caption and the print job's name
  int paperWidth = 8500;
  int paperHeight = 11000;
  bool landscape = false;  // the paper turned: its width and height swap
  PageRect area;           // where bands flow, on the paper
  int columns = 1;         // detail bands flow across these, then down
  int columnGap = 0;
  PageFont font;
  std::optional<ReportBandResource> pageHeader;
  std::optional<ReportBandResource> pageFooter;
  std::vector<ReportGroupResource> groups;  // the outermost first
  std::vector<ReportBandResource> details;
};

// Where a band sits in the resource.
enum class BandRole { PageHeader, PageFooter, GroupHeader, GroupFooter, Detail };
struct BandId {
  BandRole role = BandRole::Detail;
  int index = 0;  // the group's or the detail band's place, from 0
  friend bool operator==(const BandId&, const BandId&) = default;
};

struct NumberedReportControl {
  BandId band;
  int index = 0;  // in the band's controls
  int number = 0;
};

struct RegisteredReport {
  std::string module;
  std::string label;
  ReportResource resource;
  // Every control with its number. Controls take their places in printing order: the page
  // header, the group headers from the outermost in, the detail bands, the group footers
  // from the innermost out, the page footer; an explicit number takes no place.
  std::vector<NumberedReportControl> controls;
};

using RegisteredReportPtr = std::shared_ptr<const RegisteredReport>;

// Validates and registers; a later registration of the same names replaces the earlier. A
// refused resource sets the thread's error (ReportRefused) with a text naming the resource,
// the band, the control and the fault, and answers false.
bool RegisterReportResource(std::string_view module, std::string_view label,
                            ReportResource resource);
// Null when nothing is registered under these names (letter case ignored).
RegisteredReportPtr FindReportResource(std::string_view module, std::string_view label);

// The band a resource holds at `id`; null when there is none.
const ReportBandResource* FindBand(const ReportResource& resource, const BandId& id);

}  // namespace rt
