/*
 * Runs a report resource and fills a shared page list through a Pager. The constructor builds live
 * bands from the resource and its registered control numbers and matches each used name to a
 * binding; calls go Open, Print per detail, Close and Take, while Discard drops the work in any
 * state. Each Print checks group breaks, printing footers from the innermost changed group out and
 * then new headers, counts totals, lays the detail and saves the values footers read, so footers
 * show the last detail printed. Reports belong to the thread that made them; the free functions
 * reach one only through Own.
 */
#include "runtime/report_engine/report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>

#include "runtime/data/error.h"
#include "runtime/data/format_value.h"
#include "runtime/image/image.h"
#include "runtime/report_engine/pager.h"
#include "runtime/report_engine/report_resource.h"
#include "runtime/report_engine/text_layout.h"
#include "runtime/text/decimal.h"
#include "runtime/text/picture.h"
#include "runtime/text/text.h"
#include "runtime/threads/thread_data.h"

namespace rt {
namespace {

// Image pixels are taken at 96 per inch to give a picture its natural size in thousandths.
constexpr int kPixelsPerInch = 96;
constexpr int kThousandths = 1000;
constexpr int kLargestSide = 1000000;  // thousandths of an inch: far beyond any paper

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Decides right alignment for a variable shown without a picture.
bool IsNumber(const Cell& cell) {
  return cell.form == Cell::Form::Integer || cell.form == Cell::Form::Real ||
         cell.form == Cell::Form::Decimal;
}

// Text is read as a number; Empty and Pointer cells give a default Decimal.
Decimal DecimalOf(const Cell& cell) {
  switch (cell.form) {
    case Cell::Form::Integer:
      return Decimal::FromInteger(cell.integer);
    case Cell::Form::Decimal:
      return Decimal::FromScaled(cell.integer, cell.scale);
    case Cell::Form::Real:
      return Decimal::FromReal(cell.real);
    case Cell::Form::Text:
      return Decimal::FromNumber(ReadNumber(cell.text));
    case Cell::Form::Empty:
    case Cell::Form::Pointer:
      break;
  }
  return Decimal();
}

// Example: 48 pixels give 48 * 1000 / 96 = 500; 100 pixels give 1041.67, rounded to 1042.
int NaturalSide(int pixels) {
  return static_cast<int>(std::lround(double(pixels) * kThousandths / kPixelsPerInch));
}

// A number picture puts numbers to the right; so does a number shown without a picture.
PageTextAlign DefaultAlign(const std::string& picture, const Picture& compiled,
                           bool numberWithoutPicture) {
  if (picture.empty()) return numberWithoutPicture ? PageTextAlign::Right : PageTextAlign::Left;
  return compiled.GetKind() == Picture::Kind::Number ? PageTextAlign::Right : PageTextAlign::Left;
}

}  // namespace

class Report {
 public:
  Report(RegisteredReportPtr registered, const std::vector<Binding>& bindings);

  bool Open();
  bool Print(int number);
  bool Close();
  std::shared_ptr<PageList> Take();
  void Discard();
  Value Get(int number, Prop prop);
  void Set(int number, Prop prop, const Cell& value);

 private:
  // The control as printed: place starts as the resource's and Set may change it; picture and
  // bytes hold the last loaded image, and noWidth or noHeight make a load set that side to the
  // picture's natural size.
  struct LiveControl {
    const ReportControlResource* resource = nullptr;
    int number = 0;
    PageRect place;
    int use = -1;    // index in uses_
    int total = -1;  // index in totals_
    Picture format;  // the resource's picture, compiled once
    ImagePtr picture;
    std::string bytes;
    bool noWidth = false;
    bool noHeight = false;
  };
  struct LiveBand {
    const ReportBandResource* resource = nullptr;
    std::vector<LiveControl> controls;
  };
  // One per Total control; source is a use index and resetGroup the group whose footer zeroes it,
  // -1 for none, so only Open resets it.
  struct TotalState {
    TotalKind kind = TotalKind::Count;
    int source = -1;
    int resetGroup = -1;
    int64_t count = 0;
    Decimal sum;
  };
  // last holds the break value read when the group's header last printed.
  struct GroupState {
    int breakUse = -1;
    std::optional<LiveBand> header;
    std::optional<LiveBand> footer;
    Value last;
  };
  // Open moves Built to Open, Close moves Open to Closed, and Take moves Closed back to Built.
  enum class State { Built, Open, Closed };

