/*
 * Runs the program by handing its arguments to vesk::_Main and returning its result.
 */
#include "shell/start_order.h"

int main(int argc, char** argv) { return vesk::_Main(argc, argv); }
