#include <QComboBox>
#include <QRadioButton>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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
// of an upload is of one kind (a route row of one of three). So an answer is
// placed by its order alone, and the upload keeps that order honest:
//
// - A record's answer is read whole (readWhole): the first sound Ack or Nak
//   before the record's deadline, however much else comes meanwhile; frames
//   of other ids are passed over, a damaged frame is told once and never
//   read as an answer, and bytes that formed no frame make an answer that
//   could not be read, never silence.
// - A route row goes again only after a Nak: after any other failed answer
//   it may be on the receiver, and the upload ends.
// - Frames already waiting before a packet is sent answer nothing it asked:
//   they are let go by (letWaitingGo), never taken for its answer.
// - An attempt that got no answer (none in time, or none that could be
//   read) may still get it, late. The retries and settles let such answers
//   go by (see Another_Attempt); the answers let go by are counted against
//   the attempts that went unanswered, and one that no such attempt explains
//   ends the upload ("the answers do not add up"). Frames waiting before the
//   next packet may still be the last step's late answers; once a later
//   record has taken an answer, an older answer still owed can no longer be
//   told from that record's.
//
// When an upload fails, it counts only the records the receiver surely
// holds, from the first: none taken while an earlier answer was owed (that
// record may have taken the late answer for its own), and, when the answers
// did not add up, none whose own answer may have been the one after it. With
// one answer too many somewhere before, each record's answer is either the
// one it took or the next sound answer that came: a record counts only when
// a next answer came and it is no refusal of the record.
struct AnswerLedger {
  Sent records = Sent::Waypoint;
  struct Heard {
    bool ack;
    int32_t named;
  };
  std::vector<Heard> heard;  // every sound answer, taken or let go by, in the order it came
  struct Taken {
    int32_t id;
    std::size_t answer;  // its place in heard
  };
  std::vector<Taken> taken;  // the records (route rows) taken, in order
  int32_t owedByLast = 0;    // answers the last step's attempts still owe
  int32_t owedEarlier = 0;   // answers owed by the steps before it
  // The records taken before the first one that was taken while an earlier
  // answer was owed.
  std::size_t trusted = std::numeric_limits<std::size_t>::max();
  bool notAddingUp = false;  // an answer came that no attempt explains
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

// The receiver's answer to one attempt, as read.
enum class Reply { Ack, Nak, Silence, NotAnAnswer, Unreadable };
struct Answer {
  Reply reply = Reply::Silence;
  int32_t named = -1;  // an Ack's or a Nak's first data byte: the packet id it names
};

void hear(const Answer& answer) {
  if (answer.reply == Reply::Ack || answer.reply == Reply::Nak)
    ledger.heard.push_back({answer.reply == Reply::Ack, answer.named});
}

void hearLetGo(const std::vector<LetGoAnswer>& letGo, std::size_t from) {
  for (std::size_t i = from; i < letGo.size(); ++i)
    ledger.heard.push_back({letGo[i].id == Pid_Ack_Byte, letGo[i].named});
}

// The plain reading: the first frame that came is the answer (the Records
// and the Transfer Complete packets, which may go twice).
Answer readFirst() {
  if (!DataReceivedFlag) return {Bytes_Formed_No_Frame() ? Reply::Unreadable : Reply::Silence};
  if (Receive_Packet(Pid_Ack_Byte)) return {Reply::Ack, Packet_Data_Byte(0)};
  if (LastReceiveOutcome() == ReceiveOutcome::ChecksumWrong) return {Reply::Unreadable};
  if (LastReceiveOutcome() == ReceiveOutcome::Taken && PacketID == Pid_Nak_Byte)
    return {Reply::Nak, Packet_Data_Byte(0)};
  return {Reply::NotAnAnswer};
}

// A record's answer, read whole: the first sound Ack or Nak that comes
// before the record's deadline (see Await_Answer). Frames of other ids are
// passed over; a damaged frame is told once and never read as an answer.
// Bytes that formed no frame make the answer unreadable, never silence.
Answer readWhole() {
  bool damaged = false;
  bool other = false;
  while (Await_Answer(damaged)) {
    Receive_Packet(-1, !damaged);
    if (LastReceiveOutcome() == ReceiveOutcome::ChecksumWrong) {
      damaged = true;
    } else if (LastReceiveOutcome() == ReceiveOutcome::Taken) {
      if (PacketID == Pid_Ack_Byte) return {Reply::Ack, Packet_Data_Byte(0)};
      if (PacketID == Pid_Nak_Byte) return {Reply::Nak, Packet_Data_Byte(0)};
      other = true;
    }
  }
  if (damaged || Bytes_Formed_No_Frame()) return {Reply::Unreadable};
  return {other ? Reply::NotAnAnswer : Reply::Silence};
}

// The answers do not add up: the upload ends, told with the message of a
// record whose Ack is not the right one.
bool answersDoNotAddUp() {
  ledger.notAddingUp = true;
  Show_Link_Failure(wrongAckMessage(ledger.records));
  return false;
}

// Before a packet goes out: what is waiting answers nothing it asks. Only
// answers that the last step still owes can explain it.
bool letWaitingGo() {
  std::vector<LetGoAnswer> waiting;
  Let_Waiting_Frames_Go(waiting);
  hearLetGo(waiting, 0);
  const auto n = static_cast<int32_t>(waiting.size());
  if (n > ledger.owedByLast) return answersDoNotAddUp();
  ledger.owedEarlier += ledger.owedByLast - n;
  ledger.owedByLast = 0;
  return true;
}

// The step's packet was acknowledged: what its retries and the settle let go
// by must be explained by its attempts that went unanswered.
bool accept(Sent kind, int32_t id, int64_t unanswered, std::vector<LetGoAnswer>& letGo) {
  NoteReplyTime();
  const std::size_t answer = ledger.heard.size() - 1;
  const std::size_t before = letGo.size();
  Settle_After_Retry({Pid_Ack_Byte, Pid_Nak_Byte}, &letGo);
  hearLetGo(letGo, before);
  const int64_t unexplained = static_cast<int64_t>(letGo.size()) - unanswered;
  if (unexplained > 0) return answersDoNotAddUp();
  if (kind == Sent::Waypoint || kind == Sent::RouteRow) {
    if (ledger.owedEarlier > 0) ledger.trusted = std::min(ledger.trusted, ledger.taken.size());
    ledger.taken.push_back({id, answer});
  }
  ledger.owedByLast = static_cast<int32_t>(-unexplained);
  return true;
}

// One exchange with at most two attempts: the packet goes out and an Ack
// naming it must come back. nameOf is read before each attempt of a record.
bool exchange(Sent kind, int32_t id, const std::string& data,
              const std::function<std::string()>& nameOf = {}) {
  const bool record = kind == Sent::Waypoint || kind == Sent::RouteRow;
  if (kind != Sent::Records && !letWaitingGo()) return false;
  std::vector<LetGoAnswer> letGo;  // what this step's retries let go by
  int64_t unanswered = 0;          // attempts of this step that got no answer, or none that could be read
  for (;;) {
    std::string name = nameOf ? nameOf() : std::string();
    if (kind == Sent::Records) Empty_InBuffer();
    Format_Packet(id, data);
    Send_Packet();
    const Answer answer = record ? readWhole() : readFirst();
    hear(answer);
    std::string failure;
    switch (answer.reply) {
      case Reply::Ack:
        if (answer.named == id) return accept(kind, id, unanswered, letGo);
        if (kind == Sent::TransferComplete && isRecordId(answer.named, ledger.records))
          return answersDoNotAddUp();  // an Ack beyond the records sent
        failure = wrongAckMessage(kind);
        break;
      case Reply::Nak:
        if (kind == Sent::Waypoint)
          failure = "The GPS has rejected waypoint " + name + ".";
        else if (kind == Sent::RouteRow)
          failure = "The GPS has rejected route " + name + ".";
        else
          failure = "Invalid data was received from the GPS.";
        break;
      case Reply::Silence:
        ++unanswered;
        failure = "The GPS is not communicating with your computer.";
        break;
      case Reply::NotAnAnswer:
        ++unanswered;
        failure = "Invalid data was received from the GPS.";
        break;
      case Reply::Unreadable:
        ++unanswered;
        failure = "Invalid data was received from the GPS.";
        break;
    }
    // A route row goes again only when the receiver asked for it. The
    // protocol numbers no packet: after any other answer the row may be on
    // the receiver, and sent again, the route would hold it twice. A
    // waypoint is stored under its name, so a second copy replaces the first.
    if (kind == Sent::RouteRow && answer.reply != Reply::Nak) {
      if (answer.reply == Reply::Unreadable) failure = wrongAckMessage(kind);
      Show_Link_Failure(failure);
      if (static_cast<int64_t>(letGo.size()) > unanswered) ledger.notAddingUp = true;
      return false;
    }
    const std::size_t before = letGo.size();
    const bool again = Another_Attempt(failure, &letGo);
    hearLetGo(letGo, before);
    if (!again) {
      if (static_cast<int64_t>(letGo.size()) > unanswered) ledger.notAddingUp = true;
      return false;
    }
    // An answer that no attempt of the step explains: the one taken may
    // have been another packet's (a Nak too many taken for this record's,
    // its own Ack let go by). Sent again, the record could reach the
    // receiver twice.
    if (static_cast<int64_t>(letGo.size()) > unanswered) return answersDoNotAddUp();
  }
}

// After a failed upload: how many records, from the first, the receiver
// surely holds (see AnswerLedger). A receiver names in its answer the packet
// it answers; so an answer that names another packet than a record cannot
// be that record's, and the record's own answer is the one it took.
std::size_t recordsSurelyHeld() {
  const std::size_t taken = std::min(ledger.taken.size(), ledger.trusted);
  if (!ledger.notAddingUp) return taken;
  for (std::size_t r = 0; r < taken; ++r) {
    const std::size_t next = ledger.taken[r].answer + 1;
    if (next >= ledger.heard.size()) return r;  // its own answer may not have come
    const AnswerLedger::Heard& after = ledger.heard[next];
    if (!after.ack && (after.named == ledger.taken[r].id || after.named < 0))
      return r;  // it may have been refused
  }
  return taken;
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

// True when the receiver acknowledged the Transfer Complete packet.
bool sendTransferComplete(int32_t command) {
  return exchange(Sent::TransferComplete, Pid_Xfer_Cmplt, Id_Data(command));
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
    if (!exchange(Sent::Waypoint, Pid_Wpt_Data, record, [&] { return Get_Waypoint_Name(record); }))
      return static_cast<int32_t>(recordsSurelyHeld());
    Advance_Progress();
    RetryFlag = false;
  }
  // Every waypoint was acknowledged: they all count, whatever
  // becomes of the Transfer Complete packet, unless its answers tell that
  // some may not be held.
  if (!sendTransferComplete(Cmnd_Transfer_Wpt)) return static_cast<int32_t>(recordsSurelyHeld());
  return static_cast<int32_t>(n);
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
  // A route counts once every one of its rows was taken: routeEnds[r] tells
  // whether row r is the last of a route.
  std::vector<bool> routeEnds(n, false);
  bool inRoute = false;
  for (std::size_t r = 0; r < n; ++r) {
    inRoute = inRoute || !WorkArray2.Rows[r][0].empty();
    routeEnds[r] = inRoute && (r + 1 == n || !WorkArray2.Rows[r + 1][0].empty());
  }
  auto routesWithin = [&](std::size_t rows) {
    return static_cast<int32_t>(
        std::count(routeEnds.begin(), routeEnds.begin() + static_cast<std::ptrdiff_t>(rows), true));
  };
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
    if (!exchange(Sent::RouteRow, id, isHeader ? row[0] : row[1], nameOf))
      return routesWithin(recordsSurelyHeld());
    Advance_Progress();
    RetryFlag = false;
  }
  if (!sendTransferComplete(Cmnd_Transfer_Rte)) return routesWithin(recordsSurelyHeld());
  return routesWithin(n);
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
