/*
 * Validates report resources and keeps them in a process-wide registry keyed by module and label,
 * with letter case ignored. RegisterReportResource hands each new RegisteredReport to a Resolver.
 * The Resolver checks the paper, the groups, the detail numbers and every control, and fills the
 * report's control list in printing order with each control's number. Only a resource the Resolver
 * accepts enters the registry, replacing any earlier one under the same names; a refusal sets the
 * thread's error with text built by Fault. FindReportResource hands out shared pointers, and
 * FindBand maps a BandId back to the band it names.
 */
#include "runtime/report_engine/report_resource.h"

#include <map>
#include <mutex>
#include <set>

#include "runtime/data/error.h"
#include "runtime/text/picture.h"
#include "runtime/text/text.h"

namespace rt {
namespace {

std::string BandName(const ReportResource& r, const BandId& id) {
  switch (id.role) {
    case BandRole::PageHeader:
      return "page header";
    case BandRole::PageFooter:
      return "page footer";
    case BandRole::GroupHeader:
    case BandRole::GroupFooter: {
      // Groups are counted from 1 and shown with their break variable, so index 0 breaking on CUST
      // reads "group 1 (CUST) header".
      const std::string group = "group " + std::to_string(id.index + 1) + " (" +
                                r.groups[static_cast<std::size_t>(id.index)].breakUse + ")";
      return group + (id.role == BandRole::GroupHeader ? " header" : " footer");
    }
    case BandRole::Detail:
      return "detail band " + std::to_string(r.details[static_cast<std::size_t>(id.index)].number);
  }
  return {};
}

// An absent font inherits the report's and passes; a present one needs a face and a positive size.
bool FontFault(const std::optional<PageFont>& font) {
  return font && (font->points <= 0 || font->face.empty());
}

// These kinds format a value, so only their pictures are compiled by CheckControl.
bool UsesPicture(ReportControlKind kind) {
  return kind == ReportControlKind::Variable || kind == ReportControlKind::PageNumber ||
         kind == ReportControlKind::Total;
}

class Resolver {
 public:
  explicit Resolver(RegisteredReport& report) : report_(report), r_(report.resource) {}

  // The break variables are gathered in upper case before any band is added, so a total's reset
  // can be matched against them. Explicit numbers are checked last, once every implicit number has
  // been handed out.
  std::optional<std::string> Resolve() {
    if (auto fault = CheckPage()) return fault;
    if (r_.details.empty()) return Fault("", "", "no detail band");
    std::set<std::string> breaks;
    for (const ReportGroupResource& group : r_.groups) {
      if (Clip(group.breakUse).empty()) return Fault("", "", "a group without a break variable");
      if (!breaks.insert(Upper(group.breakUse)).second) {
        return Fault("", "", "two groups break on " + group.breakUse);
      }
    }
    std::set<int> details;
    for (const ReportBandResource& band : r_.details) {
      // PRINT selects a detail band by this number, so each number must be positive and unique.
      if (band.number <= 0 || !details.insert(band.number).second) {
        return Fault("detail band " + std::to_string(band.number), "", "bad or duplicate number");
      }
    }
    for (const BandId& id : PrintingOrder()) {
      if (auto fault = Add(id, breaks)) return fault;
    }
    return NumberExplicit();
  }

 private:
  std::optional<std::string> CheckPage() {
    // Landscape swaps the sides: 8500 by 11000 turned gives a page 11000 wide and 8500 high, and
    // the area is checked against that.
    const int width = r_.landscape ? r_.paperHeight : r_.paperWidth;
    const int height = r_.landscape ? r_.paperWidth : r_.paperHeight;
    if (r_.paperWidth <= 0 || r_.paperHeight <= 0) return Fault("", "", "no paper size");
    const PageRect& a = r_.area;
    if (a.width <= 0 || a.height <= 0 || a.x < 0 || a.y < 0 || a.x + a.width > width ||
        a.y + a.height > height) {
      return Fault("", "", "the page area is not on the paper");
    }
    // Each column must keep at least one thousandth of width after the gaps: an area 8000 wide
    // with 3 columns and a gap of 250 leaves 7500, which is at least 3.
    if (r_.columns < 1 || r_.columnGap < 0 ||
        (a.width - (r_.columns - 1) * r_.columnGap) < r_.columns) {
      return Fault("", "", "the detail columns do not fit the page area");
    }
    if (FontFault(r_.font)) return Fault("", "", "bad default font");
    return std::nullopt;
  }

