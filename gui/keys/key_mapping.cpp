/*
 * Translates Qt key events into the runtime's key codes and turns codes back into shortcut text.
 * KeyCode gets a base code from BaseCode (the keypad table when the keypad flag is set, then
 * letters, digits, F1 to F12, named keys and US punctuation) and ORs in ModifierBits. ShortcutText
 * reverses the base through QtKeyOf, which searches the same tables by code, and builds a
 * native-text key sequence. The tables are scanned in order, and the first match wins in both
 * directions.
 */
#include "gui/keys/key_mapping.h"

#include <QKeySequence>

#include "runtime/ui/window/event_codes.h"

namespace gui {
namespace {

struct KeyPair {
  int qt;
  int code;
};

// Keypad digit n gives this plus n, so keypad 5 is 0x65.
constexpr int kKeypadDigit0 = 0x60;

constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Tab, rt::key::Tab},       {Qt::Key_Return, rt::key::Enter},
    {Qt::Key_Enter, rt::key::Enter},   {Qt::Key_Escape, rt::key::Escape},
    {Qt::Key_Space, rt::key::Space},   {Qt::Key_Backspace, rt::key::Backspace},
    {Qt::Key_PageUp, rt::key::PageUp}, {Qt::Key_PageDown, rt::key::PageDown},
    {Qt::Key_End, rt::key::End},       {Qt::Key_Home, rt::key::Home},
    {Qt::Key_Left, rt::key::Left},     {Qt::Key_Up, rt::key::Up},
    {Qt::Key_Right, rt::key::Right},   {Qt::Key_Down, rt::key::Down},
    {Qt::Key_Insert, rt::key::Insert}, {Qt::Key_Delete, rt::key::Delete},
    {Qt::Key_Menu, rt::key::Apps},
};

// Keys of the keypad other than its digits.
constexpr KeyPair kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A},        {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},          {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
    {Qt::Key_Enter, rt::key::Enter},
};

// Punctuation by its US key, shifted characters included (Shift comes with the modifiers).
constexpr KeyPair kPunctuation[] = {
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    // Shifted digits.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// A result of 0 means not found, so no entry can use 0 as its code.
template <std::size_t N>
int Find(const KeyPair (&table)[N], int qtKey) {
  for (const KeyPair& pair : table) {
    if (pair.qt == qtKey) return pair.code;
  }
  return 0;
}

int KeypadCode(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return kKeypadDigit0 + (qtKey - Qt::Key_0);
  return Find(kKeypadKeys, qtKey);
}

int BaseCode(int qtKey, Qt::KeyboardModifiers modifiers) {
  // The keypad is tried first so its digits and operators get their own codes; a keypad key
  // missing from that table falls through to the ordinary mapping below.
  if (modifiers & Qt::KeypadModifier) {
    if (const int code = KeypadCode(qtKey)) return code;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  // Only F1 to F12 are mapped; higher function keys give 0.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return rt::key::F1 + (qtKey - Qt::Key_F1);
  if (qtKey == Qt::Key_Asterisk) return '8';  // Shift+8 off the keypad
  if (const int code = Find(kNamedKeys, qtKey)) return code;
  // Qt's Plus without the keypad flag lands here and shares the Equal key's code.
  return Find(kPunctuation, qtKey);
}

template <std::size_t N>
int FindQt(const KeyPair (&table)[N], int code) {
  for (const KeyPair& pair : table) {
    if (pair.code == code) return pair.qt;
  }
  return 0;
}

// The Qt key drawn for a base code: the first named or punctuation key giving it.
int QtKeyOf(int base) {
  // Letters and digits are their own Qt keys, because Qt numbers Key_A to Key_Z and Key_0 to Key_9
  // by their ASCII codes. This means the shifted-digit entries of the punctuation table are never
  // reached from here, and keypad codes have no reverse entry, so they give 0.
  if ((base >= 'A' && base <= 'Z') || (base >= '0' && base <= '9')) return base;
  if (base >= rt::key::F1 && base <= rt::key::F12) return Qt::Key_F1 + (base - rt::key::F1);
  // First match wins: the Enter code is drawn as Return, and a code shared by two punctuation keys
  // is drawn as the one listed first.
  if (const int key = FindQt(kNamedKeys, base)) return key;
  return FindQt(kPunctuation, base);
}

}  // namespace

QString ShortcutText(int code) {
  // Masking to the low byte drops the modifier bits before the reverse lookup. For example, Ctrl
  // with the X key has base 'X' and comes out as Ctrl+X in Qt's native wording.
  const int key = QtKeyOf(code & 0xFF);
  if (code == 0 || key == 0) return {};
  Qt::KeyboardModifiers modifiers;
  if (code & rt::key::Shift) modifiers |= Qt::ShiftModifier;
  if (code & rt::key::Ctrl) modifiers |= Qt::ControlModifier;
  if (code & rt::key::Alt) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)))
      .toString(QKeySequence::NativeText);
}

int ModifierBits(Qt::KeyboardModifiers modifiers) {
  int bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= rt::key::Shift;
  if (modifiers & Qt::ControlModifier) bits |= rt::key::Ctrl;
  if (modifiers & Qt::AltModifier) bits |= rt::key::Alt;
  return bits;
}

int KeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
  // Back-tab is Tab with Shift, whatever the platform reports as held.
  if (qtKey == Qt::Key_Backtab) return rt::key::Tab | ModifierBits(modifiers | Qt::ShiftModifier);
  const int base = BaseCode(qtKey, modifiers);
  // An unmapped key gives 0 with no modifier bits, so Shift or Ctrl pressed alone reports 0 rather
  // than a bare modifier code.
  return base == 0 ? 0 : base | ModifierBits(modifiers);
}

int MouseButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 3;
    // Back, forward and Qt::NoButton all fall here and read as left.
    default:
      return 1;
  }
}

}  // namespace gui
