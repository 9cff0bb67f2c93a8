// The rudazaro program: starts the runtime, runs the program's procedure as thread 1 and
// ends once every runtime thread has ended.
#include <cstdio>

#include "runtime/threads/thread.h"

namespace {

void ProgramMain() {
  std::puts(
      "RUDAZARO: the runtime's core is built (values, records, queues, text, pictures, "
      "threads, INI files, images, data files and filters); the windows, the framework, the "
      "tree library and the school's windows and reports are not yet.");
}

}  // namespace

int main() {
  if (rt::StartProgram(ProgramMain) == 0) {
    std::fputs("rudazaro: the program could not be started\n", stderr);
    return 1;
  }
  return rt::WaitForProgramEnd() ? 0 : 1;
}
