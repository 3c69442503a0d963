#pragma once
// The program from its entry to the end of its event loop.
#include <string>
#include <vector>

namespace vesk {

// Creates the document file type.
void _InitFileTypes();
// Once the application object exists: binds the application's menu
// handlers, then creates the main window (which binds its own).
void _Startup();
// After the file types and the application object: the start-up, the event
// loop with the start-up handler as its first event (then the documents
// named), and the release at its end; returns the exit status.
int _Run(const std::vector<std::string>& documents);
// The whole run; returns the exit status. When a copy of the program runs
// for this user and display, hands it the documents named and returns 0 once
// it has taken them all, before anything is read or written.
int _Main(int& argc, char** argv);

}  // namespace vesk
