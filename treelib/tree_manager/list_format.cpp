// The list format as the tree reads it when its window opens: each column's picture moves
// to the sections (the list shows their formatted texts as they are) and its attribute
// flags tell the formatting setters where a column's colours, icon, level and style go.
#include <cctype>
#include <string>
#include <string_view>

#include "runtime/text/picture.h"
#include "runtime/ui/window/properties.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

// Formatted to find the width a column's picture gives its values.
constexpr int64_t kSampleValue = 280;
// A date's text may be longer than the sample's.
constexpr std::size_t kDateAllowance = 2;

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

void TreeManager::ReadListFormat() {
  SyncColumns();
  for (int64_t i = 1; FQ->GetAt(i); ++i) {
    const int32_t column = FQ->record.C;
    const std::string picture =
        rt::AsText(rt::GetControlProperty(LISTBOX, rt::Prop::ColumnPicture, column).View());
    FQ->record.USERPICTURE = picture;
    // A column without a picture shows its field as it is.
    if (!picture.empty()) {
      FQ->record.REALPICTURE = ShownPicture(picture);
      rt::SetControlProperty(LISTBOX, rt::Prop::ColumnPicture,
                             std::string(FQ->record.REALPICTURE.View()), column);
    }
    FQ->record.HASICON = static_cast<uint8_t>(ColumnFlag(LISTBOX, rt::Prop::ColumnIcon, column));
    FQ->record.HASCOLOR =
        static_cast<uint8_t>(4 * ColumnFlag(LISTBOX, rt::Prop::ColumnColor, column));
    FQ->record.HASTREE = static_cast<uint8_t>(ColumnFlag(LISTBOX, rt::Prop::ColumnTree, column));
    FQ->record.HASSTYLE = static_cast<uint8_t>(ColumnFlag(LISTBOX, rt::Prop::ColumnStyle, column));
    FQ->record.HASTIP = static_cast<uint8_t>(ColumnFlag(LISTBOX, rt::Prop::ColumnTip, column));
    FQ->Put();
  }
}

void TreeManager::AssignIconList() {
  for (int64_t i = 1; IQ->GetAt(i); ++i) {
    const std::string name = rt::AsText(IQ->record.I.Slot().Read());
    rt::SetControlProperty(LISTBOX, rt::Prop::IconList, name + " ", IQ->record.F);
  }
}

}  // namespace treelib
