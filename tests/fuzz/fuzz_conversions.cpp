// Convert_Waypoints and Convert_Routes from any records of any type into any
// other type and route protocol, set up as the uploads set them up.
//
// Input: 8 bytes of set-up, then items until the input ends.
//   0 document waypoint type (mod 16)   1 receiver waypoint type (mod 16)
//   2 document route header type (mod 3)   3 receiver route header type (mod 3)
//   4 bits 0-1 document route protocol, 2-3 receiver route protocol (A200,
//     A201, none, A201); bit 4 the receiver lists D210; bit 5 RouteFlag
//   5 0, or 1 + a further waypoint type the receiver lists
//   6 the waypoint to convert (bit 7: all, and the routes follow)
//   7 the route row (bit 7: all)
//   item: kind byte (mod 3: waypoint, route header row, route waypoint or
//     link row), a counted record.
#include <string>
#include <string_view>

#include "device/protocol_table.h"
#include "fuzz_support.h"
#include "records/class_tables.h"
#include "records/field_readers.h"
#include "records/module_state.h"
#include "records/record_fields.h"
#include "records/record_layouts.h"
#include "records/route_conversion.h"
#include "records/waypoint_conversion.h"

namespace {

using namespace vesk;
using fuzz::Check;

const char* const kProtocols[] = {"A200", "A201", "    ", "A201"};

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// What a successful waypoint conversion must have made of each record: its
// name, as the target layout reads it, and its position.
void CheckConvertedWaypoints(int32_t index) {
  const std::size_t count = index < 0 ? WaypointArray.size() : 1;
  Check(WorkArray1.size() == count, "one converted record per source record");
  if (WaypointRecordTypeFrom == WaypointRecordTypeTo) {
    for (std::size_t i = 0; i < count; ++i)
      Check(WorkArray1[i] == WaypointArray[index < 0 ? i : static_cast<std::size_t>(index)],
            "a record of the target type goes in unchanged");
    return;
  }
  const bool fixedTarget = !Wpt_Type_Name_Flag && !Wpt_Type_Comment_Flag;
  const bool variableName = Wpt_Type_Name_Flag;
  const int32_t targetPosition = Wpt_Type_Position;
  const std::size_t defaultLength = TemplateTable->Value(WaypointRecordTypeTo).size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& converted = WorkArray1[i];
    Check(converted.size() <= kMaxRecordLength, "a converted record fits in a packet");
    if (fixedTarget) Check(converted.size() == defaultLength, "a fixed record keeps its length");
  }
  std::vector<std::string> names;
  std::vector<std::optional<std::string>> positions;
  SelectWaypointLayout(WaypointRecordTypeTo, WaypointRecordTypeFrom);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& source = WaypointArray[index < 0 ? i : static_cast<std::size_t>(index)];
    std::string name = Upper(Get_Waypoint_Name(source));
    if (variableName) name = RightTrim(UpToNul(name));
    names.push_back(name);
    positions.push_back(FieldBytes(source, Wpt_Type_Position, 8));
  }
  SelectWaypointLayout(WaypointRecordTypeFrom, WaypointRecordTypeTo);
  for (std::size_t i = 0; i < count; ++i) {
    Check(Get_Waypoint_Name(WorkArray1[i]) == names[i], "the name is carried");
    if (positions[i])
      Check(FieldBytes(WorkArray1[i], targetPosition, 8) == positions[i], "the position is carried");
  }
}

