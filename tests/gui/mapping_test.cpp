/*
 * Tests the GUI layer's mapping functions. MappedFamily turns a face name into an installed font
 * family. MappedFont builds a QFont from a font resource on top of a window's base font. KeyCode
 * turns a Qt key and its modifiers into the program's key code. Each test walks a table of cases
 * and tags any failure with the input that caused it.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>

#include "gui/fonts/font_mapping.h"
#include "gui/keys/key_mapping.h"

namespace gui {
namespace {

// The cases cover a trailing space and a different case ("arial "), an unknown name and the empty
// name. The second check also requires the answer to be an installed family, so this test depends
// on the fonts present where it runs.
TEST(FontMapping, NamedFacesDrawInstalledFamilies) {
  const struct {
    const char* face;
    const char* family;
  } cases[] = {
      {"MS Sans Serif", "DejaVu Sans"},   {"Tahoma", "DejaVu Sans"},
      {"Verdana", "DejaVu Sans"},         {"Segoe UI", "DejaVu Sans"},
      {"Arial", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"},
      {"arial ", "Liberation Sans"},      {"DejaVu Serif", "DejaVu Serif"},
      {"No Such Face 42", "DejaVu Sans"}, {"", "DejaVu Sans"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MappedFamily(c.face).toStdString(), c.family) << c.face;
    EXPECT_TRUE(QFontDatabase::hasFamily(MappedFamily(c.face))) << c.face;
  }
}

// The style value carries a weight plus flag bits. Weights that are not exact steps still get a Qt
// weight: 550 gives DemiBold and 0 gives Normal, while 100 and 2000 give Thin and Black at the
// ends of the range.
TEST(FontMapping, WeightsAndFlagsAndSizeZero) {
  const struct {
    int style;
    QFont::Weight weight;
    bool italic, underline, strikeOut;
  } cases[] = {
      {400, QFont::Normal, false, false, false},
      {700, QFont::Bold, false, false, false},
      {0, QFont::Normal, false, false, false},
      {550, QFont::DemiBold, false, false, false},
      {100, QFont::Thin, false, false, false},
      {2000, QFont::Black, false, false, false},
      {700 | kItalic, QFont::Bold, true, false, false},
      {400 | kUnderline | kStrikeOut, QFont::Normal, false, true, true},
  };
  // The base stands in for the window's font: a resource size of 0 must keep its 11 points, and an
  // empty face must keep its family.
  QFont base("DejaVu Sans");
  base.setPointSize(11);
  for (const auto& c : cases) {
    const QFont font = MappedFont({"Arial", 0, c.style}, base);
    EXPECT_EQ(font.family(), "Liberation Sans");
    EXPECT_EQ(font.pointSize(), 11) << "size 0 keeps the window's size";
    EXPECT_EQ(font.weight(), c.weight) << c.style;
    EXPECT_EQ(font.italic(), c.italic) << c.style;
    EXPECT_EQ(font.underline(), c.underline) << c.style;
    EXPECT_EQ(font.strikeOut(), c.strikeOut) << c.style;
  }
  EXPECT_EQ(MappedFont({"Times New Roman", 14, 400}, base).pointSize(), 14);
  EXPECT_EQ(MappedFont({"", 0, 400}, base).family(), "DejaVu Sans") << "no face: the window's";
  // With no base font given, a default resource comes out at 8 points.
  EXPECT_EQ(MappedFont(rt::FontResource{}).pointSize(), 8);
}

// Codes follow the physical key, not the character. Shift+1 arrives as Key_Exclam but gives 0x31
// plus the shift bit. The cases show shift adding 0x100, ctrl 0x200 and alt 0x400, so
// Ctrl+Alt+keypad asterisk is 0x6A | 0x200 | 0x400 = 0x66A. Backtab always carries shift, Meta
// adds nothing, and a lone modifier key gives 0.
TEST(KeyMapping, KeysGoByPositionWithModifierBits) {
  const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier,
                              ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                              pad = Qt::KeypadModifier;
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    int code;
  } cases[] = {
      {Qt::Key_A, none, 0x41},
      {Qt::Key_Z, shift, 0x15A},
      {Qt::Key_5, none, 0x35},
      {Qt::Key_Exclam, shift, 0x131},  // Shift+1 by its key
      {Qt::Key_F1, none, 0x70},
      {Qt::Key_F10, none, 0x79},
      {Qt::Key_F12, none, 0x7B},
      {Qt::Key_Tab, none, 0x09},
      {Qt::Key_Backtab, shift, 0x109},
      {Qt::Key_Backtab, none, 0x109},
      {Qt::Key_Return, none, 0x0D},
      {Qt::Key_Enter, pad, 0x0D},
      {Qt::Key_Escape, none, 0x1B},
      {Qt::Key_Space, none, 0x20},
      {Qt::Key_PageUp, alt, 0x421},
      {Qt::Key_PageDown, alt, 0x422},
      {Qt::Key_End, none, 0x23},
      {Qt::Key_Home, none, 0x24},
      {Qt::Key_Left, none, 0x25},
      {Qt::Key_Up, ctrl, 0x226},
      {Qt::Key_Right, ctrl, 0x227},
      {Qt::Key_Down, shift, 0x128},
      {Qt::Key_Insert, none, 0x2D},
      {Qt::Key_Delete, none, 0x2E},
      {Qt::Key_Backspace, none, 0x08},
      {Qt::Key_Menu, none, 0x5D},
      {Qt::Key_0, pad, 0x60},
      {Qt::Key_9, pad, 0x69},
      {Qt::Key_Asterisk, ctrl | alt | pad, 0x66A},
      {Qt::Key_Plus, pad, 0x6B},
      {Qt::Key_Minus, pad, 0x6D},
      {Qt::Key_Period, pad, 0x6E},
      {Qt::Key_Slash, pad, 0x6F},
      {Qt::Key_Semicolon, none, 0xBA},
      {Qt::Key_Equal, none, 0xBB},
      {Qt::Key_Plus, shift, 0x1BB},
      {Qt::Key_Comma, none, 0xBC},
      {Qt::Key_Minus, none, 0xBD},
      {Qt::Key_Period, none, 0xBE},
      {Qt::Key_Slash, none, 0xBF},
      {Qt::Key_QuoteLeft, none, 0xC0},
      {Qt::Key_BracketLeft, none, 0xDB},
      {Qt::Key_Backslash, none, 0xDC},
      {Qt::Key_BracketRight, none, 0xDD},
      {Qt::Key_Apostrophe, ctrl, 0x2DE},  // the recall key
      {Qt::Key_QuoteDbl, shift, 0x1DE},
      {Qt::Key_F, alt, 0x446},
      {Qt::Key_Shift, shift, 0},
      {Qt::Key_Control, ctrl, 0},
      {Qt::Key_Alt, alt, 0},
      {Qt::Key_A, Qt::MetaModifier, 0x41},
  };
  for (const auto& c : cases) {
    const int code = KeyCode(c.key, c.modifiers);
    EXPECT_EQ(code, c.code) << std::hex << "Qt key 0x" << c.key << " modifiers 0x"
                            << c.modifiers.toInt();
    // The check runs on every case, including keypad Enter and the arrows, so no input may set bit
    // 0x800.
    EXPECT_EQ(code & 0x800, 0) << "never the extended bit";
  }
}

}  // namespace
}  // namespace gui
