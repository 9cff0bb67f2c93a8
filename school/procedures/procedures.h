// The program's window and report procedures, built in libraries above the frame: their
// registration with the frame's menus, which the program and its acceptance tests make
// before ProgramMain runs, so that the frame never links them.
#pragma once

namespace school {

// Registers the entry point of every procedure built (RegisterFrameProcedure): the seven
// reports, the relation trees, the course tree, the grade entry window and the six browses;
// the items of the others stay disabled.
void RegisterProcedures();

}  // namespace school
