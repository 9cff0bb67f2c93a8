#include "treelib/tree_manager/column_formats.h"

#include <cctype>
#include <string>
#include <string_view>

#include "runtime/text/picture.h"
#include "runtime/text/text.h"
#include "runtime/ui/window/properties.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

// Formatted to find the width a column's picture gives its values.
constexpr int64_t kSampleValue = 280;
// A date's text may be longer than the sample's.
constexpr std::size_t kDateAllowance = 2;
// Display-queue fields above this are looked up by key rather than indexed.
constexpr int64_t kMaxIndexedField = ColumnFormats::kIndexedFields;

bool StartsWith(std::string_view picture, char kind) {
  return picture.size() >= 2 && picture[0] == '@' &&
         std::toupper(static_cast<unsigned char>(picture[1])) == kind;
}

int64_t ColumnFlag(int32_t list, rt::Prop prop, int32_t column) {
  return rt::AsInteger(rt::GetControlProperty(list, prop, column).View());
}

// The picture the list shows a column through: the sections' texts, cut to the width the
// column's own picture gives.
std::string ShownPicture(const std::string& picture) {
  if (StartsWith(picture, 'S')) return picture;
  std::size_t width = rt::FormatInteger(kSampleValue, picture).size();
  if (StartsWith(picture, 'D')) width += kDateAllowance;
  return "@S" + std::to_string(width);
}

}  // namespace

void ColumnFormats::MakeColumnQueues() {
  FQ = std::make_unique<ColumnFormatQueue>();
  IQ = std::make_unique<IconQueue>();
  indexedMark_ = 0;
}

void ColumnFormats::DisposeColumnQueues() {
  FreeQueue(FQ, true);
  FreeQueue(IQ, true);
  indexedMark_ = 0;
}

void ColumnFormats::RegisterColumn(int32_t column, int32_t field) {
  const bool known = ReadColumn(field);
  if (!known) {
    FQ->ClearBuffer();
    FQ->record.F = field;
  }
  FQ->record.C = column;
  FQ->record.C1 = column;
  if (known) {
    FQ->Put();
  } else {
    FQ->AddByKey({FQ->record.F});
  }
}

// The list format as the tree reads it when its window opens: each column's picture moves
// to the sections (the list shows their formatted texts as they are) and its attribute
// flags tell the formatting setters where a column's colours, icon, level and style go.
void ColumnFormats::ReadListFormat() {
  const int32_t list = tree_.LISTBOX;
  SyncColumns();
  for (int64_t i = 1; FQ->GetAt(i); ++i) {
    const int32_t column = FQ->record.C;
    const std::string picture =
        rt::AsText(rt::GetControlProperty(list, rt::Prop::ColumnPicture, column).View());
    FQ->record.USERPICTURE = picture;
    // A column without a picture shows its field as it is.
    if (!picture.empty()) {
      FQ->record.REALPICTURE = ShownPicture(picture);
      rt::SetControlProperty(list, rt::Prop::ColumnPicture,
                             std::string(FQ->record.REALPICTURE.View()), column);
    }
    FQ->record.HASICON = static_cast<uint8_t>(ColumnFlag(list, rt::Prop::ColumnIcon, column));
    FQ->record.HASCOLOR = static_cast<uint8_t>(4 * ColumnFlag(list, rt::Prop::ColumnColor, column));
    FQ->record.HASTREE = static_cast<uint8_t>(ColumnFlag(list, rt::Prop::ColumnTree, column));
    FQ->record.HASSTYLE = static_cast<uint8_t>(ColumnFlag(list, rt::Prop::ColumnStyle, column));
    FQ->record.HASTIP = static_cast<uint8_t>(ColumnFlag(list, rt::Prop::ColumnTip, column));
    FQ->Put();
  }
}

void ColumnFormats::AssignIconList() {
  for (int64_t i = 1; IQ->GetAt(i); ++i) {
    const std::string name = rt::AsText(IQ->record.I.Slot().Read());
    rt::SetControlProperty(tree_.LISTBOX, rt::Prop::IconList, name + " ", IQ->record.F);
  }
}

void ColumnFormats::SyncColumns() {
  const int64_t columns = FQ->Records();
  for (int64_t n = 1; n <= columns; ++n) {
    const auto field = static_cast<int32_t>(
        ColumnFlag(tree_.LISTBOX, rt::Prop::ColumnFieldNumber, static_cast<int32_t>(n)));
    if (field == 0 || !ReadColumn(field)) continue;
    FQ->record.C = static_cast<int32_t>(n);
    FQ->Put();
  }
}