  int UseIndex(const std::string& name);
  LiveBand MakeBand(const ReportBandResource& band, BandId id);
  LiveControl* FindControl(int number);
  Pager::Layout PageLayout() const;

  Cell Read(int use, bool lastDetail) const;
  std::string TotalText(const TotalState& total, const LiveControl& control) const;
  LaidBand Lay(const LiveBand& band, bool lastDetail);
  void LayControl(const LiveControl& control, bool lastDetail, LaidBand& laid);
  void LayTextBox(const LiveControl& control, const PageFont& font, bool lastDetail,
                  LaidBand& laid);
  void PrintGroupBand(const std::optional<LiveBand>& band, const ReportGroupResource& group,
                      bool header, bool lastDetail);
  void Breaks();
  void CloseGroups(std::size_t from);
  void Accumulate();
  void LoadPicture(LiveControl& control, std::string_view bytes);

  RegisteredReportPtr registered_;
  const ReportResource& r_;
  std::vector<ValueRef> uses_;
  std::map<std::string, int> useIndex_;  // upper-cased name -> uses_
  std::vector<Value> lastDetail_;        // the uses' values at the last detail printed
  std::vector<int> footerUses_;          // the uses footers read: only those are kept
  bool anyDetail_ = false;
  std::vector<TotalState> totals_;
  std::vector<GroupState> groups_;
  std::optional<LiveBand> pageHeader_;
  std::optional<LiveBand> pageFooter_;
  std::vector<LiveBand> details_;
  // Upper-cased used names with no binding, joined by ", " in name order.
  std::string missing_;
  TextMeasure measure_;
  State state_ = State::Built;
  std::shared_ptr<PageList> pages_;
  std::unique_ptr<Pager> pager_;

