#pragma once
// The frame shared by the four transfers: identification, reopening of the
// port, layout selection, packet and command numbers, the required
// protocols, the progress display, and the closing and end steps.
#include <cstdint>
#include <string>

namespace vesk {

enum class Transfer { ReceiveWaypoints, ReceiveRoutes, SendWaypoints, SendRoutes };

// Runs the steps from identification to the required protocols. Returns true
// on failure, after its message; opened tells whether the port was opened
// again (and so must be closed).
bool Begin_Transfer(Transfer transfer, bool& opened);

// Closing steps when the port was opened, then the end steps of the display.
void End_Transfer(bool opened);

// Shows the caption and the bar with the count once it is known.
void Show_Progress(const char* caption, int32_t maximum);
// One more record done: the bar advances, and is redrawn by the next events
// of the link's waits when its filled part grows.
void Advance_Progress();

// The route protocol that ProtocolTable selects: "A200" before "A201", four
// spaces when it holds neither.
std::string Selected_Route_Protocol();

}  // namespace vesk
