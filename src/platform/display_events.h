#pragma once
// Events that keep the windows painted and answering the desktop while a
// long operation runs on the one thread.

namespace vesk {

// Runs the queued events except user input, timers and sockets, and holds
// back the requests that would run the program's own handlers (closing a
// window, quitting, opening a document): they are posted again and arrive
// once the operation is over and the event loop runs. Painting, resizing,
// exposing and activation are handled at once. Not re-entered.
void DoDisplayEvents();

}  // namespace vesk