  friend Report* ConstructReport(std::string_view, std::string_view, const std::vector<Binding>&);
};

namespace {

// The calling thread's owner of every report it constructed.
struct ThreadReports {
  std::vector<std::unique_ptr<Report>> reports;
};

// The report if it is the caller's; null (error set) otherwise.
Report* Own(Report* report) {
  // A linear search of the calling thread's list, so a report made on another thread or already
  // disposed fails with NotOwnReport.
  for (const auto& own : ThreadData<ThreadReports>().reports) {
    if (own.get() == report) return report;
  }
  SetError(NotOwnReport);
  return nullptr;
}

}  // namespace

Report::Report(RegisteredReportPtr registered, const std::vector<Binding>& bindings)
    : registered_(std::move(registered)), r_(registered_->resource) {
  // Groups take their break uses first, so those names get the first use slots; bands then add
  // their controls' uses, and only then is every name matched to a binding by upper-cased name. An
  // unmatched name keeps a default slot and is listed in missing_.
  for (const ReportGroupResource& group : r_.groups) {
    groups_.push_back({UseIndex(group.breakUse), std::nullopt, std::nullopt, Value()});
  }
  for (std::size_t g = 0; g < r_.groups.size(); ++g) {
    const int index = static_cast<int>(g);
    if (r_.groups[g].header) {
      groups_[g].header = MakeBand(*r_.groups[g].header, {BandRole::GroupHeader, index});
    }
    if (r_.groups[g].footer) {
      groups_[g].footer = MakeBand(*r_.groups[g].footer, {BandRole::GroupFooter, index});
    }
  }
  if (r_.pageHeader) pageHeader_ = MakeBand(*r_.pageHeader, {BandRole::PageHeader, 0});
  if (r_.pageFooter) pageFooter_ = MakeBand(*r_.pageFooter, {BandRole::PageFooter, 0});
  for (std::size_t d = 0; d < r_.details.size(); ++d) {
    details_.push_back(MakeBand(r_.details[d], {BandRole::Detail, static_cast<int>(d)}));
  }
  for (const auto& [name, index] : useIndex_) {
    const auto found = std::find_if(bindings.begin(), bindings.end(),
                                    [&](const Binding& b) { return Upper(b.name) == name; });
    if (found != bindings.end()) {
      uses_[static_cast<std::size_t>(index)] = found->value;
    } else {
      missing_ += (missing_.empty() ? "" : ", ") + name;
    }
  }
  lastDetail_.resize(uses_.size());
  // Only uses read by group footers and the page footer are saved after each detail, each once.
  auto readByFooter = [this](const std::optional<LiveBand>& band) {
    if (!band) return;
    for (const LiveControl& control : band->controls) {
      if (control.use >= 0 &&
          std::find(footerUses_.begin(), footerUses_.end(), control.use) == footerUses_.end()) {
        footerUses_.push_back(control.use);
      }
    }
  };
  for (const GroupState& group : groups_)
    readByFooter(group.footer);
  readByFooter(pageFooter_);
}

// A blank name means no value (-1). Each clipped, upper-cased name gets one slot, so "qty" and
// "QTY" share it; a new name takes the next index and a default ValueRef.
int Report::UseIndex(const std::string& name) {
  if (Clip(name).empty()) return -1;
  const std::string key = Upper(Clip(name));
  auto [found, made] = useIndex_.try_emplace(key, static_cast<int>(uses_.size()));
  if (made) uses_.emplace_back();
  return found->second;
}

Report::LiveBand Report::MakeBand(const ReportBandResource& band, BandId id) {
  LiveBand live{&band, {}};
  // Takes the registered controls whose band id matches, in registered order; numbered.index picks
  // the control in the resource band.
  for (const NumberedReportControl& numbered : registered_->controls) {
    if (!(numbered.band == id)) continue;
    const ReportControlResource& control = band.controls[static_cast<std::size_t>(numbered.index)];
    LiveControl c;
    c.resource = &control;
    c.number = numbered.number;
    c.place = control.place;
    c.use = UseIndex(control.use);
    c.format = Picture::Compile(control.picture);
    if (control.kind == ReportControlKind::Total) {
      // The reset group is the last one whose break use matches the control's reset, compared
      // clipped and upper-cased; an empty reset matches none.
      int reset = -1;
      for (std::size_t g = 0; g < r_.groups.size(); ++g) {
        if (!control.reset.empty() &&
            Upper(Clip(r_.groups[g].breakUse)) == Upper(Clip(control.reset))) {
          reset = static_cast<int>(g);
        }
      }
      c.total = static_cast<int>(totals_.size());
      totals_.push_back({control.total, c.use, reset, 0, Decimal()});
    }
    live.controls.push_back(std::move(c));
  }
  return live;
}

Pager::Layout Report::PageLayout() const {
  Pager::Layout layout;
  // Landscape swaps the paper's sides; the area and band places are taken as they are.
  layout.paperWidth = r_.landscape ? r_.paperHeight : r_.paperWidth;
  layout.paperHeight = r_.landscape ? r_.paperWidth : r_.paperHeight;
  layout.area = r_.area;
  layout.columns = r_.columns;
  layout.columnGap = r_.columnGap;
  if (r_.pageHeader) layout.headerPlace = r_.pageHeader->place;
  if (r_.pageFooter) layout.footerPlace = r_.pageFooter->place;
  return layout;
}

Cell Report::Read(int use, bool lastDetail) const {
  if (use < 0) return Cell();
  const auto index = static_cast<std::size_t>(use);
  // Footers pass lastDetail to read what the last detail printed; before any detail they read the
  // live value, as all other bands do.
  return lastDetail && anyDetail_ ? lastDetail_[index].View() : uses_[index].Read();
}

std::string Report::TotalText(const TotalState& total, const LiveControl& control) const {
  Decimal value;
  // An average of no details is a default Decimal; without a picture the Decimal's own text is
  // shown.
  switch (total.kind) {
    case TotalKind::Count:
      value = Decimal::FromInteger(total.count);
      break;
    case TotalKind::Sum:
      value = total.sum;
      break;
    case TotalKind::Average:
      value = total.count == 0 ? Decimal() : total.sum / Decimal::FromInteger(total.count);
      break;
  }
  if (control.resource->picture.empty()) return value.Text();
  return control.format.FormatNumber(value.ToNumber());
}

void Report::LayControl(const LiveControl& control, bool lastDetail, LaidBand& laid) {
  // Adds the control's items to laid in band coordinates; blank texts add nothing.
  const ReportControlResource& c = *control.resource;
  const PageFont& font = c.font ? *c.font : r_.font;
  const PageRect& place = control.place;
  auto text = [&](std::string shown, PageTextAlign align) {
    if (shown.empty()) return;
    laid.items.emplace_back(PageText{place, std::move(shown), font, kPageBlack, align, false});
  };
  switch (c.kind) {
    case ReportControlKind::Text:
      text(c.text, c.align.value_or(PageTextAlign::Left));
      return;
    case ReportControlKind::Variable: {
      const Cell value = Read(control.use, lastDetail);
      const PageTextAlign align =
          c.align.value_or(DefaultAlign(c.picture, control.format, IsNumber(value)));
      // A text through an S picture: its cut, whose padding would be trimmed anyway.
      if (control.format.GetKind() == Picture::Kind::String && value.form == Cell::Form::Text) {
        text(std::string(Trimmed(control.format.Cut(value.text))), align);
        return;
      }
      const std::string shown =
          c.picture.empty() ? AsText(value) : FormatValue(value, control.format);
      text(std::string(Trimmed(shown)), align);
      return;
    }
    case ReportControlKind::PageNumber:
      // The index is taken before the item is added, so it names the empty text the Pager fills in
      // once the page is known.
      laid.pageNumbers.emplace_back(laid.items.size(), c.picture);
      laid.items.emplace_back(
          PageText{place, std::string(), font, kPageBlack,
                   c.align.value_or(DefaultAlign(c.picture, control.format, true)), false});
      return;
    case ReportControlKind::Box:
      laid.items.emplace_back(PageBox{place, c.lineWidth, kPageBlack, c.fill, c.text});
      return;
    case ReportControlKind::Line:
      // The line runs from the top left to the bottom right corner of the control's place.
      laid.items.emplace_back(PageLine{{place.x, place.y},
                                       {place.x + place.width, place.y + place.height},
                                       c.lineWidth,
                                       kPageBlack});
      return;
    case ReportControlKind::TextBox:
      LayTextBox(control, font, lastDetail, laid);
      return;
    case ReportControlKind::Image:
      // An image control with no picture loaded draws nothing.
      if (control.picture) laid.items.emplace_back(PageImage{place, control.picture});
      return;
    case ReportControlKind::Total:
      text(std::string(
               Trimmed(TotalText(totals_[static_cast<std::size_t>(control.total)], control))),
           c.align.value_or(PageTextAlign::Right));
      return;
  }
}

// One single-line run per line, so the preview, the printer and tests see the same lines;
// the band grows to hold them all.
void Report::LayTextBox(const LiveControl& control, const PageFont& font, bool lastDetail,
                        LaidBand& laid) {
  const ReportControlResource& c = *control.resource;
  const std::string whole = control.use >= 0 ? AsText(Read(control.use, lastDetail)) : c.text;
  const std::string_view text = Clip(whole);
  if (text.empty()) return;
  std::vector<std::string> lines = measure_.Wrap(font, text, control.place.width);
  while (!lines.empty() && lines.back().empty())
    lines.pop_back();
  const int height = LineHeight(font);
  const PageTextAlign align = c.align.value_or(PageTextAlign::Left);
  int y = control.place.y;
  for (std::string& line : lines) {
    if (!line.empty()) {
      laid.items.emplace_back(PageText{{control.place.x, y, control.place.width, height},
                                       std::move(line),
                                       font,
                                       kPageBlack,
                                       align,
                                       false});
    }
    y += height;
  }
  laid.height = std::max(laid.height, y);
}

LaidBand Report::Lay(const LiveBand& band, bool lastDetail) {
  LaidBand laid;
  // Starts at the resource height, which text boxes may raise.
  laid.height = band.resource->height;
  laid.items.reserve(band.controls.size());
  for (const LiveControl& control : band.controls)
    LayControl(control, lastDetail, laid);
  return laid;
}

void Report::PrintGroupBand(const std::optional<LiveBand>& band, const ReportGroupResource& group,
                            bool header, bool lastDetail) {
  if (!band) return;
  LaidBand laid = Lay(*band, lastDetail);
  // keepWithNext and newPageBefore apply only to headers; footers always flow on.
  if (header) {
    laid.keepWithNext = group.keepWithNext;
    laid.newPageBefore = group.newPageBefore;
  }
  pager_->Place(std::move(laid));
}

// The footers of the open groups from the innermost out to `from`, each resetting its
// totals after it printed.
void Report::CloseGroups(std::size_t from) {
  // Counts g down from the innermost group to from; when from equals the group count nothing
  // prints. Totals reset after the footer, so the footer still shows the group's total.
  for (std::size_t g = groups_.size(); g-- > from;) {
    PrintGroupBand(groups_[g].footer, r_.groups[g], false, true);
    for (TotalState& total : totals_) {
      if (total.resetGroup == static_cast<int>(g)) {
        total.count = 0;
        total.sum = Decimal();
      }
    }
  }
}

void Report::Breaks() {
  // Before the first detail changed stays 0 and every header prints. After it, the outermost group
  // whose break value differs from its last header decides, and every group inside it closes and
  // opens again. Example: groups by region then city, with the same region and a new city, print
  // the city footer and then the city header.
  std::size_t changed = 0;
  if (anyDetail_) {
    changed = groups_.size();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      if (Compare(Read(groups_[g].breakUse, false), groups_[g].last.View()) != 0) {
        changed = g;
        break;
      }
    }
    if (changed == groups_.size()) return;
    CloseGroups(changed);
  }
  for (std::size_t g = changed; g < groups_.size(); ++g) {
    PrintGroupBand(groups_[g].header, r_.groups[g], true, false);
    groups_[g].last = Value(Read(groups_[g].breakUse, false));
  }
}