void ColumnFormats::ReleaseIcons() {
  if (!IQ) return;
  while (IQ->GetAt(1)) {
    IQ->record.I.Slot().Empty();
    IQ->Delete();
  }
}

int32_t ColumnFormats::AddIconName(const std::string& iconName) {
  for (int64_t i = 1; i <= IQ->Records(); ++i) {
    IQ->GetAt(i);
    if (rt::CollateCompare(rt::AsText(IQ->record.I.Slot().Read()), iconName) == 0) {
      IQ->record.C = IQ->record.C + 1;
      IQ->Put();
      return IQ->record.F;
    }
  }
  IQ->ClearBuffer();
  IQ->record.I.Slot().Own(rt::Cell::OfText(iconName));
  IQ->record.C = 1;
  IQ->record.F = static_cast<int32_t>(IQ->Records() + 1);
  IQ->Add();
  return IQ->record.F;
}

// The same entry a keyed read finds; a field the index does not know is still read by key,
// so a miss leaves the queue as such a read does.
bool ColumnFormats::ReadColumn(int32_t field) {
  if (const int64_t position = IndexedPosition(field); position != 0) return FQ->GetAt(position);
  FQ->record.F = field;
  return FQ->GetByKey({FQ->record.F});
}

int64_t ColumnFormats::IndexedPosition(int32_t field) {
  RefreshColumnIndex();
  if (field < 1 || static_cast<std::size_t>(field) >= columns_.size()) return 0;
  return columns_[static_cast<std::size_t>(field)].position;
}

// From the last entry back, so that a field registered twice keeps its first entry.
void ColumnFormats::RebuildColumnIndex() {
  columns_.clear();
  const rt::Record& record = FQ->Buffer();
  const auto number = [&record](const rt::FieldBase& member) { return record.FieldNumber(member); };
  const int fieldNumber = number(FQ->record.F);
  const int icon = number(FQ->record.HASICON);
  const int colours = number(FQ->record.HASCOLOR);
  const int tree = number(FQ->record.HASTREE);
  const int style = number(FQ->record.HASSTYLE);
  const int picture = number(FQ->record.USERPICTURE);
  const auto flag = [this](int64_t i, int n) {
    return static_cast<int>(rt::AsInteger(FQ->Read(i, n)));
  };
  for (int64_t i = FQ->Records(); i >= 1; --i) {
    const int64_t field = rt::AsInteger(FQ->Read(i, fieldNumber));
    if (field < 1 || field > kMaxIndexedField) continue;
    const auto at = static_cast<std::size_t>(field);
    if (at >= columns_.size()) columns_.resize(at + 1);
    columns_[at] = {i,
                    {flag(i, colours), flag(i, icon), flag(i, tree), flag(i, style),
                     std::string(rt::Clip(FQ->Read(i, picture).text))}};
  }
  indexedMark_ = FQ->Mark();
  ++generation_;
}

const ColumnAttributes& ColumnFormats::Attributes(int32_t field) {
  RefreshColumnIndex();
  if (field >= 1 && static_cast<std::size_t>(field) < columns_.size() &&
      columns_[static_cast<std::size_t>(field)].position != 0) {
    return columns_[static_cast<std::size_t>(field)].attributes;
  }
  unindexed_ = {};
  if ((field < 1 || field > kMaxIndexedField) && ReadColumn(field)) {
    unindexed_ = {FQ->record.HASCOLOR, FQ->record.HASICON, FQ->record.HASTREE, FQ->record.HASSTYLE,
                  std::string(rt::Clip(FQ->record.USERPICTURE.View()))};
  }
  return unindexed_;
}

std::string ColumnFormats::ColumnPicture(int32_t field) {
  return ReadColumn(field) ? std::string(rt::Clip(FQ->record.USERPICTURE.View())) : std::string();
}

int ColumnFormats::ColumnHasIcon(int32_t field) {
  return ReadColumn(field) ? FQ->record.HASICON : 0;
}

int ColumnFormats::ColumnColorCount(int32_t field) {
  return ReadColumn(field) ? FQ->record.HASCOLOR : 0;
}

int ColumnFormats::ColumnHasTree(int32_t field) {
  return ReadColumn(field) ? FQ->record.HASTREE : 0;
}

int ColumnFormats::ColumnHasStyle(int32_t field) {
  return ReadColumn(field) ? FQ->record.HASSTYLE : 0;
}

}  // namespace treelib
