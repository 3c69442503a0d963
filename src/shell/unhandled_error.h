#pragma once
// The net under every handler: an error that nothing in the program caught is
// named, shown once, and the program runs on.
#include <exception>
#include <functional>
#include <string>

namespace vesk {

// The name shown for an error: its class's, or "Undefined".
std::string Exception_Name(const std::exception& error);

// Shows the internal-error message for error; always true (handled).
bool Event_UnhandledException(const std::exception& error);

// Runs handler; an error escaping it goes to Event_UnhandledException.
// True when the handler ran to its end.
bool Run_Guarded(const std::function<void()>& handler);

}  // namespace vesk
