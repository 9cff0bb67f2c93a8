// The stand-in program: until the school's frame lands, `rudazaro` opens an empty frame
// whose status bar says what is built so far.
#pragma once

namespace app {

// The program's main procedure, run as runtime thread 1.
void StandInProgramMain();

}  // namespace app
