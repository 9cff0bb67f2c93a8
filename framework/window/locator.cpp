/*
 * Turns keys typed on a list into a search text and asks a LocatedList to fill at it. TakeKey is
 * the entry point: it supplies a missing character from the key code and filters keys by whether
 * the field is a number or text. It then clears a stale text, grows or shrinks the text within the
 * field's limits, and calls Locate. Locate records the row and field value it landed on, so the
 * next key can tell whether the selection moved. RegisterKeys, called after SetUp, makes the list
 * deliver those keys as alerts; both do nothing without a list or with an entry control.
 */
#include "framework/window/locator.h"

#include <cctype>
#include <cstddef>
#include <vector>

#include "runtime/text/date_time.h"
#include "runtime/ui/window/event_codes.h"
#include "runtime/ui/window/properties.h"

namespace fw {
namespace {

// In hundredths of a second: a key at tick 500 followed by one at 601 is 101 apart, more than 100,
// so the text restarts.
constexpr long kPauseHundredths = 100;  // more than a second between keys starts afresh

// Virtual key codes of the punctuation a name may hold, and of the keypad digits.
constexpr int kKeyComma = 0xBC;
constexpr int kKeyHyphen = 0xBD;
constexpr int kKeyPeriod = 0xBE;
constexpr int kKeyApostrophe = 0xDE;
constexpr int kKeypadZero = 0x60;
constexpr int kKeypadNine = 0x69;

bool IsTextCharacter(int character) {
  // The range check keeps std::isalnum within its valid input and limits letters and digits to
  // ASCII.
  return (character >= 0 && character < 0x80 && std::isalnum(character) != 0) || character == ' ' ||
         character == '\'' || character == '-' || character == '.' || character == ',';
}

// Key codes without Shift that can type a text character.
std::vector<int> TextKeyCodes() {
  // Letters and top-row digits use their ASCII codes as key codes, which CharacterOf relies on as
  // well.
  std::vector<int> codes = {rt::key::Space, kKeyComma, kKeyHyphen, kKeyPeriod, kKeyApostrophe};
  for (int c = '0'; c <= '9'; ++c)
    codes.push_back(c);
  for (int c = 'A'; c <= 'Z'; ++c)
    codes.push_back(c);
  return codes;
}

std::vector<int> DigitKeyCodes() {
  std::vector<int> codes;
  for (int c = '0'; c <= '9'; ++c)
    codes.push_back(c);
  for (int c = kKeypadZero; c <= kKeypadNine; ++c)
    codes.push_back(c);
  return codes;
}

// The character a key types, for key events that carry none (the runtime's alert keys do
// not): letters in lower case unless shifted, digits of both rows, the punctuation.
int CharacterOf(int keyCode) {
  // The key sits in the low byte and modifier bits above it: plain 'A' (0x41) types 'a', Shift+'A'
  // types 'A'.
  const int code = keyCode & 0xFF;
  const bool shift = (keyCode & rt::key::Shift) != 0;
  if (code >= 'A' && code <= 'Z') return shift ? code : code - 'A' + 'a';
  // A shifted digit or punctuation key answers 0, so Accepts turns it away; keypad digits below
  // ignore Shift.
  if (code >= '0' && code <= '9') return shift ? 0 : code;
  if (code >= kKeypadZero && code <= kKeypadNine) return code - kKeypadZero + '0';
  switch (code) {
    case rt::key::Space:
      return ' ';
    case kKeyComma:
      return shift ? 0 : ',';
    case kKeyHyphen:
      return shift ? 0 : '-';
    case kKeyPeriod:
      return shift ? 0 : '.';
    case kKeyApostrophe:
      return shift ? 0 : '\'';
    default:
      return 0;
  }
}

int64_t HighestOf(const rt::FieldType& type) {
  // One element more than the whole count covers any remainder, so the scratch storage is at least
  // the type's size and aligned for any value.
  std::vector<std::max_align_t> storage(rt::StorageSize(type) / sizeof(std::max_align_t) + 1);
  const rt::ValueRef variable(type, storage.data());
  // The scratch variable is set to its type's highest value and read back as an integer, giving
  // the ceiling FitsField checks against.
  variable.SetHighest();
  return variable.Integer();
}

}  // namespace

void Locator::SetUp(int entryControl, const rt::ValueRef& field, bool noCase, LocatedList& list) {
  entryControl_ = entryControl;
  field_ = field;
  noCase_ = noCase;
  list_ = &list;
  Reset();
}

void Locator::Destruct() {
  list_ = nullptr;
  // With list_ null, later TakeKey and RegisterKeys calls return at once.
  field_ = rt::ValueRef();
  Reset();
}

void Locator::Reset() {
  text_.clear();
  lastKey_ = 0;
}

bool Locator::IsNumber() const {
  const rt::Kind kind = field_.Type().kind;
  // Every kind other than these three text kinds is treated as a number.
  return kind != rt::Kind::String && kind != rt::Kind::CString && kind != rt::Kind::Memo;
}

void Locator::RegisterKeys(int list) {
  if (list_ == nullptr || entryControl_ != 0) return;
  std::vector<int> codes = IsNumber() ? DigitKeyCodes() : TextKeyCodes();
  if (!IsNumber()) {
    const std::size_t plain = codes.size();
    // Text fields also register each key with Shift so capitals reach TakeKey: 5 punctuation and
    // space codes, 10 digits and 26 letters give 41, doubled to 82, plus Backspace 83. A number
    // field registers 20 digit keys plus Backspace.
    for (std::size_t i = 0; i < plain; ++i)
      codes.push_back(codes[i] + rt::key::Shift);
  }
  codes.push_back(rt::key::Backspace);
  for (const int code : codes) {
    rt::SetControlProperty(list, rt::Prop::Alrt, code, rt::kAppendAlert);
  }
}

bool Locator::Accepts(int keyCode, int character) const {
  if (IsNumber()) {
    // The whole key code is compared, so a digit with any modifier bit set is refused; text keys
    // refuse only Ctrl and Alt.
    const bool digitKey =
        (keyCode >= '0' && keyCode <= '9') || (keyCode >= kKeypadZero && keyCode <= kKeypadNine);
    return digitKey && character >= '0' && character <= '9';
  }
  if ((keyCode & (rt::key::Ctrl | rt::key::Alt)) != 0) return false;
  return IsTextCharacter(character);
}

// A number's digits must keep it within the field's kind; a text within its size.
bool Locator::FitsField(const std::string& text) const {
  if (IsNumber()) {
    // Eighteen digits stay below the int64 limit, so std::stoll cannot overflow; longer text is
    // refused first.
    if (text.size() > 18) return false;
    // For example, with a highest value of 255, "25" fits and "256" is refused.
    return std::stoll(text) <= HighestOf(field_.Type());
  }
  const rt::FieldType& type = field_.Type();
  // A CString leaves one byte of its size unused for text; a size of 0 sets no limit and is
  // checked before room is used.
  const std::size_t room = type.kind == rt::Kind::CString ? type.size - 1 : type.size;
  return type.size == 0 || text.size() <= room;
}

void Locator::StartAfreshWhenStale() {
  const long now = rt::MonotonicHundredths();
  const bool paused = now - lastKey_ > kPauseHundredths;
  // A selection or field value differing from what Locate last recorded means the user moved the
  // list another way.
  const bool moved = list_->SelectedRow() != lastRow_ || field_.Text() != lastValue_;
  if (paused || moved) text_.clear();
  lastKey_ = now;
}

int Locator::TakeKey(int keyCode, int character) {
  if (list_ == nullptr || entryControl_ != 0) return 0;
  // A character of 0 means the event carried none, as with alert keys.
  if (character == 0) character = CharacterOf(keyCode);
  // Shift+Backspace also counts as Backspace.
  const bool backspace = (keyCode & ~rt::key::Shift) == rt::key::Backspace;
  if (!backspace && !Accepts(keyCode, character)) return 0;
  StartAfreshWhenStale();
  if (backspace) {
    // Backspace on an empty text is still taken but locates nothing.
    if (text_.empty()) return 1;
    text_.pop_back();
  } else {
    const std::string longer = text_ + static_cast<char>(character);
    // A character that would overflow the field is swallowed: the key counts as taken, the text
    // stays the same and the list does not move.
    if (!FitsField(longer)) return 1;
    text_ = longer;
  }
  Locate();
  return 1;
}

void Locator::Locate() {
  if (IsNumber()) {
    // An empty number text locates at 0.
    list_->LocateAt(rt::Cell::OfInteger(text_.empty() ? 0 : std::stoll(text_)), false);
  } else {
    list_->LocateAt(rt::Cell::OfText(text_), noCase_);
  }
  lastRow_ = list_->SelectedRow();
  lastValue_ = field_.Text();
}

}  // namespace fw
