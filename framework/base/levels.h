// The level bytes every framework operation and event hook answers: one meaning
// everywhere, so a caller decides what to do from the number alone.
#pragma once

#include <cstdint>

namespace fw {

using Level = uint8_t;

// The values are tested by number in every window procedure; they must never change.
inline constexpr Level LevelContinue = 0;  // done, or the user agreed; a hook: not handled
inline constexpr Level LevelUser = 1;      // data the user can correct; message shown
inline constexpr Level LevelProgram = 2;   // the program misused the framework; nothing done
inline constexpr Level LevelFatal = 3;     // the environment failed; the operation is abandoned
inline constexpr Level LevelCancel = 4;    // the user declined; nothing done
inline constexpr Level LevelNotify = 5;    // handled, stop quietly (also: field invalid, end)

}  // namespace fw