void Report::Accumulate() {
  // Every total counts every detail of any band; Count totals never add. This runs after Breaks,
  // so reset totals begin with the new detail.
  for (TotalState& total : totals_) {
    ++total.count;
    if (total.kind != TotalKind::Count)
      total.sum = total.sum + DecimalOf(Read(total.source, false));
  }
}

bool Report::Open() {
  // Open checks no state: calling it again starts over with a fresh page list and pager.
  // anyDetail_ false makes Breaks ignore the groups' old last values.
  pages_ = std::make_shared<PageList>();
  pages_->title = r_.title;
  // The footer lays with lastDetail true and the header with false. The returned functions hold a
  // reference to the member band, so they last only as long as this report.
  auto pageBand = [this](const std::optional<LiveBand>& band, bool lastDetail) -> PageBand {
    if (!band) return {};
    return [this, &band, lastDetail](int) -> std::optional<LaidBand> {
      return Lay(*band, lastDetail);
    };
  };
  pager_ = std::make_unique<Pager>(PageLayout(), *pages_, pageBand(pageHeader_, false),
                                   pageBand(pageFooter_, true));
  for (TotalState& total : totals_) {
    total.count = 0;
    total.sum = Decimal();
  }
  anyDetail_ = false;
  state_ = State::Open;
  ClearError();
  return true;
}

