/*
 * Handles File > About according to the modifier key held. Control empties the serial trace and
 * flips it on or off. Command fills the debug window with the diagnostics report. With neither
 * key, the about window is placed and shown. The report is a list of label and value pairs built
 * in a fixed order: version and system, each serial port, the protocol table, the transfer
 * variables, the preferences, a hex dump of InBuffer and, while TraceFlag is set, the trace lines.
 * Listing the trace lines empties them, and building the report also refreshes PortCount.
 */
#include "shell/about_command.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSerialPortInfo>
#include <QSysInfo>
#include <algorithm>

#include "device/link_state.h"
#include "device/packet_layer.h"
#include "documents/preference_state.h"
#include "platform/keyboard.h"
#include "platform/list_box.h"
#include "platform/serial.h"
#include "platform/system_check.h"
#include "platform/text.h"
#include "records/module_state.h"
#include "shell/about_window.h"
#include "shell/debug_window.h"
#include "shell/shell_state.h"

namespace vesk {

namespace {

// The line always runs at this speed.
constexpr int32_t kRatedSpeed = 9600;

std::string decimal(int64_t value) { return std::to_string(value); }

// The running system's name and its version as the system states it
// ("Debian", "12.11"): a number padded with zeros would name a release that
// does not exist.
ReportRow systemRow() {
  // Only the first letter of the product type is capitalised, and an empty name skips the check so
  // name[0] is not touched.
  QString name = QSysInfo::productType();
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return {FromScreenText(name), RunningSystemVersion()};
}

int32_t maximumSpeed() {
  // Returns the largest rate the serial library lists as standard, or the rated speed when that
  // list is empty.
  const QList<qint32> rates = QSerialPortInfo::standardBaudRates();
  return rates.isEmpty() ? kRatedSpeed : *std::max_element(rates.begin(), rates.end());
}

// Upper-case hexadecimal, at least four digits.
std::string offsetText(std::size_t offset) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  // The do-while emits at least one digit, so 0 becomes "0" and is then padded to "0000". Offset
  // 32 gives "20" and then "0020". Offset 0x12345 keeps its five digits.
  do {
    text.insert(text.begin(), digits[offset % 16]);
    offset /= 16;
  } while (offset);
  if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
  return text;
}

// Dumps InBuffer sixteen bytes to a row, each byte converted by Hex_String and separated by
// spaces. Each row is labelled with the offset of its first byte. An empty buffer gives only the
// Length row.
void addBuffer(std::vector<ReportRow>& rows) {
  rows.push_back({"****", "Buffer ****"});
  rows.push_back({});
  rows.push_back({"Length", decimal(static_cast<int64_t>(InBuffer.size()))});
  if (InBuffer.empty()) return;
  rows.push_back({});
  std::size_t count = 0, row = 0;
  std::string bytes;
  for (char byte : InBuffer) {
    // A full row is flushed when the seventeenth byte arrives, and the last row after the loop. So
    // 20 bytes give a row at 0000 with 16 bytes and a row at 0010 with 4.
    if (count == 16) {
      rows.push_back({offsetText(row * 16), bytes});
      count = 0;
      ++row;
      bytes.clear();
    }
    if (!bytes.empty()) bytes += ' ';
    bytes += Hex_String(std::string(1, byte));
    ++count;
  }
  if (count > 0) rows.push_back({offsetText(row * 16), bytes});
}

void addTrace(std::vector<ReportRow>& rows) {
  rows.push_back({});
  rows.push_back({"****", "Serial port log ****"});
  rows.push_back({});
  if (TraceArray.empty()) rows.push_back({"", "No entries"});
  for (const std::string& line : TraceArray) {
    // Each entry splits at its first colon into label and text, and an entry without a colon is
    // all label with empty text.
    const auto colon = line.find(':');
    std::string label = colon == std::string::npos ? line : line.substr(0, colon);
    std::string text = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    // The text is cut into 32-character pieces: the first sits beside the label and the rest go on
    // unlabelled rows, so 70 characters give rows of 32, 32 and 6.
    rows.push_back({label, text.substr(0, 32)});
    for (std::size_t at = 32; at < text.size(); at += 32) rows.push_back({"", text.substr(at, 32)});
  }
  // Listing consumes the trace, so the next report shows only entries logged after this one.
  TraceArray.clear();
}

// Empties the trace and turns it the other way.
void switchTrace() {
  // The trace is cleared before the flip, so turning it on starts with no entries and turning it
  // off drops what was logged.
  TraceArray.clear();
  TraceFlag = !TraceFlag;
}

void showReport() {
  DebugWindowClass& window = DebugWindow();
  window.show();
  ListBox& list = *window.ListBox1;
  // Right-aligned labels line up against the left-aligned values. Each label opens a new row, and
  // its value goes into column 1 of the row LastIndex names.
  list.SetColumnAlignment(0, ColumnAlign::Right);
  list.SetColumnAlignment(1, ColumnAlign::Left);
  for (const auto& [label, value] : Diagnostics_Report()) {
    list.AddRow(ToScreenText(label));
    list.SetCell(list.LastIndex(), 1, ToScreenText(value));
  }
  list.SetListIndex(0);
}

void showAbout() {
  // The available geometry is the primary screen's area without the reserved panels and bars, and
  // the window is placed within it.
  QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  auto [left, top] = AboutWindow_Place(available.width(), available.height());
  AboutWindowClass& window = AboutWindow();
  window.SetLeft(left);
  window.SetTop(top);
  window.show();
  window.raise();
}

}  // namespace

