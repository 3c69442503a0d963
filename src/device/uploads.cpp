#include <QComboBox>
#include <QRadioButton>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "device/link_state.h"
#include "device/packet_layer.h"
#include "device/transfer_cycle.h"
#include "device/transfers.h"
#include "records/class_tables.h"
#include "records/field_readers.h"
#include "records/module_state.h"
#include "records/record_layouts.h"
#include "records/route_conversion.h"
#include "records/show_message.h"
#include "records/waypoint_conversion.h"
#include "shell/window1.h"

namespace vesk {

namespace {

enum class Sent { Records, Waypoint, RouteRow, TransferComplete };

// What an upload knows of the receiver's answers. The protocol numbers no
// packet: an Ack names only the kind of packet it answers, and every record
// of an upload is of one kind. An attempt that got no answer in time may
// still get it, late, and a late Ack taken for a later record's would count
// records the receiver may not hold (one it refused or never answered). The
// retries and settles let such answers go by (see Another_Attempt); what the
// program cannot place ends the upload instead: an answer let go by that no
// unanswered attempt can explain, or an Ack of a record in reply to the
// Transfer Complete packet, after every record was answered. Once an answer
// is owed and never came, a later Ack may have been another record's, and a
// refusal or silence the answer to the record before: an upload that then
// fails counts only the records acknowledged up to that point.
struct AnswerLedger {
  int32_t accepted = 0;  // waypoints, or routes whose header was acknowledged
  int32_t owed = 0;      // answers of earlier attempts that never came
  int32_t trusted = 0;   // accepted when the first answer was left owed
  Sent records = Sent::Waypoint;
};

AnswerLedger ledger;

// The message of a wrong Ack, by the packet it answers.
const char* wrongAckMessage(Sent kind) {
  switch (kind) {
    case Sent::Records:
      return "Invalid data was received from the GPS.";
    case Sent::RouteRow:
      return "An invalid Ack packet was received from the GPS.";
    default:
      return "An invalid Ack packet was received from GPS.";
  }
}

bool isRecordId(int32_t id, Sent records) {
  if (records == Sent::Waypoint) return id == Pid_Wpt_Data;
  return id == Pid_Rte_Hdr || id == Pid_Rte_Wpt_Data || id == Pid_Rte_Link_Data;
}

// The answers do not add up: the upload ends, told with the message of a
// record whose Ack is not the right one, and counts only what it is sure of.
bool answersDoNotAddUp() {
  Show_Link_Failure(wrongAckMessage(ledger.records));
  if (ledger.owed > 0) ledger.accepted = ledger.trusted;
  return false;
}

// One exchange with at most two attempts: the packet goes out and an Ack
// naming it must come back. nameOf is read before each attempt of a record;
// an accepted record counts when countsOne says so.
bool exchange(Sent kind, int32_t id, const std::string& data, bool countsOne = false,
              const std::function<std::string()>& nameOf = {}) {
  const int64_t droppedBefore = DroppedAnswers();
  int32_t unanswered = 0;  // attempts of this step that got no Ack or Nak
  for (;;) {
    std::string name = nameOf ? nameOf() : std::string();
    if (kind == Sent::Records) Empty_InBuffer();
    Format_Packet(id, data);
    Send_Packet();
    std::string failure;
    bool answered = true;
    if (!DataReceivedFlag) {
      failure = "The GPS is not communicating with your computer.";
      answered = false;
    } else if (!Receive_Packet(Pid_Ack_Byte)) {
      bool nak = Packet.size() > 1 && static_cast<uint8_t>(Packet[1]) == Pid_Nak_Byte;
      answered = nak && LastReceiveOutcome() == ReceiveOutcome::Taken;
      if (nak && kind == Sent::Waypoint)
        failure = "The GPS has rejected waypoint " + name + ".";
      else if (nak && kind == Sent::RouteRow)
        failure = "The GPS has rejected route " + name + ".";
      else
        failure = "Invalid data was received from the GPS.";
    } else if (Packet_Data_Byte(0) != id) {
      if (kind == Sent::TransferComplete && isRecordId(Packet_Data_Byte(0), ledger.records))
        return answersDoNotAddUp();  // an Ack beyond the records sent
      failure = wrongAckMessage(kind);
    } else {
      NoteReplyTime();
      Settle_After_Retry({Pid_Ack_Byte, Pid_Nak_Byte});
      const int64_t unexplained = DroppedAnswers() - droppedBefore - unanswered;
      if (unexplained > 0) return answersDoNotAddUp();
      if (countsOne) ++ledger.accepted;
      if (unexplained < 0 && ledger.owed++ == 0) ledger.trusted = ledger.accepted;
      return true;
    }
    if (!answered) ++unanswered;
    if (!Another_Attempt(failure)) {
      // The answer taken for this packet may have been one owed to an earlier
      // record, and that record's own answer this refusal.
      if (ledger.owed > 0) ledger.accepted = ledger.trusted;
      return false;
    }
  }
}

// The Records packet counts in 16 bits.
constexpr std::size_t kMostRecords = 65535;

// Announces the number of records to come; a number the Records packet cannot
// hold is refused before anything is sent.
bool sendCount(std::size_t n, const char* kind) {
  if (n > kMostRecords) {
    Show_Message(std::string("There are too many ") + kind + " to send to the GPS at once.  At most " +
                 std::to_string(kMostRecords) + " can be sent.");
    return false;
  }
  RetryFlag = false;
  return exchange(Sent::Records, Pid_Records,
                  std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)});
}

