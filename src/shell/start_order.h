#pragma once
// The program from its entry to the end of its event loop.

namespace vesk {

// Creates the document file type.
void _InitFileTypes();
// Once the application object exists: binds the application's menu
// handlers, then creates the main window (which binds its own).
void _Startup();
// The whole run; returns the exit status.
int _Main(int& argc, char** argv);

}  // namespace vesk