void CheckConvertedRoutes(int32_t row) {
  int32_t headers = 0;
  const int32_t rows = RouteArray.RowCount();
  for (int32_t r = row < 0 ? 0 : row; r < rows; ++r) {
    if (RouteArray.Rows[r][0].empty()) continue;
    if (row >= 0 && r > row) break;
    ++headers;
  }
  int32_t converted = 0;
  const std::string* link = TemplateTable->HasKey("D210") ? &TemplateTable->Value("D210") : nullptr;
  for (const RouteRow& out : WorkArray2.Rows) {
    if (!out[0].empty()) {
      ++converted;
      Check(out[1].empty(), "a header row holds one header");
      if (RouteRecordTypeFrom != RouteRecordTypeTo)
        Check(out[0].size() <= kMaxRecordLength, "a made header fits in a packet");
      continue;
    }
    bool known = link && out[1] == *link;
    // Under A201 on both sides the document's own links are kept.
    if (RouteArrayTransferProtocol == "A201" && RouteTransferProtocol == "A201")
      for (const RouteRow& in : RouteArray.Rows) known = known || out[1] == in[1];
    for (const std::string& waypoint : WorkArray1) known = known || out[1] == waypoint;
    Check(known, "a route row holds a converted waypoint or a default link");
  }
  Check(converted == headers, "every header taken is converted");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartRecordState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::string fromWaypoint(kWaypointRecordTypeCodes[in.Byte() % kWaypointRecordTypeCodes.size()]);
  const std::string toWaypoint(kWaypointRecordTypeCodes[in.Byte() % kWaypointRecordTypeCodes.size()]);
  const std::string fromRoute(kRouteHeaderRecordTypeCodes[in.Byte() % 3]);
  const std::string toRoute(kRouteHeaderRecordTypeCodes[in.Byte() % 3]);
  const uint8_t flags = in.Byte();
  const uint8_t extra = in.Byte();
  const uint8_t waypointChoice = in.Byte();
  const uint8_t routeChoice = in.Byte();
  WaypointArray.clear();
  RouteArray.Clear();
  while (!in.Empty()) {
    const uint8_t kind = in.Byte() % 3;
    std::string record = in.Counted();
    if (kind == 0)
      WaypointArray.push_back(std::move(record));
    else if (kind == 1)
      RouteArray.AppendRow(std::move(record), "");
    else
      RouteArray.AppendRow("", std::move(record));
  }

  // The receiver's protocols, its layouts selected as a transfer selects them.
  // Every record type code starts false, as in a table just built, which
  // start-up made once.
  for (auto code : kWaypointRecordTypeCodes) ProtocolTable->SetValue(std::string(code), false);
  for (auto code : kRouteHeaderRecordTypeCodes) ProtocolTable->SetValue(std::string(code), false);
  ProtocolTable->SetValue("D210", false);
  ProtocolTable->SetValue(toWaypoint, true);
  ProtocolTable->SetValue(toRoute, true);
  if (extra) ProtocolTable->SetValue(std::string(kWaypointRecordTypeCodes[(extra - 1) % 16]), true);
  if (flags & 16) ProtocolTable->SetValue("D210", true);
  RouteLinkRecordType.clear();
  Set_Waypoint_Record_Type();
  Initialize_Class_Tables();
  Set_Route_Record_Type();
  RouteTransferProtocol = kProtocols[(flags >> 2) & 3];
  WaypointRecordTypeTo = WaypointRecordType;
  RouteRecordTypeTo = RouteRecordType;
  // The document's types.
  WaypointArrayRecordType = WaypointRecordTypeFrom = fromWaypoint;
  RouteArrayRecordType = RouteRecordTypeFrom = fromRoute;
  RouteArrayTransferProtocol = kProtocols[flags & 3];
  RouteFlag = (flags & 32) != 0;
  WorkArray1.clear();
  WorkArray2.Clear();
  WaypointRecord.clear();
  fuzz::Quiet().Messages = 0;

  // Another waypoint type listed ahead of the one sought can make the
  // conversion read a record under that type's layout: only safety is
  // checked then.
  const bool plain = extra == 0;
  const int32_t index = waypointChoice & 128 ? -1 : waypointChoice;
  const bool waypointsFailed = Convert_Waypoints(index);
  Check(fuzz::Quiet().Messages <= (waypointsFailed ? 1 : 0), "a failure is shown once, a success never");
  if (waypointsFailed) return 0;
  if (plain) CheckConvertedWaypoints(index);
  // A route upload always converts every waypoint first.
  if (index >= 0) return 0;

  const int32_t row = routeChoice & 128 ? -1 : routeChoice;
  const bool routesFailed = Convert_Routes(row);
  Check(fuzz::Quiet().Messages <= (routesFailed ? 1 : 0), "a failure is shown once, a success never");
  if (!routesFailed && plain) CheckConvertedRoutes(row);
  return 0;
}
