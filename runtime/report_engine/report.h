// Reports: a report built from its registered resource and the caller's variables,
// printed band by band into a page list that a preview shows and tests read. Group breaks,
// totals and pages follow the rules below; the report belongs to the thread that built it
// and every operation sets that thread's error state.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "runtime/data/value.h"
#include "runtime/report/page_list.h"
#include "runtime/ui/window/operations.h"
#include "runtime/ui/window/properties.h"

namespace rt {

class Report;

// Null, error set (UnknownReport), for an unknown resource. A use name no binding names is
// reported (ReportMissingBinding, naming them all) and reads as 0 or blank; the report is
// still built.
Report* ConstructReport(std::string_view module, std::string_view label,
                        const std::vector<Binding>& bindings = {});
// Frees the report and its pages (those handed over stay with whoever took them); the
// pointer becomes null. Reports a thread leaves are freed when it ends.
void DisposeWindow(Report*& report);

// Starts a new page list with the resource's title; groups, totals and page numbers start
// afresh and the pages of an earlier run are dropped.
bool OpenReport(Report* report);

// PRINT: prints detail band `band` with the current values of its variables. Before it,
// the groups are compared from the outermost in (numbers by value, texts with trailing
// blanks ignored and case kept): at the first that changed, the footers of the open groups
// from the innermost out to it print with the values of the last detail (their totals as
// accumulated, then reset where the total names that group), then the headers from it
// inwards with the current values. The first detail opens every group. Every total
// accumulates once per detail printed, a detail without controls too, which takes no room.
// False, error set, before the report is opened, after it is closed and for an unknown
// band.
bool Print(Report* report, int band);
// Prints every open group footer, innermost first, and ends the last page with its footer.
bool CloseReport(Report* report);
// The pages of a closed report, handed over: the report keeps none. Null, error set, when
// the report is not closed.
std::shared_ptr<PageList> TakePageList(Report* report);
// Drops the pages without printing anything more; the report can be opened again.
void DiscardReport(Report* report);

// A control's properties by number. Every control has Width and Height (thousandths of
// an inch; a REAL written rounds half away from zero). Image controls add NoWidth and
// NoHeight (1: the next picture loaded sets that side to its natural size, at 96 pixels
// to the inch) and ImageBlob (encoded bytes, copied and decoded at once by their content;
// empty or undecodable bytes leave no picture, a natural side 0 and the error set). An
// unknown control, or a property its kind lacks, sets the error and changes nothing.
Value GetReportProperty(Report* report, int control, Prop prop);
void SetReportProperty(Report* report, int control, Prop prop, const Cell& value);

}  // namespace rt
