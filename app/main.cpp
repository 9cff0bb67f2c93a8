// The rudazaro program: the Qt display on the main thread, the program's procedure as
// runtime thread 1; it ends once that procedure and every thread it started have ended.
#include "gui/display/run_program.h"
#include "school/frame/program.h"
#include "school/procedures/procedures.h"

int main(int argc, char** argv) {
  school::RegisterProcedures();
  school::InstallThreadHooks();
  return gui::RunProgram(argc, argv, school::ProgramMain);
}
