#pragma once
// The link state of the packet layer, the receiver's identity, the packet and
// command numbers of the current transfer and the serial trace.
#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

// Bytes received and not yet taken, de-stuffed as they arrive.
extern std::string InBuffer;
// The current frame: stuffed after it is formatted, de-stuffed once received.
extern std::string Packet;
extern int32_t PacketID;
extern int32_t DataLength;
extern bool DataReceivedFlag;
extern int32_t StartTime;
extern bool RetryFlag;
extern int32_t ProductID;
extern int32_t SoftwareVersion;
extern std::string GPSDescription;

// Packet and command numbers of the receiver's link and command protocols,
// 0 until the first transfer sets them.
extern int32_t Pid_Command_Data;
extern int32_t Pid_Records;
extern int32_t Pid_Xfer_Cmplt;
extern int32_t Pid_Wpt_Data;
extern int32_t Pid_Rte_Hdr;
extern int32_t Pid_Rte_Wpt_Data;
extern int32_t Pid_Rte_Link_Data;
extern int32_t Cmnd_Transfer_Wpt;
extern int32_t Cmnd_Transfer_Rte;

// The serial trace: lines are appended only while TraceFlag is true.
extern bool TraceFlag;
extern std::vector<std::string> TraceArray;

// Every global above back to its value before the first transfer. Tests start
// each case from here, as a new process would.
void ResetLinkState();

}  // namespace vesk
