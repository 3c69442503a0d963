#include <string>

#include "device/link_state.h"
#include "device/packet_layer.h"
#include "device/transfer_cycle.h"
#include "device/transfers.h"
#include "documents/preference_state.h"
#include "platform/ticks.h"
#include "records/module_state.h"
#include "records/show_message.h"
#include "shell/window1.h"

namespace vesk {

namespace {

// Sends the Ack naming a packet number and waits for the next frame.
void sendAck(int32_t id) {
  Format_Packet(Pid_Ack_Byte, Id_Data(id));
  Send_Packet();
}

void sendNak(int32_t id) {
  Format_Packet(Pid_Nak_Byte, Id_Data(id));
  Send_Packet();
}

// The Records packet follows the command's Ack closely; on a real line it may
// still be on its way when the Ack has been taken.
bool receiveRecordsPacket() {
  return Await_Whole_Frame(Ticks(), Reply_Wait()) && Receive_Packet(Pid_Records) && DataLength >= 2;
}

// The opening exchange: the transfer command, its Ack and the Records packet.
// Returns true on failure; else count holds the number of records announced.
bool openDownload(int32_t command, int32_t& count) {
  RetryFlag = false;
  for (;;) {
    Empty_InBuffer();
    Format_Packet(Pid_Command_Data, Id_Data(command));
    Send_Packet();
    StartTime = Ticks();
    Poll_Serial_Until(StartTime, PreferenceWaitTime, true);
    const char* failure = nullptr;
    if (!DataReceivedFlag) {
      failure = "The GPS is not communicating with your computer.";
    } else if (!Receive_Packet(Pid_Ack_Byte)) {
      failure = "Invalid data was received from the GPS.";
    } else if (Packet_Data_Byte(0) != Pid_Command_Data) {
      failure = "An invalid Ack packet was received from GPS.";
    } else {
      NoteReplyTime();
      if (!receiveRecordsPacket()) failure = "An invalid Records packet was received from GPS.";
    }
    if (!failure) {
      count = Packet_Data_Byte(0) + 256 * Packet_Data_Byte(1);
      Settle_After_Retry({Pid_Ack_Byte, Pid_Records});
      return false;
    }
    if (!Another_Attempt(failure)) return true;
  }
}

// The Transfer Complete packet; its Ack goes out without a wait. Damaged or
// missing, it is asked for again once, as a record is: one damaged frame must
// not cost every record already received.
bool closeDownload(int32_t command) {
  while (!Receive_Packet(Pid_Xfer_Cmplt)) {
    if (!Another_Attempt("A Transfer Complete packet was not received from GPS.")) return true;
    sendNak(Pid_Xfer_Cmplt);
  }
  RetryFlag = false;
  if (Packet_Data_Byte(0) != command) {
    Show_Message("An invalid Transfer Complete packet was received from GPS.");
    return true;
  }
  Format_Packet(Pid_Ack_Byte, Id_Data(Pid_Xfer_Cmplt));
  Window1().Serial1.Write(Packet);
  Window1().Serial1.XmitWait();
  return false;
}

std::string packetData() { return Packet.substr(3, static_cast<std::size_t>(DataLength)); }

// Takes the next record packet, one of the ids `wanted` accepts. A packet of
// another id is dropped, and the record is awaited within the wait that began
// with its request (the Ack of the record before, or the Nak): a receiver
// that sends other packets in its place cannot hold the transfer open. A
// damaged frame ends the attempt: it is told once, and what came with it
// goes with the retry. False when no record packet came.
template <typename Wanted>
bool receiveRecord(Wanted wanted) {
  for (;;) {
    if (!Receive_Packet(-1)) return false;
    if (wanted(PacketID)) {
      NoteReplyTime();
      return true;
    }
    if (!Await_Whole_Frame(StartTime, Reply_Wait())) return false;
  }
}

bool receiveWaypointRecords() {
  int32_t n = 0;
  if (openDownload(Cmnd_Transfer_Wpt, n)) return true;
  WaypointArray.assign(static_cast<std::size_t>(n), std::string());
  WaypointArrayRecordType = WaypointRecordType;
  RetryFlag = false;
  sendAck(Pid_Records);
  Show_Progress("Waypoints:", n);
  for (int32_t i = 0; i < n; ++i) {
    while (!receiveRecord([](int32_t id) { return id == Pid_Wpt_Data; })) {
      if (!Another_Attempt("An invalid waypoint packet was received from GPS.")) return true;
      sendNak(Pid_Wpt_Data);
    }
    Settle_After_Retry({Pid_Wpt_Data});
    Advance_Progress();
    RetryFlag = false;
    WaypointArray[static_cast<std::size_t>(i)] = packetData();
    sendAck(Pid_Wpt_Data);
    ++WaypointCount;
  }
  if (closeDownload(Cmnd_Transfer_Wpt)) return true;
  if (WaypointCount > 0) ChangeFlag = true;
  return false;
}

struct Expected {
  int32_t id;
  const char* message;
};

// The packet due at a row that brought none, chosen by its place.
Expected expectedAt(int32_t row, int32_t rowCounter) {
  if (row == 0) return {Pid_Rte_Hdr, "An invalid route header packet was received from the GPS."};
  if (RouteArrayTransferProtocol == "A200" || rowCounter % 2 == 1)
    return {Pid_Rte_Wpt_Data, "An invalid route waypoint packet was received from the GPS."};
  return {Pid_Rte_Link_Data, "An invalid route link packet was received from the GPS."};
}

bool receiveRouteRows() {
  int32_t n = 0;
  if (openDownload(Cmnd_Transfer_Rte, n)) return true;
  RouteRecordCount = n;
  RouteArray.Rows.assign(static_cast<std::size_t>(n), RouteRow{});
  RouteArrayRecordType = RouteRecordType;
  // Under L002 no packet carries a link, so the rows hold what an A200 route
  // holds. Labelled so, the route sent back to the receiver gets its links
  // again, instead of every second waypoint going out as a link.
  RouteArrayTransferProtocol = Pid_Rte_Link_Data > 255 ? "A200" : RouteTransferProtocol;
  RetryFlag = false;
  sendAck(Pid_Records);
  Show_Progress("Routes:", n);
  RouteCount = 0;
  int32_t rowCounter = 0;
  for (int32_t i = 0; i < n; ++i) {
    RouteRow& row = RouteArray.Rows[static_cast<std::size_t>(i)];
    while (!receiveRecord(
        [](int32_t id) { return id == Pid_Rte_Hdr || id == Pid_Rte_Wpt_Data || id == Pid_Rte_Link_Data; })) {
      Expected due = expectedAt(i, rowCounter);
      if (!Another_Attempt(due.message)) return true;
      sendNak(due.id);
    }
    Settle_After_Retry({Pid_Rte_Hdr, Pid_Rte_Wpt_Data, Pid_Rte_Link_Data});
    if (PacketID == Pid_Rte_Hdr) {
      row[0] = packetData();
      rowCounter = 1;
      ++RouteCount;
    } else {
      row[1] = packetData();
      ++rowCounter;
    }
    sendAck(PacketID);
    Advance_Progress();
    RetryFlag = false;
  }
  if (closeDownload(Cmnd_Transfer_Rte)) return true;
  if (RouteCount > 0) ChangeFlag = true;
  return false;
}

}  // namespace

bool Receive_Waypoints() {
  WaypointCount = 0;
  bool opened = false;
  bool failed = Begin_Transfer(Transfer::ReceiveWaypoints, opened) || receiveWaypointRecords();
  End_Transfer(opened);
  if (failed) {
    WaypointCount = 0;
    WaypointArray.clear();
  }
  return failed;
}

bool Receive_Routes() {
  bool opened = false;
  bool failed = Begin_Transfer(Transfer::ReceiveRoutes, opened) || receiveRouteRows();
  End_Transfer(opened);
  if (failed) {
    RouteCount = 0;
    RouteRecordCount = 0;
    RouteArray.Clear();
  }
  return failed;
}

}  // namespace vesk
