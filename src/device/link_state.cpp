/*
 * Defines the link-state globals, each value-initialized (zero, false or empty), and
 * ResetLinkState assigns each that same value again.
 */
#include "device/link_state.h"

namespace vesk {

std::string InBuffer{};
std::string Packet{};
int32_t PacketID{};
int32_t DataLength{};
// Raised when a whole frame reaches InBuffer; Receive_Packet lowers it once InBuffer empties.
bool DataReceivedFlag{};
int32_t StartTime{};
bool RetryFlag{};
int32_t ProductID{};
int32_t SoftwareVersion{};
std::string GPSDescription{};
int32_t Pid_Command_Data{};
int32_t Pid_Records{};
int32_t Pid_Xfer_Cmplt{};
int32_t Pid_Wpt_Data{};
int32_t Pid_Rte_Hdr{};
int32_t Pid_Rte_Wpt_Data{};
int32_t Pid_Rte_Link_Data{};
int32_t Cmnd_Transfer_Wpt{};
int32_t Cmnd_Transfer_Rte{};
bool TraceFlag{};
std::vector<std::string> TraceArray{};

// The packet layer's own state (frame gatherer, reply pace) is reset separately, by
// ResetPacketLayer.
void ResetLinkState() {
  InBuffer = {};
  Packet = {};
  PacketID = {};
  DataLength = {};
  DataReceivedFlag = {};
  StartTime = {};
  RetryFlag = {};
  ProductID = {};
  SoftwareVersion = {};
  GPSDescription = {};
  Pid_Command_Data = {};
  Pid_Records = {};
  Pid_Xfer_Cmplt = {};
  Pid_Wpt_Data = {};
  Pid_Rte_Hdr = {};
  Pid_Rte_Wpt_Data = {};
  Pid_Rte_Link_Data = {};
  Cmnd_Transfer_Wpt = {};
  Cmnd_Transfer_Rte = {};
  TraceFlag = {};
  TraceArray = {};
}

}  // namespace vesk