bool Report::Print(int number) {
  if (state_ != State::Open) {
    SetError(ReportNotOpen,
             state_ == State::Closed ? "the report is closed" : "the report is not open");
    return false;
  }
  // The first detail band whose resource number matches is printed.
  auto detail = std::find_if(details_.begin(), details_.end(),
                             [number](const LiveBand& b) { return b.resource->number == number; });
  if (detail == details_.end()) {
    SetError(UnknownBand, "no detail band " + std::to_string(number));
    return false;
  }
  Breaks();
  Accumulate();
  // A detail with no controls still drives breaks and totals but places nothing.
  if (!detail->controls.empty()) {
    LaidBand laid = Lay(*detail, false);
    laid.detail = true;
    pager_->Place(std::move(laid));
  }
  // Saved after the band is placed, so the footers printed by the next Print's breaks or by Close
  // see this detail's values.
  for (const int use : footerUses_)
    lastDetail_[static_cast<std::size_t>(use)] = Value(uses_[static_cast<std::size_t>(use)].Read());
  anyDetail_ = true;
  ClearError();
  return true;
}

bool Report::Close() {
  if (state_ != State::Open) {
    SetError(ReportNotOpen);
    return false;
  }
  // Headers print only from Print, so without details no group is open and no footer prints;
  // Finish then places waiting bands and ends the open page.
  if (anyDetail_) CloseGroups(0);
  pager_->Finish();
  state_ = State::Closed;
  ClearError();
  return true;
}

