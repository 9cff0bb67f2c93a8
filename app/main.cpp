// The rudazaro program: starts the runtime and runs the school application.
#include <cstdio>

int main() {
  std::puts(
      "RUDAZARO: the runtime's core is built (values, records, queues, text, threads, INI, "
      "images); the data files, windows, framework, tree library and school windows are not "
      "yet.");
  return 0;
}
