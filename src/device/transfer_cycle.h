#pragma once
// The frame shared by the four transfers: identification, reopening of the
// port, layout selection, packet and command numbers, the required
// protocols, the progress display, and the closing and end steps.
#include <cstdint>
#include <string>

namespace vesk {

enum class Transfer { ReceiveWaypoints, ReceiveRoutes, SendWaypoints, SendRoutes };

// Packet numbers of the Ack and the Nak under every link protocol.
constexpr int32_t Pid_Ack_Byte = 6;
constexpr int32_t Pid_Nak_Byte = 21;

// Runs the steps from identification to the required protocols. Returns true
// on failure, after its message; opened tells whether the port was opened
// again (and so must be closed).
bool Begin_Transfer(Transfer transfer, bool& opened);

// Closing steps when the port was opened, then the end steps of the display.
void End_Transfer(bool opened);

// Shows the caption and the bar with the count once it is known.
void Show_Progress(const char* caption, int32_t maximum);
// One more record done: the bar advances and is redrawn at once when its
// picture changes (a fill at most a pixel behind; the last record always).
void Advance_Progress();

// Data byte k (from 0) of the frame in Packet, or -1 when the frame has none.
int32_t Packet_Data_Byte(int32_t k);

// A two-byte packet body: value, then 0.
std::string Id_Data(int32_t value);

}  // namespace vesk