std::vector<ReportRow> Diagnostics_Report() {
  std::vector<ReportRow> rows;
  rows.push_back({"Vesk", decimal(VeskVersionMajor) + "." + decimal(VeskVersionMinor) + "." +
                              decimal(VeskVersionRevision)});
  rows.push_back(systemRow());
  rows.push_back({});

  // Recounted here so the report and the shared PortCount agree. A port that SerialPortAt cannot
  // give is listed with an empty SerialPortInfo.
  PortCount = SerialPortCount();
  rows.push_back({"****", "Serial Ports ****"});
  rows.push_back({});
  rows.push_back({"Port Count", decimal(PortCount)});
  rows.push_back({});
  for (int32_t index = 0; index < PortCount; ++index) {
    SerialPortInfo port = SerialPortAt(index).value_or(SerialPortInfo{});
    rows.push_back({"Port", decimal(index)});
    rows.push_back({"Name", port.Name});
    rows.push_back({"Input Driver", port.SystemLocation});
    rows.push_back({"Output Driver", port.SystemLocation});
    rows.push_back({"Rated Speed", decimal(kRatedSpeed)});
    rows.push_back({"Maximum Speed", decimal(maximumSpeed())});
    rows.push_back({});
  }

  rows.push_back({"****", "Protocol Table ****"});
  rows.push_back({});
  rows.push_back({"Key", "Value"});
  rows.push_back({});
  // With no protocol table the section has only its headings; each entry's flag shows as True or
  // False.
  if (ProtocolTable)
    for (const auto& [key, value] : ProtocolTable->Entries()) rows.push_back({key, value ? "True" : "False"});
  rows.push_back({});

  rows.push_back({"****", "Variables ****"});
  rows.push_back({});
  rows.push_back({"RouteArrayRecordType", RouteArrayRecordType});
  rows.push_back({"RouteArrayTransferProtocol", RouteArrayTransferProtocol});
  rows.push_back({"RouteCount", decimal(RouteCount)});
  rows.push_back({"RouteRecordCount", decimal(RouteRecordCount)});
  rows.push_back({"RouteRecordType", RouteRecordType});
  rows.push_back({"RouteRecordTypeFrom", RouteRecordTypeFrom});
  rows.push_back({"RouteRecordTypeTo", RouteRecordTypeTo});
  rows.push_back({"RouteTransferProtocol", RouteTransferProtocol});
  rows.push_back({"WaypointArrayRecordType", WaypointArrayRecordType});
  rows.push_back({"WaypointCount", decimal(WaypointCount)});
  rows.push_back({"WaypointRecordType", WaypointRecordType});
  rows.push_back({"WaypointRecordTypeFrom", WaypointRecordTypeFrom});
  rows.push_back({"WaypointRecordTypeTo", WaypointRecordTypeTo});
  rows.push_back({});

  rows.push_back({"****", "Preferences ****"});
  rows.push_back({});
  rows.push_back({"DocumentFolder", PreferenceDocumentFolder});
  rows.push_back({"Height", decimal(PreferenceHeight)});
  rows.push_back({"Left", decimal(PreferenceLeft)});
  rows.push_back({"Port", decimal(PreferencePort)});
  rows.push_back({"Top", decimal(PreferenceTop)});
  rows.push_back({"Units", PreferenceUnits});
  rows.push_back({"WaitTime", decimal(PreferenceWaitTime)});
  rows.push_back({"Width", decimal(PreferenceWidth)});
  rows.push_back({});

  // The buffer dump is added on every report, the trace section only while TraceFlag is set.
  addBuffer(rows);
  if (TraceFlag) addTrace(rows);
  return rows;
}

// Centres horizontally and leaves a third of the spare height above. On 1440 by 900 this gives
// (1440-428)/2 = 506 and (900-162)/3 = 246. A screen narrower than 428 gives a negative left.
std::pair<int, int> AboutWindow_Place(int availableWidth, int availableHeight) {
  // Integer division truncates toward zero, as the placement has always done.
  return {(availableWidth - 428) / 2, (availableHeight - 162) / 3};
}

// Control is tested before Command, so holding both only flips the trace.
bool FileAbout_Action() {
  if (ControlKeyDown())
    switchTrace();
  else if (CommandKeyDown())
    showReport();
  else
    showAbout();
  return true;
}

}  // namespace vesk
