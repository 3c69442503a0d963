#include "device/identification.h"

#include <QLabel>
#include <cctype>
#include <string>
#include <vector>

#include "device/link_state.h"
#include "device/packet_layer.h"
#include "device/protocol_table.h"
#include "documents/preference_state.h"
#include "platform/cursor.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "records/module_state.h"
#include "records/show_message.h"
#include "shell/window1.h"

namespace vesk {

namespace {

constexpr int32_t Pid_Protocol_Array = 253;
constexpr int32_t Pid_Product_Rqst = 254;
constexpr int32_t Pid_Product_Data = 255;
constexpr int32_t Pid_Ext_Product_Data = 248;

// A receiver sends a handful of Extended Product Data packets; one that never
// stops is answered as an invalid packet instead of keeping the line forever.
constexpr int kMostExtendedProductData = 32;

void failWith(const std::string& message) {
  SetApplicationCursor(MouseCursor::Standard);
  Show_Message(message);
}

// One attempt of the product request: the request, its Ack, the pause and
// the Product Data packet. Returns the message of its failure, or nothing.
std::string requestProductData() {
  Flush_Line();
  Empty_InBuffer();
  Format_Packet(Pid_Product_Rqst, "");
  Send_Packet();
  if (!DataReceivedFlag) return "The GPS is not communicating with your computer.";
  if (!Receive_Packet(Pid_Ack_Byte))
    return Packet.size() == 6 ? "The GPS is not responding to commands from your computer."
                              : "An invalid response was received from the GPS.";
  if (DataLength < 1 || Packet_Data_Byte(0) != Pid_Product_Rqst)
    return "An invalid Ack packet was received from GPS.";
  NoteReplyTime();
  StartTime = Ticks();
  Poll_Serial_Until(StartTime, PreferenceWaitTime, false);
  // A short wait time may end the pause before the packet has come (at 9600
  // baud it follows the Ack by tens of milliseconds): it is awaited within
  // the reply wait.
  Await_Whole_Frame(StartTime, Reply_Wait());
  if (!Receive_Packet(Pid_Product_Data) || Take_Product_Data())
    return "An invalid Product Data packet was received from GPS.";
  return {};
}

enum class Capabilities { List, None, Failed };

// After the Product Data packet: Acks until the Protocol Array packet comes,
// or nothing does (no capability list).
Capabilities awaitCapabilities() {
  RetryFlag = false;
  Format_Packet(Pid_Ack_Byte, Id_Data(Pid_Product_Data));
  int extendedProductData = 0;
  for (;;) {
    Send_Packet();
    if (!DataReceivedFlag) {
      // A line that has hung up is not a receiver without a capability list.
      if (!Line_Lost()) return Capabilities::None;
      Show_Link_Failure({});
      return Capabilities::Failed;
    }
    if (Receive_Packet(Pid_Protocol_Array)) return Capabilities::List;
    const bool soundExtended = PacketID == Pid_Ext_Product_Data &&
                               LastReceiveOutcome() == ReceiveOutcome::Taken &&
                               extendedProductData < kMostExtendedProductData;
    if (soundExtended) {
      ++extendedProductData;
      Format_Packet(Pid_Ack_Byte, Id_Data(Pid_Ext_Product_Data));
    } else if (Another_Attempt("An invalid packet was received from the GPS.")) {
      Format_Packet(Pid_Nak_Byte, Id_Data(Pid_Protocol_Array));
    } else {
      return Capabilities::Failed;
    }
  }
}

// Everything between opening and closing the line; true when it fails.
bool identify() {
  for (;;) {
    const std::string failure = requestProductData();
    if (failure.empty()) break;
    if (!Another_Attempt(failure)) return true;
  }
  // A capability list that the receiver sent right behind its Product Data,
  // without waiting for the Ack, stays for the next step.
  Settle_After_Retry({Pid_Ack_Byte, Pid_Product_Data});
  const Capabilities capabilities = awaitCapabilities();
  if (capabilities == Capabilities::Failed) return true;
  RetryFlag = false;
  if (capabilities == Capabilities::None) return Initialize_Device_Protocol();
  return Read_Protocol_Array();
}

}  // namespace

bool Take_Product_Data() {
  // The product id and software version take the first four data bytes.
  if (DataLength < 4 || Packet.size() < static_cast<std::size_t>(DataLength) + 6) return true;
  ProductID = Packet_Data_Byte(0) | Packet_Data_Byte(1) << 8;
  SoftwareVersion = static_cast<int16_t>(Packet_Data_Byte(2) | Packet_Data_Byte(3) << 8);
  // The description ends at its NUL, or with the packet's data when it has
  // none: a stale description would name the receiver before this one.
  const std::string data = Packet.substr(3, static_cast<std::size_t>(DataLength));
  GPSDescription = data.substr(4, data.find('\0', 4) - 4);
  return false;
}

bool Read_Protocol_Array() {
  Initialize_ProtocolTable();
  if (DataLength % 3 != 0) {
    failWith("The A001 Protocol Capability data length is invalid.");
    return true;
  }
  ProtocolTable->SetValue("A001", true);
  for (int entry = 0; entry < DataLength; entry += 3) {
    const char tag = static_cast<char>(Packet_Data_Byte(entry));
    const std::string key =
        Protocol_Key(tag, Packet_Data_Byte(entry + 1) + 256 * Packet_Data_Byte(entry + 2));
    if (ProtocolTable->HasKey(key)) {
      ProtocolTable->SetValue(key, true);
    } else if (std::isalpha(static_cast<unsigned char>(tag)) && static_cast<unsigned char>(tag) < 128) {
      ProtocolTable->SetValue(
          static_cast<char>(std::toupper(static_cast<unsigned char>(tag))) + key.substr(1), true);
    } else {
      failWith("Protocol " + key + " is not a valid protocol.");
      return true;
    }
  }
  return false;
}

bool Initialize_GPS() {
  RetryFlag = false;
  ForgetReplyPace();
  const std::vector<SerialPortInfo> ports = SerialPorts();
  if (ports.empty()) {
    Show_Message(
        "There is no available serial port.  Check that your serial port or USB to serial adapter is "
        "working.");
    return true;
  }
  SetApplicationCursor(MouseCursor::Wait);
  Serial& serial = Window1().Serial1;
  // A port past the end of the list cannot be opened; it fails as such a port.
  const bool listed = PreferencePort >= 0 && static_cast<std::size_t>(PreferencePort) < ports.size();
  serial.SetSerialPort(listed ? ports[static_cast<std::size_t>(PreferencePort)] : SerialPortInfo{});
  serial.Baud = 9600;
  serial.Bits = 8;
  serial.CTS = false;
  serial.DTR = false;
  serial.Stop = 1;
  serial.XON = false;
  if (!serial.Open()) {
    failWith("Unable to open serial port " + PreferencePortName());
    return true;
  }
  Trace_Port_Line("     Open:");
  const bool result = identify();
  Flush_Line();
  serial.Close();
  Trace_Port_Line("    Close:");
  return result;
}

bool GPSSystemInformation_Action() {
  if (!Initialize_GPS())
    Window1().Label5->setText(ToScreenText(GPSDescription));
  // The command is over: nothing follows that needs the wait cursor.
  SetApplicationCursor(MouseCursor::Standard);
  return true;
}

}  // namespace vesk
