// The setters a section's FormatNode fills a row with: column texts, colours, icons and
// styles, each written into the attribute field the list format gives the column.
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "runtime/data/format_value.h"
#include "treelib/interfaces/qm_style_manager.h"
#include "treelib/sections/tree_section.h"
#include "treelib/tree_manager/tree_manager.h"

namespace treelib {
namespace {

// The four colour fields that follow a column's text field when it has colours, in the order text,
// background, selected text, selected background.
constexpr int kColorFields = 4;
// The columns whose attribute fields a section keeps, by text field.
constexpr int32_t kKeptColumns = 256;

}  // namespace

// Colour field `which` of a column is field + which; for example, field 10 with which 3 gives 13.
// It is 0 when the column has no colours or `which` is outside 1-4.
int32_t TreeSection::ColorField(int32_t field, int which) {
  if (which < 1 || which > kColorFields || TM->Attributes(field).colours == 0) return 0;
  return field + which;
}

// The icon field comes after the text field and its colour fields: field 10 with colours 4 gives
// 15. It is 0 when the column has no icon.
int32_t TreeSection::IconField(int32_t field) {
  const ColumnAttributes& column = TM->Attributes(field);
  if (column.icon == 0) return 0;
  return field + 1 + column.colours;
}

// The style field comes after the colour, icon and tree fields: field 10 with colours 4, icon 1
// and tree 1 gives 17. It is 0 when the column has no style.
int32_t TreeSection::StyleField(int32_t field) {
  const ColumnAttributes& column = TM->Attributes(field);
  if (column.style == 0) return 0;
  return field + 1 + column.colours + column.icon + column.tree;
}

// With raw set, the value is written as given. Otherwise a column with a picture gets the value
// formatted by that picture as text, and a column without one gets the value unchanged.
void TreeSection::SetText(const rt::Cell& value, int32_t field, int raw) {
  if (raw != 0) {
    SetQueueField(TREEQ, field, value);
    return;
  }
  const std::string& picture = TM->Attributes(field).picture;
  if (picture.empty()) {
    SetQueueField(TREEQ, field, value);
    return;
  }
  SetQueueField(TREEQ, field, rt::Cell::OfText(rt::FormatValue(value, picture)));
}

void TreeSection::SetColors(int32_t field, int32_t text, int32_t background, int32_t selectedText,
                            int32_t selectedBackground) {
  WriteColors(field, text, background, selectedText, selectedBackground);
}

// Returns the column's cached field references, or null for a field outside 1-256; callers then
// find the target fields by number on each call.
const TreeSection::ColumnTargets* TreeSection::TargetsOf(int32_t field) {
  if (field < 1 || field > kKeptColumns) return nullptr;
  CheckTargets();
  return CheckedTargetsOf(field);
}

// References made against another display queue or index generation would point at the wrong
// fields, so either change empties the table.
void TreeSection::CheckTargets() {
  const uint64_t generation = TM->IndexGeneration();
  const uint64_t queue = TREEQ != nullptr ? TREEQ->Identity() : 0;
  if (targetsQueue_ != queue || targetsGeneration_ != generation || targets_.empty()) [[unlikely]] {
    // Holds one slot per field 1-256; slot 0 stays unused, so a field number indexes the table
    // directly.
    targets_.assign(kKeptColumns + 1, std::nullopt);
    targetsQueue_ = queue;
    targetsGeneration_ = generation;
    // Counts rebuilds, so the applied-colour memo can tell that the target pointers it stored are
    // stale.
    ++targetsMade_;
  }
}

// Expects CheckTargets to have run first. It fills a column's slot on first use and returns a
// pointer that lasts until the next rebuild.
const TreeSection::ColumnTargets* TreeSection::CheckedTargetsOf(int32_t field) {
  if (field < 1 || field > kKeptColumns) return nullptr;
  std::optional<ColumnTargets>& known = targets_[static_cast<std::size_t>(field)];
  if (!known) [[unlikely]] {
    ColumnTargets& targets = known.emplace();
    // A column without colours keeps its colour references as made; a column without a style keeps
    // styled false, so the style writers skip it.
    if (const int32_t first = ColorField(field, 1); first != 0) {
      for (int k = 0; k < kColorFields; ++k)
        targets.colours[static_cast<std::size_t>(k)] = QueueFieldRef(TREEQ, first + k);
    }
    if (const int32_t style = StyleField(field); style != 0) {
      targets.styled = true;
      targets.style = QueueFieldRef(TREEQ, style);
    }
  }
  return &*known;
}

// Uses the cached references when the field is in range. Otherwise it writes the four integers by
// number from the first colour field, and a column without colours is left alone.
void TreeSection::WriteColors(int32_t field, int32_t text, int32_t background, int32_t selectedText,
                              int32_t selectedBackground) {
  if (const ColumnTargets* targets = TargetsOf(field)) {
    const std::array<int32_t, kColorFields> values = {text, background, selectedText,
                                                      selectedBackground};
    for (std::size_t k = 0; k < values.size(); ++k)
      targets->colours[k].AssignInteger(values[k]);
    return;
  }
  const int32_t first = ColorField(field, 1);
  if (first == 0) return;
  SetQueueIntegers(TREEQ, first, {text, background, selectedText, selectedBackground});
}

// Only the four colour fields: a `which` outside them would land on the column's icon,
// tree level or style field, or on the next column.
void TreeSection::SetColor(int32_t field, int32_t colour, int which) {
  if (which < 1 || which > kColorFields) return;
  if (const ColumnTargets* targets = TargetsOf(field)) {
    targets->colours[static_cast<std::size_t>(which - 1)].AssignInteger(colour);
    return;
  }
  if (const int32_t target = ColorField(field, which); target != 0) {
    SetQueueField(TREEQ, target, rt::Cell::OfInteger(colour));
  }
}

// Field 0 adds an entry per column without looking for one: an override registered for a
// column before the defaults is found first and so stays in force.
void TreeSection::AddColors(int32_t field, int32_t key, int32_t text, int32_t background,
                            int32_t selectedText, int32_t selectedBackground) {
  // Fills the key and all four colours, so both Put and AddByKey write a complete entry.
  const auto fill = [&](int32_t column) {
    CQ->record.F = column;
    CQ->record.C = key;
    CQ->record.FN = text;
    CQ->record.BN = background;
    CQ->record.FS = selectedText;
    CQ->record.BS = selectedBackground;
  };
  if (field != 0) {
    // The read must come first: a found entry loads the buffer, fill then overwrites it with the
    // new colours, and Put rewrites that same entry.
    const bool known = ReadColors(field, key);
    fill(field);
    if (known) {
      CQ->Put();
    } else {
      CQ->AddByKey({CQ->record.F, CQ->record.C});
    }
    return;
  }
  // Adds one entry per column format, each with this key and these colours; the buffer is cleared
  // each time so nothing from the previous entry carries over.
  ColumnFormatQueue& columns = *TM->FQ;
  for (int64_t i = 1; i <= columns.Records(); ++i) {
    columns.GetAt(i);
    CQ->ClearBuffer();
    fill(columns.record.F);
    CQ->AddByKey({CQ->record.F, CQ->record.C});
  }
}

// Positions CQ on the (field, key) entry; a true result leaves that entry's colours in the buffer.
bool TreeSection::ReadColors(int32_t field, int32_t key) {
  CQ->record.F = field;
  CQ->record.C = key;
  return CQ->GetByKey({CQ->record.F, CQ->record.C});
}

// Keeps a memo of ApplyColors' result for key 0 and fields 1-256 only. The memo is cleared
// whenever the colour queue's mark, the display queue, the index generation or the targets'
// rebuild count differs from when it was filled, so a kept result matches the current entries and
// references.
TreeSection::AppliedColumn* TreeSection::AppliedOf(int32_t field, int32_t key) {
  if (key != 0 || field < 1 || field > kKeptColumns) return nullptr;
  const uint64_t generation = TM->IndexGeneration();
  const uint64_t mark = CQ ? CQ->Mark() : 0;
  const uint64_t queue = TREEQ != nullptr ? TREEQ->Identity() : 0;
  if (appliedMark_ != mark || appliedQueue_ != queue || appliedGeneration_ != generation ||
      appliedTargets_ != targetsMade_) {
    applied_.clear();
    appliedMark_ = mark;
    appliedQueue_ = queue;
    appliedGeneration_ = generation;
    appliedTargets_ = targetsMade_;
  }
  const auto index = static_cast<std::size_t>(field);
  // Grows the memo so the field number indexes it directly.
  if (applied_.size() <= index) applied_.resize(index + 1);
  return &applied_[index];
}

// Applies the (field, key) entry, falling back to the (0, 0) entry for key 0; with neither, the
// row's colour fields stay as they were. For example, with key 0, field 5 and only (0, 0) present,
// its colours go to field 5's four colour fields.
void TreeSection::ApplyColors(int32_t field, int32_t key) {
  AppliedColumn* column = AppliedOf(field, key);
  // A known memo with no entry found writes nothing, just as a fresh lookup would.
  if (column != nullptr && column->known) {
    if (column->found) {
      for (std::size_t k = 0; k < column->values.size(); ++k)
        column->targets->colours[k].AssignInteger(column->values[k]);
    }
    return;
  }
  // The lookup goes through colours_, tied to CQ first; only its lambda reads the queue.
  colours_.Follow(CQ.get());
  const AppliedColors& colours = colours_.Find(field, key, [&] {
    AppliedColors found;
    if (ReadColors(field, key) || (key == 0 && ReadColors(0, 0))) {
      found = {true, CQ->record.FN, CQ->record.BN, CQ->record.FS, CQ->record.BS};
    }
    return found;
  });
  if (colours.found) {
    WriteColors(field, colours.text, colours.background, colours.selectedText,
                colours.selectedBackground);
  }
  // Keys other than 0 and fields outside 1-256 are looked up on every call.
  if (column == nullptr) return;
  // Known only while the targets stand as they were when the entry was asked for: a lookup
  // may have begun them again meanwhile.
  const ColumnTargets* targets = TargetsOf(field);
  if (targets != nullptr && appliedTargets_ == targetsMade_) {
    *column = {true,
               colours.found,
               {colours.text, colours.background, colours.selectedText, colours.selectedBackground},
               targets};
  }
}

// The tree turns the name into an icon number, which is stored as an integer for the (field, key)
// pair.
void TreeSection::AddIcon(int32_t field, int32_t key, const std::string& iconName) {
  const int32_t number = TM->AddIconName(iconName);
  IQ->ClearBuffer();
  IQ->record.F = field;
  IQ->record.C = key;
  IQ->record.I.Slot().Own(rt::Cell::OfInteger(number));
  IQ->AddByKey({IQ->record.F, IQ->record.C});
}

// Writes the icon number stored for (field, key) into the column's icon field. A column without an
// icon field, or a pair with no stored icon, leaves the row unchanged.
void TreeSection::SetIcon(int32_t field, int32_t key) {
  const int32_t target = IconField(field);
  if (target == 0) return;
  icons_.Follow(IQ.get());
  const std::optional<rt::Value>& icon = icons_.Find(field, key, [&] {
    std::optional<rt::Value> found;
    IQ->record.F = field;
    IQ->record.C = key;
    if (IQ->GetByKey({IQ->record.F, IQ->record.C})) found.emplace(IQ->record.I.Slot().Read());
    return found;
  });
  if (icon) SetQueueField(TREEQ, target, icon->View());
}

// Does nothing without a style manager. A cached column is written only when it has a style field;
// any other field has its style field found by number.
void TreeSection::SetStyle(int32_t field, const std::string& styleName) {
  if (TM->STYLER == nullptr) return;
  if (const ColumnTargets* targets = TargetsOf(field)) {
    if (targets->styled) targets->style.AssignInteger(TM->STYLER->StyleNumber(styleName));
    return;
  }
  if (const int32_t target = StyleField(field); target != 0) {
    QueueFieldRef(TREEQ, target).AssignInteger(TM->STYLER->StyleNumber(styleName));
  }
}

// Numbering a style moves neither the columns' formats nor the display queue.
void TreeSection::SetStyles(std::span<const int32_t> fields,
                            std::span<const std::string> styleNames) {
  if (TM->STYLER == nullptr) return;
  // A single check of the targets serves every pair; the loop stops at the end of the shorter
  // list.
  CheckTargets();
  for (std::size_t i = 0; i < fields.size() && i < styleNames.size(); ++i) {
    const ColumnTargets* targets = CheckedTargetsOf(fields[i]);
    // A field outside 1-256 goes through SetStyle, which finds its style field by number.
    if (targets == nullptr) {
      SetStyle(fields[i], styleNames[i]);
    } else if (targets->styled) {
      targets->style.AssignInteger(TM->STYLER->StyleNumber(styleNames[i]));
    }
  }
}

}  // namespace treelib