void sendTransferComplete(int32_t command) {
  exchange(Sent::TransferComplete, Pid_Xfer_Cmplt, Id_Data(command));
}

// A record that does not fit one packet is refused before anything is sent.
bool fitsPacket(const std::string& record, const char* kind, const std::function<std::string()>& nameOf) {
  if (record.size() <= kMaxRecordLength) return true;
  Show_Message(std::string("The ") + kind + " " + nameOf() + " is too long to be sent to the GPS.");
  return false;
}

// Sets a value only under a key the table holds, so that an empty or blank
// code never becomes a key.
void setKnown(const std::string& key, bool value) {
  if (ProtocolTable->HasKey(key)) ProtocolTable->SetValue(key, value);
}

// Turns off every code that the selection would take ahead of the wanted one.
template <std::size_t N>
void clearCodesAhead(const std::array<std::string_view, N>& codes, const std::string& wanted) {
  if (wanted.empty()) return;
  for (std::string_view code : codes) {
    if (wanted == code) return;
    setKnown(std::string(code), false);
  }
}

// The route protocols in the order in which they are chosen.
constexpr std::array<std::string_view, 2> kRouteProtocols = {"A200", "A201"};

void switchWaypointsBack() {
  setKnown(WaypointRecordType, false);
  setKnown(WaypointArrayRecordType, true);
  // The document's type must win even where the receiver listed another
  // type ahead of it.
  clearCodesAhead(kWaypointRecordTypeCodes, WaypointArrayRecordType);
  Set_Waypoint_Record_Type();
  Initialize_Class_Tables();
}

void switchRoutesBack() {
  setKnown(RouteRecordType, false);
  setKnown(RouteArrayRecordType, true);
  setKnown(RouteTransferProtocol, false);
  setKnown(RouteArrayTransferProtocol, true);
  clearCodesAhead(kRouteHeaderRecordTypeCodes, RouteArrayRecordType);
  // Likewise the route protocol: a receiver's "A200" left on would win over
  // the document's "A201".
  clearCodesAhead(kRouteProtocols, RouteArrayTransferProtocol);
  Set_Route_Record_Type();
  RouteTransferProtocol = Selected_Route_Protocol();
}

int32_t chosenTag(QComboBox* menu) { return menu->itemData(menu->currentIndex()).toInt(); }

