// The rudazaro program: the Qt display on the main thread, the program's procedure as
// runtime thread 1; it ends once that procedure and every thread it started have ended.
#include "app/stand_in.h"
#include "gui/display/run_program.h"

int main(int argc, char** argv) {
  return gui::RunProgram(argc, argv, app::StandInProgramMain);
}
