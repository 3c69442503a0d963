#include "support/record_fixture.h"

#include <cstring>
#include <sstream>

#include "device/protocol_table.h"
#include "records/class_tables.h"
#include "records/default_records.h"
#include "records/record_layouts.h"

namespace vesk::test {

std::string Bytes(const std::string& pattern) {
  std::istringstream in(pattern);
  std::string token, out;
  while (in >> token) {
    std::size_t x = token.find('x');
    int count = x == std::string::npos ? 1 : std::stoi(token.substr(x + 1));
    char byte = static_cast<char>(std::stoi(token.substr(0, x), nullptr, 16));
    out.append(static_cast<std::size_t>(count), byte);
  }
  return out;
}

std::string Nul(const std::string& text) { return text + std::string(1, '\0'); }

void MakeProtocolTable(std::initializer_list<std::string> trueCodes) {
  ProtocolTable = std::make_unique<ProtocolDictionary>();
  for (const char* code : {"A200", "A201", "D120"}) ProtocolTable->SetValue(code, false);
  for (auto code : WaypointRecordTypeCodes) ProtocolTable->SetValue(std::string(code), false);
  for (auto code : RouteHeaderRecordTypeCodes) ProtocolTable->SetValue(std::string(code), false);
  ProtocolTable->SetValue(std::string(RouteLinkRecordTypeCode), false);
  for (const std::string& code : trueCodes) ProtocolTable->SetValue(code, true);
}

void SelectWaypointType(const std::string& code) {
  for (auto c : WaypointRecordTypeCodes) ProtocolTable->SetValue(std::string(c), false);
  ProtocolTable->SetValue(code, true);
  Set_Waypoint_Record_Type();
  Initialize_Class_Tables();
}

void SelectRouteType(const std::string& code) {
  for (auto c : RouteHeaderRecordTypeCodes) ProtocolTable->SetValue(std::string(c), false);
  ProtocolTable->SetValue(code, true);
  Set_Route_Record_Type();
}

std::string F32(float value) {
  std::string out(4, '\0');
  std::memcpy(out.data(), &value, 4);  // the test machine is little-endian
  return out;
}

std::string I16(int16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// The record state as it is before anything has run.
void ResetRecordState() {
  WaypointRecordType.clear();
  RouteRecordType.clear();
  RouteLinkRecordType.clear();
  RouteTransferProtocol.clear();
  Wpt_Type_Name = {};
  Wpt_Type_Name_Flag = {};
  Wpt_Type_Position = {};
  Wpt_Type_Comment = {};
  Wpt_Type_Comment_Flag = {};
  Wpt_Type_Symbol = {};
  Wpt_Type_Symbol_Flag = {};
  Wpt_Type_Elevation = {};
  Wpt_Type_Elevation_Flag = {};
  Wpt_Type_Depth = {};
  Wpt_Type_Class = {};
  Wpt_Type_State = {};
  Wpt_Type_Country_Code = {};
  Wpt_Type_City = {};
  Wpt_Type_City_Flag = {};
  Wpt_Type_Facility = {};
  Wpt_Type_Facility_Flag = {};
  Wpt_Type_ETE = {};
  Wpt_Type_Variable_Length_Fields = {};
  Wpt_Type_Distance = {};
  Wpt_Type_Display = {};
  Wpt_Type_Display_And_Color = {};
  Wpt_Type_Color = {};
  Wpt_Type_Subclass = {};
  Wpt_Type_Subclass_Flag = {};
  Wpt_Type_Attribute = {};
  Wpt_Type_Data_Packet = {};
  Wpt_Type_Temperature = {};
  Wpt_Type_Timestamp = {};
  Wpt_Type_Category = {};
  Wpt_Type_Address = {};
  Wpt_Type_Crossroad = {};
  Wpt_Type_Link = {};
  Rte_Hdr_Type_Number = Rte_Hdr_Type_Comment = Rte_Hdr_Type_Name = 0;
  Rte_Link_Type_Class = Rte_Link_Type_Subclass = Rte_Link_Type_Name = 0;
  ReleaseClassTables();
  WaypointArray.clear();
  WorkArray1.clear();
  RouteArray.Clear();
  WorkArray2.Clear();
  WaypointArrayRecordType.clear();
  RouteArrayRecordType.clear();
  RouteArrayTransferProtocol.clear();
  WaypointRecordTypeFrom.clear();
  WaypointRecordTypeTo.clear();
  RouteRecordTypeFrom.clear();
  RouteRecordTypeTo.clear();
  RouteFlag = false;
  WaypointRecord.clear();
}

void StartEmptyDocument() {
  M = std::make_unique<MemoryBlock>(4);
  Initialize_TemplateTable();
  Initialize_ProtocolTable();
  WaypointArray.clear();
  WaypointCount = 0;
  RouteArray.Clear();
  RouteCount = 0;
  RouteRecordCount = 0;
  WorkArray1.clear();
  WorkArray2.Clear();
  WaypointArrayRecordType.clear();
  RouteArrayRecordType.clear();
  RouteArrayTransferProtocol.clear();
  ChangeFlag = false;
}

void RecordTest::SetUp() {
  ResetRecordState();
  M = std::make_unique<MemoryBlock>(4);
  Initialize_TemplateTable();
  MakeProtocolTable({});
}

void RecordTest::TearDown() {
  ProtocolTable.reset();
  TemplateTable.reset();
  M.reset();
  ResetRecordState();
}

}  // namespace vesk::test
