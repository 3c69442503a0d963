#include "records/route_conversion.h"

#include <optional>
#include <string>

#include "records/class_tables.h"
#include "records/field_readers.h"
#include "records/module_state.h"
#include "records/record_fields.h"
#include "records/record_layouts.h"
#include "records/show_message.h"
#include "records/waypoint_conversion.h"

namespace vesk {

namespace {

constexpr int kMaxRouteNumber = 255;

const char* const kNameDelimiterMissing =
    "An error occurred while converting a route header record.  The delimiter for the name field was "
    "not found.";

void selectRouteLayout(const std::string& off, const std::string& on) {
  SwitchRecordTypeCode(off, on);
  Set_Route_Record_Type();
}

// The header with text spliced in as its name; nullopt after a failure.
std::optional<std::string> spliceName(const std::string& header, const std::string& text) {
  int32_t nul = FindNul(header, Rte_Hdr_Type_Name);
  if (nul == 0) {
    Show_Message(kNameDelimiterMissing);
    return std::nullopt;
  }
  return header.substr(0, static_cast<std::size_t>(Rte_Hdr_Type_Name) - 1) + text + '\0' +
         header.substr(static_cast<std::size_t>(nul));
}

// Whether a header converted so far in this call carries number.
bool numberTaken(int number) {
  for (const RouteRow& row : WorkArray2.Rows) {
    auto byte = FieldBytes(row[0], Rte_Hdr_Type_Number, 1);
    if (!row[0].empty() && byte && static_cast<unsigned char>((*byte)[0]) == number) return true;
  }
  return false;
}

// The name's own number when it is one of 1 to 3 digits worth 1 to 255.
std::optional<int> nameAsNumber(const std::string& name) {
  if (name.empty() || name.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxRouteNumber) return std::nullopt;
  return value;
}

// A route number for a named route: its own when free, else the lowest free.
std::optional<int> chooseNumber(const std::string& name) {
  auto own = nameAsNumber(name);
  if (own && !numberTaken(*own)) return own;
  for (int number = 1; number <= kMaxRouteNumber; ++number)
    if (!numberTaken(number)) return number;
  Show_Message(
      "An error occurred while converting a route header record.  Not enough route names are "
      "available.");
  return std::nullopt;
}

bool convertHeader(const std::string& source) {
  selectRouteLayout(RouteRecordTypeTo, RouteRecordTypeFrom);
  int number = 0;
  std::string name;
  if (Rte_Hdr_Type_Number >= 1) {
    auto byte = FieldBytes(source, Rte_Hdr_Type_Number, 1);
    number = byte ? static_cast<unsigned char>((*byte)[0]) : 0;
  } else {
    int32_t nul = FindNul(source, Rte_Hdr_Type_Name);
    if (nul == 0 || nul == Rte_Hdr_Type_Name) {
      Show_Message(kNameDelimiterMissing);
      return false;
    }
    name = source.substr(static_cast<std::size_t>(Rte_Hdr_Type_Name) - 1,
                         static_cast<std::size_t>(nul - Rte_Hdr_Type_Name));
  }

  selectRouteLayout(RouteRecordTypeFrom, RouteRecordTypeTo);
  if (RouteRecordTypeFrom == RouteRecordTypeTo) {
    // The receiver's own header type: the header goes as it stands, its
    // comment included.
    WorkArray2.AppendRow(source, "");
    return true;
  }
  WorkArray2.AppendRow(TemplateTable->Value(RouteRecordTypeTo), "");
  const bool numbered = Rte_Hdr_Type_Number >= 1;
  if (number == 0 && name.empty()) return true;  // route 0 keeps the default header
  if (number == 0 && !numbered) {
    auto header = spliceName(WorkArray2.Rows.back()[0], name);
    if (!header) return false;
    WorkArray2.Rows.back()[0] = *header;
    return true;
  }
  if (number == 0) {
    auto chosen = chooseNumber(name);
    if (!chosen) return false;
    number = *chosen;
  }
  std::string& header = WorkArray2.Rows.back()[0];
  if (numbered) {
    PutFieldBytes(header, Rte_Hdr_Type_Number, std::string(1, static_cast<char>(number)));
    return true;
  }
  auto named = spliceName(header, std::to_string(number));
  if (!named) return false;
  header = *named;
  return true;
}

// The record of WorkArray1 named name, in WaypointRecord; false after a failure.
bool findConvertedWaypoint(const std::string& name) {
  WaypointRecord.clear();
  for (const std::string& record : WorkArray1) {
    WaypointRecord = record;
    std::string candidate = Get_Waypoint_Name(record);
    if (candidate.empty()) return false;
    if (candidate == name) return true;
    WaypointRecord.clear();
  }
  Show_Message("An error occurred while converting a route.  A waypoint used in the route was not found.");
  return false;
}

// documentLink: the document's link after this waypoint, when the receiver
// takes the same route protocol; a default link is made otherwise.
bool convertWaypoint(const std::string& source, bool linkFollows, const std::string* documentLink) {
  SelectWaypointLayout(WaypointRecordTypeTo, WaypointRecordTypeFrom);
  std::string name = Get_Waypoint_Name(source);
  SelectWaypointLayout(WaypointRecordTypeFrom, WaypointRecordTypeTo);
  if (name.empty()) return false;
  // WorkArray1 holds the waypoints under the names the waypoint conversion
  // gave them, or unchanged where their type is the receiver's.
  if (WaypointRecordTypeFrom != WaypointRecordTypeTo) name = ConvertedWaypointName(name);
  if (!findConvertedWaypoint(name)) return false;
  WorkArray2.AppendRow("", WaypointRecord);
  if (!linkFollows) return true;
  if (documentLink) {
    WorkArray2.AppendRow("", *documentLink);
    return true;
  }
  if (RouteLinkRecordType.empty() || !TemplateTable->HasKey(RouteLinkRecordType)) {
    Show_Message("An error occurred while converting a route.  No route link record type is selected.");
    return false;
  }
  WorkArray2.AppendRow("", TemplateTable->Value(RouteLinkRecordType));
  return true;
}

}  // namespace

bool Convert_Routes(int32_t row) {
  WorkArray2.Clear();
  const int32_t rowCount = RouteArray.RowCount();
  if (row >= rowCount) {
    Show_Message("An error occurred while converting a route.  The chosen route was not found.");
    return true;
  }
  int32_t first = row < 0 ? 0 : row;
  int32_t last = rowCount - 1;
  if (row >= 0) {
    last = row;
    while (last + 1 < rowCount && RouteArray.Rows[last + 1][0].empty()) ++last;
  }
  int32_t linkCounter = 0;
  for (int32_t r = first; r <= last; ++r) {
    const RouteRow& current = RouteArray.Rows[r];
    if (!current[0].empty()) {
      linkCounter = 0;
      if (!convertHeader(current[0])) return true;
      continue;
    }
    ++linkCounter;
    if (RouteArrayTransferProtocol == "A201" && linkCounter % 2 == 0) continue;
    const bool linkFollows =
        RouteTransferProtocol == "A201" && r + 1 < rowCount && !RouteArray.Rows[r + 1][1].empty();
    // Under A201 on both sides the row after a route waypoint is its link.
    const std::string* documentLink =
        linkFollows && RouteArrayTransferProtocol == "A201" && RouteArray.Rows[r + 1][0].empty()
            ? &RouteArray.Rows[r + 1][1]
            : nullptr;
    if (!convertWaypoint(current[1], linkFollows, documentLink)) return true;
  }
  return false;
}

}  // namespace vesk