std::shared_ptr<PageList> Report::Take() {
  if (state_ != State::Closed) {
    SetError(ReportNotOpen, "the report is not closed");
    return nullptr;
  }
  pager_.reset();
  // Back to Built, so Open may run again; the caller gets the pointer this report held.
  state_ = State::Built;
  ClearError();
  return std::exchange(pages_, nullptr);
}

void Report::Discard() {
  pager_.reset();
  pages_.reset();
  state_ = State::Built;
  ClearError();
}

Report::LiveControl* Report::FindControl(int number) {
  // Looks in the page header, page footer, each group's header and footer, then the details, and
  // returns the first control with the number.
  auto inBand = [number](LiveBand& band) -> LiveControl* {
    for (LiveControl& control : band.controls) {
      if (control.number == number) return &control;
    }
    return nullptr;
  };
  auto inOptional = [&inBand](std::optional<LiveBand>& band) -> LiveControl* {
    return band ? inBand(*band) : nullptr;
  };
  if (LiveControl* found = inOptional(pageHeader_)) return found;
  if (LiveControl* found = inOptional(pageFooter_)) return found;
  for (GroupState& group : groups_) {
    if (LiveControl* found = inOptional(group.header)) return found;
    if (LiveControl* found = inOptional(group.footer)) return found;
  }
  for (LiveBand& band : details_) {
    if (LiveControl* found = inBand(band)) return found;
  }
  SetError(UnknownReportControl, "no report control " + std::to_string(number));
  return nullptr;
}

// A picture is decoded at once; whatever it was before does not survive a failed load.
void Report::LoadPicture(LiveControl& control, std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::optional<Image> decoded = DecodeImage(std::span(data, bytes.size()));
  // A failed decode that set no error of its own reports ImageUnknownFormat.
  if (!decoded && ErrorCode() == NoError) SetError(ImageUnknownFormat, "no image bytes");
  control.picture = decoded ? std::make_shared<const Image>(std::move(*decoded)) : nullptr;
  if (control.picture) {
    control.bytes.assign(bytes);
  } else {
    control.bytes.clear();
  }
  const int width = control.picture ? NaturalSide(control.picture->width) : 0;
  const int height = control.picture ? NaturalSide(control.picture->height) : 0;
  // Sides marked noWidth or noHeight follow the picture's natural size, and become 0 after a
  // failed load.
  if (control.noWidth) control.place.width = width;
  if (control.noHeight) control.place.height = height;
}

