/*
 * Keeps each named style as a record in STYLES, keyed by name and numbered in order of first use,
 * and writes every change into the list control's style table at that number. FindOrAddStyle
 * leaves the style's record in the STYLES buffer, which the getters then read and the setters
 * change and Put back, so nothing may move that buffer between lookup and use. SetUp must come
 * first, since it sets the facer and the list control the setters write to. With an INI manager
 * set, LoadAll merges each style with its INI section and ConfigureStyle writes the font dialog's
 * choices there.
 */
#include "treelib/styles/tree_style_manager.h"

#include <algorithm>
#include <optional>

#include "framework/window/ini_manager.h"
#include "runtime/text/text.h"
#include "runtime/ui/events/request.h"
#include "runtime/ui/window/properties.h"
#include "treelib/interfaces/tree_facer.h"

namespace treelib {
namespace {

std::string Clipped(std::string_view text) {
  return std::string(rt::Clip(text));
}

}  // namespace

// Order matters: LISTBOX must be known before LoadAll's setters write to it, and DefineStyles
// makes the queues an application's override fills before LoadAll reads them.
void TreeStyleManager::SetUp(TreeFacer& treeFacer) {
  TF = &treeFacer;
  LISTBOX = TF->GetListbox();
  DefineStyles();
  LoadAll();
}

void TreeStyleManager::Release() {
  TearDown();
}

void TreeStyleManager::Reload() {
  LoadAll();
}

// Returns the largest column 6 value over all style records. It starts at 0, so with no STYLES, no
// records or no positive value the answer is 0.
int32_t TreeStyleManager::MaxFontSize() {
  int32_t largest = 0;
  if (!STYLES) return largest;
  for (int64_t i = 1; i <= STYLES->Records(); ++i) {
    largest = std::max(largest, static_cast<int32_t>(rt::AsInteger(STYLES->Read(i, 6))));
  }
  return largest;
}

// Answers from the cache while STYLES still has the recorded mark, trying the last answer and then
// the map. A changed or missing table clears the cache, and the name is then looked up, or added,
// in STYLES.
int32_t TreeStyleManager::StyleNumber(std::string_view styleName) {
  if (STYLES && numberedMark_ == STYLES->Mark()) {
    if (lastNumber_ != nullptr && lastNumber_->first == styleName) return lastNumber_->second;
    if (const auto known = numbers_.find(styleName); known != numbers_.end()) {
      lastNumber_ = &*known;
      return known->second;
    }
  } else {
    ForgetNumbers();
  }
  // FindOrAddStyle makes STYLES when it is missing, so the mark read below exists. The mark is
  // taken after any add, so the record this call adds does not make its own answer stale.
  const int32_t number = FindOrAddStyle(styleName);
  // Nodes of a std::map stay put on later inserts, so this pointer holds until ForgetNumbers
  // clears the map.
  lastNumber_ = &*numbers_.emplace(styleName, number).first;
  numberedMark_ = STYLES->Mark();
  return number;
}

void TreeStyleManager::ForgetNumbers() {
  numbers_.clear();
  lastNumber_ = nullptr;
  numberedMark_ = 0;
}

// The style's record is left in the STYLES buffer for the caller. A new name gets one past the
// record count: on an empty table "Title" becomes 1 and then "Body" 2, while a known name keeps
// its number.
int32_t TreeStyleManager::FindOrAddStyle(std::string_view styleName) {
  if (!STYLES) DefineStyles();
  STYLES->record.NAME = styleName;
  if (!STYLES->GetByKey({STYLES->record.NAME})) {
    STYLES->ClearBuffer();
    STYLES->record.NAME = styleName;
    STYLES->record.INDEX = static_cast<int32_t>(STYLES->Records() + 1);
    STYLES->AddByKey({STYLES->record.NAME});
  }
  return STYLES->record.INDEX;
}

// An unknown control, or no CONTROLS table, does nothing. A known control opens the dialog for its
// style, with the default caption and a refresh afterwards.
void TreeStyleManager::HandleStyleButton(int32_t control) {
  if (!CONTROLS) return;
  CONTROLS->record.CONTROL = control;
  if (!CONTROLS->GetByKey({CONTROLS->record.CONTROL})) return;
  ConfigureStyle(1, "", Clipped(CONTROLS->record.NAME.View()));
}

// The stored size stays as given: a larger one still makes the lines taller.
void TreeStyleManager::SetFont(std::string_view styleName, std::string_view face, int32_t size,
                               int32_t weight) {
  const int32_t n = FindOrAddStyle(styleName);
  STYLES->record.FONTNAME = face;
  STYLES->record.SIZE = size;
  STYLES->record.STYLE = weight;
  STYLES->Put();
  // Size 18 with MAXSTYLESIZE 12 puts 12 in the list; with MAXSTYLESIZE 0 it puts 18.
  const int32_t shown = MAXSTYLESIZE > 0 ? std::min(size, MAXSTYLESIZE) : size;
  rt::SetControlProperty(LISTBOX, rt::Prop::ListStyleTypeface, face, n);
  rt::SetControlProperty(LISTBOX, rt::Prop::ListStylePointSize, int64_t{shown}, n);
  rt::SetControlProperty(LISTBOX, rt::Prop::ListStyleWeight, int64_t{weight}, n);
}

void TreeStyleManager::SetColors(std::string_view styleName, int32_t text, int32_t background,
                                 int32_t selectedText, int32_t selectedBackground) {
  const int32_t n = FindOrAddStyle(styleName);
  STYLES->record.TEXTCOLOR = text;
  STYLES->record.BACKCOLOR = background;
  STYLES->record.TEXTSELECTED = selectedText;
  STYLES->record.BACKSELECTED = selectedBackground;
  STYLES->Put();
  rt::SetControlProperty(LISTBOX, rt::Prop::ListStyleForeground, int64_t{text}, n);
  rt::SetControlProperty(LISTBOX, rt::Prop::ListStyleBackground, int64_t{background}, n);
  rt::SetControlProperty(LISTBOX, rt::Prop::ListStyleSelectedForeground, int64_t{selectedText}, n);
  rt::SetControlProperty(LISTBOX, rt::Prop::ListStyleSelectedBackground,
                         int64_t{selectedBackground}, n);
}

void TreeStyleManager::SetCharSet(std::string_view styleName, int32_t charset) {
  const int32_t n = FindOrAddStyle(styleName);
  STYLES->record.CHARSET = charset;
  STYLES->Put();
  rt::SetControlProperty(LISTBOX, rt::Prop::ListStyleCharSet, int64_t{charset}, n);
}

// A new STYLES drops the cached numbers, which belonged to the earlier queue. Existing queues are
// kept, so a second call adds nothing.
void TreeStyleManager::DefineStyles() {
  if (!STYLES) {
    STYLES = std::make_unique<StyleQueue>();
    ForgetNumbers();
  }
  if (!CONTROLS) CONTROLS = std::make_unique<StyleButtonQueue>();
}

void TreeStyleManager::TearDown() {
  ForgetNumbers();
  FreeQueue(STYLES, true);
  FreeQueue(CONTROLS, true);
}

void TreeStyleManager::LoadAll() {
  // Without an INI or a style table the line height is left as it was.
  if (STYLEINI == nullptr || !STYLES) return;
  for (int64_t i = 1; i <= STYLES->Records(); ++i) {
    LoadStyle(Clipped(STYLES->Read(i, 2).text));
  }
  TF->SetLineHeight();
}

void TreeStyleManager::GetFont(std::string_view styleName, std::string& face, int32_t& size,
                               int32_t& weight) {
  // A name not yet known is added here as an empty style with the next number, so asking about a
  // style creates it.
  FindOrAddStyle(styleName);
  face = Clipped(STYLES->record.FONTNAME.View());
  size = STYLES->record.SIZE;
  weight = STYLES->record.STYLE;
}

void TreeStyleManager::GetColors(std::string_view styleName, int32_t& text, int32_t& background,
                                 int32_t& selectedText, int32_t& selectedBackground) {
  FindOrAddStyle(styleName);
  text = STYLES->record.TEXTCOLOR;
  background = STYLES->record.BACKCOLOR;
  selectedText = STYLES->record.TEXTSELECTED;
  selectedBackground = STYLES->record.BACKSELECTED;
}

void TreeStyleManager::GetCharSet(std::string_view styleName, int32_t& charset) {
  FindOrAddStyle(styleName);
  charset = STYLES->record.CHARSET;
}

std::string TreeStyleManager::Section(std::string_view styleName) const {
  return Clipped(STYLEPREFIX) + std::string(styleName);
}

std::optional<std::string> TreeStyleManager::StoredValue(const std::string& section,
                                                         std::string_view key) {
  rt::AnySlot slot;
  STYLEINI->ReadValue(section, key, slot);
  if (slot.IsEmpty()) return std::nullopt;
  return Clipped(rt::AsText(slot.Read()));
}

// Every key is kept in the file, but one that already holds its value is not written
// again: this runs at every gain of focus.
void TreeStyleManager::KeepValue(const std::string& section, std::string_view key,
                                 const std::optional<std::string>& stored,
                                 const std::string& value) {
  if (stored != value) STYLEINI->WriteValue(section, key, value);
}

void TreeStyleManager::LoadStyle(std::string_view styleName) {
  if (STYLEINI == nullptr) return;
  std::string face;
  int32_t size = 0;
  int32_t weight = 0;
  int32_t charset = 0;
  GetFont(styleName, face, size, weight);
  GetCharSet(styleName, charset);
  // A style with no face yet, such as one GetFont just added, starts as System at 10 points with
  // normal weight; its character set is kept.
  if (face.empty()) {
    face = "System";
    size = 10;
    weight = FontWeightNormal;
  }
  // These are taken after the defaults, so filling in defaults alone posts no refresh; only a
  // stored value that differs does.
  const std::string oldFace = face;
  const int32_t oldSize = size, oldWeight = weight, oldCharset = charset;
  const std::string section = Section(styleName);
  const auto number = [](const std::optional<std::string>& text, int32_t current) {
    return text ? static_cast<int32_t>(rt::AsInteger(rt::Cell::OfText(*text))) : current;
  };
  // A missing key reads as empty and is then written with the value in use, so afterwards the
  // section holds all four keys.
  const std::optional<std::string> storedFace = StoredValue(section, "Face");
  const std::optional<std::string> storedSize = StoredValue(section, "Size");
  const std::optional<std::string> storedWeight = StoredValue(section, "Weight");
  const std::optional<std::string> storedCharset = StoredValue(section, "CharacterSet");
  if (storedFace) face = *storedFace;
  size = number(storedSize, size);
  weight = number(storedWeight, weight);
  charset = number(storedCharset, charset);
  KeepValue(section, "Face", storedFace, face);
  KeepValue(section, "Size", storedSize, std::to_string(size));
  KeepValue(section, "Weight", storedWeight, std::to_string(weight));
  KeepValue(section, "CharacterSet", storedCharset, std::to_string(charset));
  SetFont(styleName, face, size, weight);
  SetCharSet(styleName, charset);
  const bool changed =
      face != oldFace || size != oldSize || weight != oldWeight || charset != oldCharset;
  if (changed && TF != nullptr) TF->PostRefresh(1);
}

void TreeStyleManager::ConfigureStyle(int refresh, std::string_view title,
                                      std::string_view styleName) {
  rt::FontChoice font;
  int32_t size = 0, weight = 0, text = 0, background = 0, selectedText = 0, selectedBackground = 0,
          charset = 0;
  GetFont(styleName, font.face, size, weight);
  GetColors(styleName, text, background, selectedText, selectedBackground);
  GetCharSet(styleName, charset);
  font.size = size;
  font.style = weight;
  font.colour = text;
  font.charset = charset;
  const std::string caption =
      title.empty() ? "Configure Style: " + std::string(styleName) : std::string(title);
  if (!rt::ShowFontDialog(caption, font)) return;
  SetFont(styleName, font.face, font.size, font.style);
  // Only the text colour comes from the dialog; the other three colours are written back as they
  // were.
  SetColors(styleName, font.colour, background, selectedText, selectedBackground);
  SetCharSet(styleName, font.charset);
  // Unlike LoadStyle, these values are written whether or not they changed.
  if (STYLEINI != nullptr) {
    const std::string section = Section(styleName);
    STYLEINI->WriteValue(section, "Face", rt::Cell::OfText(font.face));
    STYLEINI->WriteValue(section, "Size", rt::Cell::OfInteger(font.size));
    STYLEINI->WriteValue(section, "Weight", rt::Cell::OfInteger(font.style));
    STYLEINI->WriteValue(section, "TextColor", rt::Cell::OfInteger(font.colour));
    STYLEINI->WriteValue(section, "CharacterSet", rt::Cell::OfInteger(font.charset));
  }
  if (refresh != 0 && TF != nullptr) {
    TF->SetLineHeight();
    TF->PostRefresh(1);
  }
}

}  // namespace treelib
