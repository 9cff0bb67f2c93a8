// Event numbers, key codes and the raw-event numbers the window runtime uses between the
// display's input router and the owning thread's event loop.
#pragma once

namespace rt {

// Events as the program sees them. Numbers programs test are the ones listed by the
// program; Completed, Notify and the immediate-list scroll events are this runtime's own.
namespace event {
inline constexpr int Accepted = 0x01;
inline constexpr int NewSelection = 0x02;
inline constexpr int ScrollUp = 0x03;
inline constexpr int ScrollDown = 0x04;
inline constexpr int PageUp = 0x05;
inline constexpr int PageDown = 0x06;
inline constexpr int ScrollTop = 0x07;
inline constexpr int ScrollBottom = 0x08;
inline constexpr int ScrollDrag = 0x09;
inline constexpr int AlertKey = 0x0F;
inline constexpr int PreAlert = 0x10;
inline constexpr int Drag = 0x12;
inline constexpr int Drop = 0x13;
inline constexpr int Expanded = 0x18;
inline constexpr int Contracted = 0x19;
inline constexpr int Selected = 0x101;
inline constexpr int CloseWindow = 0x201;
inline constexpr int OpenWindow = 0x203;
inline constexpr int LoseFocus = 0x205;
inline constexpr int GainFocus = 0x206;
inline constexpr int Timer = 0x20B;
inline constexpr int Sized = 0x231;
inline constexpr int Completed = 0x232;
inline constexpr int Notify = 0x233;
// Program events start here (the program posts 4064, 4065).
inline constexpr int FirstProgramEvent = 0x400;
}  // namespace event

// Key codes: virtual key or mouse code, + Shift, Ctrl, Alt. The extended bit is never
// delivered and alert matching ignores it.
namespace key {
inline constexpr int Shift = 0x100;
inline constexpr int Ctrl = 0x200;
inline constexpr int Alt = 0x400;
inline constexpr int Extended = 0x800;

inline constexpr int MouseLeft = 0x01;
inline constexpr int MouseRight = 0x02;
inline constexpr int MouseCenter = 0x03;
inline constexpr int MouseLeft2 = 0x05;  // double-click
inline constexpr int MouseRight2 = 0x06;
inline constexpr int MouseCenter2 = 0x07;
inline constexpr int MouseLeftUp = 0x81;
inline constexpr int MouseRightUp = 0x82;
inline constexpr int MouseCenterUp = 0x83;

inline constexpr int Backspace = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Enter = 0x0D;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int PageUp = 0x21;
inline constexpr int PageDown = 0x22;
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int Apps = 0x5D;  // the context-menu key
inline constexpr int F1 = 0x70;
inline constexpr int F2 = 0x71;
inline constexpr int F10 = 0x79;
inline constexpr int F12 = 0x7B;
inline constexpr int Plus = 0x6B;  // numeric keypad
inline constexpr int Minus = 0x6D;
inline constexpr int Letter(char upper) {
  return upper;
}

inline constexpr int ShiftTab = Shift + Tab;
inline constexpr int ShiftHome = Shift + Home;
inline constexpr int ShiftEnd = Shift + End;
inline constexpr int CtrlEnter = Ctrl + Enter;
}  // namespace key

}  // namespace rt