Value Report::Get(int number, Prop prop) {
  ClearError();
  LiveControl* control = FindControl(number);
  if (!control) return Value();
  // Width and Height work for every control; NoWidth, NoHeight and ImageBlob only for images;
  // anything else sets ReportPropertyInvalid.
  const bool image = control->resource->kind == ReportControlKind::Image;
  switch (prop) {
    case Prop::Width:
      return Value(Cell::OfInteger(control->place.width));
    case Prop::Height:
      return Value(Cell::OfInteger(control->place.height));
    case Prop::NoWidth:
      if (image) return Value(Cell::OfInteger(control->noWidth));
      break;
    case Prop::NoHeight:
      if (image) return Value(Cell::OfInteger(control->noHeight));
      break;
    case Prop::ImageBlob:
      if (image) return Value(Cell::OfText(control->bytes));
      break;
    default:
      break;
  }
  SetError(ReportPropertyInvalid);
  return Value();
}

void Report::Set(int number, Prop prop, const Cell& value) {
  ClearError();
  LiveControl* control = FindControl(number);
  if (!control) return;
  const bool image = control->resource->kind == ReportControlKind::Image;
  // Rounded and held to 0..kLargestSide: 12.6 gives 13, -5 gives 0.
  auto side = [&value] {
    return static_cast<int>(std::clamp<double>(std::round(AsReal(value)), 0, kLargestSide));
  };
  switch (prop) {
    case Prop::Width:
      control->place.width = side();
      return;
    case Prop::Height:
      control->place.height = side();
      return;
    case Prop::NoWidth:
    case Prop::NoHeight:
      // Changing noWidth or noHeight resizes nothing until the next picture is loaded.
      if (!image) break;
      (prop == Prop::NoWidth ? control->noWidth : control->noHeight) = AsInteger(value) != 0;
      return;
    case Prop::ImageBlob:
      if (!image) break;
      // A text cell's bytes go in as they are; other forms are converted with AsText first.
      if (value.form == Cell::Form::Text) {
        LoadPicture(*control, value.text);
      } else {
        LoadPicture(*control, AsText(value));
      }
      return;
    default:
      break;
  }
  SetError(ReportPropertyInvalid);
}

Report* ConstructReport(std::string_view module, std::string_view label,
                        const std::vector<Binding>& bindings) {
  RegisteredReportPtr resource = FindReportResource(module, label);
  if (!resource) {
    SetError(UnknownReport, "no report resource " + std::string(module) + " " + std::string(label));
    return nullptr;
  }
  // The thread keeps the report even when names are unbound, so the caller gets it back with
  // ReportMissingBinding set and must still dispose of it.
  auto report = std::make_unique<Report>(resource, bindings);
  Report* made = report.get();
  ThreadData<ThreadReports>().reports.push_back(std::move(report));
  if (made->missing_.empty()) {
    ClearError();
  } else {
    SetError(ReportMissingBinding, "report resource " + resource->module + " " + resource->label +
                                       ": nothing bound to " + made->missing_);
  }
  return made;
}

void DisposeWindow(Report*& report) {
  // Frees the report and nulls the caller's pointer; a report not owned here is left alone with
  // NotOwnReport set.
  if (!Own(report)) return;
  std::erase_if(ThreadData<ThreadReports>().reports,
                [report](const auto& own) { return own.get() == report; });
  report = nullptr;
  ClearError();
}

bool OpenReport(Report* report) {
  // This and each wrapper below fail through Own, with NotOwnReport set, for a report the calling
  // thread does not own.
  return Own(report) && report->Open();
}

bool Print(Report* report, int band) {
  return Own(report) && report->Print(band);
}

bool CloseReport(Report* report) {
  return Own(report) && report->Close();
}

std::shared_ptr<PageList> TakePageList(Report* report) {
  return Own(report) ? report->Take() : nullptr;
}

void DiscardReport(Report* report) {
  if (Own(report)) report->Discard();
}

Value GetReportProperty(Report* report, int control, Prop prop) {
  return Own(report) ? report->Get(control, prop) : Value();
}

void SetReportProperty(Report* report, int control, Prop prop, const Cell& value) {
  if (Own(report)) report->Set(control, prop, value);
}

}  // namespace rt
