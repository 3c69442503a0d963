#include "device/transfer_cycle.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <array>

#include "device/identification.h"
#include "device/link_state.h"
#include "device/packet_layer.h"
#include "documents/preference_state.h"
#include "platform/cursor.h"
#include "platform/display_events.h"
#include "records/class_tables.h"
#include "records/module_state.h"
#include "records/record_layouts.h"
#include "records/show_message.h"
#include "shell/window1.h"

namespace vesk {

namespace {

struct Messages {
  const char* noLink;
  const char* noCommand;
  const char* noTransferProtocol;  // nullptr: the transfer tests none
  const char* noWaypointType;
  const char* noRouteType;  // nullptr: the transfer needs no route header type
};

const Messages& messagesOf(Transfer t) {
  static const std::array<Messages, 4> table{{
      {"This GPS does not support link protocols.  A link protocol is required to transfer waypoints.",
       "This GPS does not support commands.  Commands are required to transfer waypoints.",
       "This GPS does not support a waypoint transfer protocol.  A waypoint transfer protocol is required to "
       "transfer waypoints.",
       "This GPS does not support a known waypoint record type.  A waypoint record type is required to "
       "transfer waypoints.",
       nullptr},
      {"This GPS does not support link protocols.  A link protocol is required to transfer routes.",
       "This GPS does not support commands.  Commands are required to transfer routes.",
       "This GPS does not support a route transfer protocol.  A route transfer protocol is required to "
       "transfer routes.",
       "This GPS does not support a known waypoint record type.  A waypoint record type is required to "
       "transfer routes.",
       "This GPS does not support a known route header record type.  A route header record type is required "
       "to transfer routes."},
      {"This GPS does not support link protocols.  A link protocol is required for waypoint transfers.",
       "This GPS does not support commands.  Commands are required for waypoint transfers.", nullptr,
       "This GPS does not support a known waypoint record type.  A waypoint record type is required for "
       "waypoint transfers.",
       nullptr},
      {"This GPS does not support link protocols.  A link protocol is required for route transfers.",
       "This GPS does not support commands.  Commands are required for route transfers.",
       "This GPS does not support a route transfer protocol.  A route transfer protocol is required to "
       "transfer routes.",
       "This GPS does not support a known waypoint record type.  A waypoint record type is required for "
       "route transfers.",
       "This GPS does not support a known route header record type.  A route header record type is required "
       "for route transfers."},
  }};
  return table[static_cast<std::size_t>(t)];
}

bool supports(const char* key) { return ProtocolTable && ProtocolTable->Lookup(key, false); }

template <std::size_t N>
bool supportsAny(const std::array<std::string_view, N>& codes) {
  return std::any_of(codes.begin(), codes.end(), [](std::string_view code) { return CodeIsTrue(code); });
}

bool isRoute(Transfer t) { return t == Transfer::ReceiveRoutes || t == Transfer::SendRoutes; }
bool isWaypoint(Transfer t) { return !isRoute(t); }

// Packet numbers of the link protocol; false when the receiver has none.
bool setPacketNumbers(Transfer t) {
  bool l001 = supports("L001");
  if (!l001 && !supports("L002")) return false;
  Pid_Command_Data = l001 ? 10 : 11;
  Pid_Records = l001 ? 27 : 35;
  Pid_Xfer_Cmplt = 12;
  if (isWaypoint(t)) {
    Pid_Wpt_Data = l001 ? 35 : 43;
  } else {
    Pid_Rte_Hdr = l001 ? 29 : 37;
    Pid_Rte_Wpt_Data = l001 ? 30 : 39;
    // L002 has no route link packet: an upload sends links as packet 0, a
    // download takes a number no packet can carry, so nothing is a link.
    if (l001)
      Pid_Rte_Link_Data = 98;
    else
      Pid_Rte_Link_Data = t == Transfer::SendRoutes ? 0 : 256;
  }
  return true;
}

bool setCommandNumbers(Transfer t) {
  bool a010 = supports("A010");
  if (!a010 && !supports("A011")) return false;
  if (isWaypoint(t))
    Cmnd_Transfer_Wpt = a010 ? 7 : 21;
  else
    Cmnd_Transfer_Rte = a010 ? 4 : 8;
  return true;
}

}  // namespace

bool Begin_Transfer(Transfer t, bool& opened) {
  opened = false;
  if (Initialize_GPS()) return true;
  Serial& serial = Window1().Serial1;
  if (!serial.Open()) {
    Show_Message("Unable to open serial port " + PreferencePortName());
    return true;
  }
  opened = true;
  Flush_Line();
  Trace_Port_Line("     Open:");

  Set_Waypoint_Record_Type();
  Initialize_Class_Tables();
  if (isRoute(t)) Set_Route_Record_Type();

  const Messages& m = messagesOf(t);
  if (!setPacketNumbers(t)) {
    Show_Message(m.noLink);
    return true;
  }
  if (!setCommandNumbers(t)) {
    Show_Message(m.noCommand);
    return true;
  }
  if (t == Transfer::ReceiveWaypoints && !supports("A100")) {
    Show_Message(m.noTransferProtocol);
    return true;
  }
  if (isRoute(t)) {
    RouteTransferProtocol = Selected_Route_Protocol();
    if (RouteTransferProtocol == "    ") {
      Show_Message(m.noTransferProtocol);
      return true;
    }
  }
  // Records must not be labelled with a type the receiver never named.
  if (!supportsAny(kWaypointRecordTypeCodes)) {
    Show_Message(m.noWaypointType);
    return true;
  }
  if (m.noRouteType && !supportsAny(kRouteHeaderRecordTypeCodes)) {
    Show_Message(m.noRouteType);
    return true;
  }
  return false;
}

void End_Transfer(bool opened) {
  Window1Class& w = Window1();
  if (opened) {
    Flush_Line();
    w.Serial1.Close();
    Trace_Port_Line("    Close:");
  }
  w.Label4->setText(QString());
  w.ProgressBar1->setVisible(false);
  SetApplicationCursor(MouseCursor::Standard);
  // Clicks and keys that came since the link's last wait go the same way.
  DoDisplayEvents();
}

namespace {

// The records done, counted here: the bar's own value is set only when its
// filled part grows, since each QProgressBar::setValue costs more than a
// record from a fast line (it measures the bar through the style).
int32_t progressValue = 0;

// The filled part of the bar at a value, in pixels of the whole bar, which is
// at least as wide as the part the style fills.
int64_t fillAt(const QProgressBar& bar, int64_t value) {
  const int64_t range = std::max(1, bar.maximum() - bar.minimum());
  return (value - bar.minimum()) * bar.width() / range;
}

}  // namespace

void Show_Progress(const char* caption, int32_t maximum) {
  Window1Class& w = Window1();
  w.Label4->setText(QString::fromLatin1(caption));
  progressValue = 0;
  w.ProgressBar1->setValue(0);
  w.ProgressBar1->setMaximum(maximum);
  w.ProgressBar1->setVisible(true);
}

void Advance_Progress() {
  QProgressBar* bar = Window1().ProgressBar1;
  const int32_t value = ++progressValue;
  if (fillAt(*bar, value) == fillAt(*bar, value - 1)) return;
  // setValue would paint at once; the link's waits paint it with the rest of
  // the window instead, so that drawing never holds up a record.
  bar->setUpdatesEnabled(false);
  bar->setValue(value);
  bar->setUpdatesEnabled(true);  // and asks for the paint
}

std::string Selected_Route_Protocol() {
  return supports("A200") ? "A200" : supports("A201") ? "A201" : "    ";
}

}  // namespace vesk