int32_t uploadWaypoints() {
  if (WaypointRecordType != WaypointArrayRecordType) {
    WaypointRecordTypeFrom = WaypointArrayRecordType;
    WaypointRecordTypeTo = WaypointRecordType;
    Window1Class& w = Window1();
    if (Convert_Waypoints(w.RadioButton1->isChecked() ? chosenTag(w.PopupMenu2) : -1)) return 0;
  }
  for (const std::string& record : WorkArray1)
    if (!fitsPacket(record, "waypoint", [&] { return Get_Waypoint_Name(record); })) return 0;
  std::size_t n = WorkArray1.size();
  ledger = {};
  if (!sendCount(n, "waypoints")) return 0;
  RetryFlag = false;
  Show_Progress("Waypoints:", static_cast<int32_t>(n));
  for (const std::string& record : WorkArray1) {
    if (!exchange(Sent::Waypoint, Pid_Wpt_Data, record, true, [&] { return Get_Waypoint_Name(record); }))
      return ledger.accepted;
    Advance_Progress();
    RetryFlag = false;
  }
  sendTransferComplete(Cmnd_Transfer_Wpt);
  return ledger.accepted;
}

int32_t uploadRoutes() {
  if (RouteRecordType != RouteArrayRecordType || RouteTransferProtocol != RouteArrayTransferProtocol ||
      WaypointRecordType != WaypointArrayRecordType) {
    RouteRecordTypeFrom = RouteArrayRecordType;
    RouteRecordTypeTo = RouteRecordType;
    WaypointRecordTypeFrom = WaypointArrayRecordType;
    WaypointRecordTypeTo = WaypointRecordType;
    if (Convert_Waypoints(-1)) return 0;
    Window1Class& w = Window1();
    if (Convert_Routes(w.RadioButton2->isChecked() ? chosenTag(w.PopupMenu3) : -1)) return 0;
  }
  const std::string* header = nullptr;
  for (const RouteRow& row : WorkArray2.Rows) {
    if (!row[0].empty()) header = &row[0];
    auto nameOf = [&] { return header ? Get_Route_Name(*header) : std::string(); };
    if (!fitsPacket(row[0], "route", nameOf) || !fitsPacket(row[1], "route", nameOf)) return 0;
  }
  std::size_t n = WorkArray2.Rows.size();
  ledger = {};
  ledger.records = Sent::RouteRow;
  if (!sendCount(n, "route records")) return 0;
  RetryFlag = false;
  Show_Progress("Routes:", static_cast<int32_t>(n));
  int32_t c = 0;
  std::string name;  // the route's name, read at each attempt of its header
  for (const RouteRow& row : WorkArray2.Rows) {
    bool isHeader = !row[0].empty();
    int32_t id = Pid_Rte_Wpt_Data;
    if (isHeader) {
      c = 0;
      id = Pid_Rte_Hdr;
    } else {
      ++c;
      if (RouteTransferProtocol == "A201" && c % 2 == 0) id = Pid_Rte_Link_Data;
    }
    auto nameOf = [&] {
      if (isHeader) name = Get_Route_Name(row[0]);
      return name;
    };
    if (!exchange(Sent::RouteRow, id, isHeader ? row[0] : row[1], isHeader, nameOf)) return ledger.accepted;
    Advance_Progress();
    RetryFlag = false;
  }
  sendTransferComplete(Cmnd_Transfer_Rte);
  return ledger.accepted;
}

}  // namespace

int32_t Send_Waypoints() {
  RouteFlag = false;
  bool opened = false;
  int32_t result = Begin_Transfer(Transfer::SendWaypoints, opened) ? 0 : uploadWaypoints();
  End_Transfer(opened);
  switchWaypointsBack();
  if (Window1().RadioButton1->isChecked()) WorkArray1.clear();
  return result;
}

int32_t Send_Routes() {
  RouteFlag = true;
  bool opened = false;
  int32_t result = Begin_Transfer(Transfer::SendRoutes, opened) ? 0 : uploadRoutes();
  End_Transfer(opened);
  switchWaypointsBack();
  switchRoutesBack();
  WorkArray1.clear();
  WorkArray2.Clear();
  return result;
}

}  // namespace vesk
