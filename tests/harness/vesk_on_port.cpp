// The program itself, with the system's serial ports replaced by one line
// (the simulated receiver's pseudo-terminal, which the system does not list),
// for the tests that start the program as a whole:
//   vesk-on-port LINE [the program's arguments...]
// It is built beside the program, so that it finds the same pictures.
#include <cstdio>

#include "platform/serial.h"
#include "shell/start_order.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: vesk-on-port LINE [arguments...]\n", stderr);
    return 2;
  }
  vesk::HideSystemSerialPorts(true);
  vesk::AddTestSerialPort("Simulated receiver", argv[1]);
  // The line takes the place of the program's name.
  argv[1] = argv[0];
  int count = argc - 1;
  return vesk::_Main(count, argv + 1);
}