  std::vector<BandId> PrintingOrder() const {
    std::vector<BandId> order;
    const int groups = static_cast<int>(r_.groups.size());
    if (r_.pageHeader) order.push_back({BandRole::PageHeader, 0});
    for (int g = 0; g < groups; ++g) {
      if (r_.groups[static_cast<std::size_t>(g)].header)
        order.push_back({BandRole::GroupHeader, g});
    }
    for (int d = 0; d < static_cast<int>(r_.details.size()); ++d)
      order.push_back({BandRole::Detail, d});
    for (int g = groups - 1; g >= 0; --g) {
      if (r_.groups[static_cast<std::size_t>(g)].footer)
        order.push_back({BandRole::GroupFooter, g});
    }
    if (r_.pageFooter) order.push_back({BandRole::PageFooter, 0});
    return order;
  }

  std::optional<std::string> Add(const BandId& id, const std::set<std::string>& breaks) {
    // PrintingOrder lists only bands that exist, so the dereference has a band to point at.
    const ReportBandResource& band = *FindBand(r_, id);
    const std::string name = BandName(r_, id);
    if (band.height < 0) return Fault(name, "", "negative height");
    if (id.role == BandRole::PageHeader || id.role == BandRole::PageFooter) {
      const int width = r_.landscape ? r_.paperHeight : r_.paperWidth;
      const int height = r_.landscape ? r_.paperWidth : r_.paperHeight;
      // A page band is placed on the paper, not in the area. Its left edge may sit at the paper's
      // right edge, but its bottom may not pass the paper's bottom.
      if (band.place.x < 0 || band.place.y < 0 || band.place.x > width ||
          band.place.y + band.height > height) {
        return Fault(name, "", "not on the paper");
      }
    }
    for (std::size_t i = 0; i < band.controls.size(); ++i) {
      const ReportControlResource& control = band.controls[i];
      if (auto fault = CheckControl(name, control, breaks)) return fault;
      // Unnumbered controls take 1, 2, 3 as they come. An explicitly numbered control gets 0 here
      // and receives its number in NumberExplicit, so with an explicit 7 between two unnumbered
      // controls the list reads 1, 0, 2 until then.
      const int number = control.number == 0 ? ++place_ : 0;
      report_.controls.push_back({id, static_cast<int>(i), number});
    }
    return std::nullopt;
  }

  std::optional<std::string> CheckControl(const std::string& band,
                                          const ReportControlResource& control,
                                          const std::set<std::string>& breaks) const {
    const std::string& name = control.name;
    using K = ReportControlKind;
    switch (control.kind) {
      case K::Text:
      case K::Variable:
      case K::PageNumber:
      case K::Box:
      case K::Line:
      case K::TextBox:
      case K::Image:
      case K::Total:
        break;
      // Catches a kind value outside the enum.
      default:
        return Fault(band, name, "unknown kind");
    }
    // A line's width and height are offsets to its end, so only a line may have them negative.
    if (control.kind != K::Line && (control.place.width < 0 || control.place.height < 0)) {
      return Fault(band, name, "negative size");
    }
    if (control.number < 0) return Fault(band, name, "negative number");
    if (FontFault(control.font)) return Fault(band, name, "bad font");
    if (control.lineWidth < 0) return Fault(band, name, "negative line width");
    if (UsesPicture(control.kind) && !control.picture.empty() &&
        !Picture::Compile(control.picture).Valid()) {
      return Fault(band, name, "bad picture \"" + control.picture + "\"");
    }
    // A count needs only the details it counts; a sum or an average needs a variable.
    const bool needsUse = control.kind == K::Variable ||
                          (control.kind == K::Total && control.total != TotalKind::Count);
    if (needsUse && Clip(control.use).empty()) return Fault(band, name, "no variable");
    // The reset must name a group's break variable, compared in upper case like the set.
    if (control.kind == K::Total && !control.reset.empty() && !breaks.count(Upper(control.reset))) {
      return Fault(band, name, "reset by " + control.reset + ", which no group breaks on");
    }
    return std::nullopt;
  }

