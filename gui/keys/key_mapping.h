// Key mapping: what the user pressed on the keyboard, as the runtime's key code (virtual
// key + 0x100 Shift, 0x200 Ctrl, 0x400 Alt). Keys go by position, not by the character
// they type, so Shift+1 is the "1" key with Shift; punctuation follows the US layout.
#pragma once

#include <QString>
#include <Qt>

namespace gui {

// The modifier bits of a key or mouse code; Meta and the keypad flag carry none.
int ModifierBits(Qt::KeyboardModifiers modifiers);

// The runtime's code of a key event, 0 for keys the runtime has no code for (a modifier
// alone, dead keys). The extended bit is never set.
int KeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// The runtime's mouse button number: 1 left, 2 right, 3 middle (any other button is left).
int MouseButtonCode(Qt::MouseButton button);

// A key code as a menu shows it ("Ctrl+X"); empty for 0 or a code without a drawn key.
QString ShortcutText(int code);

}  // namespace gui