  std::optional<std::string> NumberExplicit() {
    std::set<int> taken;
    for (NumberedReportControl& numbered : report_.controls) {
      const ReportControlResource& control =
          FindBand(r_, numbered.band)->controls[static_cast<std::size_t>(numbered.index)];
      if (control.number == 0) continue;
      // Explicit numbers must lie above every implicit number and differ from each other. With
      // five unnumbered controls taking 1 to 5, an explicit 5 or a second 6 is refused, and both
      // are reported as duplicates.
      if (control.number <= place_ || !taken.insert(control.number).second) {
        return Fault(BandName(r_, numbered.band), control.name,
                     "duplicate number " + std::to_string(control.number));
      }
      numbered.number = control.number;
    }
    return std::nullopt;
  }

  std::string Fault(std::string_view band, std::string_view control, std::string_view fault) const {
    // The text reads, for example, "report resource M R, detail band 2, control ?Name1: negative
    // size"; an empty band or control part is left out.
    std::string text = "report resource " + report_.module + " " + report_.label;
    if (!band.empty()) text += ", " + std::string(band);
    if (!control.empty()) text += ", control " + std::string(control);
    return text + ": " + std::string(fault);
  }

  RegisteredReport& report_;
  const ReportResource& r_;
  // Counts the implicit numbers handed out, so after every band is added it holds the highest one.
  int place_ = 0;
};

std::string Key(std::string_view module, std::string_view label) {
  // Upper-casing both parts makes letter case irrelevant, and the newline keeps module AB with
  // label C apart from module A with label BC.
  return Upper(module) + "\n" + Upper(label);
}

struct Registry {
  // Held by every register and find while it touches the map.
  std::mutex mutex;
  std::map<std::string, RegisteredReportPtr> reports;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

const ReportBandResource* FindBand(const ReportResource& r, const BandId& id) {
  const auto index = static_cast<std::size_t>(id.index);
  switch (id.role) {
    case BandRole::PageHeader:
      // The index plays no part for the page bands.
      return r.pageHeader ? &*r.pageHeader : nullptr;
    case BandRole::PageFooter:
      return r.pageFooter ? &*r.pageFooter : nullptr;
    case BandRole::GroupHeader:
      return index < r.groups.size() && r.groups[index].header ? &*r.groups[index].header : nullptr;
    case BandRole::GroupFooter:
      return index < r.groups.size() && r.groups[index].footer ? &*r.groups[index].footer : nullptr;
    case BandRole::Detail:
      return index < r.details.size() ? &r.details[index] : nullptr;
  }
  return nullptr;
}

bool RegisterReportResource(std::string_view module, std::string_view label,
                            ReportResource resource) {
  auto report = std::make_shared<RegisteredReport>();
  report->module = module;
  report->label = label;
  report->resource = std::move(resource);
  // The resource is resolved before the lock is taken, so a refused resource leaves any earlier
  // registration under these names in place.
  if (auto fault = Resolver(*report).Resolve()) {
    SetError(ReportRefused, *fault);
    return false;
  }
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.reports[Key(module, label)] = std::move(report);
  // Success clears the thread's error, just as a refusal sets it.
  ClearError();
  return true;
}

RegisteredReportPtr FindReportResource(std::string_view module, std::string_view label) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.reports.find(Key(module, label));
  // The returned shared pointer keeps a found report alive even after a later registration
  // replaces it in the map.
  return found == registry.reports.end() ? nullptr : found->second;
}

}  // namespace rt
